#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// A uniform grid over the edge boxes of a polyline (edge e runs from point e to
// point e + 1; when closed, the last edge returns to point 0), so that crossing
// tests visit only edges whose boxes share a cell: a drawn loop of two thousand
// points would otherwise cost millions of tests on every redraw.
class EdgeGrid {
public:
    // Boxes are widened by pad so that edges within pad of each other meet.
    EdgeGrid(const std::vector<QPointF>& points, bool closed, double pad = 0.0);

    std::size_t edgeCount() const { return m_edges; }

    // Calls visit(k) for every edge k sharing a cell with edge e, cell by cell
    // and in ascending order within a cell; an edge sharing several cells is
    // visited once per cell. visit returns false to stop.
    template <typename Visit> void forEachNear(std::size_t e, Visit&& visit) const {
        const CellRange& r = m_ranges[e];
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                const std::size_t cell = std::size_t(y) * m_side + x;
                for (std::uint32_t c = m_start[cell]; c < m_start[cell + 1]; ++c) {
                    if (!visit(std::size_t(m_cellEdges[c])))
                        return;
                }
            }
        }
    }

private:
    struct CellRange {
        int x0, x1, y0, y1;
    };
    CellRange rangeOf(const QPointF& a, const QPointF& b) const;
    int cellOf(double offset, double cellsPerUnit) const;

    std::size_t m_edges = 0;
    double m_pad = 0.0;
    int m_side = 1;
    double m_minX = 0, m_minY = 0, m_cellsPerX = 1, m_cellsPerY = 1;
    // The cells of each edge's box, worked out once.
    std::vector<CellRange> m_ranges;
    // Edges per cell, in ascending edge order, as one flat array.
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_cellEdges;
};
