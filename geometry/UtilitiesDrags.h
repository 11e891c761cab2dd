#pragma once

#include "model/DrawingStroke.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <unordered_map>
#include <vector>

class Figure;
class Utilities;

// The move drags of the canvas on the current key and selection the
// utilities' host holds. They record no undo step and refresh nothing; the
// caller does.

// What one drag of the selection keeps from its first step to its release.
struct SelectionDrag {
    // The figure under the pointer when the drag began.
    int pickedFigureId = -1;
    // The group turn's centre stays where the first step found it.
    bool groupRectValid = false;
    QRectF groupRect;
    // A segment grabbed off its axis: the angle from the pointer to its end,
    // seen from its start, so that the turn does not jump at the first step.
    std::optional<double> grabAngle{};
};

// One drag step: point is the pointer minus the grab offset (the pointer
// itself for a segment turned by its grab angle), lastPoint the pointer of
// the previous step. Without a selected segment the figures move
// with the picked one (rotate or snap: the first figure's rotation value
// follows lastPoint instead); with rotate and two figures or more the group
// turns about its centre; with a selected segment, rotate turns its whole
// figure and otherwise the segment turns about its start towards the point,
// in 15 degree steps with snap, leaving its children's directions with solo.
void dragSelection(Utilities& shapes, SelectionDrag& drag, QPointF point, bool rotate,
                   QPointF lastPoint, bool solo, bool snap);

// Moves the first selected figure's selected segment end to the point. With
// rescale a stretching limb keeps its look: thickness (or a circle's ratio)
// scales down as it grows, and static children stay on a smart parent's side.
void dragSegmentEndFree(Utilities& shapes, QPointF point, bool rescale);

// A segment carrying a free drawing (no reference rectangle, no ink
// placement) as an IK step found it: where it started and ended, and its
// drawing then.
struct DrawnSegmentPlace {
    QPointF start;
    QPointF end;
    std::vector<DrawingStroke> strokes;
};
using DrawingAnchorMap = std::unordered_map<int, DrawnSegmentPlace>;

// Before an IK step: lifts the free drawings off their segments, by segment
// id, so that the step turns limbs only. Turning a limb would otherwise turn
// the drawings below it and line those segments up with drawings whose ends
// need not sit on the segments' ends, which bends the chain.
DrawingAnchorMap drawingAnchors(Utilities& shapes, Figure& figure);

// After an IK step: every lifted drawing goes back, carried by the move that
// took its segment's old start and end to the new ones; a segment the step
// left where it was gets its drawing back as it was.
void realignDrawings(Utilities& shapes, Figure& figure, const DrawingAnchorMap& anchors);
