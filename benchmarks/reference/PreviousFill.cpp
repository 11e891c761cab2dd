// The fill of an outline with holes as it stood before ear clipping was sped
// up: the same steps, calling the earlier ear clipping. Benchmark and test
// code only.
#include "reference/PreviousGeometry.h"

#include "geometry/ClipperUtil.h"
#include "geometry/PointMath.h"
#include "geometry/PolylineThinning.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

using Contour = std::vector<QPointF>;

namespace PreviousMethod {

namespace {

struct TessState {
    std::vector<QPointF>* points = nullptr;
    std::vector<std::uint32_t>* indices = nullptr;
    bool failed = false;
};

// Vertex data pointers carry index + 1, so that index 0 is not a null pointer.
void* indexToData(std::size_t index) {
    return reinterpret_cast<void*>(std::uintptr_t(index) + 1);
}

std::uint32_t dataToIndex(void* data) {
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(data) - 1);
}

void GLAPIENTRY onBegin(GLenum, void*) {}

void GLAPIENTRY onVertex(void* vertexData, void* polygonData) {
    auto* state = static_cast<TessState*>(polygonData);
    state->indices->push_back(dataToIndex(vertexData));
}

void GLAPIENTRY onEnd(void*) {}

// Registering an edge-flag callback makes the tessellator emit plain triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** outData,
                          void* polygonData) {
    auto* state = static_cast<TessState*>(polygonData);
    state->points->push_back(QPointF(coords[0], coords[1]));
    *outData = indexToData(state->points->size() - 1);
}

void GLAPIENTRY onError(GLenum, void* polygonData) {
    static_cast<TessState*>(polygonData)->failed = true;
}

using Callback = void(GLAPIENTRY*)();

struct TessellatorDeleter {
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

// One tessellator per thread, set up once: creating it costs more than
// tessellating a small polygon.
GLUtesselator* tessellator() {
    thread_local const std::unique_ptr<GLUtesselator, TessellatorDeleter> tess = [] {
        std::unique_ptr<GLUtesselator, TessellatorDeleter> made(gluNewTess());
        if (GLUtesselator* t = made.get()) {
            gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&onBegin));
            gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&onVertex));
            gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&onEnd));
            gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&onEdgeFlag));
            gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&onCombine));
            gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&onError));
            gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
            gluTessNormal(t, 0.0, 0.0, 1.0);
        }
        return made;
    }();
    return tess.get();
}

// Ear clipping with its bands beats the tessellator by far on fills of
// thousands of points, but long thin shapes make it slow: past about as much
// work as the tessellator's sweep would take it gives up and the sweep, which
// never needs more than n log n steps, fills them. Beyond this many points the
// sweep goes first: the nesting test ahead of ear clipping meets every edge
// of a comb at once, and its cost grows with the square of the teeth.
constexpr std::size_t earClipLimit = 6000;
constexpr std::size_t earClipWorkPerPoint = 256;

bool triangulateRings(const std::vector<std::vector<QPointF>>& rings, std::vector<QPointF>& points,
                      std::vector<std::uint32_t>& indices, bool nested = false) {
    points.clear();
    indices.clear();
    std::size_t total = 0;
    for (const auto& ring : rings)
        total += ring.size();
    if (total < 3)
        return false;

    points.reserve(total);
    for (const auto& ring : rings)
        points.insert(points.end(), ring.begin(), ring.end());
    // Ear clipping refuses coordinates that are not finite by itself.
    if (total <= earClipLimit && (nested || PreviousMethod::ringsNestSimply(rings)) &&
        PreviousMethod::earClipRings(rings, indices, EarSearch::Automatic,
                                     earClipWorkPerPoint * total))
        return true;
    indices.clear();
    for (const QPointF& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            points.clear();
            return false;
        }
    }

    GLUtesselator* tess = tessellator();
    if (!tess)
        return false;
    // The tessellator keeps pointers to the coordinates until the polygon ends.
    std::vector<std::array<GLdouble, 3>> coords;
    coords.reserve(total);
    for (const QPointF& p : points)
        coords.push_back({p.x(), p.y(), 0.0});
    TessState state{&points, &indices, false};
    gluTessBeginPolygon(tess, &state);
    std::size_t next = 0;
    for (const auto& ring : rings) {
        if (ring.size() < 3) {
            next += ring.size();
            continue;
        }
        gluTessBeginContour(tess);
        for (std::size_t i = 0; i < ring.size(); ++i, ++next)
            gluTessVertex(tess, coords[next].data(), indexToData(next));
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);

    if (state.failed || indices.size() < 3) {
        indices.clear();
        return false;
    }
    indices.resize(indices.size() - indices.size() % 3);
    return true;
}

constexpr double cleanupEpsilon = 0.35;
constexpr double cleanupMinArea = 1.0;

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
bool appendTriangulatedRings(const std::vector<Contour>& rings, InkMesh& mesh,
                             bool nested = false) {
    std::vector<QPointF> points;
    std::vector<std::uint32_t> indices;
    if (!triangulateRings(rings, points, indices, nested) || indices.size() < 3)
        return false;
    appendTriangles(points, indices, mesh);
    return true;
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

bool contourTangled(const Contour& contour) {
    return ClipperUtil::contourSelfIntersects(contour);
}

bool earcutContours(const std::vector<Contour>& contours, InkMesh& mesh) {
    std::vector<Contour> rings;
    return preparedRings(contours, rings) && appendTriangulatedRings(rings, mesh);
}

} // namespace

InkMesh fillMeshWithHoles(const std::vector<Contour>& contours) {
    InkMesh mesh;
    triangulateContoursWithCleanup(contours, mesh);
    return mesh;
}

bool triangulateContoursWithCleanup(const std::vector<Contour>& contours, InkMesh& mesh) {
    if (contours.empty() || contours.front().size() < 3)
        return false;
    // Rings that cross nowhere, the usual case, need neither the tangle test
    // nor the clean-up: they are filled as they are.
    std::vector<Contour> rings;
    if (preparedRings(contours, rings) && PreviousMethod::ringsNestSimply(rings) &&
        appendTriangulatedRings(rings, mesh, true))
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

} // namespace PreviousMethod
