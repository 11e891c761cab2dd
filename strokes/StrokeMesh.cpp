/*
 * Builds triangle meshes for drawing strokes in two ways. The ribbon way appends quads, joins and
 * round caps straight from the sampled centre line, so its triangles may overlap at bends; the
 * silhouette way has ClipperUtil compute outline contours and triangulates those. The build
 * functions sample the stroke first, with wobble if asked, and then pass the chains on one at a
 * time. Ribbon helpers only append to the InkMesh they are given, which lets several chains or
 * spans share one mesh. Mapping to world space happens either on contours before triangulation or
 * on finished vertices.
 */
#include "strokes/StrokeMesh.h"

#include "geometry/ClipperUtil.h"
#include "geometry/DrawingAnchorMapping.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/SampleChainOutline.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/Figure.h"
#include "strokes/FillMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Target angle in radians between neighbouring points of round joins and caps. At this step the
// chords stay within about 0.4 percent of the radius from the true arc, or 0.2 units at a radius
// of 50.
constexpr double arcStep = 0.18;

QPointF pointOf(const StrokeSample& sample) {
    return {sample.x, sample.y};
}

double halfWidthOf(const StrokeSample& sample) {
    // A negative width counts as zero, otherwise the left and right edges would trade places.
    return std::max(sample.width / 2, 0.0);
}

// Turns (1, 0) into (0, 1) and keeps the length, so a unit direction gives a unit normal. Quads,
// edges and caps all take their sides from this one turn.
QPointF leftNormal(const QPointF& d) {
    return {-d.y(), d.x()};
}

// Room for the quads, joins of a few arc steps and two caps of that many
// segments: a long chain grows the buffers once instead of over and over, and
// a mesh extended a little at a time still grows geometrically.
void reserveRibbon(InkMesh& mesh, std::size_t segments) {
    const auto grow = [](auto& buffer, std::size_t needed) {
        if (buffer.capacity() < needed)
            buffer.reserve(std::max(needed, 2 * buffer.capacity()));
    };
    // Two floats per vertex and three indices per triangle. A segment counts 6 quad vertices and 6
    // for its join, with 4 and 2 triangles; two caps of 18 steps need 40 vertices and 36
    // triangles. Sharp round joins use more, so this is an estimate and not a limit.
    grow(mesh.vertices, mesh.vertices.size() + 2 * (segments * 12 + 40));
    grow(mesh.indices, mesh.indices.size() + 3 * (segments * 6 + 36));
}

// The quad of segment i, as two triangle pairs fanned from its start point.
void appendRibbonQuad(const SampleChain& chain, const std::vector<QPointF>& directions,
                      std::size_t i, InkMesh& mesh) {
    // The wrap matters only for the last segment of a closed chain, which leads back to sample 0.
    const std::size_t j = (i + 1) % chain.size();
    const QPointF pi = pointOf(chain[i]);
    const QPointF pj = pointOf(chain[j]);
    // Both ends use the direction of this segment alone, so the edges of neighbouring quads do not
    // meet at a bend; appendRibbonJoin covers the gap.
    const QPointF side = leftNormal(directions[i]);
    const double hi = halfWidthOf(chain[i]);
    const double hj = halfWidthOf(chain[j]);
    const std::uint32_t vi = mesh.addVertex(pi);
    const std::uint32_t vj = mesh.addVertex(pj);
    const std::uint32_t ai = mesh.addVertex(pi + side * hi);
    const std::uint32_t aj = mesh.addVertex(pj + side * hj);
    const std::uint32_t bi = mesh.addVertex(pi - side * hi);
    const std::uint32_t bj = mesh.addVertex(pj - side * hj);
    // The half on the normal's side and the other half wind in opposite directions, so the mesh
    // has no uniform orientation to cull by.
    mesh.addTriangle(vi, vj, aj);
    mesh.addTriangle(vi, aj, ai);
    mesh.addTriangle(vi, vj, bj);
    mesh.addTriangle(vi, bj, bi);
}

} // namespace

// Gives one left and one right edge point per sample, half the width away along the recorded
// normal or, where none is recorded, along a normal derived from the adjoining segments. Fewer
// than two samples give two empty lists.
std::pair<std::vector<QPointF>, std::vector<QPointF>>
ribbonEdgesFromNormals(const SampleChain& chain, const std::vector<QPointF>* normals, bool closed) {
    std::vector<QPointF> left, right;
    const std::size_t c = chain.size();
    if (c < 2)
        return {left, right};
    const std::vector<QPointF> d = segmentDirections(chain, closed);
    const std::size_t segments = d.size();
    left.reserve(c);
    right.reserve(c);
    for (std::size_t i = 0; i < c; ++i) {
        QPointF normal;
        if (normals && i < normals->size()) {
            normal = (*normals)[i];
        } else if (closed || (i > 0 && i + 1 < c)) {
            // The wrap lets sample 0 of a closed chain take the last segment as its incoming one.
            const QPointF incoming = d[(i + segments - 1) % segments];
            const QPointF outgoing = d[std::min(i, segments - 1)];
            const QPointF m = incoming + outgoing;
            const double length = std::hypot(m.x(), m.y());
            // The normal of the averaged direction: (1, 0) followed by (0, 1) gives about (-0.71,
            // 0.71). When the chain turns straight back the sum vanishes and cannot be normalised,
            // so the outgoing segment decides.
            normal = length > 1e-6 ? leftNormal(m) / length : leftNormal(outgoing);
        } else {
            normal = leftNormal(i == 0 ? d.front() : d.back());
        }
        const QPointF p = pointOf(chain[i]);
        const double h = halfWidthOf(chain[i]);
        left.push_back(p + normal * h);
        right.push_back(p - normal * h);
    }
    return {left, right};
}

// Appends the ribbon of one chain. Recorded normals select a strip with shared edge points;
// otherwise each segment gets its own quad and the bends get joins. Chains of fewer than two
// samples add nothing.
void ribbonMeshFromSamples(const SampleChain& chain, InkMesh& mesh,
                           const std::vector<QPointF>* normals, bool closed, int join) {
    const std::size_t c = chain.size();
    if (c <= 1)
        return;
    if (normals && !normals->empty()) {
        // Wobbled chains: continuous edges along the recorded normals, no joins.
        const auto [left, right] = ribbonEdgesFromNormals(chain, normals, closed);
        // A closed chain has one segment more, from the last sample back to the first.
        const std::size_t segments = closed ? c : c - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t j = (i + 1) % c;
            const std::uint32_t li = mesh.addVertex(left[i]);
            const std::uint32_t lj = mesh.addVertex(left[j]);
            const std::uint32_t ri = mesh.addVertex(right[i]);
            const std::uint32_t rj = mesh.addVertex(right[j]);
            mesh.addTriangle(li, lj, ri);
            mesh.addTriangle(ri, lj, rj);
        }
        if (!closed) {
            // appendRoundCap sweeps in one fixed sense, so the start has to begin at the right
            // edge and the end at the left one; swapped, the half discs would lie inside the
            // ribbon.
            appendRoundCap(pointOf(chain.front()), right.front(), mesh);
            appendRoundCap(pointOf(chain.back()), left.back(), mesh);
        }
        return;
    }

    std::vector<QPointF> d = segmentDirections(chain, closed);
    // With only two samples there is a single segment and no neighbour to steady its direction by.
    if (!closed && c > 2)
        stabilizeChainEndDirections(chain, d);
    if (!closed) {
        appendOpenRibbonSpan(chain, d, 0, d.size(), join, mesh);
        return;
    }
    reserveRibbon(mesh, c);
    for (std::size_t i = 0; i < c; ++i)
        appendRibbonQuad(chain, d, i, mesh);
    // In a closed chain every sample is a joint, sample 0 included, whose incoming segment is the
    // last one.
    for (std::size_t i = 0; i < c; ++i)
        appendRibbonJoin(pointOf(chain[i]), halfWidthOf(chain[i]), d[(i + c - 1) % c], d[i], join,
                         mesh);
}

// Appends segments first up to but not including last of an open chain, so a ribbon can be built
// in pieces. Spans 0 to 3 and 3 to 5 together give the same quads, joins and caps as 0 to 5, only
// in another order.
void appendOpenRibbonSpan(const SampleChain& chain, const std::vector<QPointF>& directions,
                          std::size_t first, std::size_t last, int join, InkMesh& mesh) {
    const std::size_t segments = directions.size();
    // An open chain has one sample more than it has directions. A mismatch or a range outside the
    // segments adds nothing.
    if (chain.size() != segments + 1 || first > last || last > segments)
        return;
    reserveRibbon(mesh, last - first);
    for (std::size_t i = first; i < last; ++i)
        appendRibbonQuad(chain, directions, i, mesh);
    // The joint at first belongs to this span and the one at last to the next, so no join is
    // doubled. Sample 0 has no incoming segment and is skipped.
    for (std::size_t i = std::max<std::size_t>(first, 1); i < last; ++i)
        appendRibbonJoin(pointOf(chain[i]), halfWidthOf(chain[i]), directions[i - 1], directions[i],
                         join, mesh);
    // Caps are added only where the span touches a real end of the chain, not at the cuts between
    // spans.
    if (first == 0) {
        const QPointF start = pointOf(chain.front());
        appendRoundCap(start, start - leftNormal(directions.front()) * halfWidthOf(chain.front()),
                       mesh);
    }
    if (last == segments) {
        const QPointF end = pointOf(chain.back());
        appendRoundCap(end, end + leftNormal(directions.back()) * halfWidthOf(chain.back()), mesh);
    }
}

void sampleChainRibbon(const SampleChain& chain, InkMesh& mesh, const std::vector<QPointF>* normals,
                       bool closed, int join) {
    ribbonMeshFromSamples(chain, mesh, normals, closed, join);
}

std::vector<BlobContourSet> sampleChainSilhouette(const SampleChain& chain, bool closed, int join) {
    std::vector<QPointF> points;
    std::vector<double> widths;
    points.reserve(chain.size());
    widths.reserve(chain.size());
    for (const StrokeSample& sample : chain) {
        points.push_back(pointOf(sample));
        // The full width is passed here, not half of it as in the ribbon code.
        widths.push_back(sample.width);
    }
    return ClipperUtil::strokeSilhouetteFromSampleChain(points, widths, closed, join);
}

InkMesh sampleChainSilhouetteMesh(const SampleChain& chain, bool closed, int join) {
    return meshFromBlobContourSets(sampleChainSilhouette(chain, closed, join));
}

// Merges the ribbons of all chains into one mesh. Chains of fewer than two samples are left out,
// but the index still counts them, so flags and normals stay matched to their chains.
InkMesh strokeRibbonMesh(const std::vector<SampleChain>& chains,
                         const std::vector<bool>& closedFlags,
                         const std::vector<std::vector<QPointF>>* wobbleNormals, int join) {
    InkMesh mesh;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (chains[i].size() < 2)
            continue;
        const std::vector<QPointF>* normals = nullptr;
        // Passing null for an empty list sends the chain down the path with quads and joins.
        if (wobbleNormals && i < wobbleNormals->size() && !(*wobbleNormals)[i].empty())
            normals = &(*wobbleNormals)[i];
        // A chain without a flag is treated as open.
        const bool closed = i < closedFlags.size() && closedFlags[i];
        sampleChainRibbon(chains[i], mesh, normals, closed, join);
    }
    return mesh;
}

// Each chain is outlined and triangulated by itself, so two chains that cross are not united where
// they overlap.
InkMesh strokeSilhouetteMesh(const std::vector<SampleChain>& chains,
                             const std::vector<bool>& closedFlags, int join) {
    InkMesh mesh;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (chains[i].size() < 2)
            continue;
        const bool closed = i < closedFlags.size() && closedFlags[i];
        mesh.append(sampleChainSilhouetteMesh(chains[i], closed, join));
    }
    return mesh;
}

// Fills the corner between two segment quads at a sample. A join of 0 is round, 1 is a miter with
// a bevel as fallback, and other values give a bevel.
void appendRibbonJoin(const QPointF& centre, double halfWidth, const QPointF& incoming,
                      const QPointF& outgoing, int join, InkMesh& mesh) {
    const QPointF d0 = normalizedOrZero(incoming);
    const QPointF d1 = normalizedOrZero(outgoing);
    // A segment of zero length has no direction, so there is no corner to compute.
    if (d0.isNull() || d1.isNull())
        return;
    const double cross = d0.x() * d1.y() - d0.y() * d1.x();
    // Signed turn between -pi and pi; its sign later steers the arc the right way round. Turns
    // below 0.001 radians leave no visible gap.
    const double angle = std::atan2(cross, d0.x() * d1.x() + d0.y() * d1.y());
    if (std::abs(angle) < 0.001)
        return;
    // Picks the outer side of the bend. Going from (1, 0) to (0, 1) the cross product is 1 and s
    // is -1, which puts q0 at (0, -h) and q1 at (h, 0), while p0 and p1 lie on the inner side.
    const double s = cross > 0 ? -1.0 : 1.0;
    const double h = halfWidth;

    // The inner wedge closes the notch between the two segment quads.
    const std::uint32_t c = mesh.addVertex(centre);
    const std::uint32_t p0 = mesh.addVertex(centre + QPointF(d0.y(), -d0.x()) * (s * h));
    const std::uint32_t p1 = mesh.addVertex(centre + QPointF(d1.y(), -d1.x()) * (s * h));
    mesh.addTriangle(c, p0, p1);

    const QPointF q0 = centre + QPointF(-d0.y(), d0.x()) * (s * h);
    const QPointF q1 = centre + QPointF(-d1.y(), d1.x()) * (s * h);
    if (join == 0) {
        // A right angle needs 1.571 / 0.18 = 8.7, so 9 steps.
        const int n = std::clamp(int(std::ceil(std::abs(angle) / arcStep)), 1, 64);
        // The angle at which q0 lies as seen from the centre; adding the full turn ends the arc at
        // q1.
        const double theta0 = std::atan2(s * d0.x(), -s * d0.y());
        std::uint32_t previous = mesh.addVertex(q0);
        for (int k = 1; k <= n; ++k) {
            const double theta = theta0 + (double(k) / n) * angle;
            const std::uint32_t v =
                mesh.addVertex(centre + QPointF(std::cos(theta), std::sin(theta)) * h);
            mesh.addTriangle(c, previous, v);
            previous = v;
        }
        return;
    }
    const std::uint32_t outer0 = mesh.addVertex(q0);
    const std::uint32_t outer1 = mesh.addVertex(q1);
    // Very small turns have already returned, so a cross product near zero here means the chain
    // reverses, where the outer edges are parallel and have no meeting point.
    if (join == 1 && std::abs(cross) >= 1e-9) {
        // The point where the two outer edges meet, h / cos(angle / 2) from the centre. A right
        // angle gives 1.41 h. The limit of 6 h is passed at turns beyond about 161 degrees, which
        // then get the bevel, so sharp corners do not grow long spikes.
        const QPointF miter = (d1 - d0) * (s * h / cross);
        if (std::isfinite(miter.x()) && std::isfinite(miter.y()) &&
            std::hypot(miter.x(), miter.y()) <= 6.0 * h) {
            const std::uint32_t tip = mesh.addVertex(centre + miter);
            mesh.addTriangle(c, outer0, tip);
            mesh.addTriangle(c, tip, outer1);
            return;
        }
    }
    mesh.addTriangle(c, outer0, outer1);
}

// Adds a half disc that starts at edgePoint and ends opposite it. The radius is the distance
// between the two points, so a sample of zero width gets no cap.
void appendRoundCap(const QPointF& centre, const QPointF& edgePoint, InkMesh& mesh) {
    const QPointF offset = edgePoint - centre;
    const double r = std::hypot(offset.x(), offset.y());
    if (r <= 1e-6)
        return;
    // The y axis is flipped here and again when the points are placed, which makes the sweep run
    // from +y through -x to -y. From the right edge at the start of a chain heading along +x it
    // therefore bulges backwards.
    const double theta0 = std::atan2(-offset.y() / r, offset.x() / r);
    // With the present arcStep this is 17.45 rounded up to 18, the count that reserveRibbon plans
    // for.
    const int steps = std::clamp(int(std::ceil(std::numbers::pi / arcStep)), 8, 64);
    const std::uint32_t c = mesh.addVertex(centre);
    std::uint32_t previous = mesh.addVertex(edgePoint);
    for (int k = 1; k <= steps; ++k) {
        const double theta = theta0 + k * std::numbers::pi / steps;
        const std::uint32_t v =
            mesh.addVertex({centre.x() + r * std::cos(theta), centre.y() - r * std::sin(theta)});
        mesh.addTriangle(c, previous, v);
        previous = v;
    }
}

namespace {

// A filled stroke whose outline has no width draws nothing as a stroke.
bool isFillWithoutOutline(const Figure& figure, const DrawingStroke& stroke,
                          const Segment* segment) {
    return stroke.filled && stroke.worldThickness(figure, segment, figure.scale) <= 1e-9;
}

} // namespace

// Both ways take the same input; the flag only decides whether the result is overlapping ribbon
// parts or triangulated outlines.
InkMesh buildDrawingStrokeMesh(const Figure& figure, const DrawingStroke& stroke,
                               double smoothingPercent, const WobbleKey* wobble,
                               const Segment* segment, const DrawingRenderOptions& options,
                               bool useSilhouette) {
    return useSilhouette
               ? buildStrokeSilhouetteMesh(figure, stroke, smoothingPercent, wobble, segment,
                                           options)
               : buildStrokeRibbonMesh(figure, stroke, smoothingPercent, wobble, segment, options);
}

InkMesh buildStrokeRibbonMesh(const Figure& figure, const DrawingStroke& stroke,
                              double smoothingPercent, const WobbleKey* wobble,
                              const Segment* segment, const DrawingRenderOptions& options) {
    if (stroke.cubics.empty())
        return {};
    const WobbledStrokeChains sampled =
        sampleWobbledDrawingStroke(figure, stroke, smoothingPercent, wobble, segment, options);
    InkMesh mesh = strokeRibbonMesh(sampled.chains, sampled.closedFlags, sampled.wobbleNormals(),
                                    stroke.joinStyle);
    // The ribbon is empty when no chain has two samples. Such a stroke is filled from its outline
    // path instead, unless it is a fill whose outline has no width and so should show nothing.
    if (!mesh.isEmpty() || isFillWithoutOutline(figure, stroke, segment))
        return mesh;
    paintPathFillMesh(
        drawingStrokeOutlinePath(figure, stroke, smoothingPercent, wobble, segment, options), mesh);
    return mesh;
}

InkMesh buildStrokeSilhouetteMesh(const Figure& figure, const DrawingStroke& stroke,
                                  double smoothingPercent, const WobbleKey* wobble,
                                  const Segment* segment, const DrawingRenderOptions& options) {
    // Checked before sampling, so a fill without an outline costs no sampling work.
    if (stroke.cubics.empty() || isFillWithoutOutline(figure, stroke, segment))
        return {};
    const WobbledStrokeChains sampled =
        sampleWobbledDrawingStroke(figure, stroke, smoothingPercent, wobble, segment, options);
    return strokeSilhouetteMesh(sampled.chains, sampled.closedFlags, stroke.joinStyle);
}

namespace {

// A silhouette contour carried into the world with its edges subdivided where
// the mapping bends them; the mapped copy repeats its first point, a region's
// contours do not.
std::vector<QPointF> mapContourToWorld(const DrawingAnchorMapping& mapping, const Segment& segment,
                                       const std::vector<QPointF>& contour) {
    std::vector<QPointF> mapped = mapDrawingPolygonToWorld(mapping, &segment, contour, 1.0);
    if (mapped.size() > 1 && mapped.front() == mapped.back())
        mapped.pop_back();
    return mapped;
}

} // namespace

// Maps the silhouette contours to the world before triangulating, so edges that the mapping bends
// can gain points. Mapping the finished triangles, as mapInkMeshToWorld does, would keep each long
// edge straight.
InkMesh buildWorldStrokeSilhouetteMesh(const Figure& figure, const DrawingStroke& stroke,
                                       double smoothingPercent, const WobbleKey* wobble,
                                       const Segment* segment,
                                       const DrawingRenderOptions& options) {
    // Needs both a segment and a valid mapping in the options; without them the result is empty,
    // not a mesh in drawing space.
    if (stroke.cubics.empty() || !segment || !options.mapping || !options.mapping->valid)
        return {};
    const DrawingAnchorMapping& mapping = *options.mapping;
    const WobbledStrokeChains sampled =
        sampleWobbledDrawingStroke(figure, stroke, smoothingPercent, wobble, segment, options);
    std::vector<BlobContourSet> kept;
    for (std::size_t i = 0; i < sampled.chains.size(); ++i) {
        if (sampled.chains[i].size() < 2)
            continue;
        const bool closed = i < sampled.closedFlags.size() && sampled.closedFlags[i];
        for (BlobContourSet& region :
             sampleChainSilhouette(sampled.chains[i], closed, stroke.joinStyle)) {
            // Fewer than three points enclose no area.
            if (region.outer.size() < 3)
                continue;
            region.outer = mapContourToWorld(mapping, *segment, region.outer);
            for (std::vector<QPointF>& hole : region.holes) {
                if (hole.size() >= 3)
                    hole = mapContourToWorld(mapping, *segment, hole);
            }
            kept.push_back(std::move(region));
        }
    }
    // The regions of all chains are triangulated in one call, unlike strokeSilhouetteMesh, which
    // appends a mesh per chain.
    return meshFromBlobContourSets(kept);
}

// Moves the vertices in place and leaves the indices alone, so the triangles keep their
// connections. An invalid mapping leaves the mesh in drawing space; applying a valid one twice
// would map the points twice.
void mapInkMeshToWorld(InkMesh& mesh, const DrawingAnchorMapping& mapping) {
    if (!mapping.valid)
        return;
    // Vertices are stored as x, y pairs, and the bound leaves out a trailing value without a
    // partner.
    for (std::size_t i = 0; i + 1 < mesh.vertices.size(); i += 2) {
        const QPointF world =
            mapDrawingPointToWorld(mapping, QPointF(mesh.vertices[i], mesh.vertices[i + 1]));
        mesh.vertices[i] = float(world.x());
        mesh.vertices[i + 1] = float(world.y());
    }
}
