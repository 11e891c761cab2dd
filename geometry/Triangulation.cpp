#include "geometry/Triangulation.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdint>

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

} // namespace

bool triangulateRings(const std::vector<std::vector<QPointF>>& rings, std::vector<QPointF>& points,
                      std::vector<std::uint32_t>& indices) {
    points.clear();
    indices.clear();
    std::size_t total = 0;
    for (const auto& ring : rings) {
        for (const QPointF& p : ring)
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                return false;
        total += ring.size();
    }
    if (total < 3)
        return false;

    // The tessellator keeps pointers to the coordinates until the polygon ends.
    std::vector<std::array<GLdouble, 3>> coords;
    coords.reserve(total);
    points.reserve(total);
    for (const auto& ring : rings)
        for (const QPointF& p : ring) {
            coords.push_back({p.x(), p.y(), 0.0});
            points.push_back(p);
        }

    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return false;
    TessState state{&points, &indices, false};
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&onBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&onVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&onEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&onError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0.0, 0.0, 1.0);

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
    gluDeleteTess(tess);

    if (state.failed || indices.size() < 3) {
        indices.clear();
        return false;
    }
    indices.resize(indices.size() - indices.size() % 3);
    return true;
}
