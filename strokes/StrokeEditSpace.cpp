/*
 * Converts stroke geometry between drawing coordinates and the world pose of its segment, and
 * builds the queries for stroke editing on top. strokeEditSpace picks the mapping once, and
 * drawingToWorld and worldToDrawing then follow it in the same order, so that they stay inverses.
 * The spine mapping has no closed inverse here and is inverted by iteration. Nearest-point, chord
 * and arc-length helpers measure in world space, after mapping, so their distances match the posed
 * figure. Overloads taking a figure rebuild the space per call; loops should build it once and
 * pass it in.
 */
#include "strokes/StrokeEditSpace.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/PointMath.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace PointMath;

// On false the three outputs are left unwritten.
bool StrokeEditSpace::spineFrameAt(double u, QPointF& position, QPointF& tangent,
                                   QPointF& normal) const {
    if (!placement.usable())
        return false;
    const InkPlacement::Frame frame = placement.spineFrameAt(u);
    position = frame.point;
    tangent = frame.tangent;
    normal = frame.normal;
    return true;
}

double StrokeEditSpace::taperAt(double u) const {
    return placement.taperAt(u);
}

// Projects q onto every span of the sampled spine and interpolates the parameter of the closest
// hit: halfway along a span running from 0.2 to 0.4 gives 0.3. Without a usable spine the result
// is 0.
double StrokeEditSpace::nearestSpineFraction(const QPointF& q) const {
    const SpineSamples* s = placement.spine;
    if (!placement.valid || !s || s->points.size() < 2 || s->parameters.size() != s->points.size())
        return 0.0;
    double best = std::numeric_limits<double>::max();
    double result = 0.0;
    for (std::size_t i = 1; i < s->points.size(); ++i) {
        const QPointF d = s->points[i] - s->points[i - 1];
        const double dd = lengthSq(d);
        // Coincident samples would divide by zero, so such a span counts as its start point.
        const double t = dd <= 1e-9 ? 0.0 : std::clamp(dot(q - s->points[i - 1], d) / dd, 0.0, 1.0);
        const double dist = lengthSq(q - (s->points[i - 1] + d * t));
        if (dist < best) {
            best = dist;
            result = s->parameters[i - 1] + (s->parameters[i] - s->parameters[i - 1]) * t;
        }
    }
    return std::clamp(result, 0.0, 1.0);
}

QPointF StrokeEditSpace::mapToWorld(const QPointF& p) const {
    return Utilities::mapPointAlongSpine(placement, p);
}

// Inverts mapToWorld numerically: the nearest spine frame gives a first guess, and up to eight
// steps refine it. The result is therefore approximate. Without a usable placement q comes back
// unchanged.
QPointF StrokeEditSpace::mapToDrawing(const QPointF& q) const {
    if (!placement.usable())
        return q;
    const double u0 = nearestSpineFraction(q);
    QPointF position, tangent, normal;
    if (!spineFrameAt(u0, position, tangent, normal))
        return q;
    // Undoes the widening across the spine. Where the taper shrinks the width to nearly nothing,
    // the across offset cannot be recovered and starts at 0.
    const double w = taperAt(u0) * placement.scale * placement.thicknessFactor;
    double across = std::abs(w) > 1e-6 ? dot(q - position, normal) / w : 0.0;
    if (placement.flipAcross)
        across = -across;
    // Rescales the fraction from spineStart..1 to 0..sourceLength: with spineStart 0.2, u0 0.6 and
    // length 100 it gives 50. A fraction before spineStart yields a negative distance.
    double along = (u0 - placement.spineStart) / std::max(1.0 - placement.spineStart, 1e-6) *
                   placement.sourceLength;
    if (placement.flipAlong)
        along = placement.sourceLength - along;
    QPointF g =
        placement.sourceRoot + placement.sourceTangent * along + placement.sourceNormal * across;

    // Gauss-Newton on the forward map from the frame's first guess.
    const double h = std::max(placement.sourceLength * 1e-4, 0.001);
    // Limits one step to a quarter of the source length, but at least 1, so that a poor derivative
    // cannot throw the guess far off: length 200 allows 50.
    const double maxStep = std::max(std::max(placement.sourceLength * 0.25, 1.0), 1e-9);
    for (int step = 0; step < 8; ++step) {
        const QPointF here = mapToWorld(g);
        const QPointF r = q - here;
        // Squared distance, so this stops within 0.0001 world units of q.
        if (lengthSq(r) <= 1e-8)
            break;
        // Forward differences: how far the world point moves per unit along the source tangent and
        // the source normal.
        const QPointF jt = (mapToWorld(g + placement.sourceTangent * h) - here) / h;
        const QPointF jn = (mapToWorld(g + placement.sourceNormal * h) - here) / h;
        // The small addition keeps the diagonal positive even where the map does not react to a
        // direction.
        const double a = dot(jt, jt) + 1e-9;
        const double b = dot(jn, jn) + 1e-9;
        const double c = dot(jt, jn);
        const double det = a * b - c * c;
        double dt = 0.0;
        double dn = 0.0;
        // Solves the 2 x 2 normal equations by Cramer's rule. When both directions move the point
        // almost alike the determinant vanishes, and each axis is then solved on its own.
        if (std::abs(det) > 1e-12) {
            dt = (dot(r, jt) * b - dot(r, jn) * c) / det;
            dn = (dot(r, jn) * a - dot(r, jt) * c) / det;
        } else {
            dt = a > 1e-12 ? dot(r, jt) / a : 0.0;
            dn = b > 1e-12 ? dot(r, jn) / b : 0.0;
        }
        const double len = std::sqrt(dt * dt + dn * dn);
        // Scales both parts together, which shortens the step but keeps its direction.
        if (len > maxStep) {
            dt *= maxStep / len;
            dn *= maxStep / len;
        }
        const QPointF move = placement.sourceTangent * dt + placement.sourceNormal * dn;
        g += move;
        if (lengthSq(move) <= 1e-10)
            break;
    }
    return g;
}

QPointF StrokeEditSpace::drawingToWorld(const QPointF& p) const {
    if (spineActive)
        return mapToWorld(p);
    if (mappingActive)
        return mapDrawingPointToWorld(mapping, p, segment);
    return p;
}

QPointF StrokeEditSpace::worldToDrawing(const QPointF& q) const {
    if (spineActive)
        return mapToDrawing(q);
    if (mappingActive)
        return mapWorldPointToDrawing(mapping, q, segment);
    return q;
}

QPointF StrokeEditSpace::pointOnPiece(const ThickCubic& piece, double t) const {
    return drawingToWorld(piece.pointAt(t));
}

std::vector<DrawingStroke>* segmentDrawingStrokes(Figure& figure, int segmentId) {
    Segment* segment = figure.drawingTargetSegment(segmentId);
    return segment ? &segment->drawingStrokes : nullptr;
}

const std::vector<DrawingStroke>* segmentDrawingStrokes(const Figure& figure, int segmentId) {
    const Segment* segment = figure.drawingTargetSegment(segmentId);
    return segment ? &segment->drawingStrokes : nullptr;
}

const DrawingStroke* segmentDrawingStroke(const Figure& figure, int segmentId, int strokeIndex) {
    const std::vector<DrawingStroke>* strokes = segmentDrawingStrokes(figure, segmentId);
    if (!strokes || strokeIndex < 0 || std::size_t(strokeIndex) >= strokes->size())
        return nullptr;
    return &(*strokes)[std::size_t(strokeIndex)];
}

DrawingStroke* segmentDrawingStroke(Figure& figure, int segmentId, int strokeIndex) {
    // as_const selects the const overload, without which this would call itself. Casting const
    // away is sound because the figure was passed in as non-const.
    return const_cast<DrawingStroke*>(
        segmentDrawingStroke(std::as_const(figure), segmentId, strokeIndex));
}

// The space keeps a pointer to the figure's segment, so it must not outlive the figure or a change
// that moves its segments. Without a segment or a reference rect it returns before either mapping
// is set up.
StrokeEditSpace strokeEditSpace(const Figure& figure, int segmentId) {
    StrokeEditSpace space;
    space.segment = figure.drawingTargetSegment(segmentId);
    if (!space.segment || !space.segment->hasDrawingReferenceRect())
        return space;
    Utilities& utilities = Utilities::instance();
    // A drawing bent along its limb maps through the spine; otherwise through
    // the anchor similarity.
    space.spineActive = utilities.inkPlacement(figure, *space.segment, space.placement);
    if (space.spineActive)
        return space;
    space.mapping = computeDrawingAnchorMapping(figure, *space.segment, &utilities);
    space.mappingActive = space.mapping.valid;
    return space;
}

// Visits each stroke's outline first, with contour index -1, then its holes from index 0 as the
// mode allows. The space is built once per segment and serves all its strokes.
void forEachStrokeEditChain(const Figure& figure, StrokeChains chains,
                            const std::function<void(const StrokeEditChain&)>& visit) {
    for (const Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        const StrokeEditSpace space = strokeEditSpace(figure, segment.id);
        for (std::size_t s = 0; s < segment.drawingStrokes.size(); ++s) {
            const DrawingStroke& stroke = segment.drawingStrokes[s];
            visit({space, segment.id, int(s), stroke, stroke.cubics, -1});
            if (chains == StrokeChains::Outlines ||
                (chains == StrokeChains::FilledHoles && !stroke.filled))
                continue;
            for (std::size_t h = 0; h < stroke.holes.size(); ++h)
                visit({space, segment.id, int(s), stroke, stroke.holes[h], int(h)});
        }
    }
}

QPointF drawingPointToWorld(const Figure& figure, int segmentId, const QPointF& drawing) {
    return strokeEditSpace(figure, segmentId).drawingToWorld(drawing);
}

QPointF worldPointToDrawing(const Figure& figure, int segmentId, const QPointF& world) {
    return strokeEditSpace(figure, segmentId).worldToDrawing(world);
}

// A bent mapping is not linear, so the same world delta gives different drawing deltas at
// different points; hence p is needed.
QPointF drawingDeltaForWorldDelta(const StrokeEditSpace& space, const QPointF& p,
                                  const QPointF& worldDelta) {
    return space.worldToDrawing(space.drawingToWorld(p) + worldDelta) - p;
}

QPointF drawingDeltaForWorldDelta(const Figure& figure, int segmentId, const QPointF& p,
                                  const QPointF& worldDelta) {
    return drawingDeltaForWorldDelta(strokeEditSpace(figure, segmentId), p, worldDelta);
}

PieceNearest nearestPointOnPiece(const StrokeEditSpace& space, const ThickCubic& piece,
                                 const QPointF& world) {
    const auto distanceAt = [&](double t) {
        return lengthSq(space.pointOnPiece(piece, t) - world);
    };
    PieceNearest best{0.0, std::numeric_limits<double>::max()};
    // Samples 33 evenly spaced parameters first, because a curve can have several local minima and
    // the refinement below just searches nearby.
    for (int i = 0; i <= 32; ++i) {
        const double t = i / 32.0;
        const double d = distanceAt(t);
        if (d < best.distanceSq)
            best = {t, d};
    }
    // Starts at half the sample spacing and halves after each pass that improves.
    double step = 1.0 / 64.0;
    for (int pass = 0; pass < 8; ++pass) {
        bool improved = false;
        // Both probes are computed before the body runs, so accepting the first does not shift the
        // second.
        for (double probe : {best.t - step, best.t + step}) {
            const double t = std::clamp(probe, 0.0, 1.0);
            const double d = distanceAt(t);
            if (d < best.distanceSq) {
                best = {t, d};
                improved = true;
            }
        }
        if (!improved)
            break;
        step *= 0.5;
    }
    return best;
}

PieceNearest nearestPointOnPiece(const Figure& figure, int segmentId, const ThickCubic& piece,
                                 const QPointF& world) {
    return nearestPointOnPiece(strokeEditSpace(figure, segmentId), piece, world);
}

double pieceChordLength(const StrokeEditSpace& space, const ThickCubic& piece) {
    return std::sqrt(lengthSq(space.drawingToWorld(piece.p3) - space.drawingToWorld(piece.p0)));
}

double pieceChordLength(const Figure& figure, int segmentId, const ThickCubic& piece) {
    return pieceChordLength(strokeEditSpace(figure, segmentId), piece);
}

// Approximates each piece by eight chords in world space. starts has one entry more than lengths:
// pieces of 10 and 5 give starts 0, 10, 15 and total 15.
ChainArcTable buildChainArcTable(const StrokeEditSpace& space,
                                 const std::vector<ThickCubic>& chain) {
    ChainArcTable table;
    table.starts.push_back(0.0);
    for (const ThickCubic& piece : chain) {
        double length = 0.0;
        QPointF previous = space.pointOnPiece(piece, 0.0);
        for (int k = 1; k <= 8; ++k) {
            const QPointF point = space.pointOnPiece(piece, k / 8.0);
            length += std::sqrt(lengthSq(point - previous));
            previous = point;
        }
        table.lengths.push_back(length);
        table.starts.push_back(table.starts.back() + length);
    }
    table.total = table.starts.back();
    return table;
}

// Treats t as proportional to length within a piece: with lengths 10 and 5, piece 1 at t 0.5 lies
// at 12.5. An invalid piece index gives 0.
double chainArcPosition(const ChainArcTable& table, int piece, double t) {
    if (piece < 0 || std::size_t(piece) >= table.lengths.size())
        return 0.0;
    return table.starts[std::size_t(piece)] +
           table.lengths[std::size_t(piece)] * std::clamp(t, 0.0, 1.0);
}

QPointF pointAtChainArcLength(const StrokeEditSpace& space, const std::vector<ThickCubic>& chain,
                              const ChainArcTable& table, double s, bool closed) {
    if (chain.empty())
        return QPointF(0, 0);
    // The table must have been built from this chain; a differing piece count or a chain of no
    // length yields the chain's start.
    if (table.total <= 1e-9 || table.lengths.size() != chain.size())
        return space.pointOnPiece(chain.front(), 0.0);
    if (closed) {
        // fmod keeps the sign of s, hence the correction: with total 15, 18 wraps to 3 and -3 to
        // 12.
        s = std::fmod(s, table.total);
        if (s < 0.0)
            s += table.total;
    } else {
        s = std::clamp(s, 0.0, table.total);
    }
    // Falls back to the last piece if no boundary matches. A position exactly on a joint goes to
    // the earlier piece, at its end.
    std::size_t i = chain.size() - 1;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (s <= table.starts[k + 1]) {
            i = k;
            break;
        }
    }
    // A piece of no length has no fraction to compute, so its start is used.
    const double t = table.lengths[i] > 1e-9
                         ? std::clamp((s - table.starts[i]) / table.lengths[i], 0.0, 1.0)
                         : 0.0;
    return space.pointOnPiece(chain[i], t);
}
