// Walking a drawing placement's spine: its frames and its taper.
#include "geometry/InkPlacement.h"

#include "geometry/PointMath.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"

#include <algorithm>

using namespace PointMath;

namespace {

// Blending unit vectors shortens them, so the result is scaled back: halfway from (1,0) to (0,1)
// is (0.5,0.5), returned as about (0.71,0.71). Opposite vectors cancel out halfway and give the
// fallback.
QPointF unitLerp(const QPointF& a, const QPointF& b, double c, const QPointF& fallback) {
    const QPointF v = a + (b - a) * c;
    const double length = lengthOf(v);
    return length < 1e-6 ? fallback : v / length;
}

} // namespace

// Must hold before spineFrameAt is called, which dereferences the spine and indexes its four lists
// in step without checks.
bool InkPlacement::usable() const {
    if (!valid || !spine || sourceLength <= 1e-6)
        return false;
    const size_t n = spine->points.size();
    return n >= 2 && spine->tangents.size() == n && spine->normals.size() == n &&
           spine->parameters.size() == n;
}

InkPlacement::Frame InkPlacement::spineFrameAt(double x) const {
    const std::vector<QPointF>& points = spine->points;
    const std::vector<QPointF>& tangents = spine->tangents;
    const std::vector<QPointF>& normals = spine->normals;
    const std::vector<double>& parameters = spine->parameters;
    // Beyond either end the spine goes on straight along its end tangent: x = -0.1 with a spine
    // length of 200 lies 20 units before the first point.
    if (x <= 0)
        return {points.front() + tangents.front() * (x * spineLength), tangents.front(),
                normals.front()};
    if (x >= 1)
        return {points.back() + tangents.back() * ((x - 1) * spineLength), tangents.back(),
                normals.back()};
    // Needs ascending parameters. With 0, 0.4 and 1, x = 0.55 finds k = 2, and c = 0.15 / 0.6 =
    // 0.25 of the way from point 1 to point 2.
    const auto it = std::lower_bound(parameters.begin(), parameters.end(), x);
    const size_t k =
        it == parameters.end() ? parameters.size() - 1 : size_t(it - parameters.begin());
    if (k == 0)
        return {points.front(), tangents.front(), normals.front()};
    const double gap = parameters[k] - parameters[k - 1];
    // Parameters that nearly coincide would divide by almost zero, so the later point is taken.
    const double c = gap <= 1e-6 ? 1.0 : (x - parameters[k - 1]) / gap;
    return {points[k - 1] + (points[k] - points[k - 1]) * c,
            unitLerp(tangents[k - 1], tangents[k], c, tangents[k]),
            unitLerp(normals[k - 1], normals[k], c, normals[k])};
}

double InkPlacement::taperAt(double x) const {
    return taperQuartic(taperStart, taperMiddle, taperEnd, x);
}
