/*
 * Finds which part of a drawing stroke lies under a world position: an anchor, a handle, a piece,
 * or just the nearest point on a stroke. Each search maps control points or curve points to world
 * space through a StrokeEditSpace and compares squared world distances, and within one scan a
 * later candidate must be strictly closer to replace an earlier one. The press test tries handles
 * of the current target and all anchors first, then pieces, and the whole-stroke test falls back
 * to a tolerance that grows with stroke width. Misses come back as default results, so callers
 * check isComplete, found, or a negative index before use.
 */
#include "strokes/StrokeEditTarget.h"

#include "geometry/PointMath.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/StrokeEditSpace.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace PointMath;

namespace {

// Any negative index means the outline; an index past the last hole gives null. The pointer refers
// to the stroke's own vector, so it goes stale when the strokes or holes are reallocated.
const std::vector<ThickCubic>* chainOf(const DrawingStroke& stroke, int contourIndex) {
    if (contourIndex < 0)
        return &stroke.cubics;
    if (std::size_t(contourIndex) < stroke.holes.size())
        return &stroke.holes[std::size_t(contourIndex)];
    return nullptr;
}

// A target names its segment: no fallback to the figure's drawing segment.
const DrawingStroke* strokeOfTarget(const Figure& figure, int segmentId, int strokeIndex) {
    return segmentId < 0 ? nullptr : segmentDrawingStroke(figure, segmentId, strokeIndex);
}

// Offers a control point as a candidate: kept when within the tolerance and
// strictly closer than the best so far.
struct HandleScan {
    // Held by reference, so the space and the point must outlive the scan.
    const StrokeEditSpace& space;
    const QPointF& world;
    double toleranceSq;
    DrawingStrokeEditHit best;

    void offer(const DrawingStrokeEditTarget& base, const QPointF& drawing, int part, int anchor) {
        const double d = distanceSq(space.drawingToWorld(drawing), world);
        // The best distance starts at the largest double, so the first control point within
        // tolerance is taken, and on a tie the one offered earlier stays.
        if (d > toleranceSq || d >= best.distanceSq)
            return;
        // Copies only the target part of the hit: segment, stroke and contour come from base,
        // while piece and part are set below because the handle may belong to a neighbouring
        // piece.
        static_cast<DrawingStrokeEditTarget&>(best) = base;
        best.part = part;
        best.anchorIndex = anchor;
        // A handle has no position along the piece. Going back to the defaults also keeps two
        // picks of the same handle equal, since operator== compares arcFraction and t as well.
        best.arcFraction = 0.5;
        best.t = 0.5;
        best.distanceSq = d;
    }
};

// A stroke's hit tolerance for its width, never below 16.
double strokeTolerance(const DrawingStroke& stroke, const Figure& figure) {
    const double w = stroke.effectiveThickness(figure.thickness);
    // A width of 100 gives 50 + 4 = 54, while a width of 10 gives the floor of 12 + 4 = 16.
    return std::max(std::max(w / 2.0, 1.0), 12.0) + 4.0;
}

// With its control points at one third and two thirds of the chord, the cubic is exactly p0 + d *
// t, so its nearest point can be found by projecting onto the chord. The allowed error is 1e-4 of
// the chord length, but at least 1e-4 units: a chord of 100 allows 0.01.
bool isEvenStraightLine(const ThickCubic& piece) {
    const QPointF d = piece.p3 - piece.p0;
    const double tolSq = std::max((d.x() * d.x() + d.y() * d.y()) * 1e-8, 1e-8);
    return distanceSq(piece.cp1, piece.p0 + d / 3.0) <= tolSq &&
           distanceSq(piece.cp2, piece.p0 + d * 2.0 / 3.0) <= tolSq;
}

// A cubic stays inside the hull of its four control points, so the distance to their bounding box
// is never more than the distance to the curve. Inside the box it is 0; for a box from 0 to 10 on
// both axes, the point (13, 14) gives 9 + 16 = 25.
double boxDistanceSq(const ThickCubic& piece, const QPointF& q) {
    const double minX = std::min({piece.p0.x(), piece.cp1.x(), piece.cp2.x(), piece.p3.x()});
    const double maxX = std::max({piece.p0.x(), piece.cp1.x(), piece.cp2.x(), piece.p3.x()});
    const double minY = std::min({piece.p0.y(), piece.cp1.y(), piece.cp2.y(), piece.p3.y()});
    const double maxY = std::max({piece.p0.y(), piece.cp1.y(), piece.cp2.y(), piece.p3.y()});
    const double dx = q.x() < minX ? minX - q.x() : (q.x() > maxX ? q.x() - maxX : 0.0);
    const double dy = q.y() < minY ? minY - q.y() : (q.y() > maxY ? q.y() - maxY : 0.0);
    return dx * dx + dy * dy;
}

} // namespace

// The contour is not checked, because -1 is a valid value there. A default target fails, which is
// how the pick functions report a miss.
bool DrawingStrokeEditTarget::isComplete() const {
    return segmentId >= 0 && strokeIndex >= 0 && anchorIndex >= 0 && part >= 0 && part <= 4;
}

// Joint i is the start of piece i, so the end side of piece 2 is joint 3, and a whole piece counts
// as its start joint. The result is not wrapped: the end of the last of 4 closed pieces gives 4,
// which is the same joint as 0.
int DrawingStrokeEditTarget::joint() const {
    return part == InHandle || part == EndAnchor ? anchorIndex + 1 : anchorIndex;
}

// The piece index, t and arcFraction are kept; only the part changes, and targets that are already
// anchors come back as they are.
DrawingStrokeEditTarget DrawingStrokeEditTarget::anchorTarget() const {
    DrawingStrokeEditTarget result = *this;
    if (part == OutHandle || part == Piece)
        result.part = Anchor;
    else if (part == InHandle)
        result.part = EndAnchor;
    return result;
}

bool isClosedChain(const DrawingStroke& stroke, int contourIndex) {
    return contourIndex >= 0 || stroke.closed;
}

int wrapIndex(int k, int n) {
    // The remainder in C++ takes the sign of the dividend, so it is shifted and reduced again: for
    // n = 5, k = -1 gives -1, then 4, and k = 5 gives 0.
    return ((k % n) + n) % n;
}

int previousPiece(int piece, int n, bool closed) {
    if (piece > 0)
        return piece - 1;
    // A single closed piece would be its own neighbour, so it reports none. In a closed chain of
    // 4, piece 0 is preceded by piece 3.
    return closed && n >= 2 ? n - 1 : -1;
}

int nextPiece(int piece, int n, bool closed) {
    if (piece + 1 < n)
        return piece + 1;
    return closed && n >= 2 ? 0 : -1;
}

double strokeEditPickTolerance() {
    // 16 screen pixels, whatever the zoom.
    return Utilities::instance().scaledByView(16.0);
}

// Resolves a target to its chain, or null if the segment, stroke, contour or piece does not exist.
// After a non-null result anchorIndex can index the chain directly, which the pick functions rely
// on.
const std::vector<ThickCubic>* editTargetChain(const Figure& figure,
                                               const DrawingStrokeEditTarget& target) {
    if (target.anchorIndex < 0 || target.part > 4)
        return nullptr;
    const DrawingStroke* stroke = strokeOfTarget(figure, target.segmentId, target.strokeIndex);
    if (!stroke)
        return nullptr;
    const std::vector<ThickCubic>* chain = chainOf(*stroke, target.contourIndex);
    if (!chain || std::size_t(target.anchorIndex) >= chain->size())
        return nullptr;
    return chain;
}

std::vector<ThickCubic>* editTargetChain(Figure& figure, const DrawingStrokeEditTarget& target) {
    // as_const selects the const overload; without it this function would call itself. Casting the
    // const away is well defined because the figure came in as non-const.
    return const_cast<std::vector<ThickCubic>*>(editTargetChain(std::as_const(figure), target));
}

// Unlike editTargetChain this does not check the piece index, so a caller has to compare
// pieceIndex with the chain size before indexing.
const std::vector<ThickCubic>* chainHitChain(const Figure& figure,
                                             const DrawingStrokeChainHit& hit) {
    const DrawingStroke* stroke = strokeOfTarget(figure, hit.segmentId, hit.strokeIndex);
    return stroke ? chainOf(*stroke, hit.contourIndex) : nullptr;
}

std::vector<ThickCubic>* chainHitChain(Figure& figure, const DrawingStrokeChainHit& hit) {
    return const_cast<std::vector<ThickCubic>*>(chainHitChain(std::as_const(figure), hit));
}

// Tests the piece's own two handles, then the neighbours' handles at the two joints it shares with
// them. A hit on a neighbour's handle names that neighbour's piece, so the result may differ from
// target.anchorIndex. An unresolved target gives an incomplete hit.
DrawingStrokeEditHit pickPieceHandles(const Figure& figure, const DrawingStrokeEditTarget& target,
                                      const QPointF& world, double toleranceSq) {
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    HandleScan scan{space, world, toleranceSq, {}};
    const std::vector<ThickCubic>* chain = editTargetChain(figure, target);
    const DrawingStroke* stroke = strokeOfTarget(figure, target.segmentId, target.strokeIndex);
    if (!chain || !stroke)
        return scan.best;
    const int n = int(chain->size());
    const int d = target.anchorIndex;
    const bool closed = isClosedChain(*stroke, target.contourIndex);
    const auto& c = *chain;
    scan.offer(target, c[std::size_t(d)].cp1, OutHandle, d);
    scan.offer(target, c[std::size_t(d)].cp2, InHandle, d);
    if (const int prev = previousPiece(d, n, closed); prev >= 0)
        scan.offer(target, c[std::size_t(prev)].cp2, InHandle, prev);
    if (const int next = nextPiece(d, n, closed); next >= 0)
        scan.offer(target, c[std::size_t(next)].cp1, OutHandle, next);
    return scan.best;
}

// Anchors of all outlines and of the holes of filled strokes can be hit, but handles only around
// the current target, and only when considerCurrent is set. The tolerance is the same for both.
DrawingStrokeEditHit pickDrawingStrokeAnchor(const Figure& figure, const QPointF& world,
                                             const DrawingStrokeEditTarget* current,
                                             bool considerCurrent) {
    const double tolerance = strokeEditPickTolerance();
    const double toleranceSq = tolerance * tolerance;

    DrawingStrokeEditHit handle;
    if (considerCurrent && current && current->isComplete()) {
        // For a selected piece, any handle in tolerance is returned at once, even if an anchor is
        // closer. Otherwise the search goes on with the handles at its start anchor, which were
        // among those just tried, and then the anchors.
        if (current->part == Piece) {
            const DrawingStrokeEditHit hit = pickPieceHandles(figure, *current, world, toleranceSq);
            if (hit.isComplete())
                return hit;
        }
        const DrawingStrokeEditTarget anchor = current->anchorTarget();
        const std::vector<ThickCubic>* chain = editTargetChain(figure, anchor);
        const DrawingStroke* stroke = strokeOfTarget(figure, anchor.segmentId, anchor.strokeIndex);
        if (chain && stroke) {
            const StrokeEditSpace space = strokeEditSpace(figure, anchor.segmentId);
            HandleScan scan{space, world, toleranceSq, {}};
            const auto& c = *chain;
            const int n = int(c.size());
            const int d = anchor.anchorIndex;
            const bool closed = isClosedChain(*stroke, anchor.contourIndex);
            // The two handles that meet at the joint: for a start anchor this piece's first handle
            // and the previous piece's second, for an end anchor this piece's second and the next
            // piece's first. At an open end there is just one.
            if (anchor.part == Anchor) {
                scan.offer(anchor, c[std::size_t(d)].cp1, OutHandle, d);
                if (const int prev = previousPiece(d, n, closed); prev >= 0)
                    scan.offer(anchor, c[std::size_t(prev)].cp2, InHandle, prev);
            } else {
                scan.offer(anchor, c[std::size_t(d)].cp2, InHandle, d);
                if (const int next = nextPiece(d, n, closed); next >= 0)
                    scan.offer(anchor, c[std::size_t(next)].cp1, OutHandle, next);
            }
            handle = scan.best;
        }
    }

    DrawingStrokeEditHit best;
    forEachStrokeEditChain(figure, StrokeChains::FilledHoles, [&](const StrokeEditChain& c) {
        const auto& chain = c.chain;
        // A chain of n pieces has n + 1 anchor points, so the last round takes the end of the last
        // piece. Where a closed chain ends exactly on its start, the tie leaves the hit on piece
        // 0.
        for (std::size_t i = 0; i <= chain.size() && !chain.empty(); ++i) {
            const bool end = i == chain.size();
            const QPointF p = end ? chain.back().p3 : chain[i].p0;
            const double d = distanceSq(c.space.drawingToWorld(p), world);
            if (d > toleranceSq || d >= best.distanceSq)
                continue;
            best.segmentId = c.segmentId;
            best.strokeIndex = c.strokeIndex;
            best.contourIndex = c.contourIndex;
            best.anchorIndex = end ? int(chain.size()) - 1 : int(i);
            best.part = end ? EndAnchor : Anchor;
            best.distanceSq = d;
        }
    });
    // The handle wins a tie, so a handle lying exactly on its anchor can still be picked while
    // that anchor is current.
    if (handle.isComplete() && (!best.isComplete() || handle.distanceSq <= best.distanceSq))
        return handle;
    return best;
}

// Searches outlines only and records where on the piece the point lies, both as curve parameter t
// and as a fraction of its length.
DrawingStrokeEditHit pickDrawingStrokePiece(const Figure& figure, const QPointF& world) {
    DrawingStrokeEditHit best;
    const ThickCubic* bestPiece = nullptr;
    forEachStrokeEditChain(figure, StrokeChains::Outlines, [&](const StrokeEditChain& c) {
        for (std::size_t i = 0; i < c.chain.size(); ++i) {
            const PieceNearest hit = nearestPointOnPiece(c.space, c.chain[i], world);
            // The limit is 12 world units, squared; it is not scaled by the view as the anchor
            // tolerance is.
            if (hit.distanceSq > 144.0 || hit.distanceSq >= best.distanceSq)
                continue;
            best.segmentId = c.segmentId;
            best.strokeIndex = c.strokeIndex;
            best.contourIndex = -1;
            best.anchorIndex = int(i);
            best.part = Piece;
            best.t = hit.t;
            best.distanceSq = hit.distanceSq;
            bestPiece = &c.chain[i];
        }
    });
    if (!bestPiece)
        return best;
    // The arc fraction is measured in drawing space.
    const double t = best.t;
    if (t <= 0.0) {
        best.arcFraction = 0.0;
    } else if (t >= 1.0) {
        best.arcFraction = 1.0;
    } else {
        // Running lengths of 32 chords along the piece; entry k is the length from the start to t
        // = k / 32.
        std::vector<double> upTo(33, 0.0);
        for (int k = 1; k <= 32; ++k)
            upTo[std::size_t(k)] = upTo[std::size_t(k - 1)] +
                                   std::sqrt(distanceSq(bestPiece->pointAt(k / 32.0),
                                                        bestPiece->pointAt((k - 1) / 32.0)));
        const double total = upTo[32];
        // A piece with practically no length would divide by zero below, so t stands in for the
        // fraction.
        if (total < 1e-6) {
            best.arcFraction = t;
        } else {
            double partial = total * t;
            for (int k = 1; k <= 32; ++k) {
                // Full chords before t plus one shorter chord up to t. For t = 0.4 the first k is
                // 13, giving entry 12 plus the chord from 0.375 to 0.4.
                if (k / 32.0 >= t) {
                    partial = upTo[std::size_t(k - 1)] +
                              std::sqrt(distanceSq(bestPiece->pointAt((k - 1) / 32.0),
                                                   bestPiece->pointAt(t)));
                    break;
                }
            }
            // If the curve doubles back within the last step, the partial chord can be longer than
            // the full one and push the ratio above 1.
            best.arcFraction = std::clamp(partial / total, 0.0, 1.0);
        }
    }
    return best;
}

// Without a current target, or with preferCurrent off, no handle is tested, only anchors and then
// pieces.
DrawingStrokeEditHit hitTestDrawingStrokeEditTarget(const Figure& figure, const QPointF& world,
                                                    const DrawingStrokeEditTarget* current,
                                                    bool preferCurrent) {
    // A complete anchor or handle hit always lies within the pick tolerance,
    // so it wins over any piece.
    const DrawingStrokeEditHit r = pickDrawingStrokeAnchor(figure, world, current, preferCurrent);
    return r.isComplete() ? r : pickDrawingStrokePiece(figure, world);
}

std::int64_t hitTestDrawingStroke(const Figure& figure, const QPointF& world) {
    const auto pack = [](int strokeIndex, int segmentId) {
        // Going through unsigned 32 bits keeps a negative segment id from spreading its sign into
        // the stroke half. Stroke 2 of segment 5 packs to 8589934597.
        return std::int64_t((std::uint64_t(std::uint32_t(strokeIndex)) << 32) |
                            std::uint64_t(std::uint32_t(segmentId)));
    };
    const DrawingStrokeEditHit h = hitTestDrawingStrokeEditTarget(figure, world, nullptr, false);
    if (h.isComplete())
        return pack(h.strokeIndex, h.segmentId);
    // Second try for presses away from the centre line: each stroke is measured by its own width
    // tolerance, and the one with the nearest outline curve wins. An empty chain keeps the largest
    // double and so cannot match.
    double best = std::numeric_limits<double>::max();
    std::int64_t result = -1;
    forEachStrokeEditChain(figure, StrokeChains::Outlines, [&](const StrokeEditChain& c) {
        double m = std::numeric_limits<double>::max();
        for (const ThickCubic& piece : c.chain)
            m = std::min(m, nearestPointOnPiece(c.space, piece, world).distanceSq);
        const double tolerance = strokeTolerance(c.stroke, figure);
        if (m <= tolerance * tolerance && m < best) {
            best = m;
            result = pack(c.strokeIndex, c.segmentId);
        }
    });
    return result;
}

int drawingStrokeIndexAt(const Figure& figure, const QPointF& world) {
    // The shift keeps the sign, so a miss of -1 stays -1, and 8589934597 gives stroke 2.
    return int(hitTestDrawingStroke(figure, world) >> 32);
}

// Nearest point on any stroke outline within the given squared distance, limit included; holes are
// not searched. Pieces whose box is too far away are skipped before the costlier curve search.
StrokeNearestPoint nearestDrawingStrokePoint(const Figure& figure, const QPointF& world,
                                             double maxDistanceSq) {
    StrokeNearestPoint result;
    // Written as a negation so that NaN is refused along with zero and negative limits.
    if (!(maxDistanceSq > 0.0))
        return result;
    double best = maxDistanceSq;
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        const StrokeEditSpace space = strokeEditSpace(figure, segment.id);
        const QPointF q = space.worldToDrawing(world);
        // Turns a squared world distance into a squared drawing distance for the box test. With an
        // anchor mapping it divides by the squared scale and adds a margin of 1.5 in distance: 100
        // at scale 2 becomes 100 / 4 * 2.25 = 56.25. The floor on the scale avoids dividing by
        // zero. A bent spine has no single scale, so a factor of 4 in distance is used.
        const auto cullFor = [&](double d) {
            if (space.spineActive)
                return d * 16.0;
            if (space.mappingActive) {
                const double s =
                    std::abs(space.mapping.scale) <= 1e-6 ? 1e-6 : std::abs(space.mapping.scale);
                return d / (s * s) * 2.25;
            }
            return d;
        };
        double cull = cullFor(best);
        for (const DrawingStroke& stroke : segment.drawingStrokes) {
            for (const ThickCubic& piece : stroke.cubics) {
                if (boxDistanceSq(piece, q) > cull)
                    continue;
                QPointF point;
                double d = 0.0;
                // Projection onto the mapped chord holds only where the map keeps straight lines
                // straight, so it is left out along a spine.
                if (!space.spineActive && isEvenStraightLine(piece)) {
                    const QPointF a = space.drawingToWorld(piece.p0);
                    const QPointF b = space.drawingToWorld(piece.p3);
                    const QPointF ab = b - a;
                    const double len = distanceSq(a, b);
                    const double t =
                        std::sqrt(len) < 1e-6
                            ? 0.0
                            : std::clamp(((world - a).x() * ab.x() + (world - a).y() * ab.y()) /
                                             len,
                                         0.0, 1.0);
                    point = a + ab * t;
                    d = distanceSq(point, world);
                } else {
                    const PieceNearest hit = nearestPointOnPiece(space, piece, world);
                    point = space.pointOnPiece(piece, hit.t);
                    d = hit.distanceSq;
                }
                if (d <= best && (!result.found || d < result.distanceSq)) {
                    result = {point, d, true};
                    best = d;
                    // The limit has shrunk, so the box test is tightened for the remaining pieces
                    // too.
                    cull = cullFor(best);
                }
            }
        }
    }
    return result;
}

// Applies no tolerance: any non-empty chain normally yields a hit, and an empty one leaves
// pieceIndex at -1.
DrawingStrokeChainHit nearestChainPoint(const StrokeEditSpace& space, int figureId, int segmentId,
                                        int strokeIndex, int contourIndex,
                                        const std::vector<ThickCubic>& chain,
                                        const QPointF& world) {
    DrawingStrokeChainHit result;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const PieceNearest hit = nearestPointOnPiece(space, chain[i], world);
        if (hit.distanceSq < result.distanceSq)
            result = {figureId, segmentId, strokeIndex,   contourIndex,
                      int(i),   hit.t,     hit.distanceSq};
    }
    return result;
}

// Searches outlines and all holes, filled or not, but passes over strokes with practically no
// width.
DrawingStrokeChainHit nearestDrawingStrokeChainPoint(const Figure& figure, const QPointF& world,
                                                     double radius) {
    DrawingStrokeChainHit best;
    forEachStrokeEditChain(figure, StrokeChains::AllHoles, [&](const StrokeEditChain& c) {
        if (c.stroke.effectiveThickness(figure.thickness) <= 1e-6)
            return;
        // The radius can only widen the reach: a width of 40 gives 24, so a radius of 10 changes
        // nothing and a radius of 30 gives 30.
        const double tolerance = std::max(strokeTolerance(c.stroke, figure), radius);
        const DrawingStrokeChainHit hit = nearestChainPoint(
            c.space, figure.id, c.segmentId, c.strokeIndex, c.contourIndex, c.chain, world);
        if (hit.pieceIndex >= 0 && hit.distanceSq <= tolerance * tolerance &&
            hit.distanceSq < best.distanceSq)
            best = hit;
    });
    return best;
}
