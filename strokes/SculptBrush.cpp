/*
 * Deforms the cubic chains of a figure's strokes under a round brush that can grab, push, roughen
 * or smooth. The entry method walks the outlines and holes and hands each chain to a dispatcher,
 * which picks the treatment by mode and by whether the chain shows only as the edge of a fill.
 * Brush distances are measured in world space while the chains are stored in drawing space, so
 * moves are converted back before being added. Moving the pieces one by one can pull shared
 * anchors apart, hence the rejoining afterwards. The render cache is dropped once, by the entry
 * method, so code that calls the chain methods directly has to see to that itself.
 */
#include "strokes/SculptBrush.h"

#include "geometry/PointMath.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeEditGuard.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "strokes/SculptSmoothing.h"
#include "strokes/StrokeEditSpace.h"
#include "strokes/StrokeEditTarget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>

using namespace PointMath;

namespace {

constexpr std::size_t kMaxPieces = 384;

using HashCombine::mix;

bool pieceWithin(const StrokeEditSpace& space, const ThickCubic& piece, const QPointF& centre,
                 double radius) {
    return nearestPointOnPiece(space, piece, centre).distanceSq <= radius * radius;
}

// A place to insert an anchor. Higher rank goes first; it holds the deviation from the chord when
// pushing and the chord length for noise.
struct SplitCandidate {
    int piece;
    double at;
    double rank;
};

} // namespace

// The smootherstep polynomial, 1 at the centre and 0 from the radius on. Slope and curvature are 0
// at both ends, so the brush leaves no kink at its rim. At half the radius s = 0.5 gives 0.125 *
// (10 - 6) = 0.5.
double sculptFalloff(double distance, double radius) {
    if (radius <= 1e-6)
        return 0.0;
    const double s = std::clamp(1.0 - distance / radius, 0.0, 1.0);
    return s * s * s * (10.0 + s * (-15.0 + 6.0 * s));
}

// True for a hole of a filled stroke and for a chain of a stroke whose effective thickness is
// practically 0. A stroke that cannot be found counts as false.
bool isFillOnlyChain(const Figure& figure, const DrawingStrokeEditTarget& target) {
    const DrawingStroke* stroke =
        segmentDrawingStroke(figure, target.segmentId, target.strokeIndex);
    return stroke && ((stroke->filled && target.contourIndex >= 0) ||
                      stroke->effectiveThickness(figure.thickness) <= 1e-6);
}

// Takes and returns world coordinates. Grabbing ignores the strength and moves by the drag times
// the falloff; pushing and noise scale the falloff by the strength. A point at or beyond the
// radius does not move.
QPointF sculptDisplacement(const QPointF& point, const QPointF& centre, double radius,
                           double strength, int mode, int seed, const QPointF& drag) {
    const double d = lengthOf(point - centre);
    if (d >= radius)
        return {};
    const double w = sculptFalloff(d, radius);
    if (mode == SculptGrab)
        return lengthOf(drag) > 1e-6 ? drag * w : QPointF();
    if (mode != SculptPush && mode != SculptNoise)
        return {};
    // At the centre there is no outward direction to normalise, so a fixed one is used for both
    // push and noise.
    if (d <= 1e-6)
        return QPointF(0, -1) * (w * strength);
    if (mode == SculptPush)
        return (point - centre) / d * (w * strength);
    // Noise is constant within cells of 20 units, so x = 1 and x = 19 share a column and x = 21 is
    // in the next. Going through a signed integer keeps negative coordinates defined; a direct
    // conversion of a negative double to unsigned is not.
    const std::uint32_t cx = std::uint32_t(std::int32_t(std::floor(point.x() * 0.05)));
    const std::uint32_t cy = std::uint32_t(std::int32_t(std::floor(point.y() * 0.05)));
    const std::uint32_t salt = (std::uint32_t(seed) * 2654435761u) ^ 2690564097u;
    const std::uint32_t h1 = mix(cx * 374761393u + cy * 668265263u + salt);
    // The cell is offset for the second hash so that the length does not follow the angle. Both
    // depend only on cell and seed, so the same input gives the same move.
    const std::uint32_t h2 = mix((cx + 17u) * 374761393u + (cy - 31u) * 668265263u + 1u + salt);
    const double angle = h1 / 4294967296.0 * 2.0 * std::numbers::pi;
    const double magnitude = h2 / 4294967296.0 * 0.9 + 0.55;
    return QPointF(std::cos(angle), std::sin(angle)) * (magnitude * w * strength);
}

// Keeps both parts at least minPiece long and the cut within 0.12..0.88. With c = 100 and minPiece
// = 30, a t of 0.9 becomes 0.7; with c = 50 the bounds are 0.6 and 0.4, no cut fits, and -1 is
// returned. Callers must test for the negative value.
double clampSplitFraction(double t, double c, double minPiece) {
    if (c <= 1e-6)
        return t;
    const double lo = std::max(minPiece / c, 0.12);
    const double hi = std::min(1.0 - minPiece / c, 0.88);
    if (lo >= hi)
        return -1.0;
    return std::clamp(t, lo, hi);
}

bool splitChainPiece(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                     int piece, double t) {
    if (piece < 0 || std::size_t(piece) >= chain.size())
        return false;
    // While the edit guard is active the hook is asked before the chain is touched, with the index
    // of the piece still whole; a refusal leaves the chain as it was.
    if (strokeEditGuardActive() &&
        !callAnchorInsertHook(figure.id, target.segmentId, target.strokeIndex, target.contourIndex,
                              piece, t))
        return false;
    return insertAnchorInChainClamped(chain, piece, t);
}

// Inserts at most one anchor per call, in the piece under the brush that strays furthest from its
// chord. A chain already at the piece limit yields no candidates.
bool sculptRefine(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                  bool, const QPointF& centre, double radius, double strength,
                  bool splitFlatPieces) {
    if (chain.empty() || radius <= 1e-6 || strength <= 1e-6)
        return false;
    const double minPiece = std::max(radius * 0.38, 12.0);
    // A little over two minimum pieces, so that a cut leaves room on both sides: radius 100 gives
    // 38 and a chord of at least 81.7.
    const double minChord = minPiece * 2.15;
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    std::vector<SplitCandidate> candidates;
    for (std::size_t i = 0; i < chain.size() && chain.size() < kMaxPieces; ++i) {
        const ThickCubic& piece = chain[i];
        if (!pieceWithin(space, piece, centre, radius))
            continue;
        const double c = pieceChordLength(space, piece);
        if (c < minChord)
            continue;
        const QPointF a = space.drawingToWorld(piece.p0);
        const QPointF b = space.drawingToWorld(piece.p3);
        double deviation = 0.0;
        double t = 0.5;
        if (c > 1e-6) {
            for (int k = 1; k <= 15; ++k) {
                const QPointF p = space.pointOnPiece(piece, k / 16.0);
                const QPointF ab = b - a;
                // The cross product divided by the chord length is the sample's distance from the
                // chord; the cut goes where it is largest.
                const double dist = std::abs(ab.x() * (p - a).y() - ab.y() * (p - a).x()) / c;
                if (dist > deviation) {
                    deviation = dist;
                    t = k / 16.0;
                }
            }
        }
        // The piece counts as flat below this bound, 4.4 for a strength of 20 and never under 2. A
        // flat piece has no bulge to cut at, so if it may be split at all the cut goes nearest to
        // the brush centre.
        if (deviation < std::max(strength * 0.22, 2.0)) {
            if (!splitFlatPieces)
                continue;
            t = nearestPointOnPiece(space, piece, centre).t;
        }
        const double s = clampSplitFraction(t, c, minPiece);
        if (s >= 0.0)
            candidates.push_back({int(i), s, deviation});
    }
    if (candidates.empty())
        return false;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& x, const auto& y) { return x.rank > y.rank; });
    return splitChainPiece(figure, target, chain, candidates.front().piece, candidates.front().at);
}

// Inserts up to two anchors at places drawn from the seed and the piece index, so the same seed on
// the same chain gives the same choice.
bool sculptRefineNoise(Figure& figure, const DrawingStrokeEditTarget& target,
                       ThickCubicChain& chain, bool, const QPointF& centre, double radius,
                       double strength, int seed) {
    if (chain.empty() || radius <= 1e-6 || strength <= 1e-6)
        return false;
    // The chance that a piece is split: a strength of 10 gives 0.3, and it stays within 0.1..0.45.
    const double p = std::clamp(strength * 0.03, 0.1, 0.45);
    const double minPiece = std::max(radius * 0.38, 12.0);
    const double minChord = std::max(radius * 0.45, 2.0 * minPiece);
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    const std::uint32_t base = std::uint32_t(seed) * 668265263u;
    std::vector<SplitCandidate> candidates;
    for (std::size_t i = 0; i < chain.size() && chain.size() < kMaxPieces; ++i) {
        if (!pieceWithin(space, chain[i], centre, radius))
            continue;
        const double c = pieceChordLength(space, chain[i]);
        if (c < minChord)
            continue;
        const std::uint32_t key = base + std::uint32_t(i) * 374761393u;
        if (mix(key + 181405953u) / 4294967296.0 > p)
            continue;
        double s = mix(key + 8813981u) / 4294967296.0 * 0.6 + 0.2;
        s = clampSplitFraction(s, c, minPiece);
        if (s < 0.0)
            continue;
        candidates.push_back({int(i), s, c});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& x, const auto& y) { return x.rank > y.rank; });
    if (candidates.size() > 2)
        candidates.resize(2);
    // The two longest are now put in order from the back, because an insertion shifts the pieces
    // behind it: splitting piece 2 first would turn piece 5 into piece 6.
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& x, const auto& y) { return x.piece > y.piece; });
    bool split = false;
    for (const SplitCandidate& c : candidates)
        if (chain.size() < kMaxPieces)
            split = splitChainPiece(figure, target, chain, c.piece, c.at) || split;
    return split;
}

bool sculptGrabChain(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                     bool closed, const QPointF& centre, double radius, const QPointF& drag) {
    if (chain.empty() || radius <= 1e-6 || lengthOf(drag) <= 1e-6)
        return false;
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    std::set<int> touched;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (!pieceWithin(space, chain[i], centre, radius))
            continue;
        // Samples are taken from the unmoved copy and their moves summed apart, so the order of
        // the samples has no influence.
        const ThickCubic copy = chain[i];
        QPointF s0, s1, s2, s3;
        bool contributed = false;
        for (int j = 0; j <= 12; ++j) {
            const double f = j / 12.0;
            const QPointF d = sculptDisplacement(space.pointOnPiece(copy, f), centre, radius, 1.0,
                                                 SculptGrab, 0, drag);
            if (lengthOf(d) <= 1e-6)
                continue;
            // The move is the difference of two drawing positions, because a world vector cannot
            // simply be added to drawing coordinates.
            const QPointF local =
                space.worldToDrawing(space.drawingToWorld(copy.pointAt(f)) + d) - copy.pointAt(f);
            const double g = 1.0 - f;
            // Each sample's move is shared among the control points by their Bernstein weights: at
            // f = 0.5 the shares are 1/8, 3/8, 3/8 and 1/8, while at f = 0 it all goes to p0.
            s0 += local * (g * g * g);
            s1 += local * (3 * g * g * f);
            s2 += local * (3 * g * f * f);
            s3 += local * (f * f * f);
            contributed = true;
        }
        if (!contributed)
            continue;
        chain[i].p0 += s0;
        chain[i].cp1 += s1;
        chain[i].cp2 += s2;
        chain[i].p3 += s3;
        // Joint i is where piece i starts and i + 1 where it ends, so the last piece records an
        // index equal to the chain's size.
        touched.insert(int(i));
        touched.insert(int(i) + 1);
    }
    if (touched.empty())
        return false;
    // The joints must meet before their handles can be aligned. Limiting the handle lengths
    // changes the handles again, so a last alignment follows it.
    rejoinChain(chain, closed);
    realignTouchedJoints(chain, closed, touched, 2, true);
    realignTouchedJoints(chain, closed, touched, 1, true);
    clampHandleLengths(chain, touched);
    realignTouchedJoints(chain, closed, touched, 1, true);
    return true;
}

// Moves the control points by the displacement at their own positions instead of sampling the
// curve. Two pieces that share an anchor position compute the same move for it. If no control
// point moves, the method returns before refining, so no anchor is inserted either.
bool sculptFillChain(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                     bool closed, const QPointF& centre, double radius, double strength, int mode,
                     int seed, const QPointF& drag) {
    if (chain.empty() || radius <= 1e-6 || strength <= 1e-6)
        return false;
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    const auto displacement = [&](const QPointF& p) {
        const QPointF w = space.drawingToWorld(p);
        const QPointF d = sculptDisplacement(w, centre, radius, strength, mode, seed, drag);
        return lengthOf(d) <= 1e-6 ? QPointF() : space.worldToDrawing(w + d) - p;
    };
    // Moves are gathered for the whole chain before the first is applied, so the early return
    // leaves the chain untouched.
    std::vector<std::array<QPointF, 4>> moves(chain.size());
    bool any = false;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ThickCubic& p = chain[i];
        moves[i] = {displacement(p.p0), displacement(p.cp1), displacement(p.cp2),
                    displacement(p.p3)};
        for (const QPointF& m : moves[i])
            any = any || lengthOf(m) > 1e-6;
    }
    if (!any)
        return false;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        chain[i].p0 += moves[i][0];
        chain[i].cp1 += moves[i][1];
        chain[i].cp2 += moves[i][2];
        chain[i].p3 += moves[i][3];
    }
    rejoinChain(chain, closed);
    // The results of refining are not needed: the chain has already changed. Pushing may also cut
    // flat pieces here, which gives straight fill edges an anchor to bend at.
    if (mode == SculptNoise)
        sculptRefineNoise(figure, target, chain, closed, centre, radius, strength, seed);
    else if (mode == SculptPush)
        sculptRefine(figure, target, chain, closed, centre, radius, strength, true);
    return true;
}

// The order of the tests matters: smoothing is taken before the fill check and so treats both
// kinds of chain alike, while grab, push and noise take the control point route on a fill-only
// chain.
bool sculptChain(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                 bool closed, const QPointF& centre, double radius, double strength, int mode,
                 int seed, const QPointF& drag) {
    if (chain.empty() || radius <= 1e-6 || strength <= 1e-6)
        return false;
    if (mode == SculptSmooth)
        return sculptSmoothChain(figure, target, chain, closed, centre, radius, strength);
    if (mode == SculptGrab && lengthOf(drag) <= 1e-6)
        return false;
    if (isFillOnlyChain(figure, target))
        return sculptFillChain(figure, target, chain, closed, centre, radius, strength, mode, seed,
                               drag);
    if (mode == SculptGrab)
        return sculptGrabChain(figure, target, chain, closed, centre, radius, drag);
    if (mode != SculptPush && mode != SculptNoise)
        return false;

    // Push and noise on a stroke chain: sampled deformation onto the control points.
    const double effective = closed ? strength * 0.5 : strength;
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    std::set<int> touched;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (!pieceWithin(space, chain[i], centre, radius))
            continue;
        ThickCubic& piece = chain[i];
        // Unlike grabbing, this changes the piece while sampling it, so each sample sees the moves
        // of the ones before it. Going through the samples in another order would give another
        // shape.
        for (int j = 0; j <= 12; ++j) {
            const double f = j / 12.0;
            const QPointF at = piece.pointAt(f);
            const QPointF d = sculptDisplacement(space.drawingToWorld(at), centre, radius,
                                                 effective, mode, seed, drag);
            if (lengthOf(d) <= 1e-6)
                continue;
            const QPointF local = space.worldToDrawing(space.drawingToWorld(at) + d) - at;
            const double g = 1.0 - f;
            piece.p0 += local * (g * g * g);
            piece.cp1 += local * (3 * g * g * f);
            piece.cp2 += local * (3 * g * f * f);
            piece.p3 += local * (f * f * f);
            touched.insert(int(i));
            touched.insert(int(i) + 1);
        }
    }
    // Noise gets no alignment or handle limit after rejoining, so it may leave corners at the
    // joints. The halved strength of closed chains applies to the moves only; refining is given
    // the full strength.
    if (mode == SculptNoise) {
        const bool split =
            sculptRefineNoise(figure, target, chain, closed, centre, radius, strength, seed);
        if (!split && touched.empty())
            return false;
        rejoinChain(chain, closed);
        return true;
    }
    // Only bent pieces are split here. A split counts as a change even when no sample moved.
    const bool split = sculptRefine(figure, target, chain, closed, centre, radius, strength, false);
    if (!split && touched.empty())
        return false;
    rejoinChain(chain, closed);
    realignTouchedJoints(chain, closed, touched, 1, false);
    clampHandleLengths(chain, touched);
    return true;
}

// Visits the outline and holes of each stroke; a stroke with an empty outline is skipped together
// with its holes. Returns whether a chain changed.
bool sculptDrawingStrokes(Figure& figure, const QPointF& centre, double radius, double strength,
                          int mode, int seed, const QPointF& drag) {
    if (radius <= 1e-6 || strength <= 1e-6 || (mode == SculptGrab && lengthOf(drag) <= 1e-6))
        return false;
    bool changed = false;
    for (Segment& segment : figure.segments) {
        for (std::size_t s = 0; s < segment.drawingStrokes.size(); ++s) {
            DrawingStroke& stroke = segment.drawingStrokes[s];
            if (stroke.cubics.empty())
                continue;
            // The contour index -1 stands for the outline, so on a filled stroke with visible
            // thickness the outline is sculpted as a line and its holes as fill edges.
            DrawingStrokeEditTarget target{segment.id, int(s), -1, -1, Anchor};
            // The call comes before the || so that a change made earlier does not keep the
            // remaining chains from being sculpted.
            changed = sculptChain(figure, target, stroke.cubics, stroke.closed, centre, radius,
                                  strength, mode, seed, drag) ||
                      changed;
            for (std::size_t h = 0; h < stroke.holes.size(); ++h) {
                if (stroke.holes[h].empty())
                    continue;
                target.contourIndex = int(h);
                changed = sculptChain(figure, target, stroke.holes[h], true, centre, radius,
                                      strength, mode, seed, drag) ||
                          changed;
            }
        }
    }
    if (changed)
        figure.invalidateRenderCache();
    return changed;
}
