/*
 * Fills polygon rings with triangles, trying a fast sweep first and the GLU tessellator for
 * whatever that refuses. In the second case the callbacks receive a TessState through the polygon
 * data pointer and write straight into the caller's vectors. Vertices travel through GLU as
 * indices into points, so the order in which points is filled must match the order in which the
 * rings are fed. Triangles without area are removed at the end.
 */
#include "geometry/Triangulation.h"

#include "geometry/MonotoneSweep.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Lives on the stack of triangulateRings and borrows its output vectors, so it is valid only
// between the begin and end of one polygon.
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

// Called where edges cross or points merge. The new point goes behind the ring points, so indices
// already handed out stay valid; the blend weights are ignored because vertices carry nothing but
// a position.
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** outData,
                          void* polygonData) {
    auto* state = static_cast<TessState*>(polygonData);
    state->points->push_back(QPointF(coords[0], coords[1]));
    *outData = indexToData(state->points->size() - 1);
}

// Only notes the error, as the callback cannot stop the run; the flag is read after the polygon
// ends.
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
    // gluNewTess can return null, in which case the thread keeps a null tessellator and
    // triangulateRings fails there.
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
            // The input is flat, so giving the normal saves GLU from working it out.
            gluTessNormal(t, 0.0, 0.0, 1.0);
        }
        return made;
    }();
    return tess.get();
}

} // namespace

bool triangulateRings(const std::vector<std::vector<QPointF>>& rings, std::vector<QPointF>& points,
                      std::vector<std::uint32_t>& indices) {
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
    // The sweep refuses coordinates that are not finite by itself.
    if (sweepTriangulateRings(rings, indices))
        return true;
    // On this failure points is emptied as well; the later ones clear only indices and leave
    // points filled.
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
    // These entries must not move while GLU holds their addresses. points may still grow in
    // onCombine, because GLU is given coords and not points.
    coords.reserve(total);
    for (const QPointF& p : points)
        coords.push_back({p.x(), p.y(), 0.0});
    TessState state{&points, &indices, false};
    gluTessBeginPolygon(tess, &state);
    std::size_t next = 0;
    for (const auto& ring : rings) {
        if (ring.size() < 3) {
            // Short rings are not fed but their points remain in points, so next has to step over
            // them: after a ring of 2 points the following ring starts at index 2.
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
    // Cuts a trailing incomplete triangle, so the loop can read three entries at a time.
    indices.resize(indices.size() - indices.size() % 3);
    // Where rings touch the tessellator leaves triangles without area.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const QPointF& a = points[indices[i]];
        const QPointF& b = points[indices[i + 1]];
        const QPointF& c = points[indices[i + 2]];
        // Twice the area is zero, as for (0, 0), (1, 1), (2, 2), where both products are 2. The
        // comparison is exact, so thin triangles with a nonzero result stay.
        if ((b.x() - a.x()) * (c.y() - a.y()) == (b.y() - a.y()) * (c.x() - a.x()))
            continue;
        std::copy_n(indices.begin() + std::ptrdiff_t(i), 3, indices.begin() + std::ptrdiff_t(kept));
        kept += 3;
    }
    // If every triangle was dropped, indices ends up empty and the result is false.
    indices.resize(kept);
    return kept >= 3;
}
