/*
 * Raises or thins the pressure of a stroke along a bell centred on a hit point, with distances
 * measured as arc length along the chain. Refining comes first: it splits long pieces near the hit
 * and moves the hit onto the new pieces. The pump then writes a snapshot back into the chain and
 * applies the whole amount to it, so the snapshot must have the same pieces the hit refers to,
 * which means taking it after refining. The region polyline uses the same arc table and bell to
 * trace the part that is noticeably affected.
 */
#include "strokes/PressurePump.h"

#include "geometry/PressureProfile.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeEditGuard.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/SculptBrush.h"

#include <algorithm>
#include <cmath>

namespace {

// The middle is tested as well because a small bell can miss both ends: on a piece from 0 to 40
// with the centre at 20 and radius 10, only the middle is in reach.
bool pieceAffected(const ChainArcTable& table, std::size_t k, double centre, bool closed,
                   double radius) {
    const double a = table.starts[k];
    const double l = table.lengths[k];
    return pumpReaches(a, centre, table, closed, radius) ||
           pumpReaches(a + l, centre, table, closed, radius) ||
           pumpReaches(a + l / 2.0, centre, table, closed, radius);
}

} // namespace

// A Gaussian cut off at the radius: 1 at the centre, exp(-1) = 0.37 at half the radius, and about
// 0.018 just before the rim, where it drops to 0.
double pumpWeightAt(double s, double centre, const ChainArcTable& table, bool closed,
                    double radius) {
    if (radius <= 1e-6)
        return 0.0;
    double d = std::abs(s - centre);
    // On a closed chain the shorter way round counts: with a total of 100, positions 95 and 5 are
    // 10 apart, not 90.
    if (closed && table.total > 1e-9)
        d = std::min(d, table.total - d);
    if (d >= radius)
        return 0.0;
    const double x = 2.0 * d / radius;
    return std::exp(-x * x);
}

bool pumpReaches(double s, double centre, const ChainArcTable& table, bool closed, double radius) {
    return radius > 1e-6 && pumpWeightAt(s, centre, table, closed, radius) > 1e-6;
}

// The arc position is taken as linear in u within the piece, so the bell is placed exactly at the
// piece's ends and approximately between them.
double pumpedPressureAt(const ThickCubic& piece, double pieceStart, double pieceLength, double u,
                        double centre, const ChainArcTable& table, bool closed, double radius,
                        double amount) {
    const double w = pumpWeightAt(pieceStart + std::clamp(u, 0.0, 1.0) * pieceLength, centre, table,
                                  closed, radius);
    const double p = piece.pressureAt(u);
    const double m = w * amount;
    double value = 0.0;
    if (m >= 0.0)
        value = p + m;
    else
        value = p <= 1e-4 ? 0.0 : p * std::exp(m / p);
    return std::clamp(value, 0.0, kMaxPumpPressure);
}

// Changes only pressures, so the arc table built at the start stays valid throughout. The result
// tells whether the bell reached a piece, not whether a value differs: an amount of 0 can still
// return true.
bool applyPumpGaussianToChain(const Figure& figure, const DrawingStrokeEditTarget& target,
                              ThickCubicChain& chain, bool closed, int piece, double t,
                              double radius, double amount) {
    if (chain.empty() || radius <= 1e-6)
        return false;
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    const ChainArcTable table = buildChainArcTable(space, chain);
    const double centre = chainArcPosition(table, piece, t);
    bool changed = false;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (!pieceAffected(table, k, centre, closed, radius))
            continue;
        // The curve to fit is read from this copy. Reading the piece itself would pump the ends a
        // second time once they have been overwritten below.
        const ThickCubic copy = chain[k];
        const double a = table.starts[k];
        const double l = table.lengths[k];
        const auto pumped = [&](double u) {
            return pumpedPressureAt(copy, a, l, u, centre, table, closed, radius, amount);
        };
        ThickCubic& p = chain[k];
        p.pressure0 = pumped(0.0);
        p.pressure1 = pumped(1.0);
        const auto inner = fitInnerPressures(p.pressure0, p.pressure1, pumped, kMaxPumpPressure);
        p.pressureCp1 = inner.first;
        p.pressureCp2 = inner.second;
        changed = true;
    }
    if (!changed)
        return false;
    // Neighbouring pieces store the pressure of their shared anchor separately and are pumped
    // separately, so the two values are set to their mean. This runs over each joint of the chain,
    // including those outside the bell: 1 and 3 become 2 and 2.
    const auto average = [](ThickCubic& before, ThickCubic& after) {
        const double mean = (before.pressure1 + after.pressure0) / 2.0;
        before.pressure1 = mean;
        after.pressure0 = mean;
    };
    for (std::size_t k = 1; k < chain.size(); ++k)
        average(chain[k - 1], chain[k]);
    if (closed && chain.size() >= 2)
        average(chain.back(), chain.front());
    return true;
}

bool applyPumpToStroke(Figure& figure, const DrawingStrokeChainHit& hit,
                       const ThickCubicChain& snapshot, double radius, double amount) {
    ThickCubicChain* chain = chainHitChain(figure, hit);
    const DrawingStroke* stroke = segmentDrawingStroke(figure, hit.segmentId, hit.strokeIndex);
    if (!chain || snapshot.empty() || !stroke)
        return false;
    *chain = snapshot;
    const DrawingStrokeEditTarget target{hit.segmentId, hit.strokeIndex, hit.contourIndex,
                                         std::max(hit.pieceIndex, 0), Piece};
    const bool closed = isClosedChain(*stroke, hit.contourIndex);
    const bool changed = applyPumpGaussianToChain(figure, target, *chain, closed, hit.pieceIndex,
                                                  hit.t, radius, amount);
    // Needed even when the pump changed nothing, since the chain has been overwritten with the
    // snapshot by then.
    figure.invalidateRenderCache();
    return changed;
}

// Returns whether a split was made. The hit may be rewritten even when the result is false,
// because it is located anew before the first split is tried.
bool refineChainForPump(Figure& figure, DrawingStrokeChainHit& hit, double radius) {
    ThickCubicChain* chainPtr = chainHitChain(figure, hit);
    const DrawingStroke* stroke = segmentDrawingStroke(figure, hit.segmentId, hit.strokeIndex);
    if (!chainPtr || chainPtr->empty() || radius <= 1e-6 || hit.pieceIndex < 0 ||
        std::size_t(hit.pieceIndex) >= chainPtr->size() || !stroke || strokeEditGuardActive())
        return false;
    ThickCubicChain& chain = *chainPtr;
    const StrokeEditSpace space = strokeEditSpace(figure, hit.segmentId);
    // The world point is the fixed reference: piece index and t go stale with each inserted
    // anchor, and the hit is found again from this point.
    const QPointF point = space.pointOnPiece(chain[std::size_t(hit.pieceIndex)], hit.t);
    const bool closed = isClosedChain(*stroke, hit.contourIndex);
    const double minLength = std::clamp(radius / 8.0, 8.0, 48.0);
    const double step = std::clamp(radius / 12.0, 4.0, 12.0);
    const auto relocate = [&]() {
        const DrawingStrokeChainHit h = nearestChainPoint(
            space, hit.figureId, hit.segmentId, hit.strokeIndex, hit.contourIndex, chain, point);
        if (h.pieceIndex < 0)
            return false;
        hit = h;
        return true;
    };
    int splits = 0;
    while (relocate()) {
        const ChainArcTable table = buildChainArcTable(space, chain);
        const double centre = chainArcPosition(table, hit.pieceIndex, hit.t);
        bool split = false;
        // One split per round: an insertion shifts the indices and outdates the arc table, so the
        // loop leaves and starts over with a fresh one.
        for (int k = int(chain.size()) - 1; k >= 0 && chain.size() < 384; --k) {
            const std::size_t i = std::size_t(k);
            if (!pieceAffected(table, i, centre, closed, radius) || table.lengths[i] <= minLength)
                continue;
            const double c = std::max(pieceChordLength(space, chain[i]), table.lengths[i]);
            // The step can rule out pieces that pass the length test. With radius 100, minLength
            // is 12.5 and step 8.33; a piece of 14 cannot give two parts of 8.33, so the fraction
            // is -1 and it is left whole.
            const double at = clampSplitFraction(0.5, c, step);
            if (at < 0.0)
                continue;
            if (insertAnchorInChain(chain, k, at)) {
                split = true;
                break;
            }
        }
        if (!split)
            break;
        if (++splits >= 24)
            break;
    }
    // Leaving at the split limit skips the relocation at the loop's head, so the hit would still
    // refer to the chain before the last split.
    relocate();
    return splits > 0;
}

std::vector<QPointF> pumpRegionPolyline(const Figure& figure, const DrawingStrokeChainHit& hit,
                                        double radius, QPointF* centrePoint) {
    const ThickCubicChain* chain = chainHitChain(figure, hit);
    const DrawingStroke* stroke = segmentDrawingStroke(figure, hit.segmentId, hit.strokeIndex);
    if (!chain || chain->empty() || radius <= 1e-6 || !stroke)
        return {};
    const bool closed = isClosedChain(*stroke, hit.contourIndex);
    const StrokeEditSpace space = strokeEditSpace(figure, hit.segmentId);
    const ChainArcTable table = buildChainArcTable(space, *chain);
    const double s0 = chainArcPosition(table, hit.pieceIndex, hit.t);
    if (centrePoint)
        *centrePoint = pointAtChainArcLength(space, *chain, table, s0, closed);
    // The distance at which the bell has fallen to 0.08, about 0.795 of the radius: 79.5 on each
    // side for a radius of 100.
    const double half = std::min(std::sqrt(-std::log(0.08)) * 0.5, 1.0) * radius;
    double start = 0.0;
    double span = 0.0;
    if (closed) {
        start = s0 - half;
        // A loop no longer than the region is traced exactly once round, so the line does not
        // overlap itself.
        span = table.total > 1e-9 && table.total <= 2.0 * half ? table.total : 2.0 * half;
    } else {
        start = std::max(s0 - half, 0.0);
        span = std::max(std::min(s0 + half, table.total) - start, 0.0);
    }
    if (span <= 1e-6)
        return {pointAtChainArcLength(space, *chain, table, s0, closed)};
    // About one step per 4 units of length: a span of 159 gives 40 steps and 41 points.
    const int m = std::clamp(int(std::ceil(span * 0.25)), 12, 640);
    std::vector<QPointF> points;
    points.reserve(std::size_t(m) + 1);
    for (int i = 0; i <= m; ++i)
        points.push_back(
            pointAtChainArcLength(space, *chain, table, start + double(i) / m * span, closed));
    return points;
}
