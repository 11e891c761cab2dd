#include "strokes/InkMesh.h"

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
    if (other.indices.empty())
        return;
    const std::uint32_t offset = vertexCount();
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    indices.reserve(indices.size() + other.indices.size());
    for (std::uint32_t index : other.indices)
        indices.push_back(index + offset);
}
