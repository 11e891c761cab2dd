/*
 * Collects the ink that can stop a bucket fill into one painter path, so that the space left
 * outside the path can be searched for enclosed areas. gatherFigureBarrierOutlines walks a
 * figure's segments and sends limbs to segmentBarrierOutline and drawn strokes, mapped to world
 * space where their segment has a valid mapping, to gatherStroke. gatherStroke also fills the
 * optional lists of open ends and closed loops. Results pile up over calls, so the caller must
 * start with empty containers and drop them when a figure is reported as Unsupported.
 */
#include "core/canvasedit/BucketBarriers.h"

#include "geometry/ClipperUtil.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/PointMath.h"
#include "geometry/SampleChains.h"
#include "geometry/SegmentOutline.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"

#include <QPainterPathStroker>

#include <algorithm>

namespace {

void appendPolygon(QPainterPath& path, const std::vector<QPointF>& points) {
    // Fewer than three points enclose nothing, so a degenerate outline or hole leaves the path as
    // it was.
    if (points.size() < 3)
        return;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
}

// Holes wind against their outline, so the winding rule leaves them open.
QPainterPath contourSetsToPath(const std::vector<BlobContourSet>& regions) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const BlobContourSet& region : regions) {
        appendPolygon(path, region.outer);
        const bool outerPositive = signedArea(region.outer) > 0;
        // Taken by copy because a hole may have to be reversed while the region is const. With a
        // positive outline, a positive hole is turned round: the winding counts +1 and -1 then sum
        // to 0 inside it.
        for (std::vector<QPointF> hole : region.holes) {
            if ((signedArea(hole) > 0) == outerPositive)
                std::reverse(hole.begin(), hole.end());
            appendPolygon(path, hole);
        }
    }
    return path;
}

// The stroke's control points, grown by its width, meet the rectangle; an
// empty box counts as near.
bool strokeNearRect(const Figure& figure, const DrawingStroke& stroke,
                    const DrawingAnchorMapping* mapping, const Segment& segment,
                    const QRectF& rect) {
    // A cubic lies within the hull of its control points, so their box holds the whole centre
    // line. The tiny size keeps a point's rectangle from being null, which QRectF's union would
    // ignore.
    QRectF box;
    for (const ThickCubic& cubic : stroke.cubics)
        for (const QPointF p : {cubic.p0, cubic.cp1, cubic.cp2, cubic.p3})
            box |= QRectF(p, QSizeF(1e-9, 1e-9));
    if (!box.isValid() || box.isEmpty())
        return true;
    if (mapping && mapping->valid) {
        QRectF mapped;
        for (const QPointF corner :
             {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            mapped |=
                QRectF(mapDrawingPointToWorld(*mapping, corner, &segment), QSizeF(1e-9, 1e-9));
        box = mapped;
    }
    // Thickness 6 at scale 2 grows the box by 6 * 2 + 4 = 16 on each side. That is more than half
    // the line's width, which errs towards keeping a stroke.
    const double grow = std::max(
        stroke.effectiveThickness(figure.thickness) * std::max(figure.scale, 0.001) + 4, 2.0);
    return box.adjusted(-grow, -grow, grow, grow).intersects(rect);
}

void gatherStroke(const Figure& figure, const Segment& segment, const DrawingStroke& stroke,
                  bool mapped, QPainterPath& barrier, std::vector<BucketGapEnd>* gapEnds,
                  std::vector<BlobContourSet>* loops, bool hairlines) {
    DrawingRenderOptions options;
    options.mapped = mapped;
    // Zero-width stretches of a line still bound a fill as hairlines.
    options.minWidthEnabled = hairlines && !stroke.filled;
    std::vector<bool> closed;
    const std::vector<SampleChain> chains = sampleDrawingStroke(
        figure, stroke, figure.drawingStrokeSmoothing, &segment, options, &closed);
    QPainterPath outline;
    if (!stroke.filled) {
        for (std::size_t c = 0; c < chains.size(); ++c) {
            if (chains[c].size() < 2)
                continue;
            ClipperUtil::Contour points;
            std::vector<double> widths;
            for (const StrokeSample& sample : chains[c]) {
                points.emplace_back(sample.x, sample.y);
                // Samples thinner than 0.5 are raised to it, so 0.2 becomes 0.5 and the silhouette
                // keeps some body where the line thins out.
                widths.push_back(std::max(sample.width, 0.5));
            }
            outline.addPath(contourSetsToPath(ClipperUtil::strokeSilhouetteFromSampleChain(
                points, widths, c < closed.size() && closed[c], stroke.joinStyle)));
        }
    }
    // Reached by filled strokes, which skip the silhouettes above, and by lines whose chains gave
    // none.
    if (outline.isEmpty())
        outline = drawingStrokeOutlinePath(figure, stroke, figure.drawingStrokeSmoothing, nullptr,
                                           &segment, options);
    barrier.addPath(outline);
    for (std::size_t c = 0; c < chains.size(); ++c) {
        const SampleChain& chain = chains[c];
        const bool chainClosed = c < closed.size() && closed[c];
        // The barrier covers the inside of a filled shape, so no area outside the barrier can hold
        // a click there; the loop gives findEnclosedRegion a candidate that can.
        if (loops && chainClosed && chain.size() >= 3) {
            BlobContourSet region;
            for (const StrokeSample& sample : chain)
                region.outer.emplace_back(sample.x, sample.y);
            // Loops are handed over with a positive signed area, whichever way the stroke was
            // drawn.
            if (signedArea(region.outer) < 0)
                std::reverse(region.outer.begin(), region.outer.end());
            loops->push_back(std::move(region));
        }
        if (gapEnds && !chainClosed && chain.size() >= 2)
            for (const StrokeSample& end : {chain.front(), chain.back()})
                gapEnds->push_back({end.x, end.y, std::max(end.width * 0.5, 0.1)});
    }
}

// The drawn outline of a limb or a circle: its path stroked at its width, at
// 0.5 for a hairline, nothing for a zero-width limb otherwise. A circle's
// inside stays open, so a click there fills it.
QPainterPath segmentBarrierOutline(Utilities& utilities, const Figure& figure,
                                   const Segment& segment, bool hairlines) {
    QPainterPath path;
    if (segment.type == Segment::Ellipse) {
        const SegmentShape shape = utilities.shapeSegmentPath(figure, segment);
        path = shape.placement().map(shape.path);
    } else {
        const SegmentShape shape = utilities.segmentPath(figure, segment);
        // A tapered limb's path already is its filled outline.
        if (!shape.centerLine.isEmpty())
            return shape.path;
        path = shape.path;
    }
    // The three factors multiply: 4 * 0.5 * 2 gives a width of 4. Tapered limbs have already
    // returned, so the test below does not drop them.
    const double width = figure.thickness * segment.thickness * figure.scale;
    if (width <= 0.0001 && !hairlines)
        return {};
    QPainterPathStroker stroker;
    stroker.setWidth(width > 0.0001 ? width : 0.5);
    stroker.setCapStyle(segmentPenCap(segment));
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

} // namespace

BucketBarrierGatherStatus
gatherFigureBarrierOutlines(Utilities& utilities, const Figure& figure, QPainterPath& barrier,
                            std::vector<BucketGapEnd>* gapEnds, std::vector<BlobContourSet>* loops,
                            bool hairlines, const QRectF* cull, bool* culled) {
    // Text adds no barrier, yet it is not Unsupported, so it does not push the whole frame to the
    // rendered mask.
    if (!figure.text().isEmpty())
        return BucketBarrierGatherStatus::Ok;
    const bool drawing = figureHasDrawingStrokes(figure);
    // Limbs drawn as brush dabs have no vector outline.
    if (!drawing && figure.brush->brushIndex != 0)
        return BucketBarrierGatherStatus::Unsupported;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        // Earlier segments may already be in barrier by now; bucketFill discards it and turns to
        // the rendered frame.
        if (segment.imageGroupId >= 0 || segment.segGroupId >= 0)
            return BucketBarrierGatherStatus::Unsupported;
        if (utilities.isRubberFollower(figure, segment))
            continue;
        // A segment without drawn strokes is a limb. Limbs are not tested against cull, so they
        // are added however far away they lie.
        if (segment.drawingStrokes.empty()) {
            barrier.addPath(segmentBarrierOutline(utilities, figure, segment, hairlines));
            continue;
        }
        // One mapping serves all strokes of the segment; where it is not valid, they are used in
        // their own coordinates.
        const DrawingAnchorMapping mapping =
            segment.hasDrawingReferenceRect()
                ? computeDrawingAnchorMapping(figure, segment, &utilities)
                : DrawingAnchorMapping();
        for (const DrawingStroke& stroke : segment.drawingStrokes) {
            if (cull && !strokeNearRect(figure, stroke, &mapping, segment, *cull)) {
                // Set but not cleared here, so one flag gathers the answer over several figures
                // and tells the caller that a pass without cull could find more.
                if (culled)
                    *culled = true;
                continue;
            }
            if (mapping.valid)
                gatherStroke(figure, segment, mapDrawingStrokeToWorld(mapping, stroke, &segment),
                             true, barrier, gapEnds, loops, hairlines);
            else
                gatherStroke(figure, segment, stroke, false, barrier, gapEnds, loops, hairlines);
        }
    }
    return BucketBarrierGatherStatus::Ok;
}
