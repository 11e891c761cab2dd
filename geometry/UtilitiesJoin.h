#pragma once

#include <QPointF>

class Utilities;

// Joining a figure dropped onto another figure's segment end or origin: the
// dragged figure's segments become a branch of the target in the current key
// of the utilities' host.

// The segment end (else the origin) of another figure under the point, the
// first in the frame on a tie; figure and segment stay -1 without one.
bool pickJoinTarget(const Utilities& shapes, int draggedId, QPointF point, int& figureId,
                    int& segmentId);

// Whether a join at the point would be made: a target is under it and does
// not hang from the dragged figure, directly or further up its chain.
bool canJoinAt(const Utilities& shapes, int draggedId, QPointF point);

// Makes the join: the dragged figure's segments, renumbered after both
// figures' ids and scaled to look the same, hang from the target point; the
// figures hanging on the dragged one move to the target; its effects, fills
// and later clip-only changes follow; the target becomes the selection. No
// undo step of its own: later keys it changed join the caller's open entry.
bool joinFigureAt(Utilities& shapes, int draggedId, QPointF point);
