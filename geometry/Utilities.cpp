#include "geometry/Utilities.h"

#include "geometry/SegmentEndOffset.h"
#include "geometry/SegmentGeometry.h"
#include "model/Figure.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
// Read by the update checker's thread as well.
std::atomic<bool> applicationQuitting{false};

double distanceBetween(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Distance of p from the line through a and b; from a itself when they coincide.
double distanceFromLine(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    const QPointF v = p - a;
    if (len <= 0.0)
        return std::hypot(v.x(), v.y());
    return std::fabs(v.x() * d.y() - v.y() * d.x()) / len;
}

// The sign of length - limit, for a length whose square is lengthSquared,
// when the square alone settles it: -1 or 1, or 0 when only the exact
// length can tell (too close to call, not a number, an extreme limit). A
// square that under- or overflows still settles it against such a limit.
// std::hypot, which gives the exact length, costs tens of times a square.
int squareSettles(double lengthSquared, double limit) {
    constexpr double margin = 1e-9; // far above the squares' few units of rounding
    const double limitSquared = limit * limit;
    if (!(limitSquared >= 1e-200 && limitSquared <= 1e200))
        return 0;
    if (lengthSquared > limitSquared * (1 + margin))
        return 1;
    if (lengthSquared < limitSquared * (1 - margin))
        return -1;
    return 0;
}

// distanceBetween(a, b) > limit, worked out without the root where the square settles it.
bool fartherThan(const QPointF& a, const QPointF& b, double limit) {
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    if (const int side = squareSettles(dx * dx + dy * dy, limit))
        return side > 0;
    return distanceBetween(a, b) > limit;
}

// distanceBetween(a, b) < limit, likewise.
bool nearerThan(const QPointF& a, const QPointF& b, double limit) {
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    if (const int side = squareSettles(dx * dx + dy * dy, limit))
        return side < 0;
    return distanceBetween(a, b) < limit;
}

// distanceFromLine(p, a, b) < limit, likewise.
bool nearerToLineThan(const QPointF& p, const QPointF& a, const QPointF& b, double limit) {
    const QPointF d = b - a;
    const QPointF v = p - a;
    const double cross = v.x() * d.y() - v.y() * d.x();
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    // |cross| / length against limit is cross squared against limit squared
    // times the length squared.
    const double scaled = limit * limit * lengthSquared;
    if (lengthSquared >= 1e-200 && lengthSquared <= 1e200 && scaled >= 1e-200 && scaled <= 1e200) {
        const double crossSquared = cross * cross;
        if (crossSquared < scaled * (1 - 1e-9))
            return true;
        if (crossSquared > scaled * (1 + 1e-9))
            return false;
    }
    return distanceFromLine(p, a, b) < limit;
}

// Keeps each point farther than minDistance from the previous kept one.
std::vector<QPointF> withoutNearRepeats(const std::vector<QPointF>& points, double minDistance) {
    std::vector<QPointF> kept;
    kept.reserve(points.size());
    for (const QPointF& p : points)
        if (kept.empty() || fartherThan(p, kept.back(), minDistance))
            kept.push_back(p);
    return kept;
}
} // namespace

void setApplicationQuitting(bool quitting) {
    applicationQuitting = quitting;
}

bool isApplicationQuitting() {
    return applicationQuitting;
}

Utilities& Utilities::instance() {
    static Utilities utilities;
    return utilities;
}

Utilities::~Utilities() = default;

QPointF segmentEndOffset(const Utilities& utilities, const Figure& figure, const Segment& segment) {
    if (segment.bendy)
        return utilities.bendySegmentVector(figure, segment).first;
    return QPointF(segment.dx * figure.scale, segment.dy * figure.scale);
}

QPointF Utilities::segmentPosition(const Figure& figure, const Segment& segment,
                                   bool ownChord) const {
    QPointF sum = ownChord ? QPointF(segment.dx * figure.scale, segment.dy * figure.scale)
                           : segmentEndOffset(*this, figure, segment);
    // A parent chain from a file may be cyclic or dangling: it ends there.
    const Segment* current = &segment;
    for (size_t steps = 0; current->parent >= 0 && steps < figure.segments.size(); ++steps) {
        const int index = figure.segmentIndex(current->parent);
        if (index < 0)
            break;
        current = &figure.segments[size_t(index)];
        sum += segmentEndOffset(*this, figure, *current);
    }
    return figure.location + sum;
}

std::pair<QPointF, QPointF> Utilities::bendySegmentVector(const Figure& figure,
                                                          const Segment& segment) const {
    const QPointF c(segment.dx * figure.scale, segment.dy * figure.scale);
    const double b = segment.curve;
    if (b == 0.0)
        return {c, c / 2};
    const double length = std::hypot(c.x(), c.y());
    const double beta = b * 2 * std::numbers::pi / 360;
    const double flipped = c.x() < 0 ? -b : b;
    const double r = length / (flipped / 360) / 6.283185307179586;
    const double m = pointSlope(QPointF(0, 0), c);
    const QPointF centre = pointAlongSlope(QPointF(0, 0), 1 / m, r);
    const double phi = std::atan2(-centre.y(), -centre.x());
    const double radius = std::fabs(r);
    const QPointF end = centre + radius * QPointF(std::cos(phi - beta), std::sin(phi - beta));
    const QPointF mid =
        centre + radius * QPointF(std::cos(phi - beta / 2), std::sin(phi - beta / 2));
    return {end, mid};
}

BendyArc Utilities::bendyArc(const Figure& figure, const Segment& segment) const {
    const QPointF start = segmentBasePoint(figure, segment, this);
    const QPointF chordEnd = segmentPosition(figure, segment, true);
    const double length = distance(start, chordEnd);
    const bool leftward = start.x() > chordEnd.x();
    const double k = leftward ? -1.0 : 1.0;
    const double r = length / ((k * segment.curve) / 360) / 6.283185307179586;
    const double m = pointSlope(start, chordEnd);
    const QPointF centre = pointAlongSlope(start, 1 / m, r);
    double startAngle =
        360 - std::atan2(start.y() - centre.y(), start.x() - centre.x()) * 57.295779513;
    if (leftward)
        startAngle -= 180;
    if (segment.curve < 0)
        startAngle -= 180;
    BendyArc arc;
    arc.x = centre.x() - r;
    arc.y = centre.y() - r;
    arc.width = 2 * r;
    arc.height = 2 * r;
    arc.startAngle = startAngle;
    arc.sweep = segment.curve;
    arc.radius = r;
    arc.centerX = centre.x();
    arc.centerY = centre.y();
    return arc;
}

double Utilities::pointSlope(const QPointF& a, const QPointF& b) {
    double dx = b.x() - a.x();
    if (dx == 0.0)
        dx = 1e-7;
    const double slope = -(b.y() - a.y()) / dx;
    return slope == 0.0 ? 1e-7 : slope;
}

QPointF Utilities::pointAlongSlope(const QPointF& p, double m, double d) {
    double ex = d, ey = 0.0;
    if (m == 0.0) {
        ex = d;
        ey = 0.0;
    } else if (m == double(std::numeric_limits<float>::max())) {
        ex = 0.0;
        ey = d;
    } else {
        ex = double(float(d / std::sqrt(m * m + 1)));
        ey = double(float(ex * m));
    }
    return m < 0 ? QPointF(p.x() + ex, p.y() + ey) : QPointF(p.x() - ex, p.y() - ey);
}

double Utilities::distance(const QPointF& a, const QPointF& b) {
    return std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()));
}

QPointF Utilities::midpoint(const QPointF& a, const QPointF& b) {
    return (a + b) / 2;
}

QPointF Utilities::rotateVector(double radians, const QPointF& v) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {v.x() * c - v.y() * s, v.x() * s + v.y() * c};
}

bool Utilities::isAncestorSegment(const Figure& figure, const Segment& ancestor,
                                  const Segment& segment) const {
    int parent = segment.parent;
    for (size_t steps = 0; parent >= 0 && steps < figure.segments.size(); ++steps) {
        if (parent == ancestor.id)
            return true;
        const int index = figure.segmentIndex(parent);
        if (index < 0)
            return false;
        parent = figure.segments[size_t(index)].parent;
    }
    return false;
}

namespace {

// The point between i and k farthest from the line through points i and k,
// the first of equals, as distanceFromLine measures, and whether it lies
// farther than tolerance; -1 for none. Squared distances and crosses order
// the points as the distances do, so a root or a division is worked out
// only where the squares leave it open.
std::int64_t farthestFromChord(const std::vector<QPointF>& points, std::int64_t i, std::int64_t k,
                               double tolerance, bool& fartherThanTolerance) {
    const QPointF a = points[size_t(i)];
    const QPointF chord = points[size_t(k)] - a;
    const double chordSquared = chord.x() * chord.x() + chord.y() * chord.y();
    const bool throughPoint = chord.x() == 0.0 && chord.y() == 0.0;
    const auto key = [&](std::int64_t j) {
        const QPointF v = points[size_t(j)] - a;
        return throughPoint ? v.x() * v.x() + v.y() * v.y()
                            : std::fabs(v.x() * chord.y() - v.y() * chord.x());
    };
    const auto plainWay = [&] {
        double best = -1.0;
        std::int64_t bestIndex = -1;
        for (std::int64_t j = i + 1; j < k; ++j) {
            const double d = distanceFromLine(points[size_t(j)], a, points[size_t(k)]);
            if (d > best) {
                best = d;
                bestIndex = j;
            }
        }
        fartherThanTolerance = best > tolerance;
        return bestIndex;
    };
    // Keys of extreme size could round or overflow past the distances' order.
    if (!throughPoint && !(chordSquared >= 1e-280 && chordSquared <= 1e280))
        return plainWay();
    double largest = -1.0;
    double second = -1.0;
    std::int64_t largestIndex = -1;
    for (std::int64_t j = i + 1; j < k; ++j) {
        const double value = key(j);
        if (!(value <= 1e140))
            return plainWay();
        if (value > largest) {
            second = largest;
            largest = value;
            largestIndex = j;
        } else if (value > second) {
            second = value;
        }
    }
    // Far below the keys' rounding, far above the distances' own.
    constexpr double margin = 1e-9;
    if (largest < 1e-140 || second >= largest * (1 - margin))
        return plainWay();
    // One point stands out: only whether it passes the tolerance is left.
    if (throughPoint) {
        const QPointF v = points[size_t(largestIndex)] - a;
        fartherThanTolerance = std::hypot(v.x(), v.y()) > tolerance;
        return largestIndex;
    }
    const double scaled = tolerance * tolerance * chordSquared;
    const double crossSquared = largest * largest;
    const bool comparable = scaled >= 1e-280 && scaled <= 1e280;
    if (comparable && crossSquared > scaled * (1 + margin))
        fartherThanTolerance = true;
    else if (comparable && crossSquared < scaled * (1 - margin))
        fartherThanTolerance = false;
    else
        fartherThanTolerance =
            distanceFromLine(points[size_t(largestIndex)], a, points[size_t(k)]) > tolerance;
    return largestIndex;
}

} // namespace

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
        bool farther = false;
        const std::int64_t bestIndex = farthestFromChord(points, i, k, tolerance, farther);
        if (farther) {
            keep[size_t(bestIndex)] = true;
            stack.emplace_back(i, bestIndex);
            stack.emplace_back(bestIndex, k);
        }
    }
    for (std::int64_t i = 0; i < n; ++i)
        if (keep[size_t(i)])
            result.push_back(i);
    return result;
}

std::vector<QPointF> Utilities::simplifyClosedPolygon(const std::vector<QPointF>& points,
                                                      double tolerance) const {
    if (points.size() < 3)
        return points;
    const std::vector<QPointF> unique = withoutNearRepeats(points, 0.5);
    if (unique.size() < 3)
        return unique;

    // Ring pass: the polygon opened at its first point and closed back onto it.
    std::vector<QPointF> ring = unique;
    ring.push_back(unique.front());
    const std::vector<std::int64_t> kept = simplifyPolylineIndices(ring, std::max(tolerance, 0.5));
    std::vector<QPointF> current;
    for (std::int64_t index : kept) {
        if (size_t(index) == ring.size() - 1)
            continue;
        const QPointF& p = ring[size_t(index)];
        if (current.empty() || fartherThan(p, current.back(), 0.5))
            current.push_back(p);
    }
    if (current.size() < 3)
        return unique;

    // Collinearity passes, each judged against the list as it stood at its start.
    for (int pass = 0; pass < 8 && current.size() >= 4; ++pass) {
        const size_t n = current.size();
        std::vector<QPointF> survivors;
        survivors.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const QPointF& prev = current[i == 0 ? n - 1 : i - 1];
            const QPointF& next = current[i + 1 == n ? 0 : i + 1];
            const bool drop =
                nearerThan(prev, next, 1e-4) || nearerToLineThan(current[i], prev, next, tolerance);
            if (!drop)
                survivors.push_back(current[i]);
        }
        if (survivors.size() < 3 || survivors.size() == n)
            break;
        current = std::move(survivors);
    }
    return current;
}

std::vector<QPointF> resamplePolylineByArcLength(const std::vector<QPointF>& points,
                                                 double spacing) {
    if (points.size() < 2 || !(spacing > 0.0) || !std::isfinite(spacing))
        return points;
    std::vector<QPointF> out{points.front()};
    double carried = 0.0; // arc length since the last emitted sample
    for (size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1];
        const QPointF b = points[i];
        const double segment = distanceBetween(a, b);
        if (segment <= 0.0)
            continue;
        double along = spacing - carried;
        while (along <= segment) {
            out.push_back(a + (b - a) * (along / segment));
            along += spacing;
        }
        carried = segment - (along - spacing);
    }
    if (distanceBetween(out.back(), points.back()) > 1e-9)
        out.push_back(points.back());
    return out;
}
