#include "strokes/StrokeEditSpace.h"

#include "geometry/DrawingAnchors.h"
#include "model/Figure.h"
#include "tools/Utilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

double dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}
double lengthSq(const QPointF& v) {
    return dot(v, v);
}

bool placementUsable(const InkPlacement& p) {
    return p.valid && p.spine && p.sourceLength > 1e-6;
}

// The anchor similarity: along and across the local anchor axis, scaled onto
// the world anchor axis; flipV reverses the axis, flipH mirrors across it.
struct AnchorAxes {
    QPointF localTangent;
    QPointF worldTangent;
    double localLength = 0.0;
};

AnchorAxes anchorAxes(const DrawingAnchorMapping& m) {
    AnchorAxes a;
    const QPointF local = m.localEnd - m.localStart;
    const QPointF world = m.worldEnd - m.worldStart;
    a.localLength = std::sqrt(lengthSq(local));
    const double worldLength = std::sqrt(lengthSq(world));
    a.localTangent = a.localLength > 1e-12 ? local / a.localLength : QPointF(1, 0);
    a.worldTangent = worldLength > 1e-12 ? world / worldLength : QPointF(1, 0);
    return a;
}

QPointF normalOf(const QPointF& t) {
    return QPointF(-t.y(), t.x());
}

QPointF anchorMapToWorld(const DrawingAnchorMapping& m, const QPointF& p) {
    const AnchorAxes a = anchorAxes(m);
    const QPointF d = p - m.localStart;
    double along = dot(d, a.localTangent);
    double across = dot(d, normalOf(a.localTangent));
    if (m.flipV)
        along = a.localLength - along;
    if (m.flipH)
        across = -across;
    return m.worldStart + a.worldTangent * (along * m.scale) +
           normalOf(a.worldTangent) * (across * m.scale);
}

QPointF anchorMapToDrawing(const DrawingAnchorMapping& m, const QPointF& q) {
    const AnchorAxes a = anchorAxes(m);
    const double s = std::abs(m.scale) > 1e-12 ? m.scale : 1.0;
    const QPointF d = q - m.worldStart;
    double along = dot(d, a.worldTangent) / s;
    double across = dot(d, normalOf(a.worldTangent)) / s;
    if (m.flipV)
        along = a.localLength - along;
    if (m.flipH)
        across = -across;
    return m.localStart + a.localTangent * along + normalOf(a.localTangent) * across;
}

} // namespace

bool StrokeEditSpace::spineFrameAt(double u, QPointF& position, QPointF& tangent,
                                   QPointF& normal) const {
    const SegmentSpine* s = placement.spine;
    if (!placement.valid || !s || s->points.size() < 2 || s->tangents.size() != s->points.size() ||
        s->normals.size() != s->points.size() || s->fractions.size() != s->points.size())
        return false;
    const std::size_t last = s->points.size() - 1;
    if (u <= 0.0) {
        position = s->points[0] + s->tangents[0] * (u * placement.spineLength);
        tangent = s->tangents[0];
        normal = s->normals[0];
        return true;
    }
    if (u >= 1.0) {
        position = s->points[last] + s->tangents[last] * ((u - 1.0) * placement.spineLength);
        tangent = s->tangents[last];
        normal = s->normals[last];
        return true;
    }
    const auto it = std::lower_bound(s->fractions.begin(), s->fractions.end(), u);
    const std::size_t k = it == s->fractions.end() ? last : std::size_t(it - s->fractions.begin());
    if (k == 0) {
        position = s->points[0];
        tangent = s->tangents[0];
        normal = s->normals[0];
        return true;
    }
    const double gap = s->fractions[k] - s->fractions[k - 1];
    const double f = gap <= 1e-6 ? 1.0 : (u - s->fractions[k - 1]) / gap;
    position = s->points[k - 1] + (s->points[k] - s->points[k - 1]) * f;
    const auto blend = [f](const QPointF& a, const QPointF& b) {
        const QPointF v = a + (b - a) * f;
        const double len = std::sqrt(lengthSq(v));
        return len <= 1e-6 ? b : v / len;
    };
    tangent = blend(s->tangents[k - 1], s->tangents[k]);
    normal = blend(s->normals[k - 1], s->normals[k]);
    return true;
}

double StrokeEditSpace::taperAt(double u) const {
    const double c = placement.taperStart;
    const double m = placement.taperMiddle;
    const double b = placement.taperEnd;
    const double a2 = 16.0 * m - 11.0 * c - 5.0 * b;
    const double e = 14.0 * b + 18.0 * c - 32.0 * m;
    const double u2 = u * u;
    return c + a2 * u2 + e * u2 * u + (b - c - e - a2) * u2 * u2;
}

double StrokeEditSpace::nearestSpineFraction(const QPointF& q) const {
    const SegmentSpine* s = placement.spine;
    if (!placement.valid || !s || s->points.size() < 2 || s->fractions.size() != s->points.size())
        return 0.0;
    double best = std::numeric_limits<double>::max();
    double result = 0.0;
    for (std::size_t i = 1; i < s->points.size(); ++i) {
        const QPointF d = s->points[i] - s->points[i - 1];
        const double dd = lengthSq(d);
        const double t = dd <= 1e-9 ? 0.0 : std::clamp(dot(q - s->points[i - 1], d) / dd, 0.0, 1.0);
        const double dist = lengthSq(q - (s->points[i - 1] + d * t));
        if (dist < best) {
            best = dist;
            result = s->fractions[i - 1] + (s->fractions[i] - s->fractions[i - 1]) * t;
        }
    }
    return std::clamp(result, 0.0, 1.0);
}

QPointF StrokeEditSpace::mapToWorld(const QPointF& p) const {
    if (!placementUsable(placement))
        return p;
    const QPointF d = p - placement.sourceRoot;
    double along = dot(d, placement.sourceTangent);
    double across = dot(d, placement.sourceNormal);
    if (placement.flipAlong)
        along = placement.sourceLength - along;
    if (placement.flipAcross)
        across = -across;
    const double u =
        along / placement.sourceLength * (1.0 - placement.spineStart) + placement.spineStart;
    QPointF position, tangent, normal;
    if (!spineFrameAt(u, position, tangent, normal))
        return p;
    return position + normal * (taperAt(u) * across * placement.scale * placement.thicknessFactor);
}

QPointF StrokeEditSpace::mapToDrawing(const QPointF& q) const {
    if (!placementUsable(placement))
        return q;
    const double u0 = nearestSpineFraction(q);
    QPointF position, tangent, normal;
    if (!spineFrameAt(u0, position, tangent, normal))
        return q;
    const double w = taperAt(u0) * placement.scale * placement.thicknessFactor;
    double across = std::abs(w) > 1e-6 ? dot(q - position, normal) / w : 0.0;
    if (placement.flipAcross)
        across = -across;
    double along = (u0 - placement.spineStart) / std::max(1.0 - placement.spineStart, 1e-6) *
                   placement.sourceLength;
    if (placement.flipAlong)
        along = placement.sourceLength - along;
    QPointF g =
        placement.sourceRoot + placement.sourceTangent * along + placement.sourceNormal * across;

    // Gauss-Newton on the forward map from the frame's first guess.
    const double h = std::max(placement.sourceLength * 1e-4, 0.001);
    const double maxStep = std::max(std::max(placement.sourceLength * 0.25, 1.0), 1e-9);
    for (int step = 0; step < 8; ++step) {
        const QPointF here = mapToWorld(g);
        const QPointF r = q - here;
        if (lengthSq(r) <= 1e-8)
            break;
        const QPointF jt = (mapToWorld(g + placement.sourceTangent * h) - here) / h;
        const QPointF jn = (mapToWorld(g + placement.sourceNormal * h) - here) / h;
        const double a = dot(jt, jt) + 1e-9;
        const double b = dot(jn, jn) + 1e-9;
        const double c = dot(jt, jn);
        const double det = a * b - c * c;
        double dt = 0.0;
        double dn = 0.0;
        if (std::abs(det) > 1e-12) {
            dt = (dot(r, jt) * b - dot(r, jn) * c) / det;
            dn = (dot(r, jn) * a - dot(r, jt) * c) / det;
        } else {
            dt = a > 1e-12 ? dot(r, jt) / a : 0.0;
            dn = b > 1e-12 ? dot(r, jn) / b : 0.0;
        }
        const double len = std::sqrt(dt * dt + dn * dn);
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
        return anchorMapToWorld(mapping, p);
    return p;
}

QPointF StrokeEditSpace::worldToDrawing(const QPointF& q) const {
    if (spineActive)
        return mapToDrawing(q);
    if (mappingActive)
        return anchorMapToDrawing(mapping, q);
    return q;
}

QPointF StrokeEditSpace::pointOnPiece(const ThickCubic& piece, double t) const {
    return drawingToWorld(piece.pointAt(t));
}

const Segment* drawingTargetSegment(const Figure& figure, int segmentId) {
    const int index = figure.segmentIndex(segmentId);
    if (index >= 0)
        return &figure.segments[std::size_t(index)];
    for (const Segment& segment : figure.segments)
        if (!segment.drawingStrokes.empty())
            return &segment;
    return nullptr;
}

Segment* drawingTargetSegment(Figure& figure, int segmentId) {
    return const_cast<Segment*>(drawingTargetSegment(std::as_const(figure), segmentId));
}

std::vector<DrawingStroke>* segmentDrawingStrokes(Figure& figure, int segmentId) {
    Segment* segment = drawingTargetSegment(figure, segmentId);
    return segment ? &segment->drawingStrokes : nullptr;
}

const std::vector<DrawingStroke>* segmentDrawingStrokes(const Figure& figure, int segmentId) {
    const Segment* segment = drawingTargetSegment(figure, segmentId);
    return segment ? &segment->drawingStrokes : nullptr;
}

StrokeEditSpace strokeEditSpace(const Figure& figure, int segmentId) {
    StrokeEditSpace space;
    space.segment = drawingTargetSegment(figure, segmentId);
    // The spine placement needs the limb's ink placement, which utilities do
    // not provide yet; segments with a drawing space use the anchor mapping.
    if (space.segment && space.segment->hasDrawingReferenceRect()) {
        space.mapping = computeDrawingAnchorMapping(figure, *space.segment, &Utilities::instance());
        space.mappingActive = space.mapping.valid;
    }
    return space;
}

QPointF drawingPointToWorld(const Figure& figure, int segmentId, const QPointF& drawing) {
    return strokeEditSpace(figure, segmentId).drawingToWorld(drawing);
}

QPointF worldPointToDrawing(const Figure& figure, int segmentId, const QPointF& world) {
    return strokeEditSpace(figure, segmentId).worldToDrawing(world);
}

QPointF drawingDeltaForWorldDelta(const Figure& figure, int segmentId, const QPointF& p,
                                  const QPointF& worldDelta) {
    const StrokeEditSpace space = strokeEditSpace(figure, segmentId);
    return space.worldToDrawing(space.drawingToWorld(p) + worldDelta) - p;
}

PieceNearest nearestPointOnPiece(const StrokeEditSpace& space, const ThickCubic& piece,
                                 const QPointF& world) {
    const auto distanceAt = [&](double t) {
        return lengthSq(space.pointOnPiece(piece, t) - world);
    };
    PieceNearest best{0.0, std::numeric_limits<double>::max()};
    for (int i = 0; i <= 32; ++i) {
        const double t = i / 32.0;
        const double d = distanceAt(t);
        if (d < best.distanceSq)
            best = {t, d};
    }
    double step = 1.0 / 64.0;
    for (int pass = 0; pass < 8; ++pass) {
        bool improved = false;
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

double pieceChordLength(const Figure& figure, int segmentId, const ThickCubic& piece) {
    const StrokeEditSpace space = strokeEditSpace(figure, segmentId);
    return std::sqrt(lengthSq(space.drawingToWorld(piece.p3) - space.drawingToWorld(piece.p0)));
}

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
    if (table.total <= 1e-9 || table.lengths.size() != chain.size())
        return space.pointOnPiece(chain.front(), 0.0);
    if (closed) {
        s = std::fmod(s, table.total);
        if (s < 0.0)
            s += table.total;
    } else {
        s = std::clamp(s, 0.0, table.total);
    }
    std::size_t i = chain.size() - 1;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (s <= table.starts[k + 1]) {
            i = k;
            break;
        }
    }
    const double t = table.lengths[i] > 1e-9
                         ? std::clamp((s - table.starts[i]) / table.lengths[i], 0.0, 1.0)
                         : 0.0;
    return space.pointOnPiece(chain[i], t);
}
