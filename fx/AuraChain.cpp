/*
 * Turns a figure's segments into measured polylines and answers arc-length and nearest-point
 * questions about them. figureAuraChains samples the segments and passes the points through
 * buildAuraChain, which thins them and records the running lengths that auraChainPointAt searches.
 * figureSegmentChains drops those running lengths, so an AuraTarget rebuilds its chain from the
 * points on each query. auraShootHandlePoint joins the pieces: it picks a segment, finds the start
 * on it and asks auraTargetEndPoint for the far end.
 */
#include "fx/AuraChain.h"

#include "geometry/LimbPath.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/StrokeSample.h"

#include <QPainterPath>

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Consecutive kept points are at least this far apart, so the edges between them can carry a
// direction; the closing edge of a closed chain is not held to it.
constexpr double kMinPointGap = 0.45;
constexpr double kMinChainLength = 3.0;
constexpr double kTinyLength = 1e-6;
} // namespace

bool buildAuraChain(std::vector<QPointF> points, bool closed, int segmentId, AuraChain& chain) {
    chain = AuraChain();
    chain.closed = closed;
    chain.segmentId = segmentId;
    for (const QPointF& p : points) {
        // The gap is measured from the last kept point, not the last input point, so slow creep
        // still gets through: x = 0, 0.3, 0.6 keeps 0 and 0.6.
        if (chain.points.empty() || QLineF(chain.points.back(), p).length() >= kMinPointGap)
            chain.points.push_back(p);
    }
    if (chain.points.size() < 2)
        return false;
    chain.cumulativeLengths.reserve(chain.points.size());
    double running = 0.0;
    chain.cumulativeLengths.push_back(0.0);
    for (size_t i = 1; i < chain.points.size(); ++i) {
        running += QLineF(chain.points[i - 1], chain.points[i]).length();
        chain.cumulativeLengths.push_back(running);
    }
    // The closing edge enters the total but not cumulativeLengths, which must keep exactly one
    // entry per point for auraChainPointAt.
    if (closed)
        running += QLineF(chain.points.back(), chain.points.front()).length();
    chain.totalLength = running;
    // A chain that is too short is still filled in; the caller has to go by the result.
    return chain.totalLength >= kMinChainLength;
}

// Finds the edge holding the distance by walking the running lengths, then interpolates on it. On
// the open chain (0, 0), (10, 0), (10, 10) a distance of 14 passes the first edge's reach of 10,
// leaves 4 of 10 on the second and gives (10, 4) with direction (0, 1).
void auraChainPointAt(const AuraChain& chain, double distance, QPointF& point, QPointF& direction) {
    const size_t n = chain.points.size();
    const double total = chain.totalLength;
    direction = QPointF(1.0, 0.0);
    // Written as a negated comparison so that a NaN total also takes this exit.
    if (n < 2 || !(total >= 1e-4) || chain.cumulativeLengths.size() != n) {
        point = n > 0 ? chain.points.front() : QPointF();
        return;
    }
    double d = std::isfinite(distance) ? distance : 0.0;
    size_t edges = n - 1;
    if (chain.closed) {
        // fmod keeps the sign of the distance, so it is lifted afterwards: -10 on a loop of 40
        // becomes 30.
        d = std::fmod(d, total);
        if (d < 0.0)
            d += total;
        edges = n;
    } else {
        d = std::clamp(d, 0.0, total);
    }
    size_t i = 0;
    double edgeLength = 0.0;
    for (;; ++i) {
        edgeLength = QLineF(chain.points[i], chain.points[(i + 1) % n]).length();
        const double reach = chain.cumulativeLengths[i] + std::max(edgeLength, kTinyLength);
        // The last edge is accepted whatever its reach, so rounding in the running lengths cannot
        // carry the walk past the end. On a closed chain that edge leads back to point 0.
        if (!(d > reach) || i + 1 >= edges)
            break;
    }
    const QPointF& a = chain.points[i];
    const QPointF& b = chain.points[(i + 1) % n];
    const double span = std::max(edgeLength, kTinyLength);
    const double t = std::clamp((d - chain.cumulativeLengths[i]) / span, 0.0, 1.0);
    point = a + (b - a) * t;
    // A degenerate edge leaves the default direction (1, 0) instead of dividing by almost nothing.
    if (edgeLength > kTinyLength)
        direction = (b - a) / edgeLength;
}

void AuraTarget::pointAndDirectionAt(double distance, QPointF& point, QPointF& direction) const {
    AuraChain chain;
    // Points taken from an AuraChain are already thinned, so the rebuild keeps them all and only
    // restores the running lengths.
    if (buildAuraChain(points, closed, segmentId, chain)) {
        auraChainPointAt(chain, distance, point, direction);
        return;
    }
    point = points.empty() ? QPointF() : points.front();
    direction = QPointF(1.0, 0.0);
}

std::vector<AuraChain> figureAuraChains(const Figure& figure, bool includeStatic) {
    // A limb gets a point about every 5 units, 2 to 80 of them.
    constexpr double pointSpacing = 5.0;
    constexpr int maxPoints = 80;
    Utilities& utilities = Utilities::instance();
    std::vector<AuraChain> chains;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder || (segment.isStatic && !includeStatic) ||
            utilities.isRubberFollower(figure, segment))
            continue;
        if (segment.type == Segment::Ellipse) {
            // A circle has no limb path: its chain runs round its outline.
            std::vector<StrokeSample> samples;
            sampleSegmentPath(figure, segment, 40, &utilities, samples);
            std::vector<QPointF> points;
            points.reserve(samples.size());
            for (const StrokeSample& sample : samples)
                points.emplace_back(sample.x, sample.y);
            // With fewer than 6 samples the outline stays an open chain, without an edge back to
            // its start.
            const bool closed = points.size() >= 6;
            AuraChain chain;
            if (buildAuraChain(std::move(points), closed, segment.id, chain))
                chains.push_back(std::move(chain));
            continue;
        }
        const QPainterPath path = segmentLimbPath(figure, segment, &utilities);
        const double length = path.length();
        if (path.isEmpty() || !(length >= kMinChainLength))
            continue;
        // A limb of 23 gives ceil(4.6) + 1 = 6 points, about 4.6 apart. Beyond 395 the cap of 80
        // holds and the spacing grows instead. The minimum of 2 keeps n - 1 below from being zero.
        const int n = std::clamp(int(std::ceil(length / pointSpacing)) + 1, 2, maxPoints);
        std::vector<QPointF> points;
        points.reserve(n);
        for (int i = 0; i < n; ++i)
            points.push_back(path.pointAtPercent(double(i) / (n - 1)));
        AuraChain chain;
        if (buildAuraChain(std::move(points), false, segment.id, chain))
            chains.push_back(std::move(chain));
    }
    return chains;
}

std::vector<AuraTarget> figureSegmentChains(const Figure& figure, bool includeStatic) {
    std::vector<AuraTarget> targets;
    // The returned list is a temporary that nobody else reads, so the points can be moved out of
    // it.
    for (AuraChain& chain : figureAuraChains(figure, includeStatic)) {
        AuraTarget target;
        target.segmentId = chain.segmentId;
        target.totalLength = chain.totalLength;
        target.closed = chain.closed;
        target.points = std::move(chain.points);
        targets.push_back(std::move(target));
    }
    return targets;
}

// Projects q onto each edge and keeps the closest hit. For the open chain (0, 0), (10, 0), (10,
// 10) and q = (12, 5) the second edge wins at (10, 5), 15 along a length of 20, so the result is
// 0.75.
double nearestPointOnChain(const AuraTarget& chain, QPointF q, QPointF& nearest,
                           QPointF& direction) {
    direction = QPointF(1.0, 0.0);
    const std::vector<QPointF>& p = chain.points;
    if (p.empty()) {
        nearest = q;
        return 1.0;
    }
    nearest = p.front();
    if (p.size() < 2)
        return 0.0;
    const std::size_t edges = chain.closed ? p.size() : p.size() - 1;
    double best = std::numeric_limits<double>::max();
    double bestAt = 0.0;
    double walked = 0.0;
    for (std::size_t i = 0; i < edges; ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % p.size()];
        const QPointF ab = b - a;
        const double length = std::hypot(ab.x(), ab.y());
        const double t =
            length > kTinyLength
                ? std::clamp(QPointF::dotProduct(q - a, ab) / (length * length), 0.0, 1.0)
                : 0.0;
        const QPointF onEdge = a + ab * t;
        const QPointF d = q - onEdge;
        const double distanceSq = QPointF::dotProduct(d, d);
        // The strict comparison leaves a tie, such as a shared corner, with the earlier edge and
        // its direction.
        if (distanceSq < best) {
            best = distanceSq;
            nearest = onEdge;
            bestAt = walked + length * t;
            if (length > kTinyLength)
                direction = ab / length;
        }
        walked += length;
    }
    // Divides by the length walked here rather than totalLength, so the fraction fits the points
    // even if the two differ.
    return walked > kTinyLength ? std::clamp(bestAt / walked, 0.0, 1.0) : 0.0;
}

QPointF auraTargetEndPoint(const FigureFx& effect, QPointF origin, QPointF direction) {
    if (effect.auraTargetSet)
        return effect.auraTarget;
    // Near the chain's start the direction leads into the chain, so it is reversed to send the
    // shot outwards. With direction (1, 0), angle 0 and length 90, an origin of 0 ends 90 to the
    // left and an origin of 1 ends 90 to the right.
    const QPointF along = effect.auraOrigin < 0.05 ? -direction : direction;
    const double angle = std::atan2(along.y(), along.x()) + effect.auraAngle * M_PI / 180.0;
    const double length = std::clamp(effect.auraLength, 8.0, 4000.0);
    return origin + QPointF(std::cos(angle), std::sin(angle)) * length;
}

bool auraShootHandlePoint(const Figure& figure, const FigureFx& effect, QPointF& end) {
    const std::vector<AuraTarget> targets = figureSegmentChains(figure, false);
    const AuraTarget* target = nullptr;
    for (const AuraTarget& candidate : targets) {
        // A negative id stands for all segments; the handle then sits on the first chain.
        if (effect.auraSegmentId < 0 || candidate.segmentId == effect.auraSegmentId) {
            target = &candidate;
            break;
        }
    }
    // The same limit of 4 as in shootParticles, so a chain too short to shoot from gets no handle.
    if (!target || target->totalLength < 4)
        return false;
    QPointF start, direction;
    target->pointAndDirectionAt(std::clamp(effect.auraOrigin, 0.0, 1.0) * target->totalLength,
                                start, direction);
    end = auraTargetEndPoint(effect, start, direction);
    return true;
}
