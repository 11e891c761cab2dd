// The one source that compiles CGAL: constrained Delaunay warp meshes.
#include "rig/MaskGrid.h"
#include "rig/WarpMesh.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_face_base_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <list>
#include <unordered_set>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// The vertices CGAL makes where constraints cross are default-constructed:
// their index reads as "none" rather than as whatever the memory held.
struct VertexIndex {
    // The largest value lies beyond any real vertex count, so the range test after the constraints
    // are inserted picks such vertices out.
    std::size_t value = std::numeric_limits<std::size_t>::max();
};
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<VertexIndex, Kernel>;
using ConstrainedFace = CGAL::Constrained_triangulation_face_base_2<Kernel>;
// Info: nesting depth of the face, -1 until the fill reaches it.
using FaceBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel, ConstrainedFace>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing constraints are split at approximate intersection vertices.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;

// Depth 0 from the infinite face, one more across each constrained edge;
// odd depths lie inside the outlines.
void markDepths(Cdt& cdt) {
    // Includes the infinite faces, as the fill starts from one and reads their marks as well.
    for (auto face = cdt.all_faces_begin(); face != cdt.all_faces_end(); ++face)
        face->info() = -1;
    // Each seed fills one region without crossing a constraint, and the faces behind its
    // constrained edges become seeds one level deeper. Seeds are taken in order, so shallower
    // regions are filled first. For a ring, the outside gets 0, the ring 1 and its hole 2.
    std::list<std::pair<Cdt::Face_handle, int>> seeds{{cdt.infinite_face(), 0}};
    while (!seeds.empty()) {
        auto [start, depth] = seeds.front();
        seeds.pop_front();
        // A region can be seeded through many of its border edges; the first seed fills it and the
        // others are skipped here.
        if (start->info() != -1)
            continue;
        std::list<Cdt::Face_handle> queue{start};
        start->info() = depth;
        while (!queue.empty()) {
            const Cdt::Face_handle face = queue.front();
            queue.pop_front();
            for (int i = 0; i < 3; ++i) {
                const Cdt::Face_handle next = face->neighbor(i);
                if (next->info() != -1)
                    continue;
                if (cdt.is_constrained(Cdt::Edge(face, i))) {
                    seeds.emplace_back(next, depth + 1);
                } else {
                    // Marked when queued rather than when taken out, so no face enters the queue
                    // twice.
                    next->info() = depth;
                    queue.push_back(next);
                }
            }
        }
    }
}

// Adds the interior points in staggered rows. The vertices must already hold the outline samples,
// since the bounds start from the first one and are fixed before any lattice point is appended.
void addLattice(double d, const MaskGrid& grid, WarpVertexMap& map,
                std::vector<QPointF>& vertices) {
    double minX = vertices[0].x(), maxX = minX, minY = vertices[0].y(), maxY = minY;
    for (const QPointF& p : vertices) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // Row height of equilateral triangles: a spacing of 10 gives rows 8.66 apart, with odd rows
    // shifted by 5.
    const double r = d * std::sqrt(3.0) / 2.0;
    int row = 0;
    for (double y = minY + r / 2.0; y < maxY; y += r, ++row) {
        for (double x = minX + d / 4.0 + (row % 2 ? d / 2.0 : 0.0); x < maxX; x += d) {
            // Rounding down keeps a point just before the origin at -1, where the test below
            // rejects it; a plain cast would put it in cell 0.
            const double cx = std::floor((x - grid.originX) / grid.cellSize);
            const double cy = std::floor((y - grid.originY) / grid.cellSize);
            if (cx < 0 || cy < 0 || cx >= grid.columns || cy >= grid.rows)
                continue;
            const std::size_t cell = std::size_t(cy) * std::size_t(grid.columns) + std::size_t(cx);
            // Points nearer than half a spacing to the outside are left out, which avoids thin
            // triangles along the outline. With d = 10 and cells of 0.4 a point needs an inside
            // distance of 12.5 cells.
            if (cell >= grid.mask.size() || cell >= grid.insideDistance.size() ||
                !grid.mask[cell] || grid.insideDistance[cell] * grid.cellSize < d / 2.0)
                continue;
            addWarpVertex(map, vertices, x, y);
        }
    }
}

} // namespace

// Samples the loops into constrained edges, adds the lattice, triangulates, and keeps the faces at
// odd depth. Vertex indices run through all these steps, so a vertex must never be reordered or
// removed.
bool triangulateWarpMesh(const std::vector<WarpOutline>& loops, double d, const MaskGrid& grid,
                         CachedMesh& mesh) {
    // Written as a negation so that NaN is refused too.
    if (!(d > 0.0))
        return false;
    std::vector<QPointF> vertices;
    vertices.reserve(2048);
    WarpVertexMap map;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> constraints;
    for (const WarpOutline& loop : loops) {
        const std::size_t n = loop.size();
        if (n < 3)
            continue;
        std::vector<std::uint32_t> indices;
        for (std::size_t k = 0; k < n; ++k) {
            const QPointF& a = loop[k];
            const QPointF& b = loop[(k + 1) % n];
            // An edge of 25 with d = 10 is cut into 3 parts of 8.33. The small subtraction stops
            // rounding noise from cutting an edge of 20 into 3 parts, and the lower bound of 1
            // keeps the start of a zero-length edge.
            const int m =
                std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / d - 1e-6)));
            // Stops short of the end point, which the next edge adds as its start.
            for (int t = 0; t < m; ++t) {
                const QPointF p = a + (b - a) * (double(t) / m);
                indices.push_back(addWarpVertex(map, vertices, p.x(), p.y()));
            }
        }
        for (std::size_t k = 0; k < indices.size(); ++k) {
            const std::uint32_t a = indices[k], b = indices[(k + 1) % indices.size()];
            // Neighbouring samples in one quarter-unit cell share an index and would make an edge
            // of no length.
            if (a != b)
                constraints.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    // Tested before the lattice is added, as addLattice reads the first vertex.
    if (constraints.size() < 3 || vertices.size() < 3)
        return false;
    addLattice(d, grid, map, vertices);
    try {
        Cdt cdt;
        std::vector<std::pair<Cdt::Point, VertexIndex>> indexed;
        indexed.reserve(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i)
            indexed.emplace_back(Cdt::Point(vertices[i].x(), vertices[i].y()), VertexIndex{i});
        // CGAL may insert a range in another order, so each point carries its index with it.
        cdt.insert(indexed.begin(), indexed.end());
        std::vector<Cdt::Vertex_handle> handles(vertices.size());
        // Done before any constraint goes in: until then each vertex carries an index into the
        // input list, so the lookup stays in range.
        for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
            handles[v->info().value] = Cdt::Vertex_handle(v);
        for (const auto& [a, b] : constraints) {
            // An index whose point got no vertex of its own keeps a default handle and is passed
            // over.
            if (handles[a] != Cdt::Vertex_handle() && handles[b] != Cdt::Vertex_handle() &&
                handles[a] != handles[b])
                cdt.insert_constraint(handles[a], handles[b]);
        }
        // Points that all lie on one line give no faces to fill.
        if (cdt.dimension() < 2)
            return false;
        markDepths(cdt);
        mesh = CachedMesh();
        mesh.edgeLength = d;
        // The inputs are copied whole and in order, so the indices stored in the vertices stay
        // valid for the mesh.
        mesh.points = vertices;
        // Vertices made where constraints crossed follow the inputs.
        for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
            // With 120 input points, the first crossing vertex becomes point 120, the next 121.
            // The second test catches a vertex whose index belongs to another one. This must come
            // before the faces are read, since they look up these indices.
            if (v->info().value >= vertices.size() ||
                handles[v->info().value] != Cdt::Vertex_handle(v)) {
                v->info().value = mesh.points.size();
                mesh.points.emplace_back(v->point().x(), v->point().y());
            }
        }
        for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face) {
            if (face->info() % 2 != 1)
                continue;
            std::uint32_t idx[3];
            for (int i = 0; i < 3; ++i)
                idx[i] = std::uint32_t(face->vertex(i)->info().value);
            const QPointF& p0 = mesh.points[idx[0]];
            const QPointF e1 = mesh.points[idx[1]] - p0, e2 = mesh.points[idx[2]] - p0;
            // The cross product is twice the triangle's area, so triangles under 0.00005 square
            // units are dropped as degenerate.
            if (std::abs(e1.x() * e2.y() - e1.y() * e2.x()) < 1e-4)
                continue;
            mesh.triangles.insert(mesh.triangles.end(), idx, idx + 3);
        }
        // Runs once the triangle list is final, as the edge count is tested below.
        collectMeshEdges(mesh);
    } catch (const std::exception&) {
        // CGAL reports failed checks as exceptions, possibly with the mesh half filled, so it is
        // emptied before returning.
        mesh = CachedMesh();
        return false;
    }
    return !mesh.triangles.empty() && mesh.edges.size() >= 6;
}
