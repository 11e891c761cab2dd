#include "strokes/FillMesh.h"

#include "geometry/ClipperUtil.h"
#include "geometry/EarClipping.h"
#include "geometry/EdgeGrid.h"
#include "geometry/MonotoneSweep.h"
#include "geometry/PointMath.h"
#include "geometry/PolylineCleanup.h"
#include "geometry/PolylineThinning.h"
#include "geometry/Triangulation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

using Contour = std::vector<QPointF>;

namespace {

std::size_t withoutClosingPoint(const std::vector<QPointF>& polygon) {
    std::size_t n = polygon.size();
    if (n >= 2 && polygon.front() == polygon.back())
        --n;
    return n;
}

constexpr double thinDistance = 0.25;
constexpr double cleanupEpsilon = 0.35;
constexpr double cleanupMinArea = 1.0;
constexpr int splitLimit = 32;

bool isFinite(const Contour& contour) {
    return std::all_of(contour.begin(), contour.end(), [](const QPointF& p) {
        return std::isfinite(p.x()) && std::isfinite(p.y());
    });
}

std::vector<Contour> withUsableHoles(const Contour& outer, const std::vector<Contour>& holes) {
    std::vector<Contour> list{outer};
    for (const Contour& hole : holes) {
        if (hole.size() >= 3)
            list.push_back(hole);
    }
    return list;
}

// Edges i and k (k >= i + 2) of an open polyline that cross strictly.
struct Crossing {
    std::size_t first = 0;
    std::size_t second = 0;
    QPointF point;
};

// The first crossing pair in the order of a plain double loop (smallest i, then
// smallest k).
std::optional<Crossing> firstStrictCrossing(const Contour& points) {
    if (points.size() < 4)
        return std::nullopt;
    const EdgeGrid grid(points, false);
    const std::size_t edges = grid.edgeCount();
    for (std::size_t i = 0; i + 2 < edges; ++i) {
        std::size_t best = edges;
        QPointF bestPoint;
        grid.forEachNear(i, [&](std::size_t k) {
            QPointF point;
            if (k >= i + 2 && k < best &&
                segmentsCrossStrictly(points[i], points[i + 1], points[k], points[k + 1], &point)) {
                best = k;
                bestPoint = point;
            }
            return true;
        });
        if (best < edges)
            return Crossing{i, best, bestPoint};
    }
    return std::nullopt;
}

// Appends the points and the triangles over them, their indices counted from
// the first point.
void appendTriangles(const std::vector<QPointF>& points, const std::vector<std::uint32_t>& indices,
                     InkMesh& mesh) {
    const std::uint32_t base = mesh.vertexCount();
    std::size_t at = mesh.vertices.size();
    mesh.vertices.resize(at + 2 * points.size());
    for (const QPointF& p : points) {
        mesh.vertices[at++] = float(p.x());
        mesh.vertices[at++] = float(p.y());
    }
    const std::size_t first = mesh.indices.size();
    mesh.indices.resize(first + indices.size());
    std::transform(indices.begin(), indices.end(), mesh.indices.begin() + std::ptrdiff_t(first),
                   [base](std::uint32_t index) { return base + index; });
}

// Odd-winding triangulation of the rings: their points first, in ring order, then
// the points added where rings cross.
bool appendTriangulatedRings(const std::vector<Contour>& rings, InkMesh& mesh) {
    std::vector<QPointF> points;
    std::vector<std::uint32_t> indices;
    if (!triangulateRings(rings, points, indices) || indices.size() < 3)
        return false;
    appendTriangles(points, indices, mesh);
    return true;
}

// The sweep's triangles over rings that nest simply and meet nowhere; false,
// with nothing added, for any other rings.
bool appendSweptRings(const std::vector<Contour>& rings, InkMesh& mesh) {
    std::vector<std::uint32_t> indices;
    if (!sweepTriangulateRings(rings, indices))
        return false;
    std::vector<QPointF> points;
    for (const Contour& ring : rings)
        points.insert(points.end(), ring.begin(), ring.end());
    appendTriangles(points, indices, mesh);
    return true;
}

// A contour whose edges never meet encloses one area, so the union test of
// contourSplitsIntoRegions, many times dearer, could only repeat the answer.
bool contourTangled(const Contour& contour) {
    return ClipperUtil::contourSelfIntersects(contour);
}

// untangleFirstContour once its first contour is known to cross or touch itself.
void untangleTangledFirstContour(std::vector<Contour>& contours) {
    const Contour first = contours.front();
    if (replaceFirstContourWithLoops(contours, splitContourAtCrossings(first)))
        return;
    const std::vector<BlobContourSet> regions =
        ClipperUtil::fillContoursWithHoles(first, {}, cleanupEpsilon, cleanupMinArea);
    if (regions.size() < 2)
        return;
    std::vector<Contour> outers;
    for (const BlobContourSet& region : regions) {
        if (region.outer.size() >= 3)
            outers.push_back(region.outer); // their holes are dropped
    }
    replaceFirstContourWithLoops(contours, outers);
}

// Fills each contour on its own; a first contour known to be clean skips the
// clean-up tests.
InkMesh fillEachContour(const std::vector<Contour>& contours, bool firstClean) {
    InkMesh mesh;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (contours[i].size() < 3)
            continue;
        if (i == 0 && firstClean)
            earcutContours({contours[i]}, mesh);
        else
            triangulateContoursWithCleanup({contours[i]}, mesh);
    }
    return mesh;
}

// The contours as rings for the triangulator: each thinned, the outer wound
// positively and the holes negatively; unusable holes left out. False when no
// usable outer is left.
bool preparedRings(const std::vector<Contour>& contours, std::vector<Contour>& rings) {
    rings.clear();
    if (contours.empty() || contours.front().size() < 3)
        return false;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        Contour ring = thinnedLoop(contours[i]);
        if (ring.size() < 3)
            continue; // the next usable contour becomes the outer ring
        if (!isFinite(ring)) {
            if (i == 0)
                return false;
            continue;
        }
        const double area = polygonSignedArea(ring);
        if (std::abs(area) < 1e-6) {
            if (i == 0)
                return false;
            continue;
        }
        const bool isOuter = rings.empty();
        if ((isOuter && area < 0) || (!isOuter && area > 0))
            std::reverse(ring.begin(), ring.end());
        rings.push_back(std::move(ring));
    }
    return !rings.empty() && rings.front().size() >= 3;
}

} // namespace

InkMesh fillMeshFromContours(const std::vector<Contour>& contours, bool hasHoles) {
    if (contours.empty())
        return {};
    if (hasHoles)
        return fillMeshWithHoles(contours);
    const Contour& first = contours.front();
    // The tangle tests are the costly part of a live fill: each runs once.
    if (first.size() < 3 || !contourTangled(first))
        return fillEachContour(contours, true);
    std::vector<Contour> untangled = contours;
    untangleTangledFirstContour(untangled);
    return triangulateEachContour(untangled);
}

InkMesh fillMeshWithHoles(const std::vector<Contour>& contours) {
    InkMesh mesh;
    triangulateContoursWithCleanup(contours, mesh);
    return mesh;
}

bool triangulateContoursWithCleanup(const std::vector<Contour>& contours, InkMesh& mesh) {
    if (contours.empty() || contours.front().size() < 3)
        return false;
    // Rings that cross nowhere, the usual case, need neither the tangle test
    // nor the clean-up: they are filled as they are. The sweep refuses rings
    // that touch at a point, which still nest simply.
    std::vector<Contour> rings;
    if (preparedRings(contours, rings) &&
        (appendSweptRings(rings, mesh) ||
         (ringsNestSimply(rings) && appendTriangulatedRings(rings, mesh))))
        return true;
    const Contour& outer = contours.front();
    if (!contourTangled(outer))
        return earcutContours(contours, mesh);
    // Hand-drawn outlines cross and retrace themselves; the union turns them into
    // clean regions that the triangulator fills exactly once.
    std::vector<Contour> holes;
    for (std::size_t i = 1; i < contours.size(); ++i) {
        if (contours[i].size() >= 3)
            holes.push_back(contours[i]);
    }
    bool added = false;
    for (const BlobContourSet& region :
         ClipperUtil::fillContoursWithHoles(outer, holes, cleanupEpsilon, cleanupMinArea)) {
        if (region.outer.size() >= 3)
            added = earcutContours(withUsableHoles(region.outer, region.holes), mesh) || added;
    }
    return added;
}

bool earcutContours(const std::vector<Contour>& contours, InkMesh& mesh) {
    std::vector<Contour> rings;
    return preparedRings(contours, rings) && appendTriangulatedRings(rings, mesh);
}

void untangleFirstContour(std::vector<Contour>& contours) {
    if (!contours.empty() && contours.front().size() >= 3 && contourTangled(contours.front()))
        untangleTangledFirstContour(contours);
}

std::vector<Contour> splitContourAtCrossings(const Contour& polyline) {
    std::vector<Contour> loops;
    if (polyline.size() < 2)
        return loops;
    std::vector<Contour> stack{thinPolylineByDistance(polyline, thinDistance)};
    int splits = 0;
    while (!stack.empty() && splits < splitLimit) {
        const Contour entry = thinPolylineByDistance(stack.back(), thinDistance);
        stack.pop_back();
        const std::size_t n = entry.size();
        if (n <= 1)
            continue;
        const std::optional<Crossing> crossing = firstStrictCrossing(entry);
        if (!crossing) {
            loops.push_back(entry);
            continue;
        }
        const std::size_t i = crossing->first;
        const std::size_t k = crossing->second;
        Contour a{crossing->point};
        a.insert(a.end(), entry.begin() + std::ptrdiff_t(i + 1),
                 entry.begin() + std::ptrdiff_t(k + 1));
        Contour b{crossing->point};
        b.insert(b.end(), entry.begin() + std::ptrdiff_t(k + 1), entry.end());
        b.insert(b.end(), entry.begin(), entry.begin() + std::ptrdiff_t(i + 1));
        if (a.size() >= 3)
            stack.push_back(std::move(a));
        if (b.size() >= 3)
            stack.push_back(std::move(b));
        ++splits;
    }
    for (Contour& entry : stack) {
        if (entry.size() >= 2)
            loops.push_back(std::move(entry));
    }
    return loops;
}

bool replaceFirstContourWithLoops(std::vector<Contour>& contours,
                                  const std::vector<Contour>& loops) {
    std::vector<Contour> kept;
    for (const Contour& loop : loops) {
        if (loop.size() < 3)
            continue;
        Contour thinned = thinnedLoop(loop);
        if (thinned.size() >= 3)
            kept.push_back(std::move(thinned));
    }
    if (kept.size() <= 1 || contours.empty())
        return false;
    kept.insert(kept.end(), contours.begin() + 1, contours.end());
    contours = std::move(kept);
    return true;
}

InkMesh triangulateEachContour(const std::vector<Contour>& contours) {
    return fillEachContour(contours, false);
}

InkMesh meshFromBlobContourSets(const std::vector<BlobContourSet>& regions) {
    // Regions come out of the polygon layer's unions, so their contours neither
    // cross nor retrace themselves: the clean-up tests, quadratic in the outline
    // length and far too slow for a live silhouette, would change nothing.
    InkMesh mesh;
    for (const BlobContourSet& region : regions) {
        if (region.outer.size() >= 3)
            earcutContours(withUsableHoles(region.outer, region.holes), mesh);
    }
    return mesh;
}

InkMesh meshFromPainterPath(const QPainterPath& path) {
    InkMesh mesh;
    paintPathFillMesh(path, mesh);
    return mesh;
}

void paintPathFillMesh(const QPainterPath& path, InkMesh& mesh) {
    if (path.isEmpty())
        return;
    // Fill polygons join overlapping subpaths (a ring's outline and its hole) into
    // one polygon that only the path's fill rule makes sense of; ear clipping
    // would fill the hole. Such polygons go through the odd-winding triangulator,
    // after a winding-rule path has been simplified into its odd-even equivalent.
    const QPainterPath fillable = path.fillRule() == Qt::WindingFill ? path.simplified() : path;
    for (const QPolygonF& polygon : fillable.toFillPolygons(QTransform())) {
        if (polygon.size() <= 2)
            continue;
        Contour ring(polygon.begin(), polygon.end());
        if (ring.size() > 3 && ring.front() == ring.back())
            ring.pop_back();
        if (!ClipperUtil::contourSelfIntersects(ring)) {
            triangulateFillPolygon(polygon, mesh);
            continue;
        }
        appendTriangulatedRings({ring}, mesh);
    }
}

void triangulateFillPolygon(const QPolygonF& polygon, InkMesh& mesh) {
    triangulateSimplePolygon(std::vector<QPointF>(polygon.begin(), polygon.end()), mesh);
}

void triangulateSimplePolygon(const std::vector<QPointF>& points, InkMesh& mesh) {
    std::vector<QPointF> polygon = thinPolylineByDistance(points, thinDistance);
    if (polygon.size() < 3)
        return;
    if (signedArea(polygon) < 0)
        std::reverse(polygon.begin(), polygon.end());
    if (!earClipPolygon(polygon, mesh))
        fanTriangulate(polygon, mesh);
}

bool earClipPolygon(const std::vector<QPointF>& polygon, InkMesh& mesh) {
    const std::size_t n = withoutClosingPoint(polygon);
    if (n < 3)
        return false;
    const std::vector<Contour> rings{Contour(polygon.begin(), polygon.begin() + std::ptrdiff_t(n))};
    std::vector<std::uint32_t> indices;
    if (!earClipRings(rings, indices) || indices.size() < 3)
        return false;
    appendTriangles(rings.front(), indices, mesh);
    return true;
}

void fanTriangulate(const std::vector<QPointF>& points, InkMesh& mesh) {
    if (points.size() < 3)
        return;
    const std::uint32_t base = mesh.vertexCount();
    mesh.vertices.reserve(mesh.vertices.size() + 2 * points.size());
    for (const QPointF& p : points)
        mesh.addVertex(p);
    for (std::uint32_t k = 1; k + 1 < points.size(); ++k)
        mesh.addTriangle(base, base + k, base + k + 1);
}

bool segmentsCrossStrictly(const QPointF& a0, const QPointF& a1, const QPointF& b0,
                           const QPointF& b1, QPointF* crossing, double* t, double* u) {
    const QPointF r = a1 - a0;
    const QPointF s = b1 - b0;
    const double den = r.x() * s.y() - r.y() * s.x();
    if (std::abs(den) <= 1e-12)
        return false;
    const QPointF q = b0 - a0;
    const double tt = (q.x() * s.y() - q.y() * s.x()) / den;
    const double uu = (q.x() * r.y() - q.y() * r.x()) / den;
    constexpr double lo = 1e-9;
    constexpr double hi = 0.999999999;
    if (!(tt > lo && tt < hi && uu > lo && uu < hi))
        return false;
    if (crossing)
        *crossing = a0 + r * tt;
    if (t)
        *t = tt;
    if (u)
        *u = uu;
    return true;
}

std::uint64_t hashPainterPath(const QPainterPath& path) {
    constexpr std::uint64_t offset = 14695981039346656037ull;
    constexpr std::uint64_t prime = 1099511628211ull;
    const int count = path.elementCount();
    std::uint64_t h = (std::uint64_t(std::int64_t(count)) ^ offset) * prime;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        h = (h ^ std::bit_cast<std::uint64_t>(double(element.x))) * prime;
        h = (h ^ std::bit_cast<std::uint64_t>(double(element.y))) * prime;
    }
    return h;
}
