/*
 * Compares squared centre distance with squared summed radii, so circles that just touch count as
 * meeting.
 */
#include "geometry/EraserCircle.h"

#include <algorithm>

bool EraserCircle::touches(const QPointF& point, double width) const {
    const double reach = std::max(width / 2, 0.5) + radius;
    const QPointF d = point - centre;
    return d.x() * d.x() + d.y() * d.y() <= reach * reach;
}
