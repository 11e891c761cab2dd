#include "core/canvasedit/BucketBarriers.h"

namespace {

double shoelace(const std::vector<QPointF>& points) {
    double sum = 0.0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return 0.5 * sum;
}

} // namespace

double signedArea(const std::vector<QPointF>& contour) {
    if (contour.size() < 3)
        return 0.0;
    return shoelace(contour);
}

double polygonSignedArea(const std::vector<QPointF>& polyline) {
    if (polyline.empty())
        return 0.0;
    return shoelace(polyline);
}
