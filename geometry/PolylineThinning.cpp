/*
 * Thins the loop, then drops a last point still within 0.001 of the first; shorter loops pass
 * through unchanged.
 */
#include "geometry/PolylineThinning.h"

#include "geometry/PolylineCleanup.h"

#include <cmath>

std::vector<QPointF> thinnedLoop(const std::vector<QPointF>& points) {
    std::vector<QPointF> loop = thinPolylineByDistance(points, 0.25);
    if (loop.size() >= 2) {
        const QPointF gap = loop.back() - loop.front();
        if (std::hypot(gap.x(), gap.y()) <= 0.001)
            loop.pop_back();
    }
    return loop;
}
