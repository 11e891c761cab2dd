/*
 * Sums the cross products of neighbouring points and halves the total: (0,0), (1,0), (1,1), (0,1)
 * gives 1, the reverse order -1.
 */
#include "geometry/PointMath.h"

double signedArea(const std::vector<QPointF>& contour) {
    return contour.size() < 3 ? 0.0 : polygonSignedArea(contour);
}

double polygonSignedArea(const std::vector<QPointF>& polyline) {
    double sum = 0.0;
    const size_t n = polyline.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF& a = polyline[i];
        const QPointF& b = polyline[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return 0.5 * sum;
}
