// The one source that compiles CGAL: constrained Delaunay meshes of contours.
#include "rig/SkinMeshes.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<std::int64_t, Kernel>;
using FaceBase = CGAL::Delaunay_mesh_face_base_2<Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Contours of different pictures overlap: their crossings become vertices.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<Cdt>;

// The ring is implicitly closed: the last point joins the first and is not a copy of it. box is
// the exact extent of points.
struct Contour {
    std::vector<QPointF> points;
    QRectF box;
};

// Non-zero winding over all contours together: a hole, running the other
// way round, cancels the contour around it.
bool insideContours(const std::vector<Contour>& contours, const QPointF& p) {
    // An edge counts only where it crosses the height of p to one side of it, upward adding one
    // and downward taking one away. For the square (0,0), (4,0), (4,4), (0,4) and p = (2,2), the
    // edge going up at x = 4 has side 8 and counts, while the one coming down at x = 0 also has
    // side 8 and does not, so the winding is 1.
    int winding = 0;
    for (const Contour& contour : contours) {
        // A contour cannot wind around a point outside its box, so its edges need no walk.
        if (!contour.box.contains(p))
            continue;
        const std::size_t n = contour.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF& a = contour.points[i];
            const QPointF& b = contour.points[(i + 1) % n];
            const double side = (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y());
            // One end of the edge is included and the other excluded, so a corner level with p is
            // not counted twice and horizontal edges never count.
            if (a.y() <= p.y()) {
                if (b.y() > p.y() && side > 0)
                    ++winding;
            } else if (b.y() <= p.y() && side < 0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

// Compares each axis on its own, not the true distance: with distance 1, an offset of (0.9, 0.9)
// is still too close.
bool tooClose(const QPointF& a, const QPointF& b, double distance) {
    return std::abs(a.x() - b.x()) < distance && std::abs(a.y() - b.y()) < distance;
}

// The centroid lies inside its triangle, away from the edges, where the winding test would depend
// on rounding.
QPointF centroid(const Cdt::Face_handle& face) {
    double x = 0.0, y = 0.0;
    for (int i = 0; i < 3; ++i) {
        x += face->vertex(i)->point().x();
        y += face->vertex(i)->point().y();
    }
    return QPointF(x / 3.0, y / 3.0);
}

} // namespace

// Cleans the contours, triangulates them with their edges as constraints, refines the triangles
// inside, then copies those into out. Each failure returns false and leaves out empty.
bool buildWarpMesh(const std::vector<std::vector<QPointF>>& contours, double maxEdge, double x,
                   double y, double width, double height, SkinMesh& out) {
    out = SkinMesh();
    // Written as negations so that NaN is refused too. The clamping below needs width and height
    // that are not negative.
    if (!(maxEdge > 0.0) || !(width > 0.0) || !(height > 0.0))
        return false;
    // Points much closer than the mesh's edges would only force tiny
    // triangles around them.
    const double minimumStep = std::min({maxEdge, width, height}) / 16.0;
    std::vector<Contour> kept;
    for (const std::vector<QPointF>& points : contours) {
        Contour contour;
        for (const QPointF& p : points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            const QPointF clamped(std::clamp(p.x(), x, x + width), std::clamp(p.y(), y, y + height));
            // Measured from the last point kept, not the last one read, so small steps add up.
            // With maxEdge 32 in a 200 x 100 rectangle the step is 2, and points at x = 0, 1, 1.5
            // and 2.5 on one row leave 0 and 2.5.
            if (contour.points.empty() || !tooClose(contour.points.back(), clamped, minimumStep))
                contour.points.push_back(clamped);
        }
        // The ring closes on itself, so its tail must keep the same distance from its first point.
        while (contour.points.size() > 1 &&
               tooClose(contour.points.front(), contour.points.back(), minimumStep))
            contour.points.pop_back();
        if (contour.points.size() < 3)
            continue;
        double minX = contour.points[0].x(), maxX = minX;
        double minY = contour.points[0].y(), maxY = minY;
        for (const QPointF& p : contour.points) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // Clamping can flatten a contour that lay outside the rectangle onto one side; it encloses
        // nothing.
        if (maxX - minX <= 0.0 || maxY - minY <= 0.0)
            continue;
        contour.box = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
        kept.push_back(std::move(contour));
    }
    if (kept.empty())
        return false;

    Cdt cdt;
    for (const Contour& contour : kept) {
        std::vector<Cdt::Point> points;
        points.reserve(contour.points.size());
        for (const QPointF& p : contour.points)
            points.emplace_back(p.x(), p.y());
        // The last argument closes the ring, which is why the first point is not repeated.
        cdt.insert_constraint(points.begin(), points.end(), true);
    }
    // Collinear contours leave no triangle to refine.
    if (cdt.dimension() < 2)
        return false;
    // Contour edges are constraints, so no triangle straddles one and a single inner point decides
    // for the whole face.
    const auto markDomain = [&cdt, &kept] {
        for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face)
            face->set_in_domain(insideContours(kept, centroid(face)));
    };
    // Must come before the refinement: its last argument, true, says that the faces already carry
    // their domain marks.
    markDomain();
    CGAL::refine_Delaunay_mesh_2(cdt, Criteria(0.125, maxEdge), true);
    // The refinement splits edges on the contours; its marks are only a guide.
    markDomain();

    // -1 means not numbered yet. This has to follow the refinement, which adds vertices of its
    // own.
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        v->info() = -1;
    for (auto face = cdt.finite_faces_begin(); face != cdt.finite_faces_end(); ++face) {
        if (!face->is_in_domain())
            continue;
        for (int i = 0; i < 3; ++i) {
            auto vertex = face->vertex(i);
            // A vertex gets its index at the first inside triangle that uses it and later ones
            // reuse it: two triangles sharing an edge give 4 points and 6 indices. Vertices used
            // only outside the domain are left out.
            if (vertex->info() < 0) {
                vertex->info() = std::int64_t(out.points.size());
                out.points.emplace_back(vertex->point().x(), vertex->point().y());
            }
            out.triangles.push_back(std::uint32_t(vertex->info()));
        }
    }
    if (!out.usable()) {
        out = SkinMesh();
        return false;
    }
    // The bounds are the caller's rectangle, not the extent of the points, which may be smaller.
    out.bounds = QRectF(x, y, width, height);
    out.maxEdge = maxEdge;
    return true;
}
