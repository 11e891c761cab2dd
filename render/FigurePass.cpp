// One figure of a frame: text, fill, line and circle segments and drawing
// strokes, with the handles the overlays draw afterwards.
#include "render/FigurePass.h"

#include "brushes/BrushIdKinds.h"
#include "brushes/FillPaintPainting.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/TextFigureFont.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "render/BrushedLimbs.h"
#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/ClipRegions.h"
#include "render/FigurePaths.h"
#include "render/FrameRenderer.h"
#include "render/FrameView.h"
#include "render/SegmentHandles.h"
#include "render/SegmentStrokes.h"
#include "render/StrokeEditMarks.h"
#include "render/WarpedPaths.h"
#include "rig/RigService.h"

#include <QPainter>

#include <cmath>
#include <optional>

FigurePass::FigurePass(FrameRenderer& frameRenderer, CanvasRenderer& renderer, FrameView& view,
                       Hub* const& hub)
    : frameRenderer(frameRenderer)
    , renderer(renderer)
    , frameView(view)
    , hub(hub) {}

CanvasDrawing& FigurePass::canvas() const {
    return renderer.canvasDrawing();
}

void FigurePass::drawLineOrCircleSegment(QPainter& painter, Figure& figure, Segment& segment,
                                         const SegmentStrokeContext& context, double effectiveScale,
                                         double extraWidth, bool collect, bool handlesShown) {
    // Inside a bent clip the shape is seen through the warp.
    const SegmentShape warped = renderer.groupWarp.active
                                    ? mapGroupWarpSegmentShape(renderer.groupWarp, segment.shape,
                                                               frameRenderer.coarseWarpSteps())
                                    : SegmentShape();
    const SegmentShape& shape = renderer.groupWarp.active ? warped : segment.shape.get();
    if (!frameRenderer.handlesOnlyFigure)
        frameRenderer.drawSegmentStrokes(painter, figure, segment, context);
    const bool tintPass = context.tintPass;
    const bool outlinePass = context.outlinePass;
    const double penWidth = figure.thickness * segment.thickness * effectiveScale;

    // The figure the bone tool rigs shows its pictures and clips, not its limbs.
    if (hub->rig().isRigTargetFigure(figure.id))
        return;
    if (collect)
        frameRenderer.collectSegmentHandles(figure, segment, shape, SegmentHandleKind::Limb,
                                            handlesShown, 0);
    if (frameRenderer.handlesOnlyFigure || !segment.drawingStrokes.empty() || shape.path.isEmpty())
        return;
    if (!tintPass && frameRenderer.figureIsEmptyDrawing(figure) &&
        isPlainLimbSegment(figure, segment, &Utilities::instance()))
        return;
    // The bucket's mask draws limbs of no width as hairlines when asked, so
    // that they bound its fill as they do its vector search. The mask has a
    // pixel per unit, and a line thinner than a pixel leaves gaps a flood
    // runs through.
    constexpr double maskHairlineWidth = 1.0;
    const bool hairline = segment.thickness == 0.0 &&
                          hub->canvasInput().bucket().renderingBucketMask &&
                          hub->toolSettings().bucketHairlines;
    const bool noOutline = segment.thickness == 0.0 && !hairline;
    if (noOutline && !segment.filled && !figure.filled)
        return;
    // A window-only region clips but shows nothing of its own.
    if (!outlinePass && isMaskOnlyRegion(renderer, segment))
        return;
    // A fill-only region draws its fill in place and its outline after the
    // segments it clips.
    const bool outlineLater = defersRegionOutline(renderer, segment);
    const bool outlineOnly = renderer.clipMasks.fillOnlyHostPass;

    const QColor figureColour =
        tintPass
            ? (frameRenderer.onionKeepsColours ? figure.effectiveColor() : frameRenderer.onionTint)
            : (outlinePass ? figure.textStrokePaint->firstColor() : figure.effectiveColor());
    const bool ownColour = segment.useSegmentColor && !outlinePass && !tintPass;
    const QColor penColour =
        ownColour ? segment.effectiveColor()
        : tintPass && frameRenderer.onionKeepsColours && segment.useSegmentColor
            ? segment.effectiveColor()
            : figureColour;
    const Qt::PenCapStyle cap = segment.capStyle == Segment::RoundCap    ? Qt::RoundCap
                                : segment.capStyle == Segment::SquareCap ? Qt::SquareCap
                                                                         : Qt::FlatCap;

    // The yellow outline of the selected segment while editing.
    const bool selectedSegment = !frameRenderer.selectionSnapshot.empty() &&
                                 frameRenderer.selectionSnapshot.front() == figure.id &&
                                 hub->selection().selectedSegment == segment.id;
    const bool highlight = hub->tools().activeTool == ToolId::Edit && handlesShown && !tintPass &&
                           !outlinePass && !renderer.exporting &&
                           !frameRenderer.translucentFigures && selectedSegment;

    // Wobble shows only in exports and the two previews, never while editing.
    const bool wobbles = figure.wobble && (renderer.exporting || frameView.previewFrameShown ||
                                           frameView.fxPreviewShown);
    const int wobbleSeed = figure.id * 1000 + segment.id;
    const int phase = wobblePhase(figure, frameView.drawnFrame + frameView.drawnFrameOffset);

    if (segment.type == Segment::Line) {
        // A line has no fill to give a fill-only mask or a region's fill.
        if (noOutline || renderer.clipMasks.maskFillOnly || outlineLater)
            return;
        // A tapered limb's path is its outline, already as wide as the limb:
        // it is filled. Any other limb is a centre line stroked with the pen.
        const bool outlined = !shape.centerLine.isEmpty();
        QRectF bounds = strokedPathBounds(shape.path, 0, cap);
        if (!bounds.isValid())
            bounds = QRectF(shape.start, shape.end).normalized();
        const bool gradient = ownColour && segment.gradient.stops.size() > 1;
        const QBrush paint =
            gradient ? QBrush(segment.gradient.toBrush(bounds)) : QBrush(penColour);
        if (outlined) {
            QPainterPath fill = shape.path;
            if (wobbles && fill.elementCount() > 1)
                fill = wobbleFillPath(shape.path, shape.centerLine, figure.wobbleAmplitude,
                                      wobbleSeed, phase);
            fill.setFillRule(Qt::WindingFill);
            // The outline pass grows the limb by the text-stroke width.
            painter.setPen(outlinePass ? QPen(paint, int(extraWidth), Qt::SolidLine, Qt::RoundCap,
                                              Qt::RoundJoin)
                                       : QPen(Qt::NoPen));
            painter.setBrush(paint);
            painter.drawPath(fill);
            if (highlight) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(Qt::yellow, 2.0, Qt::SolidLine, cap, Qt::RoundJoin));
                painter.drawPath(fill);
            }
            return;
        }
        const double width = hairline ? maskHairlineWidth : penWidth + extraWidth;
        // A bent limb with round ends gets a dot where it starts, so that its
        // start looks round where the arc leaves the joint.
        if (segment.bendy && segment.curve != 0.0 && cap == Qt::RoundCap &&
            figureColour.alpha() == 255) {
            const double radius = width * 0.5 - 0.15;
            if (radius > 0) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(paint);
                painter.drawEllipse(shape.start, radius, radius);
            }
        }
        const QPainterPath line =
            wobbles ? wobblePath(shape.path, figure.wobbleAmplitude, wobbleSeed, phase)
                    : shape.path;
        painter.setPen(QPen(paint, width, Qt::SolidLine, cap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
        if (highlight) {
            painter.setPen(QPen(Qt::yellow, penWidth + 2.0, Qt::SolidLine, cap, Qt::RoundJoin));
            painter.drawPath(line);
        }
        return;
    }

    // Circles are drawn in their own frame.
    painter.save();
    painter.setTransform(shape.placement(), true);
    // With dim fills the figure's fill drawn under the segments, held at half
    // strength, shows through instead of being painted again at full strength.
    const QBrush figureFill = frameRenderer.translucentFigures
                                  ? QBrush(Qt::NoBrush)
                                  : QBrush(figure.effectiveFillColor());
    QBrush brush(Qt::NoBrush);
    if (tintPass) {
        if (segment.filled || figure.filled)
            brush = QBrush(figureColour);
    } else if (ownColour) {
        brush = segment.filled  ? QBrush(segment.effectiveFillColor())
                : figure.filled ? figureFill
                                : QBrush(Qt::NoBrush);
    } else if (segment.filled) {
        QColor fill = segment.effectiveFillColor();
        if (figureColour.alpha() < 255 && !hub->display().highQuality)
            fill.setAlpha(figureColour.alpha());
        brush = QBrush(fill);
    } else if (figure.filled) {
        brush = figureFill;
    }
    if (outlineOnly)
        brush = QBrush(Qt::NoBrush);
    const QPen pen = noOutline || renderer.clipMasks.maskFillOnly || outlineLater
                         ? QPen(Qt::NoPen)
                         : QPen(penColour, hairline ? maskHairlineWidth : penWidth + extraWidth,
                                Qt::SolidLine, cap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(brush);
    const QPainterPath outline =
        wobbles ? wobblePath(shape.path, figure.wobbleAmplitude, wobbleSeed, phase) : shape.path;
    painter.drawPath(outline);
    if (highlight) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::yellow, penWidth + 2.0));
        painter.drawPath(outline);
    }
    painter.restore();
}

void FigurePass::drawFigure(QPainter& painter, Figure& figure, bool tintPass, bool collectHandles,
                            bool outlinePass, bool useOffscreenLists, int onlySegmentId) {
    // 2 and 3. Stamps share one native batch across figures of one brush.
    const StrokeBrushSettings brush = tintPass ? StrokeBrushSettings() : figure.brush;
    bool stamps = isStampBrushId(brush.brushIndex);
    if (!tintPass && !stamps)
        for (const Segment& segment : figure.segments)
            for (const DrawingStroke& stroke : segment.drawingStrokes)
                stamps = stamps || isStampBrushId(stroke.effectiveBrushIndex(brush));
    if (!stamps) {
        if (!frameRenderer.usesGpuInk(figure, brush.brushIndex)) {
            renderer.endNativePaintingIfActive(painter);
            frameRenderer.stampBatchBrush = -1;
        }
    } else if (frameRenderer.stampBatchBrush != -1 &&
               frameRenderer.stampBatchBrush != brush.brushIndex) {
        renderer.endNativePaintingIfActive(painter);
        frameRenderer.stampBatchBrush = brush.brushIndex;
    } else {
        frameRenderer.stampBatchBrush = brush.brushIndex;
    }

    // 4 to 6.
    renderer.applyViewTransform(painter, false);
    const int tool = hub->tools().activeTool;
    const bool handlesShown = handlesShownFor(*hub);
    const double effectiveScale = frameRenderer.groupWarpScale() * figure.scale;
    const double extraWidth = outlinePass ? figure.textStrokeWidth() * effectiveScale : 0.0;
    // The figure's temporary root is the segment the IK markers point out.
    figureHasHighlightedSegment = figure.tempRootSegmentId != -1;

    // 8. Text of a figure without segments of its own.
    bool realSegment = false;
    for (const Segment& segment : figure.segments)
        realSegment = realSegment || !segment.polyfillPlaceholder;
    const bool maskPass = renderer.clipMasks.covPass || renderer.clipMasks.inClipChildContentPass;
    // A figure that only collects its handles skips everything it would draw.
    const bool draws = !frameRenderer.handlesOnlyFigure;
    if (draws && !maskPass && !outlinePass && !realSegment && !figure.text().isEmpty()) {
        frameRenderer.drawFigureText(painter, figure, effectiveScale, tintPass);
        renderer.applyViewTransform(painter, false);
    }

    // 9. Origin handles, and the outline pass under the figure; the passes
    // that draw single segments later collect and outline only those.
    const bool collect = !frameView.playingSnapshot && !tintPass && collectHandles;
    const bool wholeFigure = onlySegmentId == -1;
    if (collect && handlesShown && wholeFigure) {
        if (figure.attachedFigure != -1)
            frameRenderer.handleLists.attachedFigureOriginHandles.push_back(figure.location);
        else
            frameRenderer.handleLists.figureOriginHandles.push_back(figure.location);
    }
    // Between keys every joint gets a mark instead of a handle; a press on
    // one selects its segment. Pictures and clips get diamonds.
    if (collect && wholeFigure && hub->playback().onTweenFrame && !hub->keys().tweenBridgeMode) {
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder)
                continue;
            const bool picture = segment.segGroupId != -1 || segment.imageGroupId != -1;
            frameRenderer.handleLists.tweenHandleMarks.push_back(
                {Utilities::instance().segmentPosition(figure, segment), segment.id, figure.id,
                 picture});
        }
    }
    if (draws && !maskPass && !tintPass && !outlinePass && wholeFigure && figure.strokeText() &&
        realSegment)
        drawFigure(painter, figure, false, false, true, false, -1);

    // 10. The figure's fill.
    if (draws && onlySegmentId == -1 && !tintPass && !outlinePass && figure.filled)
        frameRenderer.drawFigureFill(painter, figure);

    // 11. The polygon the fill tool is building, on the first selected figure.
    if (draws && !outlinePass && !hub->canvasInput().polyfills().fillPoints.empty() &&
        !hub->selection().selectedFigureIds.empty() &&
        hub->selection().selectedFigureIds.front() == figure.id) {
        frameRenderer.drawPolyfills(painter, figure, tintPass, -1, true);
        // The next edge starts at the figure's position when that is the first corner.
        if (tool == ToolId::Fill && hub->canvasInput().polyfills().fillPoints.front() == -1)
            frameRenderer.handleLists.polyfillStartPoint = figure.location;
    }

    // 12. Limbs painted with the figure's brush.
    if (draws && !tintPass && frameRenderer.figureIsEmptyDrawing(figure)) {
        const QColor colour = outlinePass ? figure.effectiveTextStrokeGradient().firstColor()
                                          : figure.effectiveColor();
        frameRenderer.drawBrushedLimbs(painter, figure, colour, outlinePass, onlySegmentId);
    }
    // The edit tool's anchors and handles of the drawing it edits.
    const std::vector<int>& selected = hub->selection().selectedFigureIds;
    if (collect && wholeFigure && !outlinePass && !renderer.groupPasses.clipContext.insideClip &&
        tool == ToolId::Edit && hub->tools().editToolMode != 1 && selected.size() == 1 &&
        selected.front() == figure.id && figureHasDrawingStrokes(figure)) {
        const StrokeEditOutline outline = collectStrokeEditMarks(
            figure, hub->canvasInput().drawingStrokeEditTarget, frameRenderer.handleLists);
        if (draws && !outline.path.isEmpty()) {
            renderer.endNativePaintingIfActive(painter);
            QPen pen(outline.colour, 2.0);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(outline.path);
        }
    }

    // 13. Segments in their order.
    SegmentStrokeContext context;
    context.tintPass = tintPass;
    context.outlinePass = outlinePass;
    context.fallbackColour = figure.effectiveColor();
    context.notPlaying = !frameView.playingSnapshot;
    context.toolId = frameView.playingSnapshot ? -1 : tool;
    context.onionTint = frameRenderer.onionTint;
    context.keepColours = frameRenderer.onionKeepsColours;
    context.translucentFigures = frameRenderer.translucentFigures;
    context.dimmed = !tintPass && !frameView.playingSnapshot &&
                     (tool == ToolId::Draw || tool == ToolId::Blob || tool == ToolId::Pencil) &&
                     figure.id == hub->canvasInput().multiStrokeSession.figureId &&
                     (frameView.pointerHeld || frameView.penStrokeHeld);
    if (tintPass && !frameRenderer.onionKeepsColours)
        context.fallbackColour = frameRenderer.onionTint;
    // Full draws place clip groups, region outlines and draw-over segments;
    // inside a clip region group the group's composite places them.
    const bool fullDraw = onlySegmentId == -1 && !outlinePass;
    std::optional<FigureDrawOrder> order;
    if (draws && fullDraw && !renderer.clipMasks.covPass && !renderer.clipMasks.fillOnlyHostPass &&
        !renderer.clipMasks.inClipChildContentPass && !renderer.groupPasses.clipRegionGroupPass)
        order.emplace(renderer, frameRenderer, painter, figure, tintPass, collectHandles,
                      [&](int segmentId, bool collect) {
                          drawFigure(painter, figure, tintPass, collect, false, useOffscreenLists,
                                     segmentId);
                      });
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        Segment& segment = figure.segments[i];
        if (onlySegmentId != -1 && segment.id != onlySegmentId)
            continue;
        if (segment.polyfillPlaceholder) {
            if (!outlinePass && !renderer.clipMasks.fillOnlyHostPass)
                frameRenderer.drawPolyfills(painter, figure, tintPass,
                                            figure.polyfillIndex(segment.polyfillId), false);
        } else if (!(onlySegmentId == -1 && segment.drawOver) &&
                   !isDeferredInMainPass(renderer, figure, segment)) {
            // A clipped segment draws inside its clip host's mask; when no
            // scope opens it draws unclipped.
            const bool clipped =
                draws && segment.clipToParent &&
                renderer.clipMasks.beginClip(painter, figure, segment, useOffscreenLists);
            if (segment.segGroupId != -1) {
                if (!outlinePass)
                    frameRenderer.clipSegments.drawClipSegment(painter, figure, segment, tintPass,
                                                               collect, useOffscreenLists,
                                                               onlySegmentId != -1);
            } else if (segment.imageGroupId != -1) {
                if (!outlinePass && !tintPass)
                    frameRenderer.drawImageSegment(painter, figure, segment, useOffscreenLists,
                                                   collect);
            } else if (clipped && renderer.clipMasks.softIsolateActive &&
                       renderer.clipMasks.softIsolatePainter) {
                renderer.clipMasks.drawSoftIsolatedSegment(painter, figure, segment, tintPass,
                                                           outlinePass, useOffscreenLists);
            } else {
                drawLineOrCircleSegment(painter, figure, segment, context, effectiveScale,
                                        extraWidth, collect, handlesShown);
            }
            if (clipped)
                renderer.clipMasks.endClip(painter);
            renderer.applyViewTransform(painter, false);
        }
        if (order)
            order->flush(int(i));
    }
    if (order) {
        order->drawDrawOverSegments();
        if (!renderer.groupPasses.clipContext.insideClip) {
            renderer.groupPasses.renderGroupToFbo(painter, tintPass, collectHandles, -1);
            // The late pass's bookkeeping lives for one top-level figure.
            renderer.groupPasses.drawnClipInstances.clear();
            renderer.groupPasses.lateDrawnSegments.clear();
        }
    } else if (draws && fullDraw && renderer.groupPasses.clipRegionGroupPass) {
        renderer.groupPasses.drawGroupChildren(painter, figure, tintPass, collectHandles,
                                               useOffscreenLists);
    }
}
