#pragma once

#include <QPointF>

#include <cmath>

// Small vector helpers shared by the skin sources.
namespace SkinMath {

inline double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

inline double cross(const QPointF& a, const QPointF& b) {
    return a.x() * b.y() - a.y() * b.x();
}

inline double length(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}

// The vector turned by +90 degrees.
inline QPointF turned(const QPointF& v) {
    return {-v.y(), v.x()};
}

// v normalised; the fallback when v is no longer than 1e-8.
inline QPointF unitOr(const QPointF& v, const QPointF& fallback) {
    const double l = length(v);
    return l <= 1e-8 ? fallback : v / l;
}

inline bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace SkinMath
