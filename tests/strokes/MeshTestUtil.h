#pragma once

#include "strokes/InkMesh.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Total area of the mesh's triangles, overlaps counted as often as they occur.
inline double meshTriangleArea(const InkMesh& mesh) {
    double sum = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const QPointF a = mesh.vertex(mesh.indices[t]);
        const QPointF b = mesh.vertex(mesh.indices[t + 1]);
        const QPointF c = mesh.vertex(mesh.indices[t + 2]);
        sum += std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y())) / 2;
    }
    return sum;
}

// Rasterises the mesh (every triangle filled, overlaps merged) into a mask of the
// given size at a scale, without antialiasing.
inline QImage rasteriseMesh(const InkMesh& mesh, QSize size, double scale = 1.0) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.scale(scale, scale);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const QPointF triangle[3] = {mesh.vertex(mesh.indices[t]), mesh.vertex(mesh.indices[t + 1]),
                                     mesh.vertex(mesh.indices[t + 2])};
        painter.drawPolygon(triangle, 3);
    }
    return image;
}

inline QImage rasterisePath(const QPainterPath& path, QSize size, double scale = 1.0) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.scale(scale, scale);
    painter.drawPath(path);
    return image;
}

// Pixels set in one mask and not the other. Edges of separately drawn triangles
// may differ by a pixel, so callers allow a small count proportional to the outline.
inline int maskDifference(const QImage& a, const QImage& b) {
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            different += (rowA[x] != 0) != (rowB[x] != 0);
    }
    return different;
}

inline int maskCount(const QImage& a) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* row = a.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            count += row[x] != 0;
    }
    return count;
}
