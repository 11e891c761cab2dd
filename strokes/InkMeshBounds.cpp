/*
 * Finds the smallest rectangle around all vertices of a mesh, including those that no triangle
 * refers to.
 */
#include "strokes/InkMeshBounds.h"

#include "strokes/InkMesh.h"

#include <algorithm>

QRectF meshBounds(const InkMesh& mesh) {
    if (mesh.isEmpty() || mesh.vertices.size() < 2)
        return {};
    // Starting from the first vertex rather than from zero keeps the origin out of the bounds.
    float left = mesh.vertices[0], right = left, top = mesh.vertices[1], bottom = top;
    for (std::size_t i = 0; i + 1 < mesh.vertices.size(); i += 2) {
        left = std::min(left, mesh.vertices[i]);
        right = std::max(right, mesh.vertices[i]);
        top = std::min(top, mesh.vertices[i + 1]);
        bottom = std::max(bottom, mesh.vertices[i + 1]);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
