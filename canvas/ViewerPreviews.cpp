// Previews drawn by the GPU renderers away from the canvas: one drawing
// segment for the handles dialog and the brush picker's sample strokes. Each
// has a QPainter path for when OpenGL cannot render.
#include "canvas/Viewer.h"

#include "brushes/BrushIdKinds.h"
#include "brushes/BrushPreview.h"
#include "brushes/DrawingSegmentBounds.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeOutlines.h"
#include "geometry/StrokePolylines.h"
#include "geometry/WobbleKey.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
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

// Shared by the GL and the QPainter path, so a preview has the same backdrop whichever one draws
// it.
const QColor previewBackdrop(45, 45, 45, 255);

// The figure's wobble while effects are shown, keyed by the seed given.
std::optional<WobbleKey> previewWobble(const Viewer& viewer, const Figure& figure, int seed) {
    // Without a wobble, or with neither an export, a preview frame nor an effects preview showing,
    // callers get no key and draw the still outline.
    if (!figure.wobble || !(viewer.renderer.exporting || viewer.frameView.previewFrameShown ||
                            viewer.frameView.fxPreviewShown))
        return std::nullopt;
    return WobbleKey{figure.wobbleAmplitude, seed, 0};
}

} // namespace

// Fits the segment into a picture whose longer side is size. The same body paints on the GL
// surface or on a plain image, and picks meshes or filled outlines by what the painter supports.
// Returns a null pixmap when there is nothing to draw.
QPixmap Viewer::renderDrawingSegmentToPixmap(Figure& figure, Segment& segment, int size) {
    if (segment.drawingStrokes.empty())
        return QPixmap();
    const QRectF bounds = drawingSegmentBounds(figure, segment);
    // Also guards the divisions below: the aspect divides by the height, and sx and sy by both
    // sides.
    if (!bounds.isValid() || bounds.isEmpty() || bounds.width() <= 1e-6 || bounds.height() <= 1e-6)
        return QPixmap();
    // Bounds of 200 x 100 at size 72 give 72 x 36, and 100 x 200 give 36 x 72. Very thin drawings
    // would round to 0, so the short side stays at least 1.
    const double aspect = bounds.width() / bounds.height();
    const int w = aspect >= 1.0 ? size : std::max(1, int(std::lround(size * aspect)));
    const int h = aspect >= 1.0 ? std::max(1, int(std::lround(size / aspect))) : size;
    // Twice the size, at most 1536 on the longer side, scaled down smoothly:
    // the scaling antialiases the drawing.
    int renderW = 2 * w;
    int renderH = 2 * h;
    // For w 1000 and h 500 the doubled 2000 x 1000 is cut by 0.768 to 1536 x 768.
    if (const int larger = std::max(renderW, renderH); larger > 1536) {
        const double factor = 1536.0 / larger;
        renderW = std::max(1, int(std::lround(renderW * factor)));
        renderH = std::max(1, int(std::lround(renderH * factor)));
    }
    // The cap must not go below the requested size: at size 2000 the longer side is doubled to
    // 4000, capped to 1536 and raised here to 2000, so no scaling follows.
    renderW = std::max(renderW, w);
    renderH = std::max(renderH, h);
    // One factor per axis, because the sides were rounded separately; the bounds then fill the
    // picture exactly.
    const double sx = renderW / bounds.width();
    const double sy = renderH / bounds.height();

    const double smoothing = figure.drawingStrokeSmoothing;
    const QColor lineColour = figure.effectiveColor();
    // The seed must match the one in drawSegmentStrokesGL, or the two paths would wobble
    // differently. Figure 7 gives 7911.
    const std::optional<WobbleKey> wobble = previewWobble(*this, figure, figure.id * 1000 + 911);
    const DrawingRenderOptions options = localDrawingRenderOptions(figure, segment);
    const auto body = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        // QPainter applies the later call to the points first, so they are moved to the origin and
        // then scaled. With left 10 and sx 4, x = 12 lands at (12 - 10) * 4 = 8.
        painter.scale(sx, sy);
        painter.translate(-bounds.left(), -bounds.top());
        if (canUseGL(painter)) {
            drawSegmentStrokesGL(painter, figure, segment);
            return;
        }
        for (const DrawingStroke& stroke : segment.drawingStrokes) {
            QPainterPath outline = drawingStrokeOutlinePath(
                figure, stroke, smoothing, wobble ? &*wobble : nullptr, &segment, options);
            if (outline.isEmpty())
                continue;
            // With the odd-even rule a stroke that crosses itself would show holes at the
            // crossings.
            outline.setFillRule(Qt::WindingFill);
            painter.fillPath(outline, stroke.effectiveColor(lineColour));
        }
    };

    QImage image;
    // When the surface is not ready or the offscreen pass fails, the body runs again on a fresh
    // image, so nothing from the failed attempt is kept.
    if (!(frameSurface.ready() &&
          renderOffscreen(renderW, renderH, previewBackdrop, body, image))) {
        image = QImage(renderW, renderH, QImage::Format_ARGB32_Premultiplied);
        image.fill(previewBackdrop);
        QPainter painter(&image);
        body(painter);
    }
    // The aspect ratio is already in w and h; keeping it again could miss the exact size by a
    // rounded pixel.
    if (image.size() != QSize(w, h))
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

// Draws each stroke as a stamp batch or as a mesh with an optional fill. The painter must already
// carry the scale and offset. Without GL it draws nothing, so the caller has to provide the
// QPainter path.
void Viewer::drawSegmentStrokesGL(QPainter& painter, Figure& figure, Segment& segment) {
    if (segment.drawingStrokes.empty() || !canUseGL(painter))
        return;
    const double smoothing = figure.drawingStrokeSmoothing;
    const QColor lineColour = figure.effectiveColor();
    const std::optional<WobbleKey> wobble = previewWobble(*this, figure, figure.id * 1000 + 911);
    const WobbleKey* wobbleKey = wobble ? &*wobble : nullptr;
    const std::uint64_t wobbleHash = wobble ? wobble->hash() : 0;
    const DrawingRenderOptions options = localDrawingRenderOptions(figure, segment);
    // The owner key is the same for whichever segment is previewed; the part number separates the
    // strokes, and the hashes describe the content.
    const std::uint64_t owner = RenderCacheKey::segmentPreview();
    const bool effectsShown =
        renderer.exporting || frameView.previewFrameShown || frameView.fxPreviewShown;

    for (std::size_t i = 0; i < segment.drawingStrokes.size(); ++i) {
        const DrawingStroke& stroke = segment.drawingStrokes[i];
        const StrokeBrushSettings settings = stroke.effectiveBrushSettings(figure.brush);
        const int brushIndex = settings.brushIndex;
        const QColor colour = stroke.effectiveColor(lineColour);
        // Hashes this stroke alone, so an edit to a neighbouring stroke does not change it.
        const std::uint64_t hash = drawingRenderHash(figure, {stroke});
        if (isStampBrushId(brushIndex)) {
            // The pieces are joined into one chain, so the dabs are placed along the stroke as a
            // whole. A single point has no direction to follow and is skipped.
            SampleChain chain;
            for (const SampleChain& piece :
                 sampleDrawingStroke(figure, stroke, smoothing, &segment, options))
                chain.insert(chain.end(), piece.begin(), piece.end());
            if (chain.size() < 2)
                continue;
            // Stamps take only the amplitude from the shared key. The seed comes from figure and
            // segment, 7003 for figure 7 and segment 3, and the stroke index is passed beside it.
            if (wobble)
                wobbleSampleChain(
                    chain, WobbleKey{wobble->amplitude, figure.id * 1000 + segment.id, 0}, int(i));
            // The batch is shared by all previews on this thread, so the last stroke's vertices,
            // dabs, style and hash must each be replaced before drawing.
            InkStrokeMesh& batch = previewStampMesh;
            batch.vertices.clear();
            batch.dabs.clear();
            toDabStyle(settings, -9998, colour, batch.dabStyle);
            // With effects hidden the seed stays 0 and the stamps hold still; with effects shown
            // it follows the drawn frame.
            batch.dabStyle.stampRngSeed =
                effectsShown ? wobbleSeed(figure, frameView.drawnFrame) : 0;
            batch.built = true;
            placeDabsAlongChains(batch.dabs, {chain}, settings);
            batch.renderHash = hash;
            if (!batch.dabs.empty())
                renderer.drawStamps(painter, batch, brushIndex, -9998, segment.id, false);
            continue;
        }
        const InkMesh mesh = buildDrawingStrokeMesh(figure, stroke, smoothing, wobbleKey, &segment,
                                                    options, colour.alpha() < 255);
        if (!mesh.indices.empty())
            renderer.drawInkMesh(painter, mesh, colour, owner, RenderCacheKey::strokePart(int(i)),
                                 hash, wobbleHash, nullptr, nullptr, nullptr, brushIndex, &settings,
                                 false, nullptr, nullptr, nullptr, nullptr, nullptr, false);
        // Stamp strokes have already moved on to the next stroke, so only mesh strokes get a fill.
        if (!stroke.filled)
            continue;
        const InkMesh fill = fillMeshFromContours(
            drawingStrokePolylines(figure, stroke, &segment, wobbleKey, options, 0),
            !stroke.holes.empty());
        if (fill.indices.empty())
            continue;
        FillPaintData paint = stroke.effectiveFillPaint(figure);
        const QColor fillColour = paint.paint.firstColor();
        // The gradient and the texture pivot are laid out in this rectangle, so an empty mesh box
        // is replaced by the outline's bounds.
        QRectF rect = meshBounds(fill);
        if (rect.isEmpty())
            rect = drawingStrokeOutlinePath(figure, stroke, smoothing, wobbleKey, &segment, options)
                       .boundingRect();
        const bool textured = paint.texture.textureId > 0;
        const QPointF pivot =
            textured && rect.isValid() && !rect.isEmpty() ? rect.center() : QPointF();
        // A gradient with a single stop is painted flat, in fillColour.
        const bool gradient =
            paint.paintMode == FillPaintData::Gradient && paint.paint.stops.size() > 1;
        renderer.drawInkMesh(painter, fill, fillColour, owner,
                             RenderCacheKey::strokeFillPart(int(i)), hash, wobbleHash, nullptr,
                             nullptr, nullptr, 0, nullptr, false, gradient ? &paint.paint : nullptr,
                             gradient ? &rect : nullptr, textured ? &paint.texture : nullptr,
                             textured ? &fillColour : nullptr, textured ? &pivot : nullptr,
                             gradient);
    }
    // Native painting may stay open from one stroke to the next. It is closed once here, so that
    // the caller can use ordinary QPainter calls again.
    renderer.endNativePaintingIfActive(painter);
    frameRenderer.stampBatchBrush = -1;
}

QPixmap Viewer::renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                               const QColor& colour, const QSize& requested) {
    // A zero or negative side becomes 1, so 0 x 20 is drawn as 1 x 20.
    const QSize size = requested.expandedTo(QSize(1, 1));
    QImage image;
    if (frameSurface.ready() &&
        renderOffscreen(
            size.width(), size.height(), Qt::transparent,
            [&](QPainter& painter) { drawBrushPreviewStroke(painter, settings, colour, size); },
            image))
        return QPixmap::fromImage(image);
    return strokeBrushPreviewPixmap(settings, colour, size);
}

void Viewer::drawBrushPreviewStroke(QPainter& painter, const StrokeBrushSettings& settings,
                                    const QColor& requestedColour, const QSize& size) {
    const QColor colour = requestedColour.isValid() ? requestedColour : QColor(30, 30, 30, 255);
    const PreviewStrokeSamples samples = previewStrokeSamples(settings, size);
    // The loop below reads widths by the index of points, so lists of different lengths draw
    // nothing.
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
            !renderer.drawInkMesh(painter, mesh, colour, RenderCacheKey::brushPreview(), 0, hash, 0,
                                  nullptr, nullptr, nullptr, brushIndex, &settings, false, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, false)) {
            // QPainter's own calls must not run inside a native painting block, so it is closed
            // before the fill.
            renderer.endNativePaintingIfActive(painter);
            painter.fillPath(outline, colour);
        }
        return;
    }
    InkStrokeMesh& batch = previewStampMesh;
    batch.vertices.clear();
    batch.dabs.clear();
    toDabStyle(settings, -9997, colour, batch.dabStyle);
    // A fixed seed gives the same brush the same random stamps each time its sample is drawn.
    batch.dabStyle.stampRngSeed = 0;
    batch.built = true;
    placeDabsAlongChains(batch.dabs, {chain}, settings);
    // The shift keeps width and height in separate bits. Without it 100 x 50 and 50 x 100 would
    // give the same hash.
    batch.renderHash =
        settings.cacheHash() ^ std::uint64_t(size.width()) ^ (std::uint64_t(size.height()) << 20);
    // An empty batch draws nothing; a batch the renderer turns down is painted through QPainter
    // instead.
    if (!batch.dabs.empty() && !renderer.drawStamps(painter, batch, brushIndex, -9997, 0, false)) {
        renderer.endNativePaintingIfActive(painter);
        frameRenderer.paintStampMesh(painter, batch, brushIndex);
    }
}
