#pragma once

#include "geometry/BlobContourSet.h"
#include "geometry/PointMath.h"

#include <QPainterPath>
#include <QPointF>

#include <cmath>
#include <numbers>
#include <vector>

// Small shapes and measures shared by the geometry tests.
namespace shapes {

using Contour = std::vector<QPointF>;

inline Contour rect(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

inline Contour reversed(Contour c) {
    return Contour(c.rbegin(), c.rend());
}

inline Contour circle(QPointF centre, double radius, int count) {
    Contour c;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        c.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    return c;
}

// Points every step along the segment from a to b, both ends included.
inline Contour line(QPointF a, QPointF b, double step) {
    const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
    const int n = std::max(1, int(std::round(len / step)));
    Contour c;
    for (int i = 0; i <= n; ++i)
        c.push_back(a + (b - a) * (double(i) / n));
    return c;
}

inline double area(const Contour& c) {
    return std::fabs(signedArea(c));
}

// Filled area of regions: outers minus holes.
inline double area(const std::vector<BlobContourSet>& regions) {
    double total = 0.0;
    for (const BlobContourSet& r : regions) {
        total += area(r.outer);
        for (const Contour& h : r.holes)
            total -= area(h);
    }
    return total;
}

// The regions as one painter path under the odd-even rule, for containment probes.
inline QPainterPath toPath(const std::vector<BlobContourSet>& regions) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    auto add = [&](const Contour& c) {
        QPolygonF polygon(c.begin(), c.end());
        polygon.append(c.front());
        path.addPolygon(polygon);
    };
    for (const BlobContourSet& r : regions) {
        add(r.outer);
        for (const Contour& h : r.holes)
            add(h);
    }
    return path;
}

inline bool isConvex(const Contour& c, double epsilon = 1e-6) {
    const size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF u = c[(i + 1) % n] - c[i];
        const QPointF v = c[(i + 2) % n] - c[i];
        if (u.x() * v.y() - u.y() * v.x() < -epsilon)
            return false;
    }
    return true;
}

} // namespace shapes
