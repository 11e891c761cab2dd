#pragma once

#include <QPointF>

class QMatrix4x4;

#include <cstdint>
#include <vector>

// A triangle mesh for the canvas's ink renderer: x and y of each vertex in turn,
// three indices per triangle. A mesh without indices means nothing to draw.
struct InkMesh {
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;

    std::uint32_t addVertex(const QPointF& point);
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Appends other's vertices and its indices shifted past ours.
    void append(const InkMesh& other);
    // Every vertex (x, y, 0, 1) through the matrix; x and y kept.
    void transformBy(const QMatrix4x4& matrix);
    // Every vertex moved by delta.
    void offsetBy(const QPointF& delta);

    std::uint32_t vertexCount() const { return std::uint32_t(vertices.size() / 2); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    bool isEmpty() const { return indices.empty(); }
    QPointF vertex(std::uint32_t index) const {
        return {vertices[2 * index], vertices[2 * index + 1]};
    }

    friend bool operator==(const InkMesh&, const InkMesh&) = default;
};
