/*
 * Turns outlines into a cell mask, measures how deep each inside cell lies, and turns a mask back
 * into closed outlines. rasterizeOutlines() fills the mask from the grid's size, cell size and
 * origin, so those must be set first. computeInsideDistance() then inverts that mask and hands it
 * to squaredDistanceTransform(), which runs the one-dimensional transform down the columns and
 * along the rows. The distances are not refreshed when the mask changes, so they have to be
 * computed again after each rasterizing. Masks are stored row by row, cell (i, j) at i * columns +
 * j.
 */
#include "rig/MaskGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// Must stay finite: the transform subtracts samples from each other, and infinity minus infinity
// would give NaN.
constexpr double Far = 1e12;

int toColumn(double v) {
    // The range test is negated so that NaN fails it too; converting NaN or an out-of-range double
    // to int is undefined.
    if (!(v >= double(std::numeric_limits<int>::min()) &&
          v <= double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

void rasterizeOutlines(const std::vector<std::vector<QPointF>>& outlines, MaskGrid& grid) {
    grid.mask.assign(std::size_t(std::max(0, grid.rows)) * std::size_t(std::max(0, grid.columns)),
                     0);
    std::vector<double> crossings;
    for (int i = 0; i < grid.rows; ++i) {
        const double y = (i + 0.5) * grid.cellSize + grid.originY;
        crossings.clear();
        for (const std::vector<QPointF>& loop : outlines) {
            const std::size_t n = loop.size();
            for (std::size_t k = 0; k < n; ++k) {
                const QPointF& a = loop[k];
                const QPointF& b = loop[(k + 1) % n];
                // Half-open test: a vertex lying exactly on the scan line is not counted twice
                // where the outline passes through it, and a horizontal edge never counts, so the
                // division below cannot be by zero. A closed loop therefore gives an even number
                // of crossings.
                if ((y >= a.y()) != (y >= b.y()))
                    crossings.push_back((y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()) + a.x());
            }
        }
        // Crossings of all loops are sorted together, so a loop inside another one cuts a hole
        // whatever its direction.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t p = 0; p + 1 < crossings.size(); p += 2) {
            // Cell j has its centre at (j + 0.5) * cellSize + originX, and the span takes the
            // centres between the two crossings. With cell size 1 and origin 0, crossings 1.2 and
            // 3.7 give ceil(0.7) = 1 and floor(3.2) = 3, the centres 1.5, 2.5 and 3.5.
            int first = toColumn(std::ceil((crossings[p] - grid.originX) / grid.cellSize - 0.5));
            int last =
                toColumn(std::floor((crossings[p + 1] - grid.originX) / grid.cellSize - 0.5));
            first = std::max(first, 0);
            last = std::min(last, grid.columns - 1);
            for (int j = first; j <= last; ++j)
                grid.mask[std::size_t(i) * std::size_t(grid.columns) + std::size_t(j)] = 1;
        }
    }
}

// Each sample q stands for the parabola (x - q)² + f[q]. The first pass keeps in v the samples
// whose parabolas are lowest somewhere, with z[k] to z[k + 1] as the range of v[k]; the second
// reads the minimum off them. Samples {0, 1e12, 1e12, 0} leave samples 0 and 3, meeting at 1.5,
// and give {0, 1, 1, 0}. d must not overlap f, which is still read while d is written.
void distanceTransform1D(const double* f, int n, double* d, int* v, double* z) {
    if (n <= 0)
        return;
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    const auto intersection = [&](int q, int p) {
        return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * q - 2.0 * p);
    };
    for (int q = 1; q < n; ++q) {
        double s = intersection(q, v[k]);
        // A parabola overtaken before its own range begins is lowest nowhere and is dropped. z[0]
        // is minus infinity, so with finite samples k never falls below 0.
        while (s <= z[k]) {
            --k;
            s = intersection(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        // The infinite bound after the last range stops this walk; k only grows, which keeps the
        // pass linear.
        while (z[k + 1] < q)
            ++k;
        const double dq = double(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

std::vector<float> squaredDistanceTransform(const std::vector<std::uint8_t>& mask, int columns,
                                            int rows) {
    const std::size_t cells = std::size_t(std::max(0, columns)) * std::size_t(std::max(0, rows));
    // A mask too short for the grid counts as having no non-zero cell.
    if (cells == 0 || mask.size() < cells)
        return std::vector<float>(cells, float(Far));
    std::vector<double> f(cells, Far);
    for (std::size_t i = 0; i < cells; ++i)
        if (mask[i])
            f[i] = 0.0;
    const std::size_t n = std::size_t(std::max(columns, rows));
    std::vector<double> in(n), out(n), z(n + 1);
    std::vector<int> v(n);
    // Squared distance splits by axis: this pass leaves the squared vertical distance in each
    // cell, and the row pass adds the squared horizontal one.
    for (int j = 0; j < columns; ++j) {
        for (int i = 0; i < rows; ++i)
            in[std::size_t(i)] = f[std::size_t(i) * std::size_t(columns) + std::size_t(j)];
        distanceTransform1D(in.data(), rows, out.data(), v.data(), z.data());
        for (int i = 0; i < rows; ++i)
            f[std::size_t(i) * std::size_t(columns) + std::size_t(j)] = out[std::size_t(i)];
    }
    for (int i = 0; i < rows; ++i) {
        double* row = f.data() + std::size_t(i) * std::size_t(columns);
        // The row is copied out first because the transform writes its result straight back into
        // it.
        std::copy(row, row + columns, in.begin());
        distanceTransform1D(in.data(), columns, row, v.data(), z.data());
    }
    std::vector<float> result(cells);
    // Adding offsets to a sample of 1e12 can exceed it, so the result is capped again.
    for (std::size_t i = 0; i < cells; ++i)
        result[i] = float(std::min(Far, f[i]));
    return result;
}

void MaskGrid::computeInsideDistance() {
    const std::size_t cells = std::size_t(std::max(0, columns)) * std::size_t(std::max(0, rows));
    // Starts as all outside, so cells that a short mask does not cover count as outside.
    std::vector<std::uint8_t> outside(cells, 1);
    for (std::size_t i = 0; i < cells && i < mask.size(); ++i)
        outside[i] = mask[i] ? 0 : 1;
    insideDistance = squaredDistanceTransform(outside, columns, rows);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            float& value = insideDistance[std::size_t(i) * std::size_t(columns) + std::size_t(j)];
            value = float(std::sqrt(std::min(Far, double(value))));
            // The nearest cell beyond each border is an outside cell as well: column 0 is 1 away
            // from column -1. In a 5 by 5 grid that is all inside, the middle cell gets 3. Outside
            // cells keep their 0.
            value =
                std::min({value, float(i + 1), float(rows - i), float(j + 1), float(columns - j)});
        }
    }
}

std::vector<std::vector<QPointF>> traceMaskBoundaries(const std::vector<std::uint8_t>& mask,
                                                      int columns, int rows, double cellSize,
                                                      double originX, double originY) {
    std::vector<std::vector<QPointF>> loops;
    if (columns <= 0 || rows <= 0 || mask.size() < std::size_t(columns) * std::size_t(rows))
        return loops;
    // Positions beyond the grid are outside, so an area touching the border still gets edges there
    // and its loops close.
    const auto inside = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < rows && j < columns &&
               mask[std::size_t(i) * std::size_t(columns) + std::size_t(j)] != 0;
    };
    struct Edge {
        int x0, y0, x1, y1;
    };
    std::vector<Edge> edges;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (!inside(i, j))
                continue;
            if (!inside(i, j - 1))
                edges.push_back({j, i + 1, j, i});
            if (!inside(i, j + 1))
                edges.push_back({j + 1, i, j + 1, i + 1});
            if (!inside(i - 1, j))
                edges.push_back({j, i, j + 1, i});
            if (!inside(i + 1, j))
                edges.push_back({j + 1, i + 1, j, i + 1});
        }
    }
    const auto cornerKey = [](int x, int y) {
        return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y);
    };
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> starting;
    for (std::size_t e = 0; e < edges.size(); ++e)
        starting[cornerKey(edges[e].x0, edges[e].y0)].push_back(e);
    std::vector<bool> used(edges.size(), false);
    const auto point = [&](int x, int y) {
        return QPointF(x * cellSize + originX, y * cellSize + originY);
    };
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (used[e])
            continue;
        used[e] = true;
        std::vector<QPointF> loop{point(edges[e].x0, edges[e].y0)};
        int x = edges[e].x1, y = edges[e].y1;
        while (true) {
            // Tested before the corner is added, so the start point is not repeated at the end.
            // Corners on straight runs stay: two cells side by side give six points.
            if (x == edges[e].x0 && y == edges[e].y0) {
                if (loop.size() >= 3)
                    loops.push_back(std::move(loop));
                break;
            }
            loop.push_back(point(x, y));
            const auto found = starting.find(cornerKey(x, y));
            std::size_t next = edges.size();
            if (found != starting.end()) {
                // Where inside cells touch only diagonally, two edges start at the same corner;
                // the unused one that was pushed first is followed.
                for (std::size_t candidate : found->second) {
                    if (!used[candidate]) {
                        next = candidate;
                        break;
                    }
                }
            }
            if (next == edges.size())
                break;
            used[next] = true;
            x = edges[next].x1;
            y = edges[next].y1;
        }
    }
    return loops;
}
