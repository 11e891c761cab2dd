#pragma once

#include <QPointF>

#include <cmath>
#include <vector>

// Plane vector arithmetic on QPointF, shared by the geometry, stroke and
// utility code.
namespace PointMath {

inline double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

// The z component of the 3D cross product.
inline double cross(const QPointF& a, const QPointF& b) {
    return a.x() * b.y() - a.y() * b.x();
}

inline double lengthSq(const QPointF& v) {
    return dot(v, v);
}

inline double lengthOf(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}

inline double distanceSq(const QPointF& a, const QPointF& b) {
    return lengthSq(a - b);
}

} // namespace PointMath

// Signed area of a closed polygon (shoelace, the last point pairs with the
// first): positive for counter-clockwise order in a y-up frame; 0 for fewer
// than 3 points.
double signedArea(const std::vector<QPointF>& contour);

// The same sum over a polyline taken as closed; 0 for an empty list.
double polygonSignedArea(const std::vector<QPointF>& polyline);
