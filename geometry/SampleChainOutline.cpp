/*
 * Places evenly spaced samples along a centre path, and turns a chain of samples with widths into
 * a filled silhouette. The outline is built from one direction per edge: each sample is offset by
 * half its width to both sides, the points on a side are joined by lines and quadratics, and open
 * ends get half circles. Directions must exist before any offset is taken, and for an open chain
 * the end directions are steadied first, because the caps are placed from them. Nothing is kept
 * between calls.
 */
#include "geometry/SampleChainOutline.h"
#include "geometry/PathArcLength.h"
#include "geometry/PointMath.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PointMath;

namespace {

QPointF pointOf(const StrokeSample& s) {
    return {s.x, s.y};
}

// A quarter turn of d: for a chain running right, (1, 0), this gives (0, 1), which is down on
// screen. Side B lies along this normal and side A against it.
QPointF normalOf(const QPointF& d) {
    return {-d.y(), d.x()};
}

// Quadratic join on side B of p from direction u to direction v, starting at
// p + r n(u); for side A pass sign -1 (from p - r n(v) to p - r n(u)).
void addJoin(QPainterPath& path, const QPointF& p, double r, const QPointF& u, const QPointF& v,
             double sign) {
    const QPointF na = normalOf(u) * sign;
    const QPointF nb = normalOf(v) * sign;
    const QPointF sum = na + nb;
    const double sumLength = lengthOf(sum);
    // On a full reversal the two normals cancel, and dividing by their length would give no usable
    // direction, so the first normal stands in.
    const QPointF m = sumLength <= 1e-6 ? na : sum / sumLength;
    // k is the cosine of half the turn, so r / k reaches the corner where the two offset edges
    // meet. A right-angle turn has k = 0.707 and puts the control 1.41 r from p; the limit of 3 r
    // stops sharp turns from throwing out long spikes.
    const double k = m.x() * na.x() + m.y() * na.y();
    const QPointF from = sign > 0 ? p + na * r : p + nb * r;
    const QPointF to = sign > 0 ? p + nb * r : p + na * r;
    const QPointF control = k > 0 ? p + m * std::min(3 * r, r / k) : (from + to) / 2;
    // The curve starts at the path's current point, so the caller must already have drawn a line
    // to the join's start.
    path.quadTo(control, to);
}

// Half a turn around p of radius r starting at a, away from the chain.
void addRoundCap(QPainterPath& path, const QPointF& p, double r, const QPointF& a, double detail) {
    if (lengthOf(a - p) <= 1e-6 || r <= 1e-6)
        return;
    // Radius 20 at full detail takes 15 steps of 12 degrees; small caps keep 6 steps there, and
    // never fewer than 2 at low detail.
    const int c = std::max({2, int(std::ceil(6 * detail)), int(std::ceil(0.75 * r * detail))});
    const double a0 = std::atan2(-(a.y() - p.y()), a.x() - p.x()); // y up
    for (int i = 1; i <= c; ++i) {
        // With y up, a growing angle turns counterclockwise on screen. That leads round the back
        // of the first sample from side A to B, and round the front of the last from B to A.
        const double angle = a0 + i * std::numbers::pi / c;
        path.lineTo(p + r * QPointF(std::cos(angle), -std::sin(angle)));
    }
}

} // namespace

SampleChain samplePathToChain(const QPainterPath& path, double width, double smoothing,
                              bool closed) {
    SampleChain chain;
    if (path.isEmpty())
        return chain;
    PathArcLength arc(path);
    const double length = arc.length();
    int count = 16;
    if (length > 0) {
        // Length 100 at smoothing 0.5 has a step of 2.2 and so 46 intervals: 47 samples when open,
        // 46 when closed. Beyond 196 intervals the spacing widens instead.
        const double step = std::max(3.2 - 2 * smoothing, 0.8);
        count = int(std::clamp(std::ceil(length / step), 8.0, 196.0));
    }
    const int last = closed ? count - 1 : count;
    for (int i = 0; i <= last; ++i) {
        const QPointF p = arc.pointAtLength(length * i / count);
        // Coinciding points are dropped because an edge between them has no direction, so the
        // chain can be shorter than the count.
        if (!chain.empty() && lengthOf(p - pointOf(chain.back())) < 0.001)
            continue;
        chain.push_back({p.x(), p.y(), width});
    }
    return chain;
}

std::vector<QPointF> segmentDirections(const SampleChain& chain, bool closed) {
    const size_t n = chain.size();
    if (n < 2)
        return {};
    const size_t edges = closed ? n : n - 1;
    std::vector<QPointF> directions(edges);
    for (size_t i = 0; i < edges; ++i) {
        // The modulo matters only for a closed chain, whose last edge runs back to sample 0.
        QPointF d = normalizedOrZero(pointOf(chain[(i + 1) % n]) - pointOf(chain[i]));
        if (std::fabs(d.x()) <= 1e-12 && std::fabs(d.y()) <= 1e-12)
            d = i == 0 ? QPointF(1, 0) : directions[i - 1];
        directions[i] = d;
    }
    return directions;
}

void stabilizeChainEndDirections(const SampleChain& chain, std::vector<QPointF>& directions) {
    const size_t n = chain.size();
    // A closed chain has as many directions as samples and is left alone by this test.
    if (n <= 2 || directions.size() != n - 1)
        return;
    auto isShort = [&](size_t k) {
        const double edge = lengthOf(pointOf(chain[k + 1]) - pointOf(chain[k]));
        return edge < std::max(0.45 * std::max({chain[k].width, chain[k + 1].width, 0.0}), 4.0);
    };
    if (isShort(0)) {
        // With width 20 an edge under 9 px is short, and the baseline must reach 11 px along the
        // chain. Samples 3 px apart add up to 3, 6, 9, 12, so the direction runs from sample 0 to
        // sample 4.
        const double reach = std::max(0.55 * std::max(chain[0].width, 0.0), 6.0);
        double sum = 0;
        size_t j = 1;
        for (;; ++j) {
            sum += lengthOf(pointOf(chain[j]) - pointOf(chain[j - 1]));
            if (sum >= reach || j == n - 1)
                break;
        }
        const QPointF d = normalizedOrZero(pointOf(chain[j]) - pointOf(chain[0]));
        // If the chain comes back to its start over that reach, the chord is zero and the old
        // direction stays.
        if (!d.isNull())
            directions[0] = d;
    }
    if (isShort(n - 2)) {
        const double reach = std::max(0.55 * std::max(chain[n - 1].width, 0.0), 6.0);
        double sum = 0;
        size_t i = n - 1;
        while (i > 0) {
            sum += lengthOf(pointOf(chain[i]) - pointOf(chain[i - 1]));
            --i;
            if (sum >= reach)
                break;
        }
        const QPointF d = normalizedOrZero(pointOf(chain[n - 1]) - pointOf(chain[i]));
        if (!d.isNull())
            directions[n - 2] = d;
    }
}

QPainterPath sampleChainOutline(const SampleChain& chain, bool closed, double detail) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const size_t n = chain.size();
    if (n < 2 || (closed && n < 3))
        return path;

    std::vector<QPointF> d = segmentDirections(chain, closed);
    if (!closed)
        stabilizeChainEndDirections(chain, d);

    auto p = [&](size_t i) { return pointOf(chain[i]); };
    auto r = [&](size_t i) { return std::max(chain[i].width / 2, 0.0); };
    auto sideB = [&](size_t i, const QPointF& dir) { return p(i) + normalOf(dir) * r(i); };
    auto sideA = [&](size_t i, const QPointF& dir) { return p(i) - normalOf(dir) * r(i); };

    if (!closed) {
        // One contour goes round the whole stroke: start cap from A to B, side B forward, end cap
        // from B to A, side A backward.
        path.moveTo(sideA(0, d[0]));
        addRoundCap(path, p(0), r(0), sideA(0, d[0]), detail);
        for (size_t i = 1; i + 1 < n; ++i) {
            path.lineTo(sideB(i, d[i - 1]));
            addJoin(path, p(i), r(i), d[i - 1], d[i], 1);
        }
        path.lineTo(sideB(n - 1, d[n - 2]));
        addRoundCap(path, p(n - 1), r(n - 1), sideB(n - 1, d[n - 2]), detail);
        for (size_t i = n - 2; i >= 1; --i) {
            path.lineTo(sideA(i, d[i]));
            addJoin(path, p(i), r(i), d[i - 1], d[i], -1);
        }
        path.lineTo(sideA(0, d[0]));
        path.closeSubpath();
        return path;
    }

    // The two contours run in opposite directions, so their windings cancel inside the ring and
    // the middle stays empty under the winding fill.
    path.moveTo(sideB(0, d[0]));
    for (size_t i = 1; i < n; ++i) {
        path.lineTo(sideB(i, d[i - 1]));
        addJoin(path, p(i), r(i), d[i - 1], d[i], 1);
    }
    path.lineTo(sideB(0, d[n - 1]));
    addJoin(path, p(0), r(0), d[n - 1], d[0], 1);
    path.closeSubpath();

    // Starts where the last join at sample 0 ends, on the closing edge's normal, so the contour
    // closes without a gap.
    path.moveTo(sideA(0, d[n - 1]));
    for (size_t i = n - 1; i >= 1; --i) {
        path.lineTo(sideA(i, d[i]));
        addJoin(path, p(i), r(i), d[i - 1], d[i], -1);
    }
    path.lineTo(sideA(0, d[0]));
    addJoin(path, p(0), r(0), d[n - 1], d[0], -1);
    path.closeSubpath();
    return path;
}
