#pragma once

#include <QPainterPath>
#include <QPointF>

#include <vector>

// Points at given lengths along a path. QPainterPath walks and measures every
// element again for each query; this measures the path once, as a fine
// polyline that keeps each vertex's element and curve parameter, so that many
// queries cost a single walk and every point still lies on the path itself.
class PathArcLength {
public:
    explicit PathArcLength(const QPainterPath& path);

    double length() const { return m_vertices.empty() ? 0.0 : m_vertices.back().length; }
    // The point at that length along the path; lengths are held to the path.
    // Queries in increasing order each continue from the one before.
    QPointF pointAtLength(double length);

private:
    struct Piece {
        QPointF p0, p1, p2, p3;
        bool curve = false;
    };
    struct Vertex {
        double length = 0.0;
        int piece = 0;
        double t = 0.0;
    };
    QPointF pointOn(const Piece& piece, double t) const;

    QPointF m_start;
    std::vector<Piece> m_pieces;
    std::vector<Vertex> m_vertices;
    std::size_t m_cursor = 0;
};
