#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

// One cubic piece of a closed outline.
struct CubicPiece {
    QPointF start;
    QPointF control1;
    QPointF control2;
    QPointF end;
};

// The shape tool's outline of a kind (0 ellipse, 1 rectangle, 2 diamond,
// 3 star, 4 heart; any other kind draws an ellipse) fitted into the
// rectangle, as a closed run of cubic pieces. A star has starPoints tips
// (3..12) and its inner corners indented by starIndent percent (0..90) of
// the radius. Rounding is not applied yet.
std::vector<CubicPiece> shapeToolOutline(int kind, const QRectF& rect, int starPoints = 5,
                                         double starIndent = 62.0);
