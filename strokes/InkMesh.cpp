/*
 * Builds and moves flat triangle meshes stored as plain float and index arrays. Callers add
 * vertices first and pass the returned indices on to addTriangle, which does not check them.
 * Moving a mesh touches the vertices alone, so its triangles stay valid.
 */
#include "strokes/InkMesh.h"

#include <QMatrix4x4>

std::uint32_t InkMesh::addVertex(const QPointF& point) {
    const std::uint32_t index = vertexCount();
    vertices.push_back(float(point.x()));
    vertices.push_back(float(point.y()));
    return index;
}

void InkMesh::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void InkMesh::append(const InkMesh& other) {
    // Vertices without triangles draw nothing, so they are not copied either.
    if (other.indices.empty())
        return;
    // Must be read before the insertion: with 4 vertices here, other's index 0 becomes 4.
    const std::uint32_t offset = vertexCount();
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t index : other.indices)
        indices.push_back(index + offset);
}

void InkMesh::transformBy(const QMatrix4x4& matrix) {
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
        const QPointF p = matrix.map(QPointF(vertices[i], vertices[i + 1]));
        vertices[i] = float(p.x());
        vertices[i + 1] = float(p.y());
    }
}

void InkMesh::offsetBy(const QPointF& delta) {
    const float dx = float(delta.x());
    const float dy = float(delta.y());
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
        vertices[i] += dx;
        vertices[i + 1] += dy;
    }
}
