#pragma once

#include <QColor>
#include <QPainterPath>

class Figure;
struct CanvasHandleLists;
struct DrawingStrokeEditTarget;

// The edited piece, outlined over the figure: green for a whole piece, else
// yellow on a stroke's own chain and cyan on a hole. An empty path when the
// target names no piece of the figure.
struct StrokeEditOutline {
    QPainterPath path;
    QColor colour;
};

// The edit tool's marks of a drawing figure, in world units: its anchors
// (sharp corners apart, the target's anchor as selected) and the target's
// handle lines, added to the lists.
StrokeEditOutline collectStrokeEditMarks(const Figure& figure,
                                         const DrawingStrokeEditTarget& target,
                                         CanvasHandleLists& lists);
