// Small pictures drawn by the GPU renderers away from the canvas: one
// drawing segment for the handles dialog, the brush picker's sample strokes,
// a separate frame with its own lists (previews, the figures-to-image
// command) and one frame of a clip fitted into a square. Each has a QPainter
// path for when OpenGL cannot render.
#include "render/OffscreenPictures.h"

#include "brushes/BrushIdKinds.h"
#include "brushes/BrushPreview.h"
#include "brushes/DrawingSegmentBounds.h"
#include "core/DisplayService.h"
#include "core/FigureImageBadges.h"
#include "core/Hub.h"
#include "core/clips/ClipService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/StrokePolylines.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "render/CanvasRenderer.h"
#include "render/FrameExport.h"
#include "render/FrameRenderer.h"
#include "render/FrameSurface.h"
#include "render/FrameView.h"
#include "render/OffscreenRenderContext.h"
#include "render/RenderCacheKeys.h"
#include "render/SegmentStrokes.h"
#include "strokes/FillMesh.h"
#include "strokes/StrokeMesh.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Dab batches of the previews, refilled for every stamp stroke.
thread_local InkStrokeMesh previewStampMesh;

// Ground of the segment picture on both the GL and the QPainter path, so that the two match.
const QColor previewBackdrop(45, 45, 45, 255);

// The figure's wobble while effects are shown, keyed by the seed given.
std::optional<WobbleKey> previewWobble(const FrameExport& render, const Figure& figure, int seed) {
    // Without a key the strokes are built unshaken. The key takes nothing from the drawn frame, so
    // the wobble of a preview does not change as the frame does.
    if (!figure.wobble ||
        !(render.renderer.exporting || render.view.previewFrameShown || render.view.fxPreviewShown))
        return std::nullopt;
    return WobbleKey{figure.wobbleAmplitude, seed, 0};
}

} // namespace

OffscreenPictures::OffscreenPictures(FrameExport& render)
    : render(render) {}

// Chooses the output size from the drawing's proportions, renders larger through one body shared
// by the GL and QPainter paths, then scales down to the output size.
QPixmap OffscreenPictures::renderDrawingSegmentToPixmap(Figure& figure, Segment& segment,
                                                        int size) {
    if (segment.drawingStrokes.empty())
        return QPixmap();
    const QRectF bounds = drawingSegmentBounds(figure, segment);
    // Width and height are divisors below, for the aspect and for both scales, so a drawing
    // without extent in either direction has to stop here.
    if (!bounds.isValid() || bounds.isEmpty() || bounds.width() <= 1e-6 || bounds.height() <= 1e-6)
        return QPixmap();
    const double aspect = bounds.width() / bounds.height();
    // The longer side gets the full size and the other follows: bounds of 200 x 50 at size 100
    // give 100 x 25. The floor of 1 keeps a very thin drawing from rounding to an image without
    // pixels.
    const int w = aspect >= 1.0 ? size : std::max(1, int(std::lround(size * aspect)));
    const int h = aspect >= 1.0 ? std::max(1, int(std::lround(size / aspect))) : size;
    // Twice the size, at most 1536 on the longer side, scaled down smoothly:
    // the scaling antialiases the drawing.
    int renderW = 2 * w;
    int renderH = 2 * h;
    // With size 1000 and an aspect of 2, the doubled 2000 x 1000 takes the factor 0.768 and
    // becomes 1536 x 768.
    if (const int larger = std::max(renderW, renderH); larger > 1536) {
        const double factor = 1536.0 / larger;
        renderW = std::max(1, int(std::lround(renderW * factor)));
        renderH = std::max(1, int(std::lround(renderH * factor)));
    }
    // The limit must not push the render below the result, which would then be scaled up: at size
    // 2000 the longer side is cut to 1536 here and raised to 2000 again.
    renderW = std::max(renderW, w);
    renderH = std::max(renderH, h);
    // Each axis has its own scale because the pixel sizes were rounded separately; the bounds then
    // fill the image exactly.
    const double sx = renderW / bounds.width();
    const double sy = renderH / bounds.height();

    const double smoothing = figure.drawingStrokeSmoothing;
    const QColor lineColour = figure.effectiveColor();
    const std::optional<WobbleKey> wobble = previewWobble(render, figure, figure.id * 1000 + 911);
    const DrawingRenderOptions options = localDrawingRenderOptions(figure, segment);
    const auto body = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        // The painter applies the later call to the points first, so a point is moved to the
        // bounds' corner and then scaled. With a left edge of 10 and sx of 2, x = 60 lands on
        // pixel 100. Swapping the two lines would leave the offset unscaled.
        painter.scale(sx, sy);
        painter.translate(-bounds.left(), -bounds.top());
        // The choice hangs on the painter handed in, so the same body serves the offscreen GL
        // target and the plain image below.
        if (render.renderer.painterTargets().canUseGL(painter)) {
            drawSegmentStrokesGL(painter, figure, segment);
            return;
        }
        for (const DrawingStroke& stroke : segment.drawingStrokes) {
            QPainterPath outline = drawingStrokeOutlinePath(
                figure, stroke, smoothing, wobble ? &*wobble : nullptr, &segment, options);
            if (outline.isEmpty())
                continue;
            // The path's default odd-even rule would leave holes where a stroke's outline crosses
            // itself.
            outline.setFillRule(Qt::WindingFill);
            painter.fillPath(outline, stroke.effectiveColor(lineColour));
        }
    };

    QImage image;
    if (!(render.surface.ready() &&
          render.renderOffscreen(renderW, renderH, previewBackdrop, body, image))) {
        // A new QImage holds undefined pixels, so it is filled before anything is painted. The
        // painter lives in this block only and has ended before the image is scaled.
        image = QImage(renderW, renderH, QImage::Format_ARGB32_Premultiplied);
        image.fill(previewBackdrop);
        QPainter painter(&image);
        body(painter);
    }
    // Equal sizes occur when the limit above was raised back to the result's size. The aspect can
    // be ignored because w and h already carry it.
    if (image.size() != QSize(w, h))
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

// Each stroke takes one of two routes: a stamp brush places dabs along the sampled line, and other
// brushes draw a line mesh and then, for a filled stroke, a fill mesh. A stamp stroke ends its
// turn early and gets no fill here.
void OffscreenPictures::drawSegmentStrokesGL(QPainter& painter, Figure& figure, Segment& segment) {
    if (segment.drawingStrokes.empty() || !render.renderer.painterTargets().canUseGL(painter))
        return;
    const double smoothing = figure.drawingStrokeSmoothing;
    const QColor lineColour = figure.effectiveColor();
    // The seed must equal the one in renderDrawingSegmentToPixmap, or the GL and QPainter pictures
    // of a segment would wobble differently.
    const std::optional<WobbleKey> wobble = previewWobble(render, figure, figure.id * 1000 + 911);
    const WobbleKey* wobbleKey = wobble ? &*wobble : nullptr;
    const std::uint64_t wobbleHash = wobble ? wobble->hash() : 0;
    const DrawingRenderOptions options = localDrawingRenderOptions(figure, segment);
    const std::uint64_t owner = RenderCacheKey::segmentPreview();
    const bool effectsShown =
        render.renderer.exporting || render.view.previewFrameShown || render.view.fxPreviewShown;

    for (std::size_t i = 0; i < segment.drawingStrokes.size(); ++i) {
        const DrawingStroke& stroke = segment.drawingStrokes[i];
        const StrokeBrushSettings settings = stroke.effectiveBrushSettings(figure.brush);
        const int brushIndex = settings.brushIndex;
        const QColor colour = stroke.effectiveColor(lineColour);
        // Hashed over this stroke alone and not the whole segment, so a change to one stroke
        // leaves the hashes of the others as they were.
        const std::uint64_t hash = drawingRenderHash(figure, {stroke});
        if (isStampBrushId(brushIndex)) {
            SampleChain chain;
            // The sampled pieces are joined end to end, so the dabs are placed along them as one
            // chain.
            for (const SampleChain& piece :
                 sampleDrawingStroke(figure, stroke, smoothing, &segment, options))
                chain.insert(chain.end(), piece.begin(), piece.end());
            if (chain.size() < 2)
                continue;
            // Stamp strokes use the segment's id in the seed and the stroke's index beside it:
            // figure 7 with segment 3 gives 7003, where its mesh strokes use 7911.
            if (wobble)
                wobbleSampleChain(
                    chain, WobbleKey{wobble->amplitude, figure.id * 1000 + segment.id, 0}, int(i));
            // One batch per thread serves the stamp strokes here and in drawBrushPreviewStroke. It
            // still holds the previous stroke, so the lists are emptied and the style, seed and
            // hash set anew before each draw.
            InkStrokeMesh& batch = previewStampMesh;
            batch.vertices.clear();
            batch.dabs.clear();
            toDabStyle(settings, -9998, colour, batch.dabStyle);
            // The stamps vary with the drawn frame only while effects are shown; otherwise the
            // fixed seed keeps them still.
            batch.dabStyle.stampRngSeed =
                effectsShown ? wobbleSeed(figure, render.view.drawnFrame) : 0;
            batch.built = true;
            placeDabsAlongChains(batch.dabs, {chain}, settings);
            batch.renderHash = hash;
            if (!batch.dabs.empty())
                render.renderer.drawStamps(painter, batch, brushIndex, -9998, segment.id, false);
            continue;
        }
        const InkMesh mesh = buildDrawingStrokeMesh(figure, stroke, smoothing, wobbleKey, &segment,
                                                    options, colour.alpha() < 255);
        // An empty line mesh skips only the line; a filled stroke still goes on to its fill.
        if (!mesh.indices.empty())
            render.renderer.drawInkMesh(painter, mesh, colour, owner,
                                        RenderCacheKey::strokePart(int(i)), hash, wobbleHash,
                                        nullptr, nullptr, nullptr, brushIndex, &settings, false,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, false);
        if (!stroke.filled)
            continue;
        const InkMesh fill = fillMeshFromContours(
            drawingStrokePolylines(figure, stroke, &segment, wobbleKey, options, 0),
            !stroke.holes.empty());
        if (fill.indices.empty())
            continue;
        FillPaintData paint = stroke.effectiveFillPaint(figure);
        const QColor fillColour = paint.paint.firstColor();
        // The rectangle places the gradient and the texture's pivot. When the fill has no area to
        // measure, the bounds of the stroke's outline stand in.
        QRectF rect = meshBounds(fill);
        if (rect.isEmpty())
            rect = drawingStrokeOutlinePath(figure, stroke, smoothing, wobbleKey, &segment, options)
                       .boundingRect();
        const bool textured = paint.texture.textureId > 0;
        // A texture turns on the centre of the fill: a rectangle at (10, 20) of 40 x 60 gives the
        // pivot (30, 50).
        const QPointF pivot =
            textured && rect.isValid() && !rect.isEmpty() ? rect.center() : QPointF();
        // A gradient needs two stops or more; with a single one the fill is drawn flat in its
        // first colour.
        const bool gradient =
            paint.paintMode == FillPaintData::Gradient && paint.paint.stops.size() > 1;
        // Line and fill share owner and hash, so only the part key tells their cached meshes
        // apart. The fill takes brush 0 and no brush settings, as the stroke's brush shapes only
        // its line.
        render.renderer.drawInkMesh(
            painter, fill, fillColour, owner, RenderCacheKey::strokeFillPart(int(i)), hash,
            wobbleHash, nullptr, nullptr, nullptr, 0, nullptr, false,
            gradient ? &paint.paint : nullptr, gradient ? &rect : nullptr,
            textured ? &paint.texture : nullptr, textured ? &fillColour : nullptr,
            textured ? &pivot : nullptr, gradient);
    }
    render.renderer.endNativePaintingIfActive(painter);
    render.frames.stampBatchBrush = -1;
}

QPixmap OffscreenPictures::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                                          const QColor& colour,
                                                          const QSize& requested) {
    // A request of 0 x 20 becomes 1 x 20, so neither path is asked for an image without pixels.
    const QSize size = requested.expandedTo(QSize(1, 1));
    QImage image;
    if (render.surface.ready() &&
        render.renderOffscreen(
            size.width(), size.height(), Qt::transparent,
            [&](QPainter& painter) { drawBrushPreviewStroke(painter, settings, colour, size); },
            image))
        return QPixmap::fromImage(image);
    return strokeBrushPreviewPixmap(settings, colour, size);
}

// Draws the sample line as an outline mesh or, for a stamp brush, as dabs. Both ways fall back to
// plain QPainter drawing when the renderer reports that it did not draw.
void OffscreenPictures::drawBrushPreviewStroke(QPainter& painter,
                                               const StrokeBrushSettings& settings,
                                               const QColor& requestedColour, const QSize& size) {
    const QColor colour = requestedColour.isValid() ? requestedColour : QColor(30, 30, 30, 255);
    const PreviewStrokeSamples samples = previewStrokeSamples(settings, size);
    // Points and widths are parallel lists read with one index below, so their lengths must agree.
    if (samples.points.size() < 2 || samples.points.size() != samples.widths.size())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    SampleChain chain;
    for (qsizetype i = 0; i < samples.points.size(); ++i)
        chain.push_back({samples.points[i].x(), samples.points[i].y(), samples.widths[i]});
    const int brushIndex = settings.brushIndex;
    if (!isStampBrushId(brushIndex)) {
        const QPainterPath outline = sampleChainsOutlinePath({chain});
        if (outline.isEmpty())
            return;
        const InkMesh mesh = meshFromPainterPath(outline);
        const std::uint64_t hash = settings.cacheHash() ^ std::uint64_t(size.width());
        // A painter without GL still gets the stroke.
        if (mesh.indices.empty() ||
            !render.renderer.drawInkMesh(painter, mesh, colour, RenderCacheKey::brushPreview(), 0,
                                         hash, 0, nullptr, nullptr, nullptr, brushIndex, &settings,
                                         false, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         false)) {
            // Native painting must be closed before the painter is used again, since QPainter
            // calls are not valid inside it.
            render.renderer.endNativePaintingIfActive(painter);
            painter.fillPath(outline, colour);
        }
        return;
    }
    InkStrokeMesh& batch = previewStampMesh;
    batch.vertices.clear();
    batch.dabs.clear();
    toDabStyle(settings, -9997, colour, batch.dabStyle);
    // A fixed seed gives the same sample for the same settings each time.
    batch.dabStyle.stampRngSeed = 0;
    batch.built = true;
    placeDabsAlongChains(batch.dabs, {chain}, settings);
    // The shift keeps width and height apart: without it 40 x 20 and 20 x 40 would give the same
    // hash.
    batch.renderHash =
        settings.cacheHash() ^ std::uint64_t(size.width()) ^ (std::uint64_t(size.height()) << 20);
    if (!batch.dabs.empty() &&
        !render.renderer.drawStamps(painter, batch, brushIndex, -9997, 0, false)) {
        render.renderer.endNativePaintingIfActive(painter);
        render.frames.paintStampMesh(painter, batch, brushIndex);
    }
}

void OffscreenPictures::drawFigureOnImage(QPainter& painter, const Frame& frame,
                                          std::vector<Image> images,
                                          const std::vector<ImageGroup>& imageGroups, int count,
                                          bool isClip, const std::vector<Group>& clips,
                                          double scale) {
    // The view, camera, flags, lists and quality all come back at the end.
    const OffscreenRenderContext saved(render);
    QPaintDevice* device = painter.device();
    // A painter without a device gives 0 x 0, which sends the drawing to the direct branch below.
    const int a = device ? device->width() : 0;
    const int b = device ? device->height() : 0;
    // What is changed from here on must be among the fields that OffscreenRenderContext stores, or
    // it would stay changed for the canvas.
    render.view.previewScale = scale;
    render.frames.translucentFigures = false;
    if (render.hub)
        render.hub->display().highQuality = true;
    render.view.cameraOffset = QPointF();
    render.view.cameraRotation = 0.0;
    render.view.cameraZoom = 1.0;
    render.view.targetOrigin = QPointF();
    render.view.playingSnapshot = false;
    render.frames.selectionSnapshot.clear();
    // These point at this call's own arguments and are valid only until it returns, when the saved
    // pointers replace them.
    render.frames.offscreenImages = &images;
    render.frames.offscreenImageGroups = &imageGroups;
    render.frames.offscreenClips = &clips;

    // The frame is const while the figure pass takes figures it may change, so it works on a copy.
    std::vector<Figure> figures = frame.figures;
    const auto drawStep = [&](QPainter& target) {
        target.setRenderHint(QPainter::Antialiasing);
        target.setRenderHint(QPainter::SmoothPixmapTransform);
        for (Figure& figure : figures)
            render.frames.figurePass.prepareDrawFigure(target, figure, false, 0, false, true);
    };
    render.view.exportRendering = render.view.figureImageRendering = true;
    // Rendered over transparency and laid over what the caller's picture
    // holds, so a figures-to-image conversion keeps its transparent ground.
    QImage image;
    if (a > 0 && b > 0 && render.surface.ready() &&
        render.renderOffscreen(a, b, Qt::transparent, drawStep, image)) {
        // The image is measured in device pixels; with the device's ratio set, 400 pixels at a
        // ratio of 2 cover 200 painter units.
        image.setDevicePixelRatio(device->devicePixelRatioF());
        painter.save();
        // The image already matches the whole device, so the caller's transform must not move or
        // scale it a second time. The direct branch below keeps that transform.
        painter.resetTransform();
        painter.drawImage(QPointF(0, 0), image);
        painter.restore();
    } else {
        painter.save();
        drawStep(painter);
        render.renderer.endNativePaintingIfActive(painter);
        painter.restore();
    }
    drawFigureImageBadges(painter, frame, imageGroups, count, isClip);
}

// The figure only decides whether there is a picture at all; what is drawn comes from the clip's
// frame.
QPixmap OffscreenPictures::renderGroupFrameToPixmap(Group& clip, Figure& figure, int clipFrame,
                                                    int size,
                                                    const QMap<QString, double>& morphWeights) {
    if (!clip.hasFrames() || figure.segments.empty() || size < 1)
        return QPixmap();
    // Frame 0 exists because a clip without frames has already returned.
    if (clipFrame < 0 || clipFrame >= clip.frameCount())
        clipFrame = 0;
    const double maxDim = std::max(clip.width, clip.length);
    // Fitted by the longer side: a clip of 400 x 200 at size 100 is scaled by 0.25 to 100 x 50. A
    // clip without dimensions keeps the scale 1 instead of dividing by zero.
    const double s = maxDim > 0.0 ? size / maxDim : 1.0;

    const OffscreenRenderContext saved(render);
    render.view.sceneWidth = render.view.sceneHeight = size;
    render.view.targetOrigin = QPointF();
    render.view.exportScale = 1.0;
    render.view.cameraZoom = 1.0;
    render.view.cameraOffset = QPointF();
    render.view.cameraRotation = 0.0;
    render.view.exportRendering = true;
    render.view.figureImageRendering = false;
    render.view.playingSnapshot = false;
    render.frames.selectionSnapshot.clear();
    if (render.hub)
        render.view.drawnLayer = render.hub->currentLayer;
    // The clip fitted into the square through the clip placement.
    render.renderer.groupPasses.clipContext.insideClip = true;
    render.renderer.groupPasses.clipContext.clipWarpActive = false;
    render.renderer.groupPasses.clipContext.clipTransform = {0.0, 0.0, s, s, 1.0, 0.0, 0.0};
    // Placements of outer clips left from other drawing must not add to this one.
    render.renderer.groupPasses.clipContext.parentClipTransforms.clear();

    // Morph weights apply through the Director, to its own clip only.
    const int index = render.hub ? render.hub->clips().getGroupIndex(clip.id) : -1;
    // The id alone is not enough: a copy of a clip carries the same id but is not the hub's
    // object, and is composed from its own content without the weights.
    const bool ownClip = index >= 0 && &render.hub->groups[std::size_t(index)] == &clip;
    Frame frame =
        !morphWeights.isEmpty() && ownClip
            ? render.hub->clips().composition().getGroupFrameAt(clip.id, clipFrame, morphWeights)
            : clip.composedFrameAt(clipFrame);
    const auto drawStep = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (Figure& shown : frame.figures)
            render.frames.figurePass.prepareDrawFigure(painter, shown, false, 0, true, false);
        // Part of the step, so that both the offscreen and the pixmap painter leave native
        // painting.
        render.renderer.endNativePaintingIfActive(painter);
    };
    const QColor background(235, 235, 235);
    QImage image;
    if (render.surface.ready() && render.renderOffscreen(size, size, background, drawStep, image))
        return QPixmap::fromImage(image);
    QPixmap pixmap(size, size);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    drawStep(painter);
    return pixmap;
}
