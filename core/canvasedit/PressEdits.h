#pragma once

#include <QPointF>

class Hub;
struct DrawingStroke;
class Figure;
class Frame;
struct SegmentShape;
struct ToolColorSlot;

// The edits a left press of the move, edit and IK tools makes on the spot,
// and the undo entry and cache upkeep of the drag that follows.

// Opens the gesture's undo entry on the key unless the gesture has one; the
// release commits it, the end of the gesture drops it.
void openGestureEdit(Hub& hub, Frame& key);
// Alt+Ctrl: the figure re-rooted at the selected segment.
void rerootAtPressedSegment(Hub& hub, int figureId);
// Alt: the selected segment and what hangs on it become a figure of their
// own, selected and grabbed at the point; false when it cannot.
bool ripOffAtPress(Hub& hub, QPointF point);
// Ctrl: the selected segment becomes the first selected figure's temporary
// root, or stops being it; the press starts no drag.
void toggleTemporaryRootAtPress(Hub& hub);
// The same shape moved by the offset, as a rebuild after moving the whole
// figure would give; the baked outline and samples are dropped.
void translateSegmentShape(SegmentShape& shape, QPointF offset);
// A figure that only moved by the offset keeps its built geometry, shifted,
// instead of being built again.
void shiftFigureCaches(Figure& figure, QPointF offset);
// The topmost figure of the key with a drawn stroke under the point, by its
// ink or its fill, and that stroke's index and segment; -1 for none.
int drawingStrokeFigureAt(const Hub& hub, const Frame& key, QPointF point,
                          int* strokeIndex = nullptr, int* segmentId = nullptr);
// Adds a scene-space stroke to the open session's figure with the slot's
// smoothing, one undo step; false when no session figure is on the key.
bool addStrokeToSessionFigure(Hub& hub, const DrawingStroke& stroke, const ToolColorSlot& slot,
                              bool behind = false);
// An open session takes a newly drawn figure as the one its next strokes
// join, with its first drawing segment as the target.
void adoptMultiStrokeFigure(Hub& hub, int figureId);
