// The freehand strokes of a drawing segment: GPU ink meshes and stamps when
// the painter is GL-backed, painter paths and tip images otherwise.
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "render/FrameRenderer.h"

#include "brushes/BrushIdKinds.h"
#include "brushes/BrushTexturePixmaps.h"
#include "brushes/FillPaintPainting.h"
#include "render/BrushedLimbs.h"
#include "core/Hub.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/FrameService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/DrawingSegments.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/InkPlacement.h"
#include "geometry/ShapeOutline.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/StrokePolylines.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "render/CanvasRenderer.h"
#include "render/FigureModelMatrix.h"
#include "render/FrameView.h"
#include "render/GLDiagnostics.h"
#include "render/SegmentStrokes.h"
#include "render/WarpedPaths.h"

#include <QMatrix4x4>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The stroke's own brush may override the figure's, so the test is made per stroke and one segment
// can mix stamps and ink.
bool isStampStroke(const DrawingStroke& stroke, const StrokeBrushSettings& brush) {
    return isStampBrushId(stroke.effectiveBrushIndex(brush));
}

// Device pixels per unit along the painter's longer axis, so a squashed view
// samples for its finer direction; 1 (full detail) under a perspective.
double painterDeviceScale(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    if (t.type() == QTransform::TxProject)
        return 1.0;
    // Each row's length is the device length of one unit along that axis, so a rotation does not
    // change it: a view scaled 3 by 0.5 gives 3 at any angle.
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

// The chain pieces a drawing along a chain spine runs through, each with its
// stretch of the spine, in the order of their segments in the figure (pieces
// of segments it does not hold last).
std::vector<SpineRange> spineBands(const Figure& figure, const Segment& segment,
                                   const GroupWarpData& warp) {
    // If the sampling fails the list is empty, and the caller then draws the strokes in one pass
    // without bands.
    std::vector<SpineRange> ranges;
    if (!sampleNearestPointValues(figure, segment, warp.points(), warp.params(), ranges))
        return {};
    const auto order = [&](const SpineRange& range) {
        // An index of -1 would sort first, so it is turned into the largest integer. The sort is
        // stable, so stretches of equal rank keep the order in which they were sampled.
        const int index = figure.segmentIndex(range.segmentId);
        return index < 0 ? std::numeric_limits<int>::max() : index;
    };
    std::stable_sort(ranges.begin(), ranges.end(),
                     [&](const SpineRange& a, const SpineRange& b) { return order(a) < order(b); });
    return ranges;
}

} // namespace

QColor resolveStrokeColor(const DrawingStroke& stroke, const SegmentStrokeContext& context) {
    // keepColours outranks the tint. Fading comes after the choice, so a tint is dimmed as well:
    // alpha 255 becomes 51.
    QColor colour = context.tintPass && !context.keepColours
                        ? context.onionTint
                        : stroke.effectiveColor(context.fallbackColour);
    if (context.dimmed)
        colour.setAlphaF(colour.alphaF() * 0.2f);
    return colour;
}

// Only lowers: alpha 200 becomes 128, while 90 stays 90.
void capPaintAlpha(GradientData& paint) {
    for (GradientStop& stop : paint.stops)
        stop.color.setAlpha(std::min(stop.color.alpha(), 128));
}

// The steps run in a fixed order: the tint replaces the paint, the cap limits its alpha, then
// dimming scales what is left. An opaque colour with both flags set goes from 255 to 128 to about
// 26; dimming first would give 51, which the cap would not touch.
FillPaintData resolveStrokeFillPaint(const DrawingStroke& stroke, const Figure& figure,
                                     const SegmentStrokeContext& context) {
    FillPaintData fill = stroke.effectiveFillPaint(figure);
    if (context.tintPass && !context.keepColours) {
        fill.paintMode = FillPaintData::FirstColor;
        fill.paint = GradientData::fromColor(context.onionTint);
    }
    if (context.translucentFigures)
        capPaintAlpha(fill.paint);
    if (context.dimmed) {
        // A gradient keeps its stops and each one fades. A paint with one stop or none is rebuilt
        // from its first colour.
        if (fill.paint.stops.size() > 1) {
            for (GradientStop& stop : fill.paint.stops)
                stop.color.setAlphaF(stop.color.alphaF() * 0.2f);
        } else {
            QColor first = fill.paint.firstColor();
            first.setAlphaF(first.alphaF() * 0.2f);
            fill.paint = GradientData::fromColor(first);
        }
    }
    return fill;
}

// drawSegmentStrokes() asks this just for its log line; there the route depends on canUseGL() and
// on each stroke's own brush.
bool FrameRenderer::usesGpuInk(const Figure& figure, int brushIndex) const {
    return figureHasDrawingStrokes(figure) && !isStampBrushId(brushIndex);
}

// Settles the placement first, since everything after depends on it, then takes one of two routes.
// Without GL each stroke becomes a painter path, is placed and filled, and the method returns.
// With GL the segment's cached meshes are fetched once and drawn in stroke order, neighbouring
// plain outlines batched, and the whole is repeated per band along a chain. Both routes must agree
// on placement and on stroke order, as later strokes cover earlier ones.
void FrameRenderer::drawSegmentStrokes(QPainter& painter, Figure& figure, Segment& segment,
                                       const SegmentStrokeContext& context) {
    if (segment.drawingStrokes.empty() || context.outlinePass)
        return;
    const std::vector<DrawingStroke>& strokes = segment.drawingStrokes;

    SegmentStrokePlacement placement;
    placement.referenceRect = segment.hasDrawingReferenceRect();
    // Read before the spine set-up below, which replaces the renderer's warp and with it the
    // active flag tested here.
    const bool outerWarp = renderer.groupPasses.clipContext.insideClip &&
                           renderer.groupPasses.clipContext.clipWarpActive &&
                           renderer.groupWarp.active;
    // A drawing on a bent limb bends along the limb's spine for this call,
    // then through the clip warp around it.
    const GroupWarpData savedWarp = renderer.groupWarp;
    InkPlacement ink;
    if (Utilities::instance().inkPlacement(figure, segment, ink)) {
        resetGroupWarp();
        placement.spinePlacement = setUpInkPlacementWarp(renderer.groupWarp, ink, segment);
        if (placement.spinePlacement && outerWarp) {
            // The surrounding warp becomes the parent of the spine warp, as a shared copy that
            // does not depend on the renderer's own. The serial is renewed afterwards, because the
            // warp with a parent bends differently from the one just set up.
            renderer.groupWarp.parent = std::make_shared<const GroupWarpData>(savedWarp);
            renderer.groupWarp.serial = nextGroupWarpSerial();
        }
    }
    const auto restoreWarp = qScopeGuard([&] {
        if (placement.spinePlacement)
            renderer.groupWarp = savedWarp;
    });
    // The spine goes before the clip warp, and the clip warp before the anchors. A drawing with a
    // reference rectangle and a valid mapping inside a warped clip thus has groupWarp set and
    // anchorPlacement clear, and modeBits() gives 2 + 8 + 16 + 32 = 58.
    placement.groupWarp = !placement.spinePlacement && outerWarp;
    if (placement.referenceRect && !placement.spinePlacement)
        placement.mapping = computeDrawingAnchorMapping(figure, segment, &Utilities::instance());
    placement.anchorPlacement =
        placement.referenceRect && placement.mapping.valid && !placement.groupWarp;

    // A tint pass starts from default brush settings instead of the figure's; each stroke still
    // resolves its effective settings against them.
    const StrokeBrushSettings brush = context.tintPass ? StrokeBrushSettings() : figure.brush;

    // Static, so the line is logged once per run of the program and not per figure. A tint pass
    // neither logs nor uses up that one chance.
    static bool firstDrawLogged = false;
    if (!firstDrawLogged && !context.tintPass) {
        firstDrawLogged = true;
        const auto yesNo = [](bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); };
        inkGlLog(QStringLiteral("[InkGL] first drawing-figure draw brushTex=%1 useInkGl=%2 "
                                "strokes=%3 isDrawing=%4 wobble=%5 warp=%6")
                     .arg(brush.brushIndex)
                     .arg(yesNo(usesGpuInk(figure, brush.brushIndex) &&
                                renderer.painterTargets().canUseGL(painter)))
                     .arg(strokes.size())
                     .arg(yesNo(figureHasDrawingStrokes(figure)), yesNo(figure.wobble),
                          yesNo(renderer.groupWarp.active)));
    }

    // Strokes wobble only in exports and in the two previews, so ordinary canvas drawing stays
    // still. The second value differs per figure (figure 3 gives 3911), and the phase follows the
    // drawn frame with its offset. The optional must outlive the pointer taken from it below.
    std::optional<WobbleKey> wobble;
    if (!context.tintPass &&
        (renderer.exporting || frameView.previewFrameShown || frameView.fxPreviewShown) &&
        figure.wobble)
        wobble = WobbleKey{figure.wobbleAmplitude, figure.id * 1000 + 911,
                           wobblePhase(figure, frameView.drawnFrame + frameView.drawnFrameOffset)};
    const WobbleKey* wobbleKey = wobble ? &*wobble : nullptr;
    painter.setPen(Qt::NoPen);

    const bool gpu = renderer.painterTargets().canUseGL(painter);
    bool anySolid = false;
    bool anyFilled = false;
    for (const DrawingStroke& stroke : strokes) {
        // Here solid means any stroke not stamped, textured ones included. A segment with neither
        // solid nor filled strokes needs no ink meshes.
        anySolid = anySolid || !isStampStroke(stroke, brush);
        anyFilled = anyFilled || stroke.filled;
    }

    if (!gpu) {
        DrawingRenderOptions options;
        // The taper bend is asked for only when none of the three placements applies. Anchor and
        // spine placement want local outlines, because place() below still has to carry them to
        // their final position.
        options.bendByTaper =
            !placement.anchorPlacement && !placement.groupWarp && !placement.spinePlacement;
        options.localSpace = placement.anchorPlacement || placement.spinePlacement;
        options.inkPlaced = placement.spinePlacement;
        options.mapped = placement.anchorPlacement;
        // Outlines sampled as finely as this painter shows them; warped ones
        // keep full detail, the warp's scale being unknown here.
        if (!placement.spinePlacement && !placement.groupWarp)
            options.deviceScale = painterDeviceScale(painter) *
                                  (placement.anchorPlacement ? placement.mapping.scale : 1.0);
        // The index passed to the stamp lookup is the stroke's position in the segment, so this
        // loop must run over the full list and not a filtered one.
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const DrawingStroke& stroke = strokes[i];
            const StrokeBrushSettings settings = stroke.effectiveBrushSettings(brush);
            const int b = settings.brushIndex;
            const QColor colour = resolveStrokeColor(stroke, context);
            if (isStampBrushId(b)) {
                const InkStrokeMesh* mesh = hub->frames().strokeStampMesh(
                    frameView.drawnFrame + frameView.drawnFrameOffset, frameView.drawnLayer,
                    figure.id, segment.id, int(i), figure, colour,
                    drawingRenderHash(figure, strokes));
                if (mesh && mesh->hasDabs)
                    paintStampMesh(painter, *mesh, b);
                continue;
            }
            QPainterPath outline = drawingStrokeOutlinePath(
                figure, stroke, figure.drawingStrokeSmoothing, wobbleKey, &segment, options);
            if (outline.isEmpty())
                continue;
            // Outline, fill and holes all go through this one function, so they stay aligned.
            // Anchors map to the world, a spine or group warp bends the path, and otherwise the
            // path comes back unchanged.
            const auto place = [&](const QPainterPath& path) {
                if (placement.anchorPlacement)
                    return mapDrawingPathToWorld(placement.mapping, path, &segment);
                return placement.spinePlacement || placement.groupWarp
                           ? mapGroupWarpPath(renderer.groupWarp, path, coarseWarpSteps())
                           : path;
            };
            outline = place(outline);
            if (stroke.filled) {
                // Under the outline, as the GPU route draws its fill mesh.
                const int quality = placement.spinePlacement || placement.groupWarp ? 2 : 0;
                QPainterPath fill;
                fill.setFillRule(Qt::OddEvenFill);
                // Contours of fewer than three points enclose no area and are dropped. With the
                // odd-even rule a contour inside another leaves a gap instead of being painted
                // over.
                for (const auto& contour :
                     drawingStrokePolylines(figure, stroke, &segment, wobbleKey, options, quality))
                    if (contour.size() >= 3)
                        fill.addPolygon(QPolygonF(QList<QPointF>(contour.begin(), contour.end())));
                fill = place(fill);
                if (!fill.isEmpty())
                    paintFillPath(resolveStrokeFillPaint(stroke, figure, context), painter, fill,
                                  fill.boundingRect());
                // Holes are cut from the outline as well, or its ink would cover them. Each is
                // placed first, since the outline it is subtracted from has already been placed.
                for (const auto& hole : stroke.holes)
                    if (!hole.empty())
                        outline = outline.subtracted(place(closedCubicPath(hole)));
            }
            // With the winding rule, places where an outline overlaps itself in the same direction
            // stay filled; odd-even would leave gaps there.
            outline.setFillRule(Qt::WindingFill);
            if (isTextureBrushId(b)) {
                const QPixmap texture = tintedBrushTexture(b, colour);
                // A brush whose texture cannot be had falls through to the plain colour below, so
                // the stroke still shows.
                if (!texture.isNull()) {
                    QBrush textured(texture);
                    textured.setTransform(tileBrushTransform(settings));
                    painter.fillPath(outline, textured);
                    continue;
                }
            }
            painter.fillPath(outline, colour);
        }
        return;
    }

    // The entry may be null, so each user below checks it: drawOutline and addToRun return,
    // drawsFill is false, and flushRun finds an empty run before it would touch the entry.
    InkMeshCacheEntry* entry =
        anySolid || anyFilled
            ? segmentInkMeshes(figure, segment, strokes, wobbleKey, placement, context)
            : nullptr;
    const std::uint64_t key = RenderCacheKey::segment(figure.id, segment.id);
    // Meshes built about an origin need this matrix to get back to their place; others are drawn
    // with no model at all.
    const QMatrix4x4 model =
        entry && entry->originRelative ? placedAt(entry->meshOrigin) : QMatrix4x4();
    const DrawingAnchorMapping* mapping =
        entry && entry->anchorPlaced ? &placement.mapping : nullptr;
    const auto drawOutline = [&](std::size_t i, const QColor& colour,
                                 const StrokeBrushSettings& settings) {
        if (!entry || i >= entry->strokeMeshes.size() || entry->strokeMeshes[i].isEmpty())
            return;
        // A silhouette mesh is drawn with its points as they are: it gets no model, mapping or
        // segment. Passing them would place it a second time.
        const bool silhouette = i < entry->silhouetteFlags.size() && entry->silhouetteFlags[i];
        renderer.drawInkMesh(painter, entry->strokeMeshes[i], colour, key,
                             RenderCacheKey::strokePart(int(i)), entry->renderHash, entry->auxHash,
                             entry->originRelative && !silhouette ? &model : nullptr,
                             silhouette ? nullptr : mapping, silhouette ? nullptr : &segment,
                             settings.brushIndex, &settings, false, nullptr, nullptr, nullptr,
                             nullptr, nullptr, false);
    };
    // Consecutive plain outlines alike in placement go out as one draw.
    std::vector<std::size_t> run;
    std::vector<const InkMesh*> runMeshes;
    std::vector<QColor> runColours;
    bool runSilhouette = false;
    // Tries one batched draw for two or more outlines. A single outline, or a refused batch, is
    // drawn one by one; default brush settings do there, since only plain outlines enter a run.
    // The lists are emptied either way.
    const auto flushRun = [&] {
        if (run.empty())
            return;
        const QMatrix4x4* runModel = entry->originRelative && !runSilhouette ? &model : nullptr;
        const bool batched =
            run.size() > 1 &&
            renderer.drawInkBatch(painter, runMeshes, runColours, key,
                                  RenderCacheKey::strokeBatchPart(int(run.front())),
                                  entry->renderHash, entry->auxHash, runModel,
                                  runSilhouette ? nullptr : mapping,
                                  runSilhouette ? nullptr : &segment);
        if (!batched) {
            for (std::size_t r = 0; r < run.size(); ++r)
                drawOutline(run[r], runColours[r], StrokeBrushSettings());
        }
        run.clear();
        runMeshes.clear();
        runColours.clear();
    };
    const auto addToRun = [&](std::size_t i, const QColor& colour) {
        if (!entry || i >= entry->strokeMeshes.size() || entry->strokeMeshes[i].isEmpty())
            return;
        const bool silhouette = i < entry->silhouetteFlags.size() && entry->silhouetteFlags[i];
        // A run shares one model and mapping, so a change of silhouette state ends it. It must
        // also be free of gaps: if stroke 2 has an empty mesh, strokes 0 and 1 go out before 3
        // starts a new run.
        if (!run.empty() && (silhouette != runSilhouette || run.back() + 1 != i))
            flushRun();
        // Set only after the flush, which still reads the old run's state.
        runSilhouette = silhouette;
        run.push_back(i);
        // Points into the cached entry, so the entry's mesh list must not change until the run is
        // flushed.
        runMeshes.push_back(&entry->strokeMeshes[i]);
        runColours.push_back(colour);
    };
    const auto drawStrokes = [&] {
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const DrawingStroke& stroke = strokes[i];
            const StrokeBrushSettings settings = stroke.effectiveBrushSettings(brush);
            const QColor colour = resolveStrokeColor(stroke, context);
            const bool plainOutline =
                !isStampBrushId(settings.brushIndex) && !isTextureBrushId(settings.brushIndex);
            const bool drawsFill = entry && stroke.filled && i < entry->fillMeshes.size() &&
                                   !entry->fillMeshes[i].isEmpty();
            // Only an outline with nothing to draw beneath it may wait in the run.
            if (plainOutline && !drawsFill) {
                addToRun(i, colour);
                continue;
            }
            // Whatever waits must be drawn before this stroke's fill, stamps or texture, or
            // earlier strokes would end up on top. For plain A, filled B and plain C: A goes out,
            // then B's fill, then the outlines of B and C as one run.
            flushRun();
            if (drawsFill) {
                const InkMesh& fill = entry->fillMeshes[i];
                FillPaintData paint = resolveStrokeFillPaint(stroke, figure, context);
                const QColor fillColour = paint.paint.firstColor();
                // A gradient of a single stop is drawn as flat colour, using the first colour.
                const bool gradient =
                    paint.paintMode == FillPaintData::Gradient && paint.paint.stops.size() > 1;
                const bool textured = paint.texture.textureId > 0;
                QRectF bounds = meshBounds(fill);
                // The texture turns about the centre of the mesh bounds; the zero point stands in
                // when the fill has no area. The bounds come from the mesh's own points, so the
                // centre is in the mesh's coordinates, before the model is applied.
                const QPointF pivot =
                    textured && bounds.isValid() && !bounds.isEmpty() ? bounds.center() : QPointF();
                // An anchor-placed segment with a taper draws its fill without the mapping, and
                // then without the segment too, as the two are passed together.
                const DrawingAnchorMapping* fillMapping =
                    mapping && !(placement.anchorPlacement && segment.hasTaper()) ? mapping
                                                                                  : nullptr;
                renderer.drawInkMesh(
                    painter, fill, fillColour, key, RenderCacheKey::strokeFillPart(int(i)),
                    entry->renderHash, entry->auxHash, entry->originRelative ? &model : nullptr,
                    fillMapping, fillMapping ? &segment : nullptr, 0, nullptr, false,
                    gradient ? &paint.paint : nullptr, gradient ? &bounds : nullptr,
                    textured ? &paint.texture : nullptr, textured ? &fillColour : nullptr,
                    textured ? &pivot : nullptr, gradient);
            }
            if (isStampBrushId(settings.brushIndex)) {
                const InkStrokeMesh* mesh = hub->frames().strokeStampMesh(
                    frameView.drawnFrame + frameView.drawnFrameOffset, frameView.drawnLayer,
                    figure.id, segment.id, int(i), figure, colour,
                    drawingRenderHash(figure, strokes));
                if (!mesh || !mesh->hasDabs)
                    continue;
                // Stamps of one brush can follow each other in one native painting section;
                // another brush closes it first. A failed draw closes it too, so the painter is
                // not left in native mode.
                if (stampBatchBrush >= 0 && stampBatchBrush != settings.brushIndex)
                    renderer.endNativePaintingIfActive(painter);
                if (renderer.drawStamps(painter, *mesh, settings.brushIndex, figure.id, segment.id,
                                        renderer.groupWarp.active))
                    stampBatchBrush = settings.brushIndex;
                else
                    renderer.endNativePaintingIfActive(painter);
                continue;
            }
            if (plainOutline)
                addToRun(i, colour);
            else
                drawOutline(i, colour, settings);
        }
        // The last run has nothing after it to trigger its flush, and must go out before native
        // painting ends.
        flushRun();
        renderer.endNativePaintingIfActive(painter);
    };
    // Along a chain the drawing is drawn once per piece, in the figure's
    // segment order, each pass only where that piece runs: where it folds
    // over a bend, the later piece lies on top whatever the strokes' order.
    const std::vector<SpineRange> bands = placement.spinePlacement
                                              ? spineBands(figure, segment, renderer.groupWarp)
                                              : std::vector<SpineRange>();
    // A single band would cover the same ground as a plain pass, so it is drawn unrestricted.
    if (bands.size() < 2) {
        drawStrokes();
    } else {
        GroupWarpData& warp = renderer.groupWarp;
        // Neighbouring bands overlap a little so no seam opens between them. The share is 4 units
        // of spine length, at most 0.02: a spine of 400 gives 0.01, one of 100 would give 0.04 and
        // is held to 0.02.
        const double overlap = std::min(4.0 / std::max(1.0, warp.spineLength), 0.02);
        for (std::size_t b = 0; b < bands.size(); ++b) {
            // The fields are set on the renderer's own warp, which the draws read, so they must be
            // in place before each drawStrokes().
            warp.bandActive = true;
            warp.notFirstBand = b > 0;
            // A band that touches an end of the spine is opened far beyond it, so parts of the
            // drawing past the end are not cut off. With a spine of 400, a band from 0.5 to 1 runs
            // from 0.49 to 10.
            warp.bandStart = bands[b].from <= 0.0001 ? -10.0f : float(bands[b].from - overlap);
            warp.bandEnd = bands[b].to >= 0.9999 ? 10.0f : float(bands[b].to + overlap);
            drawStrokes();
        }
        // Back to the full range before the outline below, which would otherwise show only in the
        // last band.
        warp.bandActive = warp.notFirstBand = false;
        warp.bandStart = 0.0f;
        warp.bandEnd = 1.0f;
    }

    // The figure new strokes go to, outlined while the tool is idle.
    const int tool = hub->tools().activeTool;
    // Drawn last, so the orange lies over all strokes of the segment. It needs the entry because
    // it redraws the cached outline meshes in another colour, and native painting has to be ended
    // again after it.
    if (!context.tintPass && !context.dimmed &&
        (tool == ToolId::Draw || tool == ToolId::Blob || tool == ToolId::Pencil) &&
        figure.id == hub->canvasInput().multiStrokeSession.figureId && anySolid && entry) {
        for (std::size_t i = 0; i < strokes.size(); ++i)
            drawOutline(i, QColor(255, 120, 0, 100), strokes[i].effectiveBrushSettings(brush));
        renderer.endNativePaintingIfActive(painter);
    }
}
