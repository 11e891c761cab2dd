#include "geometry/ClipperUtil.h"

#include "geometry/ClipperCompat.h"
#include "geometry/ClipperUnits.h"
#include "geometry/EarClipping.h"
#include "geometry/EdgeGrid.h"
#include "geometry/ParallelJobs.h"
#include "geometry/PointMath.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>

using ClipperLib::ClipperOffset;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;
using ClipperLib::PolyTree;

namespace ClipperUtil {

namespace detail {

namespace {
// Far inside Clipper's full range (about 4.6e18), where its arithmetic stays exact.
constexpr double kMaxUnits = 1e15;

// std::llround without the library call: halves away from zero. Exact within
// kMaxUnits, where the fraction v - truncated is representable.
ClipperLib::cInt roundedUnits(double v) {
    auto whole = ClipperLib::cInt(v);
    const double fraction = v - double(whole);
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return whole;
}

} // namespace

ClipperLib::Path scaledPath(const std::vector<QPointF>& contour, double scale) {
    Path path;
    path.reserve(contour.size());
    for (const QPointF& p : contour) {
        const double x = p.x() * scale;
        const double y = p.y() * scale;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxUnits ||
            std::fabs(y) > kMaxUnits)
            return {};
        path.emplace_back(roundedUnits(x), roundedUnits(y));
    }
    return path;
}

std::vector<QPointF> unscaledContour(const ClipperLib::Path& path, double scale) {
    std::vector<QPointF> contour;
    contour.reserve(path.size());
    for (const IntPoint& p : path)
        contour.emplace_back(double(p.X) / scale, double(p.Y) / scale);
    return contour;
}

} // namespace detail

namespace {

using detail::kUnitsPerPixel;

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

// Sub-path polygons of a painter path; Qt's repeated closing point stays.
Paths painterPathToPaths64(const QPainterPath& path) {
    Paths paths;
    for (const QPolygonF& polygon : path.toSubpathPolygons(QTransform())) {
        if (polygon.size() < 3)
            continue;
        Path p = toPath64(Contour(polygon.begin(), polygon.end()));
        if (!p.empty())
            paths.push_back(std::move(p));
    }
    return paths;
}

QPointF vertexMean(const Contour& contour) {
    QPointF sum;
    for (const QPointF& p : contour)
        sum += p;
    return contour.empty() ? sum : sum / double(contour.size());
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
        contour = utilities->simplifyClosedPolygon(contour, tolerance);
    }
    if (contour.size() < 3)
        return {};
    return contour;
}

// A hole kept out of the tree, read as a hole of the tree's node that holds it.
using AdoptedHole = std::pair<const PolyNode*, const PolyNode*>; // holder, hole

// Each node's contour is asked for once at most.
struct TreeCleanup {
    const Utilities* utilities = nullptr;
    double minArea = 0.0;
    double refHalfWidth = 0.0;
    double simplifyLimit = 0.0;
    // When set, every node's contour worked out ahead, in the tree's walking
    // order; seen counts the entries passed.
    std::vector<std::pair<const PolyNode*, Contour>>* cleaned = nullptr;
    mutable std::size_t seen = 0;
    // Sorted by holder.
    std::span<const AdoptedHole> adopted{};

    std::span<const AdoptedHole> adoptedBy(const PolyNode& node) const {
        if (adopted.empty())
            return {};
        const auto [first, last] =
            std::equal_range(adopted.begin(), adopted.end(), AdoptedHole{&node, nullptr},
                             [](const AdoptedHole& l, const AdoptedHole& r) {
                                 return std::less<>()(l.first, r.first);
                             });
        return {first, last};
    }

    // Every node in the order the regions are read: a node, what it holds,
    // then the holes it adopted with what they hold.
    std::vector<const PolyNode*> walk(const PolyTree& tree) const {
        std::vector<const PolyNode*> nodes;
        nodes.reserve(std::size_t(std::max(tree.Total(), 0)) + adopted.size());
        for (const PolyNode* node : tree.Childs)
            appendWalk(*node, nodes);
        return nodes;
    }

    void appendWalk(const PolyNode& node, std::vector<const PolyNode*>& nodes) const {
        nodes.push_back(&node);
        for (const PolyNode* child : node.Childs)
            appendWalk(*child, nodes);
        for (const AdoptedHole& entry : adoptedBy(node))
            appendWalk(*entry.second, nodes);
    }

    Contour contour(const PolyNode& node) const {
        if (cleaned) {
            // The regions are read in the walking order, past the holes of
            // outers too small to keep.
            for (std::size_t at = seen; at < cleaned->size(); ++at) {
                if ((*cleaned)[at].first == &node) {
                    seen = at + 1;
                    return std::move((*cleaned)[at].second);
                }
            }
        }
        return contourFromTreePath(node.Contour, utilities, minArea, refHalfWidth, simplifyLimit);
    }

    // Works out the contours of the nodes walked on several threads, for a large tree.
    void cleanAhead(const std::vector<const PolyNode*>& walked,
                    std::vector<std::pair<const PolyNode*, Contour>>& store) {
        store.clear();
        store.reserve(walked.size());
        for (const PolyNode* node : walked)
            store.emplace_back(node, Contour());
        // The longest first, so that none is left to finish alone at the end.
        std::vector<std::pair<std::size_t, std::size_t>> order; // points, entry
        order.reserve(store.size());
        for (std::size_t i = 0; i < store.size(); ++i)
            order.emplace_back(store[i].first->Contour.size(), i);
        std::sort(order.begin(), order.end(), std::greater<>());
        runInParallel(order.size(), [&](std::size_t k) {
            auto& [node, contour] = store[order[k].second];
            contour =
                contourFromTreePath(node->Contour, utilities, minArea, refHalfWidth, simplifyLimit);
        });
        cleaned = &store;
        seen = 0;
    }
};

// Below this many points in a tree, waking the pool costs more than the
// clean-up it would share: a hundred strokes' union leaves about 1,300.
constexpr std::size_t kPointsWorthCleaningAhead = 4000;

std::size_t pointCount(const std::vector<const PolyNode*>& nodes) {
    std::size_t points = 0;
    for (const PolyNode* node : nodes)
        points += node->Contour.size();
    return points;
}

// One top-level node to one region with its direct holes.
void appendOuterNodeSet(const PolyNode& node, const TreeCleanup& cleanup,
                        std::vector<BlobContourSet>& out) {
    if (isHole(node))
        return;
    BlobContourSet region;
    region.outer = cleanup.contour(node);
    if (region.outer.empty())
        return;
    const double outerArea = signedArea(region.outer);
    for (const PolyNode* child : node.Childs) {
        if (!isHole(*child))
            continue;
        Contour hole = cleanup.contour(*child);
        if (hole.size() < 3)
            continue;
        orientAgainstArea(hole, outerArea);
        region.holes.push_back(std::move(hole));
    }
    orderAndPruneHoles(region.holes);
    out.push_back(std::move(region));
}

std::vector<BlobContourSet> contourSetsFromTree(const PolyTree& tree, const TreeCleanup& cleanup) {
    std::vector<BlobContourSet> out;
    for (const PolyNode* node : tree.Childs)
        appendOuterNodeSet(*node, cleanup, out);
    mergeContainedSets(out);
    return out;
}

std::vector<BlobContourSet> contourSetsFromTree(const PolyTree& tree, double minArea,
                                                double refHalfWidth, double simplifyLimit) {
    return contourSetsFromTree(
        tree, TreeCleanup{&Utilities::instance(), minArea, refHalfWidth, simplifyLimit});
}

// Regions of a node and of everything nested in its holes; the regions inside
// come before the region around them.
void appendNestedNodeSets(const PolyNode& node, const TreeCleanup& cleanup,
                          std::vector<BlobContourSet>& out) {
    BlobContourSet region;
    region.outer = cleanup.contour(node);
    const bool yields = region.outer.size() >= 3;
    const double outerArea = yields ? signedArea(region.outer) : 0.0;
    const auto takeHole = [&](const PolyNode& holeNode) {
        if (yields) {
            Contour hole = cleanup.contour(holeNode);
            if (hole.size() >= 3) {
                orientAgainstArea(hole, outerArea);
                region.holes.push_back(std::move(hole));
            }
        }
        for (const PolyNode* island : holeNode.Childs)
            if (!isHole(*island))
                appendNestedNodeSets(*island, cleanup, out);
    };
    for (const PolyNode* child : node.Childs) {
        if (isHole(*child))
            takeHole(*child);
        else
            appendNestedNodeSets(*child, cleanup, out);
    }
    for (const AdoptedHole& entry : cleanup.adoptedBy(node))
        takeHole(*entry.second);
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
        path = ClipperCompat::simplifyPath(path, epsilon * kUnitsPerPixel, true);
    path = ClipperCompat::trimCollinear(path);
    if (path.size() < 3)
        return {};
    return path;
}

double absOuterArea(const BlobContourSet& region) {
    return std::fabs(signedArea(region.outer));
}

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

// --- Silhouette ---------------------------------------------------------------

std::vector<BlobContourSet> strokeSilhouetteFromSampleChain(const Contour& chain,
                                                            const std::vector<double>& widths,
                                                            bool closed, int join) {
    if (chain.size() < 2 || widths.size() != chain.size() || !allFinite(widths))
        return {};
    Path path = toPath64(chain);
    std::vector<double> halfWidths(widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        halfWidths[i] = std::max(0.5 * widths[i], 0.5) * kUnitsPerPixel;
    if (closed && path.size() >= 2 && path.back() == path.front()) {
        path.pop_back();
        halfWidths.pop_back();
    }
    if (path.size() < 2)
        return {};

    ClipperCompat::OutlineJoin outlineJoin = ClipperCompat::OutlineJoin::Round;
    if (join == 1)
        outlineJoin = ClipperCompat::OutlineJoin::Miter;
    else if (join == 2) // a bevelled stroke is cut square at the full half width, not at the vertex
        outlineJoin = ClipperCompat::OutlineJoin::Square;

    double sum = 0.0;
    for (double w : widths)
        sum += std::max(w, 0.5);
    const double meanWidth = sum / double(widths.size());
    const double halfWidth = std::max(0.5 * meanWidth, 0.5);
    constexpr double miterLimit = 6.0;
    const double arcTolerance = std::max(0.002 * halfWidth, 0.08) * kUnitsPerPixel;

    const bool uniform = std::all_of(widths.begin() + 1, widths.end(),
                                     [&](double w) { return std::fabs(w - widths[0]) <= 0.05; });

    // Uniform widths use the mean half width everywhere; otherwise each vertex
    // keeps its own half width on both sides of the stroke. The outline is
    // built here rather than by Clipper's offsetter, which cuts no inner
    // corners and is several times slower on long live strokes.
    if (uniform)
        std::fill(halfWidths.begin(), halfWidths.end(), halfWidth * kUnitsPerPixel);
    PolyTree tree;
    try {
        const Paths outline = ClipperCompat::variableWidthOutline(path, halfWidths, outlineJoin,
                                                                  closed, miterLimit, arcTolerance);
        ClipperLib::Clipper clipper;
        clipper.AddPaths(outline, ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftPositive,
                             ClipperLib::pftPositive))
            return {};
    } catch (const ClipperLib::clipperException&) {
        return {};
    }
    if (tree.ChildCount() == 0)
        return {};
    return contourSetsFromTree(tree, std::max(0.001 * meanWidth * meanWidth, 0.01), halfWidth, 0.0);
}

// --- Shared clean-up steps ----------------------------------------------------

bool pointInContour(const QPointF& p, const Contour& contour) {
    const size_t n = contour.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& b = contour[i];
        const QPointF& a = contour[j];
        if ((p.y() < b.y()) != (p.y() < a.y()) &&
            p.x() < b.x() + (a.x() - b.x()) * (p.y() - b.y()) / (a.y() - b.y() + 1e-12))
            inside = !inside;
    }
    return inside;
}

void orientAgainst(Contour& contour, const Contour& reference) {
    orientAgainstArea(contour, signedArea(reference));
}

Contour dropNearDuplicates(const Contour& contour) {
    constexpr double limit2 = 0.25 * 0.25;
    auto dist2 = [](const QPointF& a, const QPointF& b) {
        const QPointF d = a - b;
        return d.x() * d.x() + d.y() * d.y();
    };
    Contour out;
    out.reserve(contour.size());
    for (const QPointF& p : contour)
        if (out.empty() || dist2(p, out.back()) > limit2)
            out.push_back(p);
    if (out.size() >= 2 && dist2(out.back(), out.front()) <= limit2)
        out.pop_back();
    return out;
}

namespace {

// A hole's box, holding a point as QRectF::contains does (edges included,
// nothing for a flat box) with the same arithmetic, but inline: a union's
// holes are tested against one another many thousand times.
struct HoleBox {
    HoleBox(double left, double top, double right, double bottom)
        : left(left)
        , right(left + (right - left))
        , top(top)
        , bottom(top + (bottom - top)) {}

    bool holds(const QPointF& p) const {
        return left != right && top != bottom && p.x() >= left && p.x() <= right && p.y() >= top &&
               p.y() <= bottom;
    }

    double left, right, top, bottom;
};

} // namespace

void orderAndPruneHoles(std::vector<Contour>& holes) {
    if (holes.size() < 2)
        return;
    std::vector<double> areas(holes.size());
    for (size_t i = 0; i < holes.size(); ++i)
        areas[i] = std::fabs(signedArea(holes[i]));
    std::vector<size_t> order(holes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return areas[a] > areas[b]; });
    // A union leaves many holes; their boxes spare most of the crossing tests,
    // and a coarse grid over them most of the box tests: a kept hole is listed
    // in every cell its box meets, and a mean is tested against its cell's.
    std::vector<HoleBox> boxes;
    boxes.reserve(holes.size());
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Contour& hole : holes) {
        if (hole.size() < 3) {
            boxes.push_back(HoleBox(0, 0, 0, 0));
            continue;
        }
        const auto [left, right] =
            std::minmax_element(hole.begin(), hole.end(),
                                [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        const auto [top, bottom] =
            std::minmax_element(hole.begin(), hole.end(),
                                [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        boxes.push_back(HoleBox(left->x(), top->y(), right->x(), bottom->y()));
        minX = std::min(minX, left->x());
        maxX = std::max(maxX, right->x());
        minY = std::min(minY, top->y());
        maxY = std::max(maxY, bottom->y());
    }
    const auto cells = std::size_t(std::sqrt(double(holes.size())));
    const double toColumn = maxX > minX ? double(cells) / (maxX - minX) : 0.0;
    const double toRow = maxY > minY ? double(cells) / (maxY - minY) : 0.0;
    // Monotonic in v, and safe for coordinates that are not finite.
    const auto cellOf = [cells](double v, double min, double scale) {
        const double cell = (v - min) * scale;
        if (!(cell >= 1.0))
            return std::size_t(0);
        return cell >= double(cells - 1) ? cells - 1 : std::size_t(cell);
    };
    std::vector<std::vector<std::uint32_t>> kept(cells * cells);
    std::vector<char> isKept(holes.size(), 0);
    for (size_t index : order) {
        const Contour& hole = holes[index];
        if (hole.size() < 3)
            continue;
        const QPointF mean = vertexMean(hole);
        bool nested = false;
        if (mean.x() >= minX && mean.x() <= maxX && mean.y() >= minY && mean.y() <= maxY) {
            const auto& near =
                kept[cellOf(mean.y(), minY, toRow) * cells + cellOf(mean.x(), minX, toColumn)];
            for (size_t k = 0; k < near.size() && !nested; ++k)
                nested = boxes[near[k]].holds(mean) && pointInContour(mean, holes[near[k]]);
        }
        if (nested)
            continue;
        isKept[index] = 1;
        const HoleBox& box = boxes[index];
        const std::size_t lastRow = cellOf(box.bottom, minY, toRow);
        const std::size_t lastColumn = cellOf(box.right, minX, toColumn);
        for (std::size_t row = cellOf(box.top, minY, toRow); row <= lastRow; ++row)
            for (std::size_t column = cellOf(box.left, minX, toColumn); column <= lastColumn;
                 ++column)
                kept[row * cells + column].push_back(std::uint32_t(index));
    }
    std::vector<Contour> retained;
    for (size_t index : order)
        if (isKept[index])
            retained.push_back(std::move(holes[index]));
    holes = std::move(retained);
}

void mergeContainedSets(std::vector<BlobContourSet>& regions) {
    if (regions.size() < 2)
        return;
    size_t largest = 0;
    double largestArea = -1.0;
    for (size_t i = 0; i < regions.size(); ++i) {
        const double a = absOuterArea(regions[i]);
        if (a > largestArea) {
            largestArea = a;
            largest = i;
        }
    }
    std::vector<BlobContourSet> merged;
    merged.reserve(regions.size());
    merged.push_back(std::move(regions[largest]));
    BlobContourSet& host = merged.front(); // stays valid: no reallocation below
    for (size_t i = 0; i < regions.size(); ++i) {
        if (i == largest)
            continue;
        BlobContourSet& region = regions[i];
        if (region.outer.size() < 3)
            continue;
        // Only a region wholly inside the largest one becomes its hole; one
        // that merely has its vertex mean there stays a region of its own.
        const bool inside =
            std::all_of(region.outer.begin(), region.outer.end(),
                        [&](const QPointF& p) { return pointInContour(p, host.outer); });
        if (inside) {
            orientAgainst(region.outer, host.outer);
            host.holes.push_back(std::move(region.outer));
            for (Contour& hole : region.holes)
                host.holes.push_back(std::move(hole));
        } else {
            merged.push_back(std::move(region));
        }
    }
    orderAndPruneHoles(host.holes);
    regions = std::move(merged);
}

// --- Booleans and offsets -----------------------------------------------------

std::vector<BlobContourSet> fillContoursWithHoles(const Contour& outer,
                                                  const std::vector<Contour>& holes, double epsilon,
                                                  double minArea) {
    const Path subject = cleanContour(outer, epsilon);
    if (subject.empty())
        return {};
    Paths clips;
    for (const Contour& hole : holes) {
        Path cleaned = cleanContour(hole, epsilon);
        if (!cleaned.empty())
            clips.push_back(std::move(cleaned));
    }
    PolyTree tree;
    const auto type = clips.empty() ? ClipperLib::ctUnion : ClipperLib::ctDifference;
    if (!runBoolean(Paths{subject}, clips, type, tree))
        return {};
    return contourSetsFromTree(tree, minArea, 0.0, 0.0);
}

namespace {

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
    if (!ringsNestSimply(rings))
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

// A region ready for the union: its pieces and, when it needed a union of its
// own, the regions that gave. The pieces keep their holes, outers wound
// positively and holes negatively, so a hole stays open wherever no other
// region covers it.
struct PreparedRegion {
    std::vector<Paths> pieces;
    std::vector<BlobContourSet> cleaned;
    bool nested = false; // went in as it was
};

// Most regions are union output already (silhouettes) and go in as they are;
// the others are cleaned by a union of their own first.
PreparedRegion preparedRegion(const BlobContourSet& region, double epsilon, double minArea) {
    PreparedRegion prepared;
    if (std::optional<Paths> paths = nestedRegionPaths(region, epsilon, minArea)) {
        if (!paths->empty()) {
            prepared.nested = true;
            prepared.pieces.push_back(std::move(*paths));
        }
        return prepared;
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
            prepared.pieces.push_back(std::move(paths));
        prepared.cleaned.push_back(std::move(piece));
    }
    return prepared;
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

// Heights of the level lines that cut the plane into slabs,
// ascending, each holding about as many vertices; none passes through a
// vertex, so that every point a cut adds can be told apart and removed again.
std::vector<ClipperLib::cInt> slabCuts(const std::vector<Paths>& pieces, std::size_t slabs) {
    ClipperLib::cInt low = std::numeric_limits<ClipperLib::cInt>::max();
    ClipperLib::cInt high = std::numeric_limits<ClipperLib::cInt>::min();
    std::size_t vertices = 0;
    for (const Paths& piece : pieces)
        for (const Path& path : piece) {
            for (const IntPoint& p : path) {
                low = std::min(low, p.Y);
                high = std::max(high, p.Y);
            }
            vertices += path.size();
        }
    if (vertices == 0 || high - low < ClipperLib::cInt(4 * slabs))
        return {};
    const std::size_t bins = 64 * slabs;
    const double binsPerUnit = double(bins) / double(high - low + 1);
    const auto binOf = [&](ClipperLib::cInt y) {
        return std::min(std::size_t(double(y - low) * binsPerUnit), bins - 1);
    };
    std::vector<std::size_t> counts(bins, 0);
    for (const Paths& piece : pieces)
        for (const Path& path : piece)
            for (const IntPoint& p : path)
                ++counts[binOf(p.Y)];
    std::vector<ClipperLib::cInt> cuts;
    std::size_t seen = 0;
    for (std::size_t bin = 0; bin + 1 < bins && cuts.size() + 1 < slabs; ++bin) {
        seen += counts[bin];
        if (seen * slabs < (cuts.size() + 1) * vertices)
            continue;
        const auto cut = low + ClipperLib::cInt(double(bin + 1) / binsPerUnit);
        if (cut > low && cut < high && (cuts.empty() || cut > cuts.back()))
            cuts.push_back(cut);
    }
    // A cut on a vertex moves up to the first level above it that holds
    // none, within a short stretch; a cut finding none there is dropped.
    constexpr ClipperLib::cInt stretch = 1024;
    std::vector<std::vector<ClipperLib::cInt>> taken(cuts.size());
    for (const Paths& piece : pieces)
        for (const Path& path : piece)
            for (const IntPoint& p : path)
                for (auto at = std::lower_bound(cuts.begin(), cuts.end(), p.Y - stretch + 1);
                     at != cuts.end() && *at <= p.Y; ++at)
                    taken[std::size_t(at - cuts.begin())].push_back(p.Y);
    std::vector<ClipperLib::cInt> moved;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        std::vector<ClipperLib::cInt>& levels = taken[k];
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        ClipperLib::cInt cut = cuts[k];
        for (ClipperLib::cInt level : levels) {
            if (level != cut)
                break;
            ++cut;
        }
        if (cut < cuts[k] + stretch && cut < high && (moved.empty() || cut > moved.back()))
            moved.push_back(cut);
    }
    return moved;
}

// Where the edge ab crosses the level y, worked out the same way whichever
// way the edge runs, so that the slabs on either side of a cut meet exactly.
IntPoint crossingAt(const IntPoint& a, const IntPoint& b, ClipperLib::cInt y) {
    const IntPoint& lower = a.Y < b.Y ? a : b;
    const IntPoint& upper = a.Y < b.Y ? b : a;
    const double t = double(y - lower.Y) / double(upper.Y - lower.Y);
    return IntPoint(lower.X + ClipperLib::cInt(std::llround(double(upper.X - lower.X) * t)), y);
}

// The part of a closed path between the levels low and high, which no vertex
// lies on. Every crossing comes from an edge of the path itself, never from
// one already cut, and where the path leaves the slab and comes back the part
// runs along the cut line, which adds no area.
void clipToSlab(const Path& path, ClipperLib::cInt low, ClipperLib::cInt high, Path& part) {
    part.clear();
    const auto zone = [&](const IntPoint& p) { return p.Y < low ? 0 : p.Y > high ? 2 : 1; };
    const IntPoint* from = &path.back();
    int fromZone = zone(*from);
    for (const IntPoint& to : path) {
        const int toZone = zone(to);
        if (fromZone != toZone) {
            const bool rising = fromZone < toZone;
            const int first = rising ? fromZone : fromZone - 1;
            const int last = rising ? toZone - 1 : toZone;
            for (int line = first; rising ? line <= last : line >= last; line += rising ? 1 : -1)
                part.push_back(crossingAt(*from, to, line == 0 ? low : high));
        }
        if (toZone == 1)
            part.push_back(to);
        from = &to;
        fromZone = toZone;
    }
    if (part.size() < 3)
        part.clear();
}

// Takes out the points where a contour crosses a cut line: the cut added
// them in the middle of an edge, which runs on straight through.
void dropCutPoints(Path& path, const std::vector<ClipperLib::cInt>& cuts) {
    const std::size_t n = path.size();
    if (n < 4)
        return;
    const auto isCut = [&](ClipperLib::cInt y) {
        return std::binary_search(cuts.begin(), cuts.end(), y);
    };
    Path kept;
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& p = path[i];
        if (isCut(p.Y)) {
            const IntPoint& before = path[(i + n - 1) % n];
            const IntPoint& after = path[(i + 1) % n];
            if ((before.Y < p.Y && after.Y > p.Y) || (before.Y > p.Y && after.Y < p.Y))
                continue;
        }
        kept.push_back(p);
    }
    if (kept.size() >= 3 && kept.size() < n)
        path = std::move(kept);
}

// The slabs' outlines joined along the cut lines into closed loops. Above
// and below a cut the slabs cover the same stretches of the line, so each
// stretch is an edge of both that the join removes: an outline that ends
// where a stretch begins is continued by the other slab's outline that
// starts there. False when the slabs do not meet point for point.
bool stitchSlabs(std::vector<Paths>& united, const std::vector<ClipperLib::cInt>& cuts,
                 Paths& loops) {
    struct Chain {
        const Path* path;
        std::size_t first;
        std::size_t count;
    };
    struct Meeting {
        ClipperLib::cInt x;
        std::size_t chain;
        std::size_t slab;
        bool operator<(const Meeting& other) const { return x < other.x; }
    };
    std::vector<Chain> chains;
    std::vector<std::vector<Meeting>> ends(cuts.size()), starts(cuts.size());
    const auto cutIndex = [&](ClipperLib::cInt y) {
        return std::size_t(std::lower_bound(cuts.begin(), cuts.end(), y) - cuts.begin());
    };
    std::vector<std::size_t> cutEdges;
    for (std::size_t slab = 0; slab < united.size(); ++slab) {
        for (Path& path : united[slab]) {
            const std::size_t n = path.size();
            const auto onCut = [&](std::size_t i) {
                const IntPoint& a = path[i];
                const IntPoint& b = path[(i + 1) % n];
                if (a.Y != b.Y)
                    return false;
                const std::size_t at = cutIndex(a.Y);
                return at < cuts.size() && cuts[at] == a.Y;
            };
            cutEdges.clear();
            for (std::size_t i = 0; i < n; ++i)
                if (onCut(i))
                    cutEdges.push_back(i);
            if (cutEdges.empty()) {
                loops.push_back(std::move(path)); // no chain points into it
                continue;
            }
            for (std::size_t k = 0; k < cutEdges.size(); ++k) {
                const std::size_t first = (cutEdges[k] + 1) % n;
                const std::size_t last = cutEdges[(k + 1) % cutEdges.size()];
                const std::size_t count = (last + n - first) % n + 1;
                const std::size_t id = chains.size();
                chains.push_back({&path, first, count});
                const IntPoint& from = path[first];
                const IntPoint& to = path[last];
                starts[cutIndex(from.Y)].push_back({from.X, id, slab});
                ends[cutIndex(to.Y)].push_back({to.X, id, slab});
            }
        }
    }
    std::vector<std::size_t> next(chains.size(), chains.size());
    for (std::size_t line = 0; line < cuts.size(); ++line) {
        std::vector<Meeting>& out = ends[line];
        std::vector<Meeting>& in = starts[line];
        if (out.size() != in.size())
            return false;
        std::sort(out.begin(), out.end());
        std::sort(in.begin(), in.end());
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (out[k].x != in[k].x || out[k].slab == in[k].slab ||
                (k > 0 && out[k].x == out[k - 1].x))
                return false;
            next[out[k].chain] = in[k].chain;
        }
    }
    std::vector<char> taken(chains.size(), 0);
    for (std::size_t start = 0; start < chains.size(); ++start) {
        if (taken[start])
            continue;
        Path loop;
        std::size_t chain = start;
        do {
            if (chain == chains.size() || taken[chain])
                return false;
            taken[chain] = 1;
            const Chain& c = chains[chain];
            const std::size_t n = c.path->size();
            // Each chain starts where the last one ended: that point once.
            for (std::size_t k = loop.empty() ? 0 : 1; k < c.count; ++k)
                loop.push_back((*c.path)[(c.first + k) % n]);
            chain = next[chain];
        } while (chain != start);
        if (loop.size() >= 2 && loop.back() == loop.front())
            loop.pop_back();
        dropCutPoints(loop, cuts);
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    return true;
}

// One directed edge of an outline, to find the outline by.
struct Edge {
    IntPoint from;
    IntPoint to;
    bool operator==(const Edge&) const = default;
};

struct EdgeHash {
    std::size_t operator()(const Edge& e) const {
        std::uint64_t h = std::uint64_t(e.from.X) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(e.from.Y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= std::uint64_t(e.to.X) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        h ^= std::uint64_t(e.to.Y) + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
        return std::size_t(h);
    }
};

// A slab's hole that meets neither of its cut lines: it and what it holds lie
// inside the slab, where the slab's own union has already told them apart, so
// they stay out of the final union. edge is an edge of the slab's outline
// that bounds the area around it.
struct SlabHole {
    PolyNode* hole;
    Edge edge;
};

// What a union leaves behind once its result is read; freeing it is left to
// the pool.
struct UnionLeftovers {
    std::vector<Paths> pieces;
    ClipperLib::Clipper clipper;
    PolyTree tree;
    std::unique_ptr<PolyTree[]> slabTrees;
    std::vector<SlabHole> slabHoles;
    std::vector<AdoptedHole> adopted; // sorted by holder
};

// The edges of an outline listed by the bands of levels they span, up to
// one band per edge: a slab's outline may hold hundreds of holes,
// each looking for the edge left of it.
class OutlineBands {
public:
    explicit OutlineBands(const Path& outline)
        : m_outline(outline) {
        const std::size_t n = outline.size();
        if (n == 0)
            return;
        const auto [low, high] =
            std::minmax_element(outline.begin(), outline.end(),
                                [](const IntPoint& l, const IntPoint& r) { return l.Y < r.Y; });
        m_low = low->Y;
        const double height = double(high->Y - low->Y);
        // Fewer bands where many edges span many of them: the list stays
        // within a few entries per edge.
        std::size_t entries = 0;
        for (m_bands = n;; m_bands = (m_bands + 1) / 2) {
            m_perUnit = height > 0 ? double(m_bands) / height : 0.0;
            entries = 0;
            forEachSpan([&](std::size_t, std::size_t first, std::size_t last) {
                entries += last - first + 1;
            });
            if (m_bands == 1 || entries <= 8 * n)
                break;
        }
        m_start.assign(m_bands + 1, 0);
        forEachSpan([&](std::size_t, std::size_t first, std::size_t last) {
            for (std::size_t band = first; band <= last; ++band)
                ++m_start[band + 1];
        });
        for (std::size_t band = 1; band <= m_bands; ++band)
            m_start[band] += m_start[band - 1];
        m_edges.resize(entries);
        std::vector<std::uint32_t> fill(m_start.begin(), m_start.end() - 1);
        forEachSpan([&](std::size_t edge, std::size_t first, std::size_t last) {
            for (std::size_t band = first; band <= last; ++band)
                m_edges[fill[band]++] = std::uint32_t(edge);
        });
    }

    // Every edge that may cross the level y, and more.
    std::span<const std::uint32_t> near(double y) const {
        if (m_start.empty() || !(y >= double(m_low)))
            return {};
        const std::size_t band = bandOf(y);
        return {m_edges.data() + m_start[band], m_edges.data() + m_start[band + 1]};
    }

    const Path& outline() const { return m_outline; }

private:
    // Monotonic in y, so an edge's bands hold every level between its ends.
    std::size_t bandOf(double y) const {
        const double band = (y - double(m_low)) * m_perUnit;
        const std::size_t last = m_bands - 1;
        return band >= double(last) ? last : std::size_t(band);
    }

    template <typename Visit> void forEachSpan(Visit&& visit) const {
        const std::size_t n = m_outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const ClipperLib::cInt a = m_outline[i].Y;
            const ClipperLib::cInt b = m_outline[(i + 1) % n].Y;
            visit(i, bandOf(double(std::min(a, b))), bandOf(double(std::max(a, b))));
        }
    }

    const Path& m_outline;
    ClipperLib::cInt m_low = 0;
    std::size_t m_bands = 0;
    double m_perUnit = 0.0;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_edges;
};

// The edge of the outline that a level line drawn leftwards from a point on
// the hole's boundary meets first: it bounds the area right around the hole,
// whichever other pieces the outline takes in along a cut line. The level
// lies halfway between grid levels, clear of every vertex.
std::optional<Edge> edgeLeftOf(const Path& hole, const OutlineBands& bands) {
    double y = 0.0;
    double x = 0.0;
    bool found = false;
    for (std::size_t i = 0; i < hole.size() && !found; ++i) {
        const IntPoint& a = hole[i];
        const IntPoint& b = hole[(i + 1) % hole.size()];
        const ClipperLib::cInt rise = b.Y > a.Y ? b.Y - a.Y : a.Y - b.Y;
        if (rise < 2)
            continue;
        y = double(std::min(a.Y, b.Y) + rise / 2) + 0.5;
        x = double(a.X) + double(b.X - a.X) * (y - double(a.Y)) / double(b.Y - a.Y);
        found = true;
    }
    std::optional<Edge> nearest;
    if (!found)
        return nearest;
    const Path& outline = bands.outline();
    double nearestX = -std::numeric_limits<double>::infinity();
    for (const std::uint32_t i : bands.near(y)) {
        const IntPoint& c = outline[i];
        const IntPoint& d = outline[(i + 1) % outline.size()];
        if ((double(c.Y) < y) == (double(d.Y) < y))
            continue;
        const double at = double(c.X) + double(d.X - c.X) * (y - double(c.Y)) / double(d.Y - c.Y);
        if (at < x && at > nearestX) {
            nearestX = at;
            nearest = Edge{c, d};
        }
    }
    return nearest;
}

// The outlines of a slab's tree below node for joining, but for the holes
// that meet no cut line, which are kept in the tree.
void sortSlabTree(PolyNode& node, ClipperLib::cInt low, ClipperLib::cInt high, Paths& outlines,
                  std::vector<SlabHole>& kept) {
    const auto onCut = [&](const IntPoint& p) { return p.Y == low || p.Y == high; };
    std::optional<OutlineBands> bands;
    for (PolyNode* child : node.Childs) {
        if (isHole(*child) && std::none_of(child->Contour.begin(), child->Contour.end(), onCut)) {
            if (!bands)
                bands.emplace(node.Contour);
            // Joining the slabs keeps an edge away from the cuts as it is.
            const std::optional<Edge> around = edgeLeftOf(child->Contour, *bands);
            if (around && !onCut(around->from) && !onCut(around->to)) {
                kept.push_back({child, *around});
                continue;
            }
        }
        sortSlabTree(*child, low, high, outlines, kept);
        outlines.push_back(std::move(child->Contour));
    }
}

// Swaps x and y of every contour in the tree below node, which turns each
// the other way round.
void swapTreeAxes(PolyNode& node) {
    for (PolyNode* child : node.Childs) {
        swapAxes(child->Contour);
        swapTreeAxes(*child);
    }
}

// The pieces into the final union's clipper. Many pieces are first cut into
// slabs along the sweep and each slab is united on its own, on its own
// thread; the slabs' outlines, joined along the cut lines and without the
// points the cuts added, then go in instead of the pieces, but for the holes
// kept in the slabs' trees. The final union finds no crossings among them: it
// only tells outlines, holes and islands apart. A sweep's cost follows its
// levels times the edges each level meets; a slab along the sweep holds a
// share of both, so the slabs' unions together cost less than one union of
// all, even on one processor. The slab code reads the cut axis as y: it works
// on the pieces with the axes swapped, and each slab's union sweeps them
// swapped back.
bool addSlicedPaths(UnionLeftovers& work) {
    const std::vector<Paths>& pieces = work.pieces;
    ClipperLib::Clipper& finalUnion = work.clipper;
    // Past a few slabs the cut points and the outlines that cross the cuts,
    // which the final union sweeps again, cost more than narrower slabs save.
    constexpr std::size_t piecesPerSlab = 25;
    constexpr std::size_t maxSlabs = 8;
    std::vector<Paths> across;
    std::vector<ClipperLib::cInt> cuts;
    if (pieces.size() >= 2 * piecesPerSlab) {
        across = pieces;
        for (Paths& piece : across)
            for (Path& path : piece)
                swapAxes(path);
        cuts = slabCuts(across, std::min(pieces.size() / piecesPerSlab, maxSlabs));
    }
    const auto addWhole = [&] {
        work.slabHoles.clear();
        for (const Paths& piece : pieces)
            finalUnion.AddPaths(piece, ClipperLib::ptSubject, true);
        return true;
    };
    if (cuts.empty())
        return addWhole();
    const std::size_t slabs = cuts.size() + 1;
    // Each piece goes to the slabs it spans, and is cut only when it spans more than one.
    struct Entry {
        std::size_t piece;
        bool whole;
    };
    std::vector<std::vector<Entry>> members(slabs);
    for (std::size_t i = 0; i < across.size(); ++i) {
        ClipperLib::cInt low = std::numeric_limits<ClipperLib::cInt>::max();
        ClipperLib::cInt high = std::numeric_limits<ClipperLib::cInt>::min();
        for (const Path& path : across[i])
            for (const IntPoint& p : path) {
                low = std::min(low, p.Y);
                high = std::max(high, p.Y);
            }
        if (low > high)
            continue;
        const auto first =
            std::size_t(std::lower_bound(cuts.begin(), cuts.end(), low) - cuts.begin());
        const auto last =
            std::size_t(std::lower_bound(cuts.begin(), cuts.end(), high) - cuts.begin());
        for (std::size_t slab = first; slab <= last; ++slab)
            members[slab].push_back({i, first == last});
    }
    work.slabTrees = std::make_unique<PolyTree[]>(slabs);
    std::vector<Paths> united(slabs);
    std::vector<std::vector<SlabHole>> kept(slabs);
    std::vector<char> done(slabs, 0);
    runInParallel(slabs, [&](std::size_t slab) {
        const ClipperLib::cInt low =
            slab == 0 ? std::numeric_limits<ClipperLib::cInt>::min() : cuts[slab - 1];
        const ClipperLib::cInt high =
            slab == slabs - 1 ? std::numeric_limits<ClipperLib::cInt>::max() : cuts[slab];
        try {
            ClipperLib::Clipper clipper;
            Path part;
            for (const Entry& entry : members[slab]) {
                if (entry.whole) {
                    clipper.AddPaths(pieces[entry.piece], ClipperLib::ptSubject, true);
                    continue;
                }
                for (const Path& path : across[entry.piece]) {
                    clipToSlab(path, low, high, part);
                    if (part.empty())
                        continue;
                    swapAxes(part);
                    clipper.AddPath(part, ClipperLib::ptSubject, true);
                }
            }
            PolyTree& tree = work.slabTrees[slab];
            if (clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                                ClipperLib::pftNonZero)) {
                swapTreeAxes(tree);
                sortSlabTree(tree, low, high, united[slab], kept[slab]);
                // What stays in the tree is read as the final union's, on its axes.
                for (SlabHole& hole : kept[slab]) {
                    swapAxes(hole.hole->Contour);
                    swapTreeAxes(*hole.hole);
                    std::swap(hole.edge.from.X, hole.edge.from.Y);
                    std::swap(hole.edge.to.X, hole.edge.to.Y);
                }
                done[slab] = 1;
            }
        } catch (const ClipperLib::clipperException&) {
        }
    });
    if (std::find(done.begin(), done.end(), 0) != done.end())
        return false;
    Paths loops;
    if (!stitchSlabs(united, cuts, loops))
        return addWhole();
    for (std::vector<SlabHole>& holes : kept)
        work.slabHoles.insert(work.slabHoles.end(), holes.begin(), holes.end());
    for (Path& loop : loops)
        swapAxes(loop);
    finalUnion.AddPaths(loops, ClipperLib::ptSubject, true);
    return true;
}

// Each hole kept in a slab's tree with the final tree's outer node around it;
// false when one is not found. The area around the hole is part of one final
// region, so the edge found around the hole lies on that region's outline or
// on one of its holes (one that a cut opened in the slab).
bool adoptSlabHoles(UnionLeftovers& work) {
    std::unordered_map<Edge, const PolyNode*, EdgeHash> holders;
    for (const SlabHole& kept : work.slabHoles)
        holders.emplace(kept.edge, nullptr);
    std::size_t found = 0;
    for (const PolyNode* node = work.tree.GetFirst(); node && found < holders.size();
         node = node->GetNext()) {
        const PolyNode* holder = isHole(*node) ? node->Parent : node;
        const Path& outline = node->Contour;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const auto at = holders.find(Edge{outline[i], outline[(i + 1) % outline.size()]});
            if (at != holders.end() && !at->second) {
                at->second = holder;
                ++found;
            }
        }
    }
    if (found < holders.size())
        return false;
    work.adopted.clear();
    work.adopted.reserve(work.slabHoles.size());
    for (const SlabHole& kept : work.slabHoles)
        work.adopted.emplace_back(holders.at(kept.edge), kept.hole);
    std::sort(
        work.adopted.begin(), work.adopted.end(),
        [](const AdoptedHole& l, const AdoptedHole& r) { return std::less<>()(l.first, r.first); });
    return true;
}

void swapBack(PolyNode& node) {
    swapAxes(node.Contour);
    std::reverse(node.Contour.begin(), node.Contour.end());
    for (PolyNode* child : node.Childs)
        swapBack(*child);
}

// The union of the pieces (each an outer wound positively and its holes
// negatively), swept the cheaper way, into the leftovers' tree and the holes
// it adopts; what was swept swapped is swapped back with every contour
// reversed, so that outers and holes keep their senses.
bool unitePieces(UnionLeftovers& work) {
    std::vector<Paths>& pieces = work.pieces;
    PolyTree& tree = work.tree;
    const bool swapped = sweepsBetterSwapped(pieces);
    if (swapped) {
        for (Paths& piece : pieces)
            for (Path& path : piece)
                swapAxes(path);
    }
    const auto unite = [&] {
        return work.clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                                    ClipperLib::pftNonZero);
    };
    try {
        if (!addSlicedPaths(work) || !unite())
            return false;
        if (!adoptSlabHoles(work)) {
            // The plain union of the pieces, which needs no slab.
            work.clipper.Clear();
            work.slabHoles.clear();
            work.adopted.clear();
            for (const Paths& piece : pieces)
                work.clipper.AddPaths(piece, ClipperLib::ptSubject, true);
            if (!unite())
                return false;
        }
    } catch (const ClipperLib::clipperException&) {
        return false; // a coordinate out of range
    }
    if (swapped) {
        for (PolyNode* node : tree.Childs)
            swapBack(*node);
        for (const SlabHole& kept : work.slabHoles)
            swapBack(*kept.hole);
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

    // Each region is made ready on its own, in parallel, into its own slot;
    // they are then taken in order, as one loop over them would.
    std::vector<PreparedRegion> prepared(regions.size());
    runInParallel(regions.size(), [&](std::size_t i) {
        prepared[i] = preparedRegion(regions[i], epsilon, minArea);
    });
    std::vector<Paths> pieces;
    pieces.reserve(regions.size());
    std::vector<BlobContourSet> cleaned;
    const BlobContourSet* nestedPiece = nullptr;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (prepared[i].nested)
            nestedPiece = &regions[i];
        for (Paths& paths : prepared[i].pieces)
            pieces.push_back(std::move(paths));
        for (BlobContourSet& piece : prepared[i].cleaned)
            cleaned.push_back(std::move(piece));
    }
    if (pieces.empty())
        return {};
    if (pieces.size() == 1) // one region left: it comes back cleaned, as from its own union
        return cleaned.empty()
                   ? fillContoursWithHoles(nestedPiece->outer, nestedPiece->holes, epsilon, minArea)
                   : cleaned;

    auto leftovers = std::make_shared<UnionLeftovers>();
    leftovers->pieces = std::move(pieces);
    if (!unitePieces(*leftovers))
        return regions;
    TreeCleanup cleanup{&Utilities::instance(), minArea, 0.0, epsilon};
    cleanup.adopted = leftovers->adopted;
    std::vector<std::pair<const PolyNode*, Contour>> nodeContours;
    const std::vector<const PolyNode*> walked = cleanup.walk(leftovers->tree);
    if (pointCount(walked) >= kPointsWorthCleaningAhead)
        cleanup.cleanAhead(walked, nodeContours);
    std::vector<BlobContourSet> united = nestedContourSetsFromTree(leftovers->tree, cleanup);
    // Thousands of small blocks: their freeing need not hold the caller up.
    releaseInPool(std::move(leftovers));
    return united;
}

bool contoursOverlap(const Contour& a, const Contour& b, double minArea) {
    if (a.size() < 3 || b.size() < 3)
        return false;
    const Path pa = toPath64(a);
    const Path pb = toPath64(b);
    if (pa.empty() || pb.empty())
        return false;
    PolyTree tree;
    if (!runBoolean(Paths{pa}, Paths{pb}, ClipperLib::ctIntersection, tree))
        return false;
    double total = 0.0;
    for (const BlobContourSet& region : contourSetsFromTree(tree, minArea, 0.0, 0.0))
        total += absOuterArea(region);
    return total >= minArea;
}

std::vector<BlobContourSet> eraseContours(const std::vector<Contour>& contours,
                                          const QPainterPath& eraser, double minArea) {
    const Paths subjects = toPaths64(contours);
    if (subjects.empty())
        return {};
    const Paths clips = painterPathToPaths64(eraser);
    if (clips.empty()) {
        BlobContourSet unchanged;
        unchanged.outer = contours.front();
        for (size_t i = 1; i < contours.size(); ++i)
            if (contours[i].size() >= 3)
                unchanged.holes.push_back(contours[i]);
        return {unchanged};
    }
    PolyTree tree;
    if (!runBoolean(subjects, clips, ClipperLib::ctDifference, tree))
        return {};
    // Pieces left inside holes (the centre of a ring cut out of a disk) are kept.
    return nestedContourSetsFromTree(tree, TreeCleanup{&Utilities::instance(), minArea, 0.0, 0.0});
}

bool contourSelfIntersects(const Contour& contour) {
    const Contour c = dropNearDuplicates(contour);
    const size_t n = c.size();
    if (n < 4)
        return false;
    constexpr double tol = 1e-9;
    auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (b.y() - o.y()) * (a.x() - o.x()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    auto inBox = [](const QPointF& p, const QPointF& a, const QPointF& b) {
        return p.x() >= std::min(a.x(), b.x()) - tol && p.x() <= std::max(a.x(), b.x()) + tol &&
               p.y() >= std::min(a.y(), b.y()) - tol && p.y() <= std::max(a.y(), b.y()) + tol;
    };
    auto opposite = [](double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); };
    // Only edges whose boxes (widened by the tolerance) share a grid cell can meet.
    const EdgeGrid grid(c, true, tol);
    for (size_t i = 0; i + 1 < n; ++i) {
        const QPointF& q = c[i];
        const QPointF& r = c[i + 1];
        bool meets = false;
        grid.forEachNear(i, [&](size_t k) {
            if (k < i + 2 || (i == 0 && k == n - 1))
                return true; // neighbours share an end point
            const QPointF& s = c[k];
            const QPointF& t = c[(k + 1) % n];
            // Along a curve most edges near each other are not even close.
            if (std::max(q.x(), r.x()) < std::min(s.x(), t.x()) - tol ||
                std::min(q.x(), r.x()) > std::max(s.x(), t.x()) + tol ||
                std::max(q.y(), r.y()) < std::min(s.y(), t.y()) - tol ||
                std::min(q.y(), r.y()) > std::max(s.y(), t.y()) + tol)
                return true;
            const double d1 = cross(s, t, q);
            const double d2 = cross(s, t, r);
            const double d3 = cross(q, r, s);
            const double d4 = cross(q, r, t);
            meets = (opposite(d1, d2) && opposite(d3, d4)) ||
                    (std::fabs(d1) <= tol && inBox(q, s, t)) ||
                    (std::fabs(d2) <= tol && inBox(r, s, t)) ||
                    (std::fabs(d3) <= tol && inBox(s, q, r)) ||
                    (std::fabs(d4) <= tol && inBox(t, q, r));
            return !meets;
        });
        if (meets)
            return true;
    }
    return false;
}

bool contourSplitsIntoRegions(const Contour& contour) {
    const Path path = cleanContour(contour, 0.0);
    if (path.size() < 4)
        return false;
    PolyTree tree;
    if (!runBoolean(Paths{path}, {}, ClipperLib::ctUnion, tree))
        return false;
    return tree.ChildCount() > 1;
}

std::vector<BlobContourSet> offsetContourSets(const std::vector<BlobContourSet>& regions,
                                              double distance) {
    if (distance == 0.0)
        return regions;
    if (!std::isfinite(distance))
        return {};
    const double delta = distance * kUnitsPerPixel;
    // Clipper 1 has no automatic tolerance: this is the one that keeps vertex
    // counts as the offsetter's default would.
    const double arcTolerance = 0.25 * std::log10(2.0 + std::fabs(delta));
    std::vector<BlobContourSet> result;
    for (const BlobContourSet& region : regions) {
        if (region.outer.size() < 3)
            continue;
        std::vector<Contour> contours{region.outer};
        for (Contour hole : region.holes) {
            orientAgainst(hole, region.outer);
            contours.push_back(std::move(hole));
        }
        const Paths paths = toPaths64(contours);
        if (paths.empty()) {
            result.push_back(region);
            continue;
        }
        PolyTree tree;
        try {
            ClipperOffset offsetter(2.0, arcTolerance);
            offsetter.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            offsetter.Execute(tree, delta);
        } catch (const ClipperLib::clipperException&) {
            result.push_back(region);
            continue;
        }
        std::vector<BlobContourSet> candidates = contourSetsFromTree(tree, 0.0, 0.0, 0.0);
        if (candidates.empty()) {
            result.push_back(region);
            continue;
        }
        auto best = std::max_element(candidates.begin(), candidates.end(),
                                     [](const BlobContourSet& a, const BlobContourSet& b) {
                                         return absOuterArea(a) < absOuterArea(b);
                                     });
        result.push_back(std::move(*best));
    }
    return result;
}

QPainterPath nonZeroRegion(const QPainterPath& path) {
    QPainterPath region;
    region.setFillRule(Qt::WindingFill);
    const Paths subjects = painterPathToPaths64(path);
    PolyTree tree;
    if (subjects.empty() || !runBoolean(subjects, {}, ClipperLib::ctUnion, tree))
        return region;
    for (PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        const Contour contour = toContour(node->Contour);
        if (contour.size() < 3)
            continue;
        region.addPolygon(QPolygonF(contour.begin(), contour.end()));
        region.closeSubpath();
    }
    return region;
}

std::vector<BlobContourSet> regionsOfRectOutsidePath(const QRectF& rect, const QPainterPath& path,
                                                     double minArea) {
    const Contour corners{rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    const Paths subjects = toPaths64({corners});
    if (subjects.empty())
        return {};
    const Paths clips = painterPathToPaths64(path);
    if (clips.empty())
        return {BlobContourSet{corners, {}}};
    PolyTree tree;
    if (!runBoolean(subjects, clips, ClipperLib::ctDifference, tree))
        return {};
    return nestedContourSetsFromTree(tree, TreeCleanup{&Utilities::instance(), minArea, 0.0, 0.0});
}

} // namespace ClipperUtil
