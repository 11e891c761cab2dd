#pragma once

#include <QPointF>

// One cubic Bézier piece of a stroke's centre line, with a pen pressure at each
// of its four points and sharp-corner flags at both ends.
struct ThickCubic {
    QPointF p0;
    QPointF cp1;
    QPointF cp2;
    QPointF p3;
    double pressure0 = 1.0;
    double pressureCp1 = 1.0;
    double pressureCp2 = 1.0;
    double pressure1 = 1.0;
    bool cornerP0 = false;
    bool cornerP3 = false;

    friend bool operator==(const ThickCubic&, const ThickCubic&) = default;
};
