// Fill regions on a segment: nesting, merging with fill strokes, repairing
// crossed fills, the fill under a point, and stroke ids across a layer.
#include "geometry/FillRegions.h"

#include "geometry/ClipperUtil.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/PointMath.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeEditGuard.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/StrokePoints.h"
#include "geometry/StrokePolylines.h"
#include "geometry/Utilities.h"
#include "model/DrawingStrokeAttributes.h"
#include "model/FillPaintData.h"
#include "model/Layer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

bool isFillOnlyStroke(const DrawingStroke& stroke, const Figure& figure) {
    return stroke.filled && stroke.closed && stroke.cubics.size() >= 3 &&
           stroke.effectiveThickness(figure.thickness) <= 1e-6;
}

// The index of the region with the largest outer area, the first on ties.
size_t largestRegion(const std::vector<BlobContourSet>& regions) {
    // Fabs makes the contour's direction irrelevant, and starting below zero lets a region of zero
    // area win. An empty list also gives 0, which is no valid index, so callers rule that out
    // first.
    size_t best = 0;
    double bestArea = -1.0;
    for (size_t i = 0; i < regions.size(); ++i) {
        const double area = std::fabs(signedArea(regions[i].outer));
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

ContourStrokeOptions polygonOptions() {
    ContourStrokeOptions options;
    options.mode = ContourStrokeOptions::Polygon;
    options.tolerance = 1.0;
    options.smoothing = 0.5;
    return options;
}

} // namespace

// All or nothing: a single region that is degenerate or lies outside the host returns the input
// list as it was. On success the nested outer contours vanish, as the host already covers them,
// and only their holes live on.
std::vector<BlobContourSet> absorbNestedRegions(const std::vector<BlobContourSet>& regions) {
    if (regions.size() <= 1)
        return regions;
    const size_t main = largestRegion(regions);
    const BlobContourSet& host = regions[main];
    for (size_t i = 0; i < regions.size(); ++i) {
        if (i == main)
            continue;
        const std::vector<QPointF>& outer = regions[i].outer;
        if (outer.size() < 3)
            return regions;
        // One point stands for the whole region: the average of its vertices, not its area
        // centroid. The square (0,0), (10,0), (10,10), (0,10) is tested at (5,5); a side with many
        // more vertices would pull that point towards itself.
        QPointF mean;
        for (const QPointF& p : outer)
            mean += p;
        if (!pointInContour(mean / double(outer.size()), host))
            return regions;
    }
    BlobContourSet merged = host;
    for (size_t i = 0; i < regions.size(); ++i)
        if (i != main)
            merged.holes.insert(merged.holes.end(), regions[i].holes.begin(),
                                regions[i].holes.end());
    return {merged};
}

// Changes the segment while it runs. Strokes absorbed by one region are erased before the next
// region is looked at, so a stroke joins at most one region, the first in list order that overlaps
// it. New regions are not united with each other.
std::vector<BlobContourSet> mergeFillRegionsWithStrokes(const std::vector<BlobContourSet>& regions,
                                                        const Figure& figure, Segment& segment,
                                                        const FillPaintData& paint,
                                                        Utilities* utilities) {
    if (regions.empty())
        return regions;
    // Paints are compared by hash alone, so whatever tells two paints apart has to be part of
    // fillPaintCacheHash.
    const std::uint64_t key = fillPaintCacheHash(paint);
    std::vector<BlobContourSet> result;
    for (const BlobContourSet& region : regions) {
        if (region.outer.size() < 3)
            continue;
        std::vector<BlobContourSet> united{region};
        std::vector<size_t> matched;
        for (size_t i = 0; i < segment.drawingStrokes.size(); ++i) {
            const DrawingStroke& stroke = segment.drawingStrokes[i];
            // The paint key first: strokes of another paint cost one hash.
            if (!isFillOnlyStroke(stroke, figure) ||
                fillPaintCacheHash(stroke.effectiveFillPaint(figure)) != key)
                continue;
            const std::optional<BlobContourSet> world =
                drawingStrokeWorldContours(figure, segment, stroke, nullptr, utilities);
            // The test is against the new region itself, not the growing union: a stroke that
            // touches only another matched stroke stays in the segment. Outer contours alone are
            // compared, holes play no part.
            if (world && ClipperUtil::contoursOverlap(world->outer, region.outer, 4.0)) {
                united.push_back(*world);
                matched.push_back(i);
            }
        }
        if (matched.empty()) {
            result.push_back(region);
            continue;
        }
        // Erasing from the back keeps the smaller indices valid. With 1 and 4 matched, 4 goes
        // first and 1 still names the same stroke; the other way round, 4 would name the stroke
        // after it.
        for (auto it = matched.rbegin(); it != matched.rend(); ++it)
            segment.drawingStrokes.erase(segment.drawingStrokes.begin() + long(*it));
        for (BlobContourSet& piece : ClipperUtil::unionContourSets(united, 0.75, 4.0))
            if (piece.outer.size() >= 3)
                result.push_back(std::move(piece));
    }
    return result;
}

// Works through each segment in three steps: flatten a filled stroke, rebuild it if its outline
// crosses itself, and put the result back in drawing space. Strokes with an outline thickness are
// handled too, as only the fill and closed flags and the number of cubics are tested.
void repairSelfIntersectingFills(Figure& figure, Utilities* utilities) {
    if (!utilities || strokeEditGuardActive())
        return;
    bool anyReplaced = false;
    for (Segment& segment : figure.segments) {
        if (segment.drawingStrokes.empty())
            continue;
        // Taken once before the strokes are touched and used for all of them, so the rest bounds
        // are resynced only after the stroke loop has finished.
        const DrawingAnchorMapping mapping =
            segment.hasDrawingReferenceRect()
                ? computeDrawingAnchorMapping(figure, segment, utilities)
                : DrawingAnchorMapping{};
        // A drawing laid along a spine has no inverse placement here: its fills
        // are repaired in drawing space, where they are stored.
        const bool inkPlaced = utilities->hasInkPlacement(figure, segment);
        bool replaced = false;
        for (DrawingStroke& stroke : segment.drawingStrokes) {
            if (!stroke.filled || !stroke.closed || stroke.cubics.size() <= 2)
                continue;
            DrawingRenderOptions local;
            local.inkPlaced = true;
            local.localSpace = true;
            const auto polylines =
                inkPlaced
                    ? drawingStrokePolylines(figure, stroke, &segment, nullptr, local, FlattenFine)
                    : drawingStrokeWorldPolylines(figure, segment, stroke, nullptr, utilities);
            if (polylines.empty() || polylines.front().size() < 3)
                continue;
            // The first polyline is the outer contour and the rest are holes.
            const std::vector<QPointF>& outer = polylines.front();
            // Fills that do not cross themselves leave here with their original curves; only
            // crossed ones are replaced by a stroke built from flattened points.
            if (!ClipperUtil::contourSplitsIntoRegions(outer) &&
                !ClipperUtil::contourSelfIntersects(outer))
                continue;
            std::vector<std::vector<QPointF>> holes;
            for (size_t i = 1; i < polylines.size(); ++i)
                if (polylines[i].size() >= 3)
                    holes.push_back(polylines[i]);
            const std::vector<BlobContourSet> regions =
                ClipperUtil::fillContoursWithHoles(outer, holes, 0.35, 1.0);
            if (regions.empty())
                continue;
            // Only the largest piece survives. A figure eight with lobes of area 30 and 12 keeps
            // the lobe of 30, and the smaller one is dropped.
            DrawingStroke rebuilt =
                strokeFromContours(regions[largestRegion(regions)], stroke, polygonOptions());
            if (rebuilt.cubics.empty())
                continue;
            // World polylines gave world points, which have to return to drawing space before they
            // are stored. Ink-placed strokes were flattened in drawing space, so mapping them
            // would shift them a second time.
            if (mapping.valid && !inkPlaced)
                forEachStrokePoint(
                    rebuilt, [&](QPointF& p) { p = mapWorldPointToDrawing(mapping, p, &segment); });
            rebuilt.strokeId = stroke.strokeId;
            stroke = std::move(rebuilt);
            replaced = true;
        }
        if (replaced && segment.hasDrawingReferenceRect() && !segment.drawingStrokes.empty())
            resyncInkRestBoundsIfNeeded(figure, segment, utilities, true);
        anyReplaced = anyReplaced || replaced;
    }
    if (anyReplaced)
        figure.invalidateRenderCache();
}

std::int64_t filledStrokeAt(const Figure& figure, const QPointF& point, double,
                            const WobbleKey* wobble, Utilities* utilities) {
    // Both loops run backwards because later segments and later strokes lie on top; the first hit
    // is therefore the topmost one, and a later segment beats any stroke of an earlier one.
    for (size_t si = figure.segments.size(); si-- > 0;) {
        const Segment& segment = figure.segments[si];
        for (size_t k = segment.drawingStrokes.size(); k-- > 0;) {
            const DrawingStroke& stroke = segment.drawingStrokes[k];
            if (!stroke.filled)
                continue;
            if (polylinesContainPoint(
                    drawingStrokeWorldPolylines(figure, segment, stroke, wobble, utilities), point))
                return std::int64_t((std::uint64_t(k) << 32) | std::uint32_t(segment.id));
        }
    }
    return -1;
}

void assignLayerStrokeIds(Layer& layer) {
    // A set, since the same figure id turns up in many frames and must be processed once.
    std::set<int> figureIds;
    for (auto& [frameNumber, frame] : layer.frames)
        for (const Figure& figure : frame.figures)
            if (figureHasDrawingStrokes(figure))
                figureIds.insert(figure.id);
    for (int id : figureIds) {
        // The frames are kept in ascending order.
        std::vector<Figure*> keys;
        for (auto& [frameNumber, frame] : layer.frames)
            for (Figure& figure : frame.figures)
                if (figure.id == id &&
                    std::any_of(figure.segments.begin(), figure.segments.end(),
                                [](const Segment& s) { return !s.drawingStrokes.empty(); })) {
                    // At most one figure per frame is taken for an id. Frames where it has no
                    // strokes are left out, so a key is matched with the last earlier key that had
                    // some. The pointers stay valid because no frame or figure is added or removed
                    // here.
                    keys.push_back(&figure);
                    break;
                }
        if (keys.empty())
            continue;
        for (Segment& segment : keys.front()->segments)
            if (isDrawingSegment(segment))
                for (DrawingStroke& stroke : segment.drawingStrokes)
                    stroke.ensureStrokeId();
        // The order matters: each key must have its ids before the next one reads them. With keys
        // A, B and C, A gets ids above, B takes them from A, then C from B.
        for (size_t i = 1; i < keys.size(); ++i)
            carryDrawingStrokeIds(*keys[i], *keys[i - 1]);
    }
}
