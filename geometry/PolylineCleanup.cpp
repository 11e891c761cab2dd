/*
 * Drops points that crowd their neighbours, and evens out a contour's spacing between two such
 * passes.
 */
#include "geometry/PolylineCleanup.h"

#include "geometry/Utilities.h"

#include <cmath>

std::vector<QPointF> thinPolylineByDistance(const std::vector<QPointF>& points, double distance) {
    std::vector<QPointF> kept;
    kept.reserve(points.size());
    auto near = [distance](const QPointF& a, const QPointF& b) {
        return std::hypot(a.x() - b.x(), a.y() - b.y()) <= distance;
    };
    // Measured from the last kept point, so small steps add up: with distance 1, x = 0, 0.6, 1.2
    // keeps 0 and 1.2.
    for (const QPointF& p : points)
        if (kept.empty() || !near(p, kept.back()))
            kept.push_back(p);
    if (kept.size() >= 2 && near(kept.back(), kept.front()))
        kept.pop_back();
    return kept;
}

std::vector<QPointF> simplifyContour(const std::vector<QPointF>& points, double tolerance) {
    std::vector<QPointF> result = thinPolylineByDistance(points, 0.25);
    // One or two points come back as they are here, not as an empty list.
    if (result.size() < 3)
        return result;
    if (tolerance > 0)
        result = thinPolylineByDistance(resamplePolylineByArcLength(result, tolerance), 0.25);
    if (result.size() < 3)
        return {};
    return result;
}
