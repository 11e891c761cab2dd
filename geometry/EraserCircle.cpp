#include "geometry/EraserCircle.h"

#include <algorithm>

double EraserCircle::reachFor(double width) const {
    return std::max(width / 2, 0.5) + radius;
}

bool EraserCircle::touches(const QPointF& point, double width) const {
    const double reach = reachFor(width);
    const QPointF d = point - centre;
    return d.x() * d.x() + d.y() * d.y() <= reach * reach;
}

EraserCircle makeEraserCircle(const QPointF& centre, double pressure, double size) {
    return EraserCircle(centre, std::max(size * std::clamp(pressure, 0.0, 1.0) * 0.5, 0.5));
}
