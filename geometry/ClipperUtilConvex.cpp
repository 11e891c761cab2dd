// Convex collision pieces of the polygon layer.
#include "geometry/ClipperUtil.h"

#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUnits.h"
#include "geometry/PointMath.h"
#include "geometry/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace PointMath;

using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;
using ClipperLib::PolyTree;

namespace ClipperUtil {

namespace {

using detail::kMilliUnitsPerPixel;

// Each subpath is flattened and keeps its own winding, which matters later: under the non-zero
// rule a ring running against the one around it cuts a hole, while one running the same way is
// absorbed.
Paths painterPathToPathsMilli(const QPainterPath& path) {
    Paths paths;
    for (const QPolygonF& polygon : path.toSubpathPolygons(QTransform())) {
        if (polygon.size() < 3)
            continue;
        Path p = detail::scaledPath(Contour(polygon.begin(), polygon.end()), kMilliUnitsPerPixel);
        if (!p.empty())
            paths.push_back(std::move(p));
    }
    return paths;
}

Path toPathMilli(const Contour& contour, bool makePositive) {
    if (contour.size() < 3)
        return {};
    // A contour of negative signed area is read backwards, so that overlapping contours wind the
    // same way. With mixed directions, +1 and -1 would sum to 0 in the overlap and the non-zero
    // rule would leave it out.
    if (makePositive && signedArea(contour) < 0)
        return detail::scaledPath(Contour(contour.rbegin(), contour.rend()), kMilliUnitsPerPixel);
    return detail::scaledPath(contour, kMilliUnitsPerPixel);
}

Contour milliPathToContour(const Path& path) {
    Contour contour = detail::unscaledContour(path, kMilliUnitsPerPixel);
    // A last point within 1e-4 of the first, measured after unscaling, only repeats the start of
    // an implicitly closed ring, so it is dropped.
    if (contour.size() >= 2) {
        const QPointF d = contour.back() - contour.front();
        if (std::hypot(d.x(), d.y()) <= 1e-4)
            contour.pop_back();
    }
    return contour;
}

// Callers catch the Clipper exception of an out-of-range coordinate.
bool runMilli(const Paths& subjects, const Paths& clips, ClipperLib::ClipType type, Paths& out) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    if (!clips.empty())
        clipper.AddPaths(clips, ClipperLib::ptClip, true);
    return clipper.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
}

Paths unionNonZero(const Paths& paths) {
    Paths out;
    if (!runMilli(paths, {}, ClipperLib::ctUnion, out))
        return {};
    return out;
}

Contour simplifiedMilliContour(const Path& path, double epsilon) {
    return milliPathToContour(ClipperCompat::ramerDouglasPeucker(path, epsilon));
}

// Regions of the tree below node, simplified; regions inside holes come before
// the region around them.
void simplifiedSetsFromTree(const PolyNode& node, double epsilon,
                            std::vector<BlobContourSet>& out) {
    for (const PolyNode* child : node.Childs) {
        // A hole is passed through, not emitted: the recursion below visits a region's holes, and
        // this branch goes on to the islands inside them.
        if (child->IsHole()) {
            simplifiedSetsFromTree(*child, epsilon, out);
            continue;
        }
        BlobContourSet region;
        region.outer = simplifiedMilliContour(child->Contour, epsilon);
        for (const PolyNode* grandChild : child->Childs) {
            if (!grandChild->IsHole())
                continue;
            Contour hole = simplifiedMilliContour(grandChild->Contour, epsilon);
            if (hole.size() >= 3)
                region.holes.push_back(std::move(hole));
        }
        // Recursing before the push gives the inner-first order. It also runs when this outline
        // has collapsed below three points, so islands survive a dropped parent.
        simplifiedSetsFromTree(*child, epsilon, out);
        if (region.outer.size() >= 3)
            out.push_back(std::move(region));
    }
}

// Gives outer rings a positive and holes a negative signed area, reversing a copy when needed; a
// ring of zero area is kept as it comes.
void appendOriented(std::vector<Contour>& rings, const Contour& contour, bool asHole) {
    const double area = signedArea(contour);
    if ((asHole && area > 0) || (!asHole && area < 0))
        rings.emplace_back(contour.rbegin(), contour.rend());
    else
        rings.push_back(contour);
}

// P and Q joined across their shared edge a-b, which runs opposite ways in the two.
IndexPolygon mergeAcrossEdge(const IndexPolygon& p, const IndexPolygon& q, int a, int b) {
    const size_t m = p.size();
    const size_t mq = q.size();
    auto findEdge = [](const IndexPolygon& poly, int from, int to) -> long {
        for (size_t i = 0; i < poly.size(); ++i)
            if (poly[i] == from && poly[(i + 1) % poly.size()] == to)
                return long(i);
        return -1;
    };
    // The caller's edge key is sorted and says nothing about direction: p may hold a-b or b-a, and
    // q has to hold the opposite. Polygons running the same way along the edge give an empty
    // result.
    long c = findEdge(p, a, b);
    long d = -1;
    if (c >= 0) {
        d = findEdge(q, b, a);
    } else {
        c = findEdge(p, b, a);
        if (c >= 0)
            d = findEdge(q, a, b);
    }
    if (c < 0 || d < 0)
        return {};
    // All of p goes in, starting after the edge, then q without the two shared vertices. For p =
    // {0, 1, 2}, q = {2, 1, 3} and edge 1-2, c is 1 and d is 0, so the result is {2, 0, 1, 3}.
    IndexPolygon merged;
    merged.reserve(m + mq - 2);
    for (size_t i = 1; i <= m; ++i)
        merged.push_back(p[(size_t(c) + i) % m]);
    for (size_t i = 2; i < mq; ++i)
        merged.push_back(q[(size_t(d) + i) % mq]);
    return merged;
}

std::vector<Contour> convexPiecesFromTree(const PolyTree& tree, double tolerance, double minArea,
                                          int maxVertices) {
    std::vector<BlobContourSet> regions;
    // Simplification runs on scaled paths, so the tolerance is scaled too; a negative one counts
    // as 0.
    simplifiedSetsFromTree(tree, std::max(tolerance, 0.0) * kMilliUnitsPerPixel, regions);
    std::vector<Contour> pieces;
    for (const BlobContourSet& region : regions) {
        std::vector<QPointF> points;
        std::vector<IndexTriangle> triangles;
        if (!triangulateContourSet(region, points, triangles))
            continue;
        // Compared with cross products, which are twice a triangle's area: minArea 10 gives 0.5,
        // so a vertex whose triangle with its neighbours covers 0.25 or less counts as straight.
        // The 1e-6 leaves some slack when minArea is 0.
        const double epsilon = std::max(0.05 * minArea, 1e-6);
        for (const IndexPolygon& polygon :
             mergeTrianglesToConvex(triangles, points, maxVertices, epsilon)) {
            if (polygon.size() < 3)
                continue;
            Contour piece;
            piece.reserve(polygon.size());
            for (std::int32_t index : polygon)
                piece.push_back(points[size_t(index)]);
            if (std::fabs(signedArea(piece)) >= minArea)
                pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

} // namespace

// The triangles index into points, which triangulateRings fills, not into the region's contours.
// Clearing both outputs first keeps results of an earlier call from surviving a false return.
bool triangulateContourSet(const BlobContourSet& region, std::vector<QPointF>& points,
                           std::vector<IndexTriangle>& triangles) {
    points.clear();
    triangles.clear();
    if (region.outer.size() < 3)
        return false;
    std::vector<Contour> rings;
    appendOriented(rings, region.outer, false);
    for (const Contour& hole : region.holes)
        if (hole.size() >= 3)
            appendOriented(rings, hole, true);
    std::vector<std::uint32_t> indices;
    if (!triangulateRings(rings, points, indices) || indices.size() < 3)
        return false;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        triangles.push_back(
            {std::int32_t(indices[i]), std::int32_t(indices[i + 1]), std::int32_t(indices[i + 2])});
    return !triangles.empty();
}

// Greedy merging: two neighbours are joined whenever the result is convex and within maxVertices,
// until no pair qualifies. Each accepted merge leaves one polygon fewer, so the loop ends. The
// outcome depends on edge order and need not be the smallest set.
std::vector<IndexPolygon> mergeTrianglesToConvex(const std::vector<IndexTriangle>& triangles,
                                                 const std::vector<QPointF>& points,
                                                 int maxVertices, double epsilon) {
    auto at = [&](std::int32_t i) { return points[size_t(i)]; };
    std::vector<IndexPolygon> polygons;
    polygons.reserve(triangles.size());
    for (const IndexTriangle& t : triangles) {
        IndexPolygon polygon(t.begin(), t.end());
        // Triangles must share the positive winding: the convexity test reads the sign, and
        // mergeAcrossEdge needs a shared edge to run in opposite directions.
        if (cross(at(t[1]) - at(t[0]), at(t[2]) - at(t[0])) < 0)
            std::reverse(polygon.begin(), polygon.end());
        polygons.push_back(std::move(polygon));
    }

    for (;;) {
        // Sorted vertex indices bring both owners of an edge under one key. Points that are equal
        // but have different indices do not match.
        std::map<std::pair<int, int>, std::vector<size_t>> edges;
        for (size_t p = 0; p < polygons.size(); ++p) {
            const IndexPolygon& polygon = polygons[p];
            for (size_t i = 0; i < polygon.size(); ++i) {
                const int a = polygon[i];
                const int b = polygon[(i + 1) % polygon.size()];
                edges[{std::min(a, b), std::max(a, b)}].push_back(p);
            }
        }
        bool accepted = false;
        for (const auto& [key, owners] : edges) {
            if (owners.size() != 2)
                continue;
            IndexPolygon merged =
                mergeAcrossEdge(polygons[owners[0]], polygons[owners[1]], key.first, key.second);
            if (merged.size() < 3)
                continue;
            // Vertices almost on the line between their neighbours go one at a time, and the
            // search restarts because the neighbours have changed. Doing this before the vertex
            // limit lets two triangles become one when a corner turns out straight.
            while (merged.size() > 3) {
                const size_t n = merged.size();
                size_t drop = n;
                for (size_t i = 0; i < n; ++i) {
                    const QPointF prev = at(merged[(i + n - 1) % n]);
                    const QPointF cur = at(merged[i]);
                    const QPointF next = at(merged[(i + 1) % n]);
                    if (std::fabs(cross(cur - prev, next - prev)) <= epsilon) {
                        drop = i;
                        break;
                    }
                }
                if (drop == n)
                    break;
                merged.erase(merged.begin() + long(drop));
            }
            const size_t n = merged.size();
            if (n > size_t(std::max(maxVertices, 0)))
                continue;
            bool convex = true;
            for (size_t i = 0; i < n && convex; ++i) {
                const QPointF v0 = at(merged[i]);
                const QPointF v1 = at(merged[(i + 1) % n]);
                const QPointF v2 = at(merged[(i + 2) % n]);
                convex = cross(v1 - v0, v2 - v0) >= -epsilon;
            }
            if (!convex)
                continue;
            // owners holds ascending positions, so erasing the second leaves the first in place.
            // Later polygons shift and the edge map goes stale, hence the break and the rebuild.
            polygons[owners[0]] = std::move(merged);
            polygons.erase(polygons.begin() + long(owners[1]));
            accepted = true;
            break;
        }
        if (!accepted)
            break;
    }
    return polygons;
}

std::vector<Contour> convexPiecesFromShapes(const QPainterPath& path,
                                            const std::vector<Contour>& adds,
                                            const std::vector<Contour>& subtracts, double tolerance,
                                            double minArea, int maxVertices) {
    try {
        Paths subjects;
        if (!path.isEmpty()) {
            // This first union turns the path's outlines into positive rings, whatever their
            // drawing direction. Otherwise an outline wound -1 would cancel an added contour wound
            // +1 in the final union.
            const Paths shapes = painterPathToPathsMilli(path);
            if (!shapes.empty())
                subjects = unionNonZero(shapes);
        }
        Paths added;
        for (const Contour& c : adds) {
            Path p = toPathMilli(c, true);
            if (!p.empty())
                added.push_back(std::move(p));
        }
        // Subtracted contours cut only the added ones, not the path, and are not read when there
        // is nothing to add.
        if (!added.empty()) {
            Paths subtracted;
            for (const Contour& c : subtracts) {
                Path p = toPathMilli(c, true);
                if (!p.empty())
                    subtracted.push_back(std::move(p));
            }
            Paths kept;
            if (subtracted.empty())
                kept = unionNonZero(added);
            else if (!runMilli(added, subtracted, ClipperLib::ctDifference, kept))
                kept.clear();
            subjects.insert(subjects.end(), kept.begin(), kept.end());
        }
        if (subjects.empty())
            return {};
        PolyTree tree;
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                             ClipperLib::pftNonZero))
            return {};
        // Limits below 4 become 3; triangles then join only where dropping straight vertices
        // leaves a triangle again.
        return convexPiecesFromTree(tree, tolerance, minArea, maxVertices < 4 ? 3 : maxVertices);
    } catch (const ClipperLib::clipperException&) {
        return {};
    }
}

std::vector<Contour> convexPiecesFromPath(const QPainterPath& path, double tolerance,
                                          double minArea, int maxVertices) {
    return convexPiecesFromShapes(path, {}, {}, tolerance, minArea, maxVertices);
}

Contour offsetPolygon(const Contour& contour, double distance) {
    if (contour.size() < 3 || !std::isfinite(distance))
        return {};
    if (std::fabs(distance) <= 1e-9)
        return contour;
    Path path = detail::scaledPath(contour, kMilliUnitsPerPixel);
    if (path.size() >= 2 && path.back() == path.front())
        path.pop_back();
    if (path.size() < 3)
        return {};
    // With positive area, a positive distance grows the polygon and a negative one shrinks it.
    if (ClipperLib::Area(path) < 0)
        ClipperLib::ReversePath(path);
    Paths solution;
    try {
        ClipperLib::ClipperOffset offsetter(2.0);
        offsetter.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offsetter.Execute(solution, distance * kMilliUnitsPerPixel);
    } catch (const ClipperLib::clipperException&) {
        return {};
    }
    // Shrinking can break the polygon into several parts, and only the largest is returned. Areas
    // here are in squared scaled units, as is the limit of 1000 below; if nothing remains, best
    // stays null.
    const Path* best = nullptr;
    double bestArea = -1.0;
    for (const Path& p : solution) {
        const double area = std::fabs(ClipperLib::Area(p));
        if (area > bestArea) {
            bestArea = area;
            best = &p;
        }
    }
    if (!best || bestArea < 1000.0)
        return {};
    Contour result = milliPathToContour(*best);
    if (result.size() < 3)
        return {};
    return result;
}

} // namespace ClipperUtil
