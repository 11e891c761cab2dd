/*
 * Sorts the edges of a polyline into a square grid of cells by their padded boxes, so that
 * neighbours can be looked up cell by cell. The constructor does all the work once: it sizes the
 * grid from the points' bounds, turns each edge into a cell range, counts the edges per cell and
 * then fills one flat array. The points are not kept, so a changed polyline needs a new grid.
 */
#include "geometry/EdgeGrid.h"

#include <algorithm>
#include <cmath>

EdgeGrid::EdgeGrid(const std::vector<QPointF>& points, bool closed, double pad)
    : m_pad(pad) {
    const std::size_t n = points.size();
    m_edges = n < 2 ? 0 : closed ? n : n - 1;
    if (n > 0) {
        double maxX = points[0].x(), maxY = points[0].y();
        m_minX = maxX;
        m_minY = maxY;
        for (const QPointF& p : points) {
            m_minX = std::min(m_minX, p.x());
            maxX = std::max(maxX, p.x());
            m_minY = std::min(m_minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // A drawn curve crosses only a thin band of the cells; finer cells
        // hold shorter runs of its edges.
        m_side = std::clamp(int(2.0 * std::sqrt(double(m_edges))), 1, 1024);
        // The floor keeps the division finite when all points share one x or y.
        m_cellsPerX = 1.0 / std::max((maxX - m_minX) / m_side, 1e-9);
        m_cellsPerY = 1.0 / std::max((maxY - m_minY) / m_side, 1e-9);
    }
    m_ranges.reserve(m_edges);
    for (std::size_t e = 0; e < m_edges; ++e)
        m_ranges.push_back(rangeOf(points[e], points[e + 1 < n ? e + 1 : 0]));
    // Counts go one slot up, so the running sum turns them into start offsets: counts 2, 0, 3 give
    // 0, 2, 2, 5.
    m_start.assign(std::size_t(m_side) * m_side + 1, 0);
    for (const CellRange& r : m_ranges) {
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                ++m_start[std::size_t(y) * m_side + x + 1];
    }
    for (std::size_t c = 1; c < m_start.size(); ++c)
        m_start[c] += m_start[c - 1];
    m_cellEdges.resize(m_start.back());
    // A write cursor per cell; m_start itself must stay intact for forEachNear.
    std::vector<std::uint32_t> fill(m_start.begin(), m_start.end() - 1);
    for (std::size_t e = 0; e < m_edges; ++e) {
        const CellRange& r = m_ranges[e];
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x)
                m_cellEdges[fill[std::size_t(y) * m_side + x]++] = std::uint32_t(e);
    }
}

// Written so that a non-finite coordinate lands in the first cell.
int EdgeGrid::cellOf(double offset, double cellsPerUnit) const {
    const double v = offset * cellsPerUnit;
    // A point on the far border gives v equal to m_side and belongs to the last cell.
    return !(v >= 0) ? 0 : v >= m_side ? m_side - 1 : int(v);
}

EdgeGrid::CellRange EdgeGrid::rangeOf(const QPointF& a, const QPointF& b) const {
    return CellRange{cellOf(std::min(a.x(), b.x()) - m_pad - m_minX, m_cellsPerX),
                     cellOf(std::max(a.x(), b.x()) + m_pad - m_minX, m_cellsPerX),
                     cellOf(std::min(a.y(), b.y()) - m_pad - m_minY, m_cellsPerY),
                     cellOf(std::max(a.y(), b.y()) + m_pad - m_minY, m_cellsPerY)};
}
