// The bucket: the area enclosed by the linework under a click becomes a
// filled stroke below that linework, or recolours the fill clicked.
#include "core/canvasedit/BucketFill.h"

#include "brushes/BrushIdKinds.h"
#include "color/ToolFillPaint.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/ToolColorSlot.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/BucketBarriers.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/PressEdits.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/ClipperUtil.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/FigureOutline.h"
#include "geometry/FillRegions.h"
#include "geometry/PointMath.h"
#include "geometry/RegionTracing.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/FigureFx.h"
#include "model/Frame.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

// Tells the open space around the linework from an enclosed area. Testing the contour's points is
// enough, because the open space is bounded by the rectangle itself and so has points at its
// corners; the 0.5 tolerance allows for rounded coordinates.
bool contourTouchesRect(const std::vector<QPointF>& contour, const QRectF& rect) {
    return std::any_of(contour.begin(), contour.end(), [&](const QPointF& p) {
        return std::fabs(p.x() - rect.left()) < 0.5 || std::fabs(p.x() - rect.right()) < 0.5 ||
               std::fabs(p.y() - rect.top()) < 0.5 || std::fabs(p.y() - rect.bottom()) < 0.5;
    });
}

// Absolute areas make the winding of outline and holes irrelevant: an outline of 100 with a hole
// of 20 gives 80.
double regionArea(const BlobContourSet& region) {
    double area = std::fabs(signedArea(region.outer));
    for (const std::vector<QPointF>& hole : region.holes)
        area -= std::fabs(signedArea(hole));
    return area;
}

// Signed areas are summed before the absolute value is taken, so a subpath wound against the
// others is subtracted: 100 and -20 give 80, while two subpaths wound alike would give 120.
double pathArea(const QPainterPath& path) {
    double sum = 0.0;
    for (const QPolygonF& polygon : path.toSubpathPolygons())
        sum += signedArea(std::vector<QPointF>(polygon.begin(), polygon.end()));
    return std::fabs(sum);
}

// Grown from the first point by plain minimum and maximum, so a flat outline keeps its length. An
// empty outline gives a null rectangle, which a union ignores.
QRectF polylineBounds(const std::vector<QPointF>& points) {
    if (points.empty())
        return {};
    double left = points.front().x(), right = left;
    double top = points.front().y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Mask pixels to scene points, thinned to at most 1500 points about a unit
// apart. An outline along the last column or row reaches the image's edge.
std::vector<QPointF> maskOutlineInScene(const PixelContour& pixels, int w, int h) {
    std::vector<QPointF> scene;
    scene.reserve(pixels.size());
    // Undoes the seed mapping of rasterBucketFill: with w = 1920, column 960 becomes x = 0. Column
    // 1919 becomes 959 + 1 = 960, the scene's right edge, where plain subtraction would leave a
    // strip one unit wide.
    for (const QPoint& p : pixels)
        scene.emplace_back(p.x() - w * 0.5 + (p.x() == w - 1 ? 1 : 0),
                           p.y() - h * 0.5 + (p.y() == h - 1 ? 1 : 0));
    std::vector<QPointF> spaced = resamplePolylineByArcLength(scene, 1.0);
    if (spaced.size() > 1500) {
        const std::size_t step = std::max<std::size_t>(spaced.size() / 1500, 1);
        std::vector<QPointF> thinned;
        for (std::size_t i = 0; i < spaced.size(); i += step)
            thinned.push_back(spaced[i]);
        spaced = std::move(thinned);
    }
    return spaced;
}

// Points on the linework near the fill, with half the ink width there.
struct LineWidthSample {
    QPointF point;
    double halfWidth = 0.0;
};

// Only the figures that bound the fill are sampled, when they are known: far
// linework says nothing about the lines around it.
std::vector<LineWidthSample> gatherLineWidthSamples(Utilities& utilities, const Frame& frame,
                                                    const std::vector<int>& figureIds) {
    std::vector<LineWidthSample> samples;
    for (const Figure& figure : frame.figures) {
        if (!figure.text().isEmpty() ||
            (!figureIds.empty() &&
             std::find(figureIds.begin(), figureIds.end(), figure.id) == figureIds.end()))
            continue;
        for (const SampleChain& chain :
             sampleFigureDrawing(figure, figure.drawingStrokeSmoothing, &utilities)) {
            // Long chains are thinned: 640 samples give a step of 10 and 64 entries. Below 128
            // samples the step is 1 and all of them are looked at.
            const std::size_t step = std::max<std::size_t>(chain.size() / 64, 1);
            // Ink with a half width under 0.2 is left out, as it would pull the median in
            // fillGrowth towards zero.
            for (std::size_t i = 0; i < chain.size(); i += step)
                if (chain[i].width / 2 >= 0.2)
                    samples.push_back({{chain[i].x, chain[i].y}, chain[i].width / 2});
        }
        for (const Segment& segment : figure.segments) {
            // Drawn strokes were sampled above, so this loop is for limbs; placeholders, pictures
            // and clips are passed over.
            if (segment.polyfillPlaceholder || !segment.drawingStrokes.empty() ||
                segment.imageGroupId >= 0 || segment.segGroupId >= 0)
                continue;
            const double e = segment.thickness * figure.thickness * figure.scale;
            const QPainterPath path = utilities.segmentPath(figure, segment).path;
            if (path.isEmpty() || e / 2 < 0.2)
                continue;
            // The spacing follows the width but is at least 6: a limb 200 long and 10 wide uses
            // max(3.5, 6) = 6 and gets ceil(33.3) = 34 points. The bounds of 4 and 64 keep short
            // limbs represented and long ones cheap.
            const int n =
                std::clamp(int(std::ceil(path.length() / std::max(e * 0.35, 6.0))), 4, 64);
            // i / n stops short of 1, so the start of a closed path is not sampled twice.
            for (int i = 0; i < n; ++i)
                samples.push_back({path.pointAtPercent(double(i) / n), e / 2});
        }
    }
    return samples;
}

// How far a fill grows to reach under the lines around it: the median ink
// half width along its outline, 1.25 when that cannot be told.
double fillGrowth(const std::vector<LineWidthSample>& samples, const std::vector<QPointF>& outer) {
    if (samples.empty() || outer.empty())
        return 1.25;
    QRectF box;
    for (const QPointF& p : outer)
        box |= QRectF(p, QSizeF(1e-9, 1e-9));
    // Caps the growth at 45% of the smaller side, so that a narrow region is not swamped: a 10 by
    // 40 region with a median of 6 grows by 4.5. A cap of 1.25 or less is ignored at the end, and
    // the clamped median is used as it is.
    const double m = 0.45 * std::min(box.width(), box.height());
    const std::size_t n = outer.size();
    // Probes about 48 points at most: 480 outline points give a step of 10, while an outline of 48
    // or fewer is visited point by point.
    const std::size_t k = n > 48 ? 48 : n > 7 ? n : 8;
    const double step = std::max(double(n) / double(k), 1.0);
    std::vector<double> values;
    for (double at = 0; std::size_t(at) < n; at += step) {
        const QPointF probe = outer[std::size_t(at)];
        double best = -1.0;
        double bestHalf = 0.0;
        for (const LineWidthSample& sample : samples) {
            const double d = std::hypot(sample.point.x() - probe.x(), sample.point.y() - probe.y());
            // A line counts for this probe when the probe lies within its ink or up to 4 units
            // beyond it; of those, the nearest centre wins.
            if (d <= sample.halfWidth + 4 && (best < 0 || d < best)) {
                best = d;
                bestHalf = sample.halfWidth;
            }
        }
        // The growth needed is the distance to the line's centre, held to its half width: a probe
        // 2.5 from the centre of a line with half width 3 gives 2.5. Probes with no line nearby
        // add nothing.
        if (best >= 0)
            values.push_back(std::min(best, bestHalf));
    }
    // With fewer than three measurements a single stray line could decide the result, hence the
    // default.
    if (values.size() < 3)
        return 1.25;
    // Reading the middle value needs no full sort. For an even count this is the upper of the two
    // middle values.
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    const double c = std::clamp(values[values.size() / 2], 1.25, 280.0);
    return m > 1.25 ? std::min(m, c) : c;
}

// createBucketFill uses this to choose the figures a new fill has to go beneath. Limbs, pictures
// and clips count as lines, and so does a drawn stroke that is not filled; placeholders do not.
bool holdsLines(const Figure& figure) {
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        if (segment.drawingStrokes.empty() || segment.imageGroupId >= 0 || segment.segGroupId >= 0)
            return true;
        for (const DrawingStroke& stroke : segment.drawingStrokes)
            if (!stroke.filled)
                return true;
    }
    return false;
}

// One opaque colour, no texture, no gradient: a gradient is laid out over each
// fill's own bounds, so only such a paint looks the same on a smaller fill.
bool plainOpaqueFill(const DrawingStroke& stroke, const Figure& figure) {
    // Alpha has to be 255, since a translucent fill laid over the same colour would change the
    // result. The thickness must be practically zero, as fillStrokeStyle makes it, so that no
    // border shows along the edge.
    const FillPaintData paint = stroke.effectiveFillPaint(figure);
    const int brush = stroke.effectiveBrushSettings(figure.brush).brushIndex;
    return stroke.filled && stroke.effectiveThickness(figure.thickness) <= 1e-6 &&
           paint.paint.stops.size() == 1 && paint.paint.firstColor().alpha() == 255 &&
           paint.texture.textureId <= 0 && !isStampBrushId(brush) && !isTextureBrushId(brush);
}

// Whether the fill `added` over `region` (scene space), drawn directly above the
// fill `under` of the figure, would leave every pixel as it is: both of one
// opaque colour, and the region inside the fill under it. A figure with effects
// or wobble draws its fill otherwise than a plain one would.
bool fillShowsAlready(const Figure& figure, const Segment& segment, const DrawingStroke& under,
                      const DrawingStroke& added, const BlobContourSet& region,
                      Utilities& utilities) {
    // Effects and paint are compared first, so the contours are computed just for fills that could
    // match. Effects that are switched off do not count.
    if (figure.wobble ||
        std::any_of(figure.fxStack.begin(), figure.fxStack.end(),
                    [](const FigureFx& fx) { return fx.enabled; }) ||
        !plainOpaqueFill(under, figure) || !plainOpaqueFill(added, figure) ||
        under.effectiveFillPaint(figure).paint.firstColor() !=
            added.effectiveFillPaint(figure).paint.firstColor())
        return false;
    const std::optional<BlobContourSet> cover =
        drawingStrokeWorldContours(figure, segment, under, nullptr, &utilities);
    if (!cover || cover->outer.size() < 3)
        return false;
    // The cover is the fill's area with its holes open. The region's outline is cut by it, and
    // nothing left over means the region is covered. The region's own holes are ignored, which can
    // turn a yes into a no, but not the reverse.
    QPainterPath coverPath;
    coverPath.addPolygon(QPolygonF(QList<QPointF>(cover->outer.begin(), cover->outer.end())));
    for (std::vector<QPointF> hole : cover->holes) {
        // Wound against the outline, so that the non-zero rule leaves the hole open.
        ClipperUtil::orientAgainst(hole, cover->outer);
        coverPath.addPolygon(QPolygonF(QList<QPointF>(hole.begin(), hole.end())));
    }
    // Slivers under half a square unit come from tracing both outlines.
    return ClipperUtil::eraseContours({region.outer}, coverPath, 0.5).empty();
}

// Where fills go in a segment: under its first line stroke.
int firstLineStroke(const Segment& segment) {
    // For the strokes fill, fill, line the result is 2. Without a line stroke it is the stroke
    // count, so a fill inserted there goes on top of the other fills.
    const auto& strokes = segment.drawingStrokes;
    return int(std::find_if(strokes.begin(), strokes.end(),
                            [](const DrawingStroke& s) { return !s.filled; }) -
               strokes.begin());
}

// The fill hit, when its figure is drawn as nothing but its fills and that
// stroke comes last: a figure stacked just above lies directly on it.
const DrawingStroke* lastFillOfFillFigure(const Figure& figure, const BucketFillHit& hit) {
    // A second segment, a polyfill, text or a later stroke could be drawn between the clicked fill
    // and the figure above it, so these cases give null and the new fill is made after all.
    if (hit.polyfillId != -1 || hit.strokeIndex < 0 || figure.segments.size() != 1 ||
        !figure.polyfills.empty() || !figure.text().isEmpty())
        return nullptr;
    const Segment& segment = figure.segments.front();
    if (segment.id != hit.segmentId || segment.imageGroupId >= 0 || segment.segGroupId >= 0 ||
        segment.clipMaskOnly || hit.strokeIndex + 1 != int(segment.drawingStrokes.size()))
        return nullptr;
    return &segment.drawingStrokes.back();
}

} // namespace

bool pointInPolygon(const std::vector<QPointF>& polygon, QPointF p) {
    if (polygon.size() < 3)
        return false;
    QRectF box;
    for (const QPointF& q : polygon)
        box |= QRectF(q, QSizeF(1e-9, 1e-9));
    if (p.x() < box.left() || p.x() > box.right() || p.y() < box.top() || p.y() > box.bottom())
        return false;
    // Counts the edges crossed to the right of p; an odd count means inside. In a square from (0,
    // 0) to (10, 10), the point (5, 5) passes the edge at x = 10 but not the one at x = 0. Using <
    // for both ends puts a vertex level with p on one side, so an outline passing through that
    // level there is not counted twice.
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[j];
        if ((p.y() < a.y()) != (p.y() < b.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y() + 1e-12) + a.x())
            inside = !inside;
    }
    return inside;
}

// Finds the smallest area around the click that the barrier, with its gaps bridged, closes off.
// searchRect is widened in place, and loops is emptied because its contents move into the
// candidates, so the caller must gather loops again before another call.
std::optional<BlobContourSet> findEnclosedRegion(const QPainterPath& barrier,
                                                 const std::vector<BucketGapEnd>& gapEnds,
                                                 double gapSize, QRectF& searchRect, QPointF click,
                                                 std::vector<BlobContourSet>& loops) {
    QPainterPath path = barrier;
    path.setFillRule(Qt::WindingFill);
    if (gapSize > 0) {
        // Open ends close enough to each other are bridged.
        QPainterPathStroker stroker;
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // Every pair is tried, including the two ends of one stroke, so an almost closed curve can
        // close itself.
        for (std::size_t i = 0; i < gapEnds.size(); ++i)
            for (std::size_t j = i + 1; j < gapEnds.size(); ++j) {
                const QPointF a(gapEnds[i].x, gapEnds[i].y);
                const QPointF b(gapEnds[j].x, gapEnds[j].y);
                if (std::hypot(a.x() - b.x(), a.y() - b.y()) > gapSize)
                    continue;
                QPainterPath line(a);
                line.lineTo(b);
                // The radii are half widths, so their sum is the mean of the two line widths: ends
                // 6 and 2 wide have radii 3 and 1 and get a bridge 4 wide.
                stroker.setWidth(std::max(gapEnds[i].radius + gapEnds[j].radius, 0.2));
                path.addPath(stroker.createStroke(line));
            }
    }
    // The rectangle has to hold the whole barrier: if its edge cut through a closed line, the area
    // inside would touch the edge and be rejected as open.
    if (const QRectF bounds = path.controlPointRect(); !bounds.isEmpty())
        searchRect |= bounds;
    searchRect |= QRectF(click, QSizeF(1, 1));
    // The margin of 8 keeps the linework well clear of the 0.5 tolerance in contourTouchesRect, so
    // contact with the edge means the open space outside.
    searchRect.adjust(-8, -8, 8, 8);
    std::vector<BlobContourSet> candidates =
        ClipperUtil::regionsOfRectOutsidePath(searchRect, path, 1.0);
    for (BlobContourSet& loop : loops)
        if (loop.outer.size() >= 3)
            candidates.push_back(std::move(loop));
    loops.clear();
    std::optional<BlobContourSet> best;
    double bestArea = 0.0;
    for (BlobContourSet& candidate : candidates) {
        if (candidate.outer.size() < 3 || !pointInPolygon(candidate.outer, click) ||
            contourTouchesRect(candidate.outer, searchRect))
            continue;
        // A click in a hole belongs to what lies inside the hole, such as the interior of a
        // smaller ring, and not to the area around it.
        if (std::any_of(candidate.holes.begin(), candidate.holes.end(), [&](const auto& hole) {
                return hole.size() >= 3 && pointInPolygon(hole, click);
            }))
            continue;
        // Holes are not subtracted: loops carry none, so comparing outlines treats both kinds of
        // candidate alike.
        const double area = std::fabs(signedArea(candidate.outer));
        if (!best || area < bestArea) {
            bestArea = area;
            best = std::move(candidate);
        }
    }
    return best;
}

BucketFill::BucketFill(Hub& hub)
    : m_hub(hub) {}

BucketFillHit BucketFill::bucketFillHitAt(QPointF point) const {
    BucketFillHit hit;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key || !m_hub.utilities)
        return hit;
    // Both loops run backwards, so the topmost fill under the point wins. Within a figure,
    // polyfills are tried before drawn strokes.
    for (auto figure = key->figures.rbegin(); figure != key->figures.rend(); ++figure) {
        for (auto polyfill = figure->polyfills.rbegin(); polyfill != figure->polyfills.rend();
             ++polyfill)
            if (figureOutlinePath(*figure, polyfill->segmentIds, *m_hub.utilities).contains(point))
                return {figure->id, -1, -1, polyfill->id};
        if (!figureHasDrawingStrokes(*figure))
            continue;
        // The result packs two numbers and is negative when nothing is hit: (2 << 32) + 5 unpacks
        // to 5 from the low half and 2 from the high half.
        const std::int64_t found = filledStrokeAt(*figure, point, figure->drawingStrokeSmoothing,
                                                  nullptr, m_hub.utilities);
        if (found >= 0)
            return {figure->id, int(found & 0xffffffff), int(found >> 32), -1};
    }
    return hit;
}

// Returns 0 when the hit cannot be resolved, which bucketFill takes as a reason to recolour
// instead of adding a fill.
double BucketFill::bucketFillHitArea(const BucketFillHit& hit) const {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure = key && hit.isHit() ? key->findFigure(hit.figureId) : nullptr;
    if (!figure || !m_hub.utilities)
        return 0.0;
    if (hit.polyfillId != -1) {
        const int index = figure->polyfillIndex(hit.polyfillId);
        return index < 0
                   ? 0.0
                   : pathArea(figureOutlinePath(*figure,
                                                figure->polyfills[std::size_t(index)].segmentIds,
                                                *m_hub.utilities));
    }
    const Segment* segment = figure->drawingTargetSegment(hit.segmentId);
    // The hit holds ids and an index, not pointers, so they are checked against the figure as it
    // is now.
    if (!segment || hit.strokeIndex < 0 || hit.strokeIndex >= int(segment->drawingStrokes.size()))
        return 0.0;
    const std::optional<BlobContourSet> contours = drawingStrokeWorldContours(
        *figure, *segment, segment->drawingStrokes[std::size_t(hit.strokeIndex)], nullptr,
        m_hub.utilities);
    return contours ? regionArea(*contours) : 0.0;
}

// Returns true when the click has been dealt with, even if nothing had to change, and false when
// the hit does not name a fill on the current key. The hit is resolved and its paint compared
// first, so an undo step opens just for a real change.
bool BucketFill::recolorBucketFillHit(const BucketFillHit& hit) {
    const int layer = m_hub.currentLayer;
    const int keyFrame = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, layer, keyFrame);
    Figure* figure = key && hit.isHit() ? key->findFigure(hit.figureId) : nullptr;
    if (!figure)
        return false;
    const ToolSettingsService& settings = m_hub.toolSettings();
    const FillPaintData fill = settings.toolColorSlot(BucketSlot).fill;
    const SwatchLink link = settings.toolFillLinks[BucketSlot];
    Polyfill* polyfill = nullptr;
    DrawingStroke* stroke = nullptr;
    if (hit.polyfillId != -1) {
        const int index = figure->polyfillIndex(hit.polyfillId);
        if (index < 0)
            return false;
        polyfill = &figure->polyfills[std::size_t(index)];
    } else {
        Segment* segment = figure->drawingTargetSegment(hit.segmentId);
        if (!segment || hit.strokeIndex < 0 ||
            hit.strokeIndex >= int(segment->drawingStrokes.size()))
            return false;
        stroke = &segment->drawingStrokes[std::size_t(hit.strokeIndex)];
    }
    // The fill already shows the paint: the click is taken, and nothing is
    // edited, so neither an undo step nor the modified mark.
    if (polyfill ? !toolFillPaintChangesPolyfill(*polyfill, fill, link)
                 : !toolFillPaintChangesStroke(*stroke, *figure, fill, link))
        return true;
    Undo* undo = Undo::instance();
    undo->beginFrameEdit(*key, keyFrame, layer);
    if (polyfill)
        applyToolFillPaintToPolyfill(*polyfill, fill, link);
    else
        applyToolFillPaintToStroke(*stroke, fill, link);
    // What is cached for the figure still shows the old paint, so it is dropped before the figure
    // is built again.
    figure->invalidateRenderCache();
    m_hub.frames().invalidateMeshCache(layer, figure->id);
    m_hub.buildFigure(*key, layer, figure->id);
    undo->commitFrameEdit(*key);
    m_hub.refreshAfterEdit(keyFrame);
    return true;
}

// Tries the vector outlines first and hands over to rasterBucketFill when a figure cannot give
// them. A region found then either recolours the fill under the click or becomes a new fill
// through createBucketFill; with no region, a click on a fill still recolours it. The result says
// whether the click was handled.
bool BucketFill::bucketFill(QPointF point) {
    const double w = m_hub.sceneWidth;
    const double h = m_hub.sceneHeight;
    if (w <= 0 || h <= 0 || !m_hub.utilities)
        return false;
    const BucketFillHit hit = bucketFillHitAt(point);
    const auto noRegion = [&] { return hit.isHit() && recolorBucketFillHit(hit); };
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return rasterBucketFill(point, hit);
    const ToolSettingsService& settings = m_hub.toolSettings();
    QRectF search = QRectF(-w / 2, -h / 2, w, h) | QRectF(point, QSizeF(1, 1));
    // A 1920 by 1080 scene gets max(480, 400) = 480 on each side, an 800 by 600 one gets 400.
    const double margin = std::max(0.25 * std::max(w, h), 400.0);
    search.adjust(-margin, -margin, margin, margin);

    std::optional<BlobContourSet> region;
    std::vector<int> barrierIds;
    bool culled = false;
    // The first pass leaves out strokes far from the search rectangle. If it finds no region and
    // did leave some out, one of them might close the area, so the second pass takes everything.
    for (const bool cull : {true, false}) {
        if (!cull && !culled)
            break;
        QPainterPath barrier;
        barrier.setFillRule(Qt::WindingFill);
        std::vector<BucketGapEnd> gapEnds;
        std::vector<BlobContourSet> loops;
        // A second pass gathers afresh; ids kept from the first would appear twice.
        barrierIds.clear();
        const QRectF cullRect = search;
        for (const Figure& figure : key->figures) {
            // Growth in either container shows that the figure added something. The ids collected
            // this way later pick the lines measured for fillGrowth and the new figure's place in
            // the stack.
            const int elements = barrier.elementCount();
            const std::size_t loopCount = loops.size();
            // Pictures, clips and brushed limbs have no vector outline: the
            // rendered frame decides instead.
            if (gatherFigureBarrierOutlines(*m_hub.utilities, figure, barrier,
                                            settings.bucketGapSize > 0 ? &gapEnds : nullptr, &loops,
                                            settings.bucketHairlines, cull ? &cullRect : nullptr,
                                            cull ? &culled : nullptr) ==
                BucketBarrierGatherStatus::Unsupported)
                return rasterBucketFill(point, hit);
            if (barrier.elementCount() != elements || loops.size() != loopCount)
                barrierIds.push_back(figure.id);
        }
        region = findEnclosedRegion(barrier, gapEnds, settings.bucketGapSize, search, point, loops);
        if (region)
            break;
    }
    if (!region)
        return noRegion();
    if (hit.isHit()) {
        // With a hit area of 1000, a region of 600 exceeds 490 and recolours the fill, while one
        // of 300 becomes a fill of its own.
        const double hitArea = bucketFillHitArea(hit);
        // Clicking a fill means that fill unless the area found is clearly smaller.
        if (hitArea <= 0 || regionArea(*region) > 0.49 * hitArea)
            return recolorBucketFillHit(hit);
    }
    // The outline must come first, as createBucketFill reads the rest as holes. With holes
    // switched off, the fill covers the islands as well.
    std::vector<std::vector<QPointF>> contours{region->outer};
    if (settings.bucketHoles)
        contours.insert(contours.end(), region->holes.begin(), region->holes.end());
    return createBucketFill(contours, hit, barrierIds) != -1;
}

// Works on the rendered frame: it floods from the clicked pixel, traces the flooded area and
// converts the outline to scene units. A failure before createBucketFill falls back to recolouring
// the hit, or gives false when there is none.
bool BucketFill::rasterBucketFill(QPointF point, const BucketFillHit& hit) {
    const auto noRegion = [&] { return hit.isHit() && recolorBucketFillHit(hit); };
    const int w = m_hub.sceneWidth;
    const int h = m_hub.sceneHeight;
    OffscreenRender* render = m_hub.exports().offscreen();
    if (!render)
        return noRegion();
    const QRectF hitBounds = bucketFillHitBounds(hit);
    // The flag is up just while the mask is drawn and is lowered before the null test, so a failed
    // render does not leave it set.
    renderingBucketMask = true;
    const QImage mask =
        render->drawBucketMaskOnImage(m_hub.playback().playhead, m_hub.currentLayer, true);
    renderingBucketMask = false;
    if (mask.isNull())
        return noRegion();
    // The mask's origin is its top left corner and the scene's is its centre, so in a 1920 by 1080
    // scene the point (0, 0) seeds pixel (960, 540).
    const QPoint seed(int(std::lround(w * 0.5 + point.x())), int(std::lround(h * 0.5 + point.y())));
    const QImage flood = floodRegion(mask, seed);
    if (flood.isNull())
        return noRegion();
    // The widened flood is used for tracing, but the border test further down takes the flood
    // itself, so widening alone does not count as touching the border.
    const PixelContour outline = traceRegionContour(dilateMask(flood, 2));
    const std::vector<QPointF> outer = maskOutlineInScene(outline, w, h);
    if (outer.size() < 3)
        return noRegion();
    if (hit.isHit()) {
        // Clicking a fill means that fill unless the area found is clearly smaller.
        const QRectF bounds = polylineBounds(outer);
        // Both sides must be at 0.7 or less, which puts the box at 0.49 of the area, in step with
        // bucketFill. For a hit of 100 by 100, a flood of 60 by 60 becomes a new fill, while 60 by
        // 80 recolours. An empty hit box also recolours.
        if (hitBounds.width() <= 0 || hitBounds.height() <= 0 ||
            bounds.width() > 0.7 * hitBounds.width() || bounds.height() > 0.7 * hitBounds.height())
            return recolorBucketFillHit(hit);
    }
    std::vector<std::vector<QPointF>> contours{outer};
    if (m_hub.toolSettings().bucketHoles)
        for (const PixelContour& hole : findHoleContours(flood, mask, outline)) {
            std::vector<QPointF> inScene = maskOutlineInScene(hole, w, h);
            if (inScene.size() >= 3)
                contours.push_back(std::move(inScene));
        }
    // A flood that reaches the border ran out of the frame's linework.
    if (maskTouchesBorder(flood))
        return noRegion();
    // No bounding figures are known here, so line widths are measured over all figures without
    // text. A new figure then gets a worked-out place in the stack just when a fill was hit or the
    // fill goes behind.
    return createBucketFill(contours, hit, {}) != -1;
}

// Used by rasterBucketFill to compare sizes; a hit that cannot be resolved gives an empty box,
// which leads to recolouring there.
QRectF BucketFill::bucketFillHitBounds(const BucketFillHit& hit) const {
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure = key && hit.isHit() ? key->findFigure(hit.figureId) : nullptr;
    if (!figure || !m_hub.utilities)
        return {};
    if (hit.polyfillId != -1) {
        const int index = figure->polyfillIndex(hit.polyfillId);
        return index < 0
                   ? QRectF()
                   : figureOutlinePath(*figure, figure->polyfills[std::size_t(index)].segmentIds,
                                       *m_hub.utilities)
                         .boundingRect();
    }
    const Segment* segment = figure->drawingTargetSegment(hit.segmentId);
    if (!segment || hit.strokeIndex < 0 || hit.strokeIndex >= int(segment->drawingStrokes.size()))
        return {};
    const std::optional<BlobContourSet> contours = drawingStrokeWorldContours(
        *figure, *segment, segment->drawingStrokes[std::size_t(hit.strokeIndex)], nullptr,
        m_hub.utilities);
    if (!contours)
        return {};
    QRectF bounds = polylineBounds(contours->outer);
    for (const std::vector<QPointF>& hole : contours->holes)
        bounds |= polylineBounds(hole);
    return bounds;
}

// Returns the id of the figure that shows the fill, or -1 if none could be made. The contours are
// combined, grown beneath the lines and turned into a stroke, which joins the figure of the
// current drawing session if there is one and otherwise a new figure. When the fill would make no
// visible difference, the id of the existing figure comes back and nothing is edited.
int BucketFill::createBucketFill(const std::vector<std::vector<QPointF>>& contours,
                                 const BucketFillHit& hit, const std::vector<int>& barrierIds) {
    if (contours.empty() || contours.front().size() < 3 || !m_hub.utilities)
        return -1;
    Utilities& utilities = *m_hub.utilities;
    const int layer = m_hub.currentLayer;
    const int keyFrame = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, layer, keyFrame);
    if (!key)
        return -1;
    std::vector<std::vector<QPointF>> holes;
    for (std::size_t i = 1; i < contours.size(); ++i)
        if (contours[i].size() >= 3)
            holes.push_back(contours[i]);
    const std::vector<BlobContourSet> regions =
        ClipperUtil::fillContoursWithHoles(contours.front(), holes, 0.75, 1.0);
    if (regions.empty())
        return -1;
    // Measured along the outline as it was found, before growing, since that is where the edge of
    // the ink runs.
    const double growth =
        fillGrowth(gatherLineWidthSamples(utilities, *key, barrierIds), contours.front());
    const std::vector<BlobContourSet> grown = ClipperUtil::offsetContourSets(regions, growth);
    // Growing can give several pieces, of which the one with the largest outline is used. kept
    // points into grown, so grown has to outlive it.
    const BlobContourSet* kept = nullptr;
    for (const BlobContourSet& candidate : grown)
        if (!kept || std::fabs(signedArea(candidate.outer)) > std::fabs(signedArea(kept->outer)))
            kept = &candidate;
    if (!kept)
        return -1;

    const ToolSettingsService& settings = m_hub.toolSettings();
    const ToolColorSlot& slot = settings.toolColorSlot(BucketSlot);
    const DrawingStroke style = fillStrokeStyle(settings, BucketSlot);
    ContourStrokeOptions options;
    options.mode = ContourStrokeOptions::Polygon;
    options.tolerance = 1.0;
    options.smoothing = 0.5;
    // Built before an undo step opens, so an outline that yields no curves leaves the frame
    // untouched.
    DrawingStroke stroke = strokeFromContours(*kept, style, options);
    if (stroke.cubics.empty())
        return -1;

    // The session may name a figure that is not on this key; session is then null and a new figure
    // is made.
    Figure* session = m_hub.canvasInput().multiStrokeSession.figureId != -1
                          ? key->findFigure(m_hub.canvasInput().multiStrokeSession.figureId)
                          : nullptr;
    const double smoothing = std::clamp(slot.strokeSmoothing, 0.0, 100.0);
    if (session) {
        // The fill goes under the line strokes of the session's drawing.
        Segment* target =
            session->drawingTargetSegment(m_hub.canvasInput().multiStrokeSession.segmentId);
        // -1 means that no position is chosen: the fill goes behind, or the segment was not found.
        int index = target && !slot.behind ? firstLineStroke(*target) : -1;
        // Directly on the fill hit, which already shows it.
        if (hit.polyfillId == -1 && hit.figureId == session->id && target &&
            target->id == hit.segmentId && hit.strokeIndex >= 0 && index == hit.strokeIndex + 1 &&
            session->drawingStrokeSmoothing == smoothing &&
            fillShowsAlready(*session, *target,
                             target->drawingStrokes[std::size_t(hit.strokeIndex)], stroke, *kept,
                             utilities))
            return session->id;
        // Smoothing belongs to the whole figure, so changing it affects the strokes already there.
        // That is why it is set within the undo step, and why the shortcut above requires it to be
        // equal already.
        Undo::instance()->beginFrameEdit(*key, keyFrame, layer);
        session->drawingStrokeSmoothing = smoothing;
        // Touching fills of the same paint in the segment become one with it.
        std::vector<DrawingStroke> fills;
        if (target) {
            // The region is passed and not the finished stroke, because merging can change its
            // shape. Merging can also move the lines: with fills at 0 and 1 and a line at 2,
            // absorbing both fills leaves the line at 0, so index is looked up again.
            fills =
                unitedFillStrokes({*kept}, *session, *target, settings.toolFillPaint(BucketSlot),
                                  style, options, &utilities);
            // The merged strokes are gone from under the line strokes.
            if (!slot.behind)
                index = firstLineStroke(*target);
        } else {
            fills.push_back(std::move(stroke));
        }
        if (fills.empty()) {
            Undo::instance()->abandonPending(FrameEditUndo);
            return -1;
        }
        if (slot.behind)
            m_hub.frames().invalidateMeshCache(layer, session->id);
        for (DrawingStroke& fill : fills) {
            addDrawingStroke(*session, std::move(fill), &utilities, target ? target->id : -1,
                             slot.behind, index);
            // Stepping on keeps the fills in order and under the line: two fills starting at index
            // 2 go to 2 and 3.
            if (index >= 0)
                ++index;
        }
        session->invalidateRenderCache();
        const int id = session->id;
        m_hub.buildFigure(*key, layer, id);
        Undo::instance()->commitFrameEdit(*key);
        m_hub.refreshAfterEdit(keyFrame);
        return id;
    }
    // Just above the fill hit, which already shows it.
    if (const Figure* hitFigure = key->findFigure(hit.figureId); hitFigure && !slot.behind)
        if (const DrawingStroke* under = lastFillOfFillFigure(*hitFigure, hit);
            under && fillShowsAlready(*hitFigure, hitFigure->segments.front(), *under, stroke,
                                      *kept, utilities))
            return hitFigure->id;
    // From here on a new figure is made, so the old selection is dropped; the returns above leave
    // it as it is.
    m_hub.selection().selectedFigureIds.clear();
    m_hub.selection().selectedSegment = -1;

    Figure figure;
    settings.applyToolFillPaintToFigure(figure, BucketSlot);
    figure.drawingStrokeSmoothing = smoothing;
    addDrawingStroke(figure, std::move(stroke), &utilities);
    // Directly below the linework that bounds it, or above the fill clicked.
    int index = -1;
    // Position 0 is the bottom of the stack, below the figures already on the key.
    if (slot.behind) {
        index = 0;
    } else if (const int hitIndex = key->figureIndex(hit.figureId); hitIndex >= 0) {
        // A fill clicked in figure 2 puts the new one at 3. Placed under the linework instead, it
        // could end up hidden beneath the fill that was clicked.
        index = hitIndex + 1;
    } else {
        // Figures holding only fills do not count.
        for (const int id : barrierIds)
            if (const int at = key->figureIndex(id);
                at >= 0 && holdsLines(key->figures[std::size_t(at)]) && (index < 0 || at < index))
                index = at;
    }
    // Where lines bound the fill and no fill was hit, index is now that of the lowest such figure:
    // with bounding figures at 4, 3 and 2, where 2 holds just fills, it is 3, which is under the
    // lines and above those fills.
    const int added =
        m_hub.clips().addFigure(std::move(figure), false, -1, true, false, false, false, index);
    adoptMultiStrokeFigure(m_hub, added);
    return added;
}

// The order matters: the tool's paint is applied first, then the filled flag and the colour are
// set, so these have the last word. Zero thickness gives the fill no border and lets
// plainOpaqueFill accept it.
DrawingStroke fillStrokeStyle(const ToolSettingsService& settings, int slot) {
    const ToolColorSlot& source = settings.toolColorSlot(slot);
    DrawingStroke style;
    style.setBrushSettings(source.brush);
    style.setThickness(0.0);
    style.setClosed(true);
    settings.applyToolPaintToDrawingStroke(style, slot);
    style.setFilled(true);
    style.setColor(source.fill.paint.firstColor());
    return style;
}

// Regions whose outline yields no curves are left out, so the result can be shorter than the
// input, or empty.
std::vector<DrawingStroke> fillStrokesOf(const std::vector<BlobContourSet>& regions,
                                         const DrawingStroke& style,
                                         const ContourStrokeOptions& options) {
    std::vector<DrawingStroke> strokes;
    for (const BlobContourSet& region : regions)
        if (DrawingStroke stroke = strokeFromContours(region, style, options);
            !stroke.cubics.empty())
            strokes.push_back(std::move(stroke));
    return strokes;
}

// The strokes returned are not in the segment yet: the caller has to insert them, or the fills
// merged into them would vanish from the drawing. An empty result means that the segment was not
// touched.
std::vector<DrawingStroke> unitedFillStrokes(const std::vector<BlobContourSet>& regions,
                                             const Figure& figure, Segment& segment,
                                             const FillPaintData& paint, const DrawingStroke& style,
                                             const ContourStrokeOptions& options,
                                             Utilities* utilities) {
    // United on a copy: fills that meet a region too small to make a stroke stay.
    Segment united = segment;
    // The merge takes the fills it absorbs out of united and gives back the joined regions, which
    // then become strokes in the given style.
    std::vector<DrawingStroke> strokes = fillStrokesOf(
        mergeFillRegionsWithStrokes(regions, figure, united, paint, utilities), style, options);
    // Just the stroke list is taken over from the copy, and indexes into the old list no longer
    // hold afterwards.
    if (!strokes.empty())
        segment.drawingStrokes = std::move(united.drawingStrokes);
    return strokes;
}
