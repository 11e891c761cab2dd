/*
 * Geometry for keeping two chains of cubics, and the morph changes recorded against them, divided
 * alike. Planning compares the chains by arc length: chainArcLengthParams places the joints
 * between 0 and 1, spanSplitsFor finds the joints one chain lacks, and planSpanAlignment does this
 * in both directions after choosing how the second chain is turned. Planning changes neither
 * chain; the caller turns and splits them. The editing functions rebuild stored changes by
 * morphing the old chain, making the same edit on it and on the rest chain, and taking the
 * difference again.
 */
#include "morphs/MorphSpans.h"

#include "geometry/StrokeBuilding.h"
#include "model/DrawingStroke.h"
#include "model/MorphApply.h"
#include "model/MorphCapture.h"
#include "strokes/AnchorEditing.h"
#include "strokes/StrokeEditTarget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double squared(const QPointF& a, const QPointF& b) {
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

// A point at chain parameter s: cubic floor(s) at the fraction.
QPointF chainPoint(const std::vector<ThickCubic>& chain, double s) {
    const int last = int(chain.size()) - 1;
    // The clamp lets s equal the chain's size: with 3 cubics, s = 3 gives the last cubic at
    // fraction 1. The chain must not be empty.
    const int m = std::clamp(int(std::floor(s)), 0, last);
    return evaluateCubicBezier(chain[std::size_t(m)], s - m);
}

// Control points, pressures and corner marks have to swap together, or the stroke's width and
// corners would end up at the wrong end.
ThickCubic reversedCubic(const ThickCubic& c) {
    ThickCubic r = c;
    std::swap(r.p0, r.p3);
    std::swap(r.cp1, r.cp2);
    std::swap(r.pressure0, r.pressure1);
    std::swap(r.pressureCp1, r.pressureCp2);
    std::swap(r.cornerP0, r.cornerP3);
    return r;
}

} // namespace

// Sums 16 straight chords, so a curved cubic comes out slightly short.
double cubicArcLength(const ThickCubic& cubic) {
    double length = 0.0;
    QPointF previous = cubic.p0;
    for (int i = 1; i <= 16; ++i) {
        const QPointF point = evaluateCubicBezier(cubic, i / 16.0);
        length += distance(previous, point);
        previous = point;
    }
    return length;
}

// Returns one value more than there are cubics: lengths 1 and 3 give 0, 0.25 and 1. A chain of no
// measurable length is spaced evenly instead, which avoids dividing by zero.
std::vector<double> chainArcLengthParams(const std::vector<ThickCubic>& chain) {
    const std::size_t n = chain.size();
    std::vector<double> lengths(n);
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        total += lengths[i] = cubicArcLength(chain[i]);
    std::vector<double> params(n + 1, 0.0);
    for (std::size_t j = 1; j <= n; ++j)
        params[j] =
            total <= MorphEpsilon ? double(j) / double(n) : params[j - 1] + lengths[j - 1] / total;
    // Pins the end to exactly 1, since the summed fractions can miss it by rounding.
    if (n > 0)
        params[n] = 1.0;
    return params;
}

// Finds where the chain must be split to gain the target joints it lacks. With own joints 0, 0.5,
// 1 and a target of 0.25 at tolerance 0.125, the first span is split at half its length.
SpanSplits spanSplitsFor(const std::vector<ThickCubic>& chain, const std::vector<double>& own,
                         const std::vector<double>& targets, double tolerance) {
    SpanSplits splits;
    const int n = int(chain.size());
    if (n == 0 || own.size() != chain.size() + 1)
        return splits;
    for (const double q : targets) {
        // A target close to an existing joint counts as present; splitting there would leave a
        // sliver.
        if (std::any_of(own.begin(), own.end(),
                        [&](double p) { return std::abs(p - q) < tolerance; }))
            continue;
        // Ends on the last span that starts at or before the target.
        int i = 0;
        for (int k = 0; k < n; ++k)
            if (own[std::size_t(k)] <= q)
                i = k;
        const double u = own[std::size_t(i)];
        const double v = own[std::size_t(i) + 1];
        if (v - u <= MorphEpsilon)
            continue;
        const ThickCubic& span = chain[std::size_t(i)];
        // The share of the span's length that lies before the target. Equal steps of the curve
        // parameter do not cover equal lengths, so the loop below walks the curve to find the
        // matching t.
        const double wanted = cubicArcLength(span) * (q - u) / (v - u);
        double t = 1.0;
        double sum = 0.0;
        QPointF previous = span.p0;
        for (int j = 1; j <= 32; ++j) {
            const QPointF point = evaluateCubicBezier(span, j / 32.0);
            const double chord = distance(previous, point);
            // Interpolates within the chord that reaches the wanted length; the second test keeps
            // the division away from zero. If rounding means no chord reaches it, t stays 1 and
            // the split is dropped below.
            if (sum + chord >= wanted && chord > 1e-12) {
                t = (j - 1 + (wanted - sum) / chord) / 32.0;
                break;
            }
            sum += chord;
            previous = point;
        }
        // A split at either end of the span would make an empty piece.
        if (t > 1e-6 && t < 0.999999)
            splits.emplace_back(i, t);
    }
    // Last span first, and within a span the largest t first, so that carrying out one split does
    // not shift the spans still to be split.
    std::sort(splits.begin(), splits.end(), [](const SpanSplit& a, const SpanSplit& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    return splits;
}

bool planSpanAlignment(const std::vector<ThickCubic>& a, const std::vector<ThickCubic>& b,
                       bool closed, bool matchOrientation, SpanSplits& restSplits,
                       SpanSplits& editedSplits, int& rotation, bool& reversed) {
    restSplits.clear();
    editedSplits.clear();
    rotation = 0;
    reversed = false;
    if (a.empty() || b.empty())
        return false;
    const int nA = int(a.size());
    const int nB = int(b.size());
    if (matchOrientation && closed) {
        // A closed chain may start at any of its joints, so each start in both directions is
        // scored by the squared distances at 24 sample points. Only a strictly lower cost wins, so
        // on a tie the earlier candidate stays, beginning with forwards and no rotation.
        double best = std::numeric_limits<double>::infinity();
        for (const bool backwards : {false, true}) {
            for (int j = 0; j < nB; ++j) {
                double cost = 0.0;
                for (int k = 0; k < 24; ++k) {
                    const double f = k / 24.0;
                    const double sA = nA * f;
                    double sB = std::fmod((backwards ? nB * (1.0 - f) : nB * f) + j, double(nB));
                    if (sB < 0.0)
                        sB += nB;
                    cost += squared(chainPoint(a, sA), chainPoint(b, sB));
                }
                if (cost < best) {
                    best = cost;
                    rotation = j;
                    reversed = backwards;
                }
            }
        }
    } else if (matchOrientation) {
        const QPointF a0 = a.front().p0, a1 = a.back().p3, b0 = b.front().p0, b1 = b.back().p3;
        // An open chain can only be turned round: it is reversed when its ends lie closer to the
        // opposite ends of the other chain. A tie keeps the direction.
        reversed = squared(a0, b0) + squared(a1, b1) > squared(a1, b0) + squared(a0, b1);
    }
    std::vector<ThickCubic> oriented;
    const std::vector<ThickCubic>* edited = &b;
    if (rotation != 0 || reversed) {
        // The turned chain is a copy and editedSplits refers to its spans, so the caller must turn
        // its own chain before applying them.
        oriented = b;
        orientCubicChain(oriented, rotation, reversed);
        edited = &oriented;
    }
    const std::vector<double> pA = chainArcLengthParams(a);
    const std::vector<double> pB = chainArcLengthParams(*edited);
    // A quarter of an average span of the finer chain: 2 and 4 spans give 0.0625.
    const double tolerance = 0.25 / std::max(nA, nB);
    restSplits = spanSplitsFor(a, pA, pB, tolerance);
    editedSplits = spanSplitsFor(*edited, pB, pA, tolerance);
    // With even spans, 2 against 3 have inner joints at 0.5 and at 0.333 and 0.667. The first
    // chain gains two and the second one, so both reach 4. Joints matched unevenly within the
    // tolerance can make the totals differ, and then there is no plan.
    if (nA + restSplits.size() == nB + editedSplits.size())
        return true;
    // Only the splits are dropped on failure. rotation and reversed stay set, and alignMorphSpans
    // still uses them for a forced stroke.
    restSplits.clear();
    editedSplits.clear();
    return false;
}

void orientCubicChain(std::vector<ThickCubic>& chain, int rotation, bool reversed) {
    const int n = int(chain.size());
    if (n == 0)
        return;
    if (reversed) {
        // Reversing the order alone would break the joints, so each cubic is turned as well.
        std::reverse(chain.begin(), chain.end());
        for (ThickCubic& cubic : chain)
            cubic = reversedCubic(cubic);
    }
    // Brings any rotation into 0 to n - 1, negative ones included: -1 on a chain of 4 becomes 3.
    const int k = ((rotation % n) + n) % n;
    std::rotate(chain.begin(), chain.begin() + k, chain.end());
}

namespace {

// Every stop's changes of the stroke, over all channels.
std::vector<MorphStrokeState*> strokeChanges(std::vector<MorphChannel>& channels, int figureId,
                                             int segmentId, const QString& strokeId) {
    // The pointers lead into the stops' own vectors, so callers may edit the changes but must not
    // add or remove any while using them.
    std::vector<MorphStrokeState*> found;
    for (MorphChannel& channel : channels) {
        for (MorphStop& stop : channel.stops) {
            for (MorphFigureState& figure : stop.changes.figures) {
                if (figure.id != figureId)
                    continue;
                const auto segment =
                    std::find_if(figure.segments.begin(), figure.segments.end(),
                                 [&](const MorphSegmentState& s) { return s.id == segmentId; });
                if (segment == figure.segments.end())
                    continue;
                for (MorphStrokeState& change : segment->strokes)
                    if (change.id == strokeId)
                        found.push_back(&change);
                break;
            }
        }
    }
    return found;
}

// Works on its own copy of the chain. Where the lengths differ, cubics without a matching change
// stay as they are.
std::vector<ThickCubic> morphedChain(std::vector<ThickCubic> chain, const MorphCubicChanges& list) {
    for (std::size_t i = 0; i < chain.size() && i < list.size(); ++i)
        applyCubicChange(chain[i], list[i]);
    return chain;
}

} // namespace

// Splits one span of the rest stroke and of each recorded shape of it at the same parameter, so
// the stops keep their shapes. A hole index below zero means the outer chain. Returns false, with
// the stored changes untouched, when the place does not exist or the split is refused.
bool insertMorphAnchor(DrawingStroke& stroke, std::vector<MorphChannel>& channels, int figureId,
                       int segmentId, int hole, int span, double& t, bool clamp) {
    if (hole >= int(stroke.holes.size()))
        return false;
    std::vector<ThickCubic>& chain = hole >= 0 ? stroke.holes[std::size_t(hole)] : stroke.cubics;
    if (span < 0 || span >= int(chain.size()))
        return false;

    struct Rewrite {
        MorphStrokeState* change;
        MorphCubicChanges* list;
        std::vector<ThickCubic> morphed;
    };
    std::vector<Rewrite> rewrites;
    std::vector<MorphStrokeState*> countOnly;
    // The morphed chains must be built before the rest chain is split, while each list still
    // matches it span for span. Lists recorded on another span count are left alone.
    for (MorphStrokeState* change : strokeChanges(channels, figureId, segmentId, stroke.strokeId)) {
        if (hole >= 0 && hole >= int(change->holes.size()))
            continue;
        MorphCubicChanges& list = hole >= 0 ? change->holes[std::size_t(hole)] : change->cubics;
        if (!list.empty() && list.size() == chain.size())
            rewrites.push_back({change, &list, morphedChain(chain, list)});
        else if (list.empty() && hole < 0)
            countOnly.push_back(change);
    }

    // The clamped insertion may adjust t, and that same t then cuts the morphed chains below.
    const bool inserted =
        clamp ? insertAnchorInChainClamped(chain, span, t) : insertAnchorInChain(chain, span, t);
    if (!inserted)
        return false;
    for (Rewrite& rewrite : rewrites) {
        if (!insertAnchorInChain(rewrite.morphed, span, t) ||
            rewrite.morphed.size() != chain.size())
            continue;
        MorphCubicChanges& list = *rewrite.list;
        list.resize(chain.size());
        // Each list is taken anew over the whole chain, as the spans after the split have moved up
        // by one.
        for (std::size_t i = 0; i < chain.size(); ++i)
            list[i] = diffCubic(chain[i], rewrite.morphed[i]);
        // An empty list stands for no change, so one made only of zeros is stored that way.
        if (isZeroCubicChanges(list))
            list.clear();
        if (hole < 0)
            rewrite.change->n = int(chain.size());
    }
    for (MorphStrokeState* change : countOnly)
        change->n = int(chain.size());
    return true;
}

void removeMorphAnchor(const DrawingStroke& stroke, std::vector<MorphChannel>& channels,
                       int figureId, int segmentId, int hole, int joint) {
    if (hole >= int(stroke.holes.size()) || stroke.strokeId.isEmpty())
        return;
    const std::vector<ThickCubic>& chain =
        hole >= 0 ? stroke.holes[std::size_t(hole)] : stroke.cubics;
    // A closed chain has no end joints, so removing an anchor works differently there.
    const bool closed = isClosedChain(stroke, hole);
    std::vector<ThickCubic> rest = chain;
    // The removal is tried on a copy first; if it is refused, no stop has been touched. The
    // caller's stroke stays as it is.
    if (!removeChainAnchor(rest, joint, closed))
        return;
    for (MorphStrokeState* change : strokeChanges(channels, figureId, segmentId, stroke.strokeId)) {
        if (hole >= int(change->holes.size()))
            continue;
        if (hole >= 0 && rest.empty()) {
            // The contour goes: so do its changes, and the later ones move up.
            change->holes.erase(change->holes.begin() + hole);
            continue;
        }
        MorphCubicChanges& list = hole >= 0 ? change->holes[std::size_t(hole)] : change->cubics;
        if (list.size() == chain.size() && !list.empty()) {
            // The same joint is taken out of the morphed shape, and the difference to the
            // shortened rest chain becomes the new change.
            std::vector<ThickCubic> morphed = morphedChain(chain, list);
            removeChainAnchor(morphed, joint, closed);
            list.resize(rest.size());
            for (std::size_t i = 0; i < rest.size() && i < morphed.size(); ++i)
                list[i] = diffCubic(rest[i], morphed[i]);
            if (isZeroCubicChanges(list))
                list.clear();
        } else if (!list.empty()) {
            continue; // recorded on another span count: left to resampling
        }
        if (hole < 0)
            change->n = int(rest.size());
    }
}

int longestChordCubic(const std::vector<ThickCubic>& chain) {
    // Of equally long chords the first wins, and an empty chain also gives 0, so callers must
    // check that there is a cubic to use. The straight distance between the ends is measured, not
    // the arc, so a cubic that loops back to its start counts as zero.
    int best = 0;
    double longest = -1.0;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const double chord = distance(chain[i].p0, chain[i].p3);
        if (chord > longest) {
            longest = chord;
            best = int(i);
        }
    }
    return best;
}
