// The closed-polygon simplification as it stood before its distance tests
// skipped roots and divisions the squares settle: the union reference's
// tree clean-up, and what the tests hold the faster form equal to.
#include "reference/PreviousGeometry.h"

#include <cmath>
#include <cstdint>

namespace PreviousMethod {

namespace {

double distanceBetween(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Measures to the endless line through a and b, not to the segment. For a = (0, 0) and b = (10,
// 0), both (3, 4) and (15, 4) are 4 away.
double distanceFromLine(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    const QPointF v = p - a;
    // With both ends on one spot there is no line to divide by, so the distance to that spot
    // counts. A closed ring meets this in its first span, which runs from a point to its own copy.
    if (len <= 0.0)
        return std::hypot(v.x(), v.y());
    return std::fabs(v.x() * d.y() - v.y() * d.x()) / len;
}

// Compares with the last point kept, not the last one seen, so small steps still add up: at 0.5, x
// = 0, 0.3, 0.6 keeps 0 and 0.6. The last and first points are not compared.
std::vector<QPointF> withoutNearRepeats(const std::vector<QPointF>& points, double minDistance) {
    std::vector<QPointF> kept;
    kept.reserve(points.size());
    for (const QPointF& p : points)
        if (kept.empty() || distanceBetween(p, kept.back()) > minDistance)
            kept.push_back(p);
    return kept;
}

// Douglas-Peucker with a stack of its own in place of recursion. Both ends are kept, and the
// indices come back in rising order.
std::vector<std::int64_t> simplifyPolylineIndices(const std::vector<QPointF>& points,
                                                  double tolerance) {
    const std::int64_t n = std::int64_t(points.size());
    std::vector<std::int64_t> result;
    if (n < 3) {
        for (std::int64_t i = 0; i < n; ++i)
            result.push_back(i);
        return result;
    }
    tolerance = std::max(tolerance, 0.0);
    std::vector<bool> keep(size_t(n), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<std::int64_t, std::int64_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [i, k] = stack.back();
        stack.pop_back();
        if (k - i < 2)
            continue;
        const QPointF& a = points[size_t(i)];
        const QPointF& b = points[size_t(k)];
        double best = -1.0;
        std::int64_t bestIndex = -1;
        for (std::int64_t j = i + 1; j < k; ++j) {
            const double d = distanceFromLine(points[size_t(j)], a, b);
            if (d > best) {
                best = d;
                bestIndex = j;
            }
        }
        // The farthest point splits the span in two; if even that one is within tolerance, all
        // points between the ends go.
        if (best > tolerance) {
            keep[size_t(bestIndex)] = true;
            stack.emplace_back(i, bestIndex);
            stack.emplace_back(bestIndex, k);
        }
    }
    // Spans are handled last half first, so the order is restored from the flags.
    for (std::int64_t i = 0; i < n; ++i)
        if (keep[size_t(i)])
            result.push_back(i);
    return result;
}

} // namespace

std::vector<QPointF> simplifyClosedPolygon(const std::vector<QPointF>& points, double tolerance) {
    if (points.size() < 3)
        return points;
    const std::vector<QPointF> unique = withoutNearRepeats(points, 0.5);
    if (unique.size() < 3)
        return unique;

    // The first point is repeated at the end so the closing edge is simplified too; the copy is
    // left out again below.
    std::vector<QPointF> ring = unique;
    ring.push_back(unique.front());
    const std::vector<std::int64_t> kept = simplifyPolylineIndices(ring, std::max(tolerance, 0.5));
    std::vector<QPointF> current;
    for (std::int64_t index : kept) {
        if (size_t(index) == ring.size() - 1)
            continue;
        const QPointF& p = ring[size_t(index)];
        if (current.empty() || distanceBetween(p, current.back()) > 0.5)
            current.push_back(p);
    }
    // Too little is left for a polygon, so the result falls back to the points before
    // simplification.
    if (current.size() < 3)
        return unique;

    // The polyline step never tests the ring's first point, as it is an end. These passes wrap
    // around and test it as well, now with the caller's tolerance without the 0.5 floor.
    for (int pass = 0; pass < 8 && current.size() >= 4; ++pass) {
        const size_t n = current.size();
        std::vector<QPointF> survivors;
        survivors.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const QPointF& prev = current[(i + n - 1) % n];
            const QPointF& next = current[(i + 1) % n];
            // Neighbours that nearly coincide make this point the tip of a spike that goes out and
            // straight back.
            const bool drop = distanceBetween(prev, next) < 1e-4 ||
                              distanceFromLine(current[i], prev, next) < tolerance;
            if (!drop)
                survivors.push_back(current[i]);
        }
        // A pass that would leave fewer than 3 points is thrown away whole, and one that drops
        // nothing means later passes would not either.
        if (survivors.size() < 3 || survivors.size() == n)
            break;
        current = std::move(survivors);
    }
    return current;
}

} // namespace PreviousMethod
