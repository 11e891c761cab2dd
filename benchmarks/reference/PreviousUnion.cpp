// The union of fill regions as it stood before its preparation and its bands
// ran in parallel: the benchmarks' reference side, and what the tests hold the
// product's union equal to. Benchmark and test code only.
#include "reference/PreviousGeometry.h"

#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUnits.h"
#include "geometry/ClipperUtil.h"
#include "geometry/EarClipping.h"
#include "geometry/PointMath.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <optional>

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;
using ClipperLib::PolyTree;

namespace PreviousMethod {

using namespace ClipperUtil;

namespace {

using ClipperUtil::detail::kUnitsPerPixel;

Path toPath64(const Contour& contour) {
    return detail::scaledPath(contour, kUnitsPerPixel);
}

Contour toContour(const Path& path) {
    return detail::unscaledContour(path, kUnitsPerPixel);
}

Paths toPaths64(const std::vector<Contour>& contours) {
    Paths paths;
    for (const Contour& c : contours) {
        if (c.size() < 3)
            continue;
        Path p = toPath64(c);
        if (!p.empty())
            paths.push_back(std::move(p));
    }
    return paths;
}

// orientAgainst with the reference's signed area, worked out once for all its holes.
void orientAgainstArea(Contour& contour, double referenceArea) {
    if (referenceArea != 0.0 && referenceArea * signedArea(contour) > 0)
        std::reverse(contour.begin(), contour.end());
}

bool isHole(const PolyNode& node) {
    return node.IsHole();
}

// One tree polygon as a cleaned scene contour; empty when it does not qualify.
Contour contourFromTreePath(const Path& path, const Utilities* utilities, double minArea,
                            double refHalfWidth, double simplifyLimit) {
    if (path.size() < 3)
        return {};
    Path trimmed = ClipperCompat::trimCollinear(path);
    Contour contour = toContour(trimmed.size() >= 3 ? trimmed : path);
    if (contour.size() < 3 || std::fabs(signedArea(contour)) < minArea)
        return {};
    contour = dropNearDuplicates(contour);
    if (contour.size() < 3 || std::fabs(signedArea(contour)) < minArea)
        return {};
    if (utilities && simplifyLimit > 0 && contour.size() > 128) {
        const double tolerance = std::min(std::max(0.08 * refHalfWidth, 0.35), simplifyLimit);
        contour = PreviousMethod::simplifyClosedPolygon(contour, tolerance);
    }
    if (contour.size() < 3)
        return {};
    return contour;
}

struct TreeCleanup {
    const Utilities* utilities = nullptr;
    double minArea = 0.0;
    double refHalfWidth = 0.0;
    double simplifyLimit = 0.0;

    Contour contour(const PolyNode& node) const {
        return contourFromTreePath(node.Contour, utilities, minArea, refHalfWidth, simplifyLimit);
    }
};

// One top-level node to one region with its direct holes.

// Regions of a node and of everything nested in its holes; the regions inside
// come before the region around them.
void appendNestedNodeSets(const PolyNode& node, const TreeCleanup& cleanup,
                          std::vector<BlobContourSet>& out) {
    BlobContourSet region;
    region.outer = cleanup.contour(node);
    const bool yields = region.outer.size() >= 3;
    const double outerArea = yields ? signedArea(region.outer) : 0.0;
    for (const PolyNode* child : node.Childs) {
        if (isHole(*child)) {
            if (yields) {
                Contour hole = cleanup.contour(*child);
                if (hole.size() >= 3) {
                    orientAgainstArea(hole, outerArea);
                    region.holes.push_back(std::move(hole));
                }
            }
            for (const PolyNode* island : child->Childs)
                if (!isHole(*island))
                    appendNestedNodeSets(*island, cleanup, out);
        } else {
            appendNestedNodeSets(*child, cleanup, out);
        }
    }
    if (yields) {
        orderAndPruneHoles(region.holes);
        out.push_back(std::move(region));
    }
}

std::vector<BlobContourSet> nestedContourSetsFromTree(const PolyTree& tree,
                                                      const TreeCleanup& cleanup) {
    std::vector<BlobContourSet> out;
    for (const PolyNode* node : tree.Childs)
        if (!isHole(*node))
            appendNestedNodeSets(*node, cleanup, out);
    return out;
}

// A Clipper exception (a coordinate out of range) is a failed operation.
bool runBoolean(const Paths& subjects, const Paths& clips, ClipperLib::ClipType type,
                PolyTree& tree) {
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
        if (!clips.empty())
            clipper.AddPaths(clips, ClipperLib::ptClip, true);
        return clipper.Execute(type, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException&) {
        return false;
    }
}

// Clean-up of one fill contour: near duplicates, then simplification, then collinear points.
Path cleanContour(const Contour& contour, double epsilon) {
    const Contour thinned = dropNearDuplicates(contour);
    if (thinned.size() < 3)
        return {};
    Path path = toPath64(thinned);
    if (path.empty())
        return {};
    if (epsilon > 0)
        path = PreviousMethod::simplifyPath(path, epsilon * kUnitsPerPixel, true);
    path = ClipperCompat::trimCollinear(path);
    if (path.size() < 3)
        return {};
    return path;
}

// The contours of a region ready for the final union, outer wound positively
// and holes negatively, when its cleaned contours still nest simply: a union
// of its own would only return them. Empty paths when nothing of it is left;
// nothing when the region needs that union.
std::optional<Paths> nestedRegionPaths(const BlobContourSet& region, double epsilon,
                                       double minArea) {
    Paths paths;
    Path outer = cleanContour(region.outer, epsilon);
    if (outer.empty())
        return paths;
    const double unitsPerArea = kUnitsPerPixel * kUnitsPerPixel;
    const double outerArea = ClipperLib::Area(outer);
    if (std::fabs(outerArea) < minArea * unitsPerArea)
        return std::nullopt; // what is left of it is decided by the union
    paths.push_back(std::move(outer));
    for (const Contour& hole : region.holes) {
        Path cleaned = cleanContour(hole, epsilon);
        if (!cleaned.empty())
            paths.push_back(std::move(cleaned));
    }
    std::vector<Contour> rings;
    rings.reserve(paths.size());
    for (const Path& path : paths)
        rings.push_back(toContour(path));
    if (!PreviousMethod::ringsNestSimply(rings))
        return std::nullopt;
    Paths kept;
    kept.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const double area = i == 0 ? outerArea : ClipperLib::Area(paths[i]);
        if (i > 0 && std::fabs(area) < minArea * unitsPerArea)
            continue; // the union drops such holes
        if ((i == 0) != (area > 0))
            std::reverse(paths[i].begin(), paths[i].end());
        kept.push_back(std::move(paths[i]));
    }
    return kept;
}

// Clipper sweeps a level line across the paths and visits, at every vertex
// height, each edge the line meets; its cost follows the sum of the edges'
// heights over the paths' total height. Strokes drawn mostly level meet that
// line many times and a vertical one far fewer, so such paths are better
// swept with x and y swapped, which loses nothing.
bool sweepsBetterSwapped(const std::vector<Paths>& pieces) {
    double rise = 0.0;
    double run = 0.0;
    ClipperLib::cInt minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const Paths& piece : pieces) {
        for (const Path& path : piece) {
            if (path.empty())
                continue;
            if (first) {
                minX = maxX = path.front().X;
                minY = maxY = path.front().Y;
                first = false;
            }
            const IntPoint* last = &path.back();
            for (const IntPoint& p : path) {
                run += std::fabs(double(p.X - last->X));
                rise += std::fabs(double(p.Y - last->Y));
                minX = std::min(minX, p.X);
                maxX = std::max(maxX, p.X);
                minY = std::min(minY, p.Y);
                maxY = std::max(maxY, p.Y);
                last = &p;
            }
        }
    }
    // rise / height > run / width, without dividing by a zero extent.
    return rise * double(maxX - minX) > run * double(maxY - minY);
}

void swapAxes(Path& path) {
    for (IntPoint& p : path)
        std::swap(p.X, p.Y);
}

// The pieces as paths for the final union. Many pieces are first united in
// bands side by side across the sweep, each meeting a fraction of the edges
// at every stop; the bands' outlines then go in instead of the pieces. A union
// of unions is the same union, as every piece covers each point once or not
// at all.
bool bandedPaths(const std::vector<Paths>& pieces, Paths& out) {
    constexpr std::size_t piecesPerBand = 20;
    constexpr std::size_t maxBands = 5;
    const std::size_t bands = std::min(pieces.size() / piecesPerBand, maxBands);
    if (bands < 2) {
        for (const Paths& piece : pieces)
            out.insert(out.end(), piece.begin(), piece.end());
        return true;
    }
    // By the middle of the outer's extent along the sweep line.
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto [left, right] =
            std::minmax_element(pieces[i].front().begin(), pieces[i].front().end(),
                                [](const IntPoint& a, const IntPoint& b) { return a.X < b.X; });
        order.emplace_back(0.5 * (double(left->X) + double(right->X)), i);
    }
    std::sort(order.begin(), order.end());
    try {
        for (std::size_t band = 0; band < bands; ++band) {
            ClipperLib::Clipper clipper;
            for (std::size_t k = band * order.size() / bands; k < (band + 1) * order.size() / bands;
                 ++k)
                clipper.AddPaths(pieces[order[k].second], ClipperLib::ptSubject, true);
            Paths united;
            if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero,
                                 ClipperLib::pftNonZero))
                return false;
            for (Path& path : united)
                out.push_back(std::move(path));
        }
    } catch (const ClipperLib::clipperException&) {
        return false;
    }
    return true;
}

// The union of the pieces (each an outer wound positively and its holes
// negatively), swept the cheaper way; a tree swept swapped is swapped back
// with every contour reversed, so that outers and holes keep their senses.
bool unitePieces(std::vector<Paths> pieces, PolyTree& tree) {
    const bool swapped = sweepsBetterSwapped(pieces);
    if (swapped) {
        for (Paths& piece : pieces)
            for (Path& path : piece)
                swapAxes(path);
    }
    Paths subjects;
    if (!bandedPaths(pieces, subjects) || !runBoolean(subjects, {}, ClipperLib::ctUnion, tree))
        return false;
    if (swapped) {
        for (PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
            swapAxes(node->Contour);
            std::reverse(node->Contour.begin(), node->Contour.end());
        }
    }
    return true;
}

} // namespace

std::vector<BlobContourSet> unionContourSets(const std::vector<BlobContourSet>& regions,
                                             double epsilon, double minArea) {
    if (regions.empty())
        return {};
    if (regions.size() == 1)
        return regions;

    // The regions enter with their holes, outers wound positively and holes
    // negatively, so a hole stays open wherever no other region covers it.
    // Most regions are union output already (silhouettes) and go in as they
    // are; the others are cleaned by a union of their own first.
    std::vector<Paths> pieces;
    std::vector<BlobContourSet> cleaned;
    const BlobContourSet* nestedPiece = nullptr;
    for (const BlobContourSet& region : regions) {
        if (std::optional<Paths> paths = nestedRegionPaths(region, epsilon, minArea)) {
            if (paths->empty())
                continue;
            nestedPiece = &region;
            pieces.push_back(std::move(*paths));
            continue;
        }
        for (BlobContourSet& piece :
             fillContoursWithHoles(region.outer, region.holes, epsilon, minArea)) {
            if (piece.outer.size() < 3)
                continue;
            if (signedArea(piece.outer) < 0)
                std::reverse(piece.outer.begin(), piece.outer.end());
            for (Contour& hole : piece.holes)
                if (signedArea(hole) > 0)
                    std::reverse(hole.begin(), hole.end());
            Paths paths = toPaths64({piece.outer});
            for (Path& p : toPaths64(piece.holes))
                paths.push_back(std::move(p));
            if (!paths.empty())
                pieces.push_back(std::move(paths));
            cleaned.push_back(std::move(piece));
        }
    }
    if (pieces.empty())
        return {};
    if (pieces.size() == 1) // one region left: it comes back cleaned, as from its own union
        return cleaned.empty()
                   ? fillContoursWithHoles(nestedPiece->outer, nestedPiece->holes, epsilon, minArea)
                   : cleaned;

    PolyTree tree;
    if (!unitePieces(std::move(pieces), tree))
        return regions;
    return nestedContourSetsFromTree(tree,
                                     TreeCleanup{&Utilities::instance(), minArea, 0.0, epsilon});
}

} // namespace PreviousMethod
