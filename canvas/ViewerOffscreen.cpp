// Pictures drawn away from the canvas: the layers of a frame for export, the
// bucket-fill mask, and the canvas's part of a render through the renderer's
// offscreen target.
#include "canvas/Viewer.h"

#include "canvas/OffscreenRenderContext.h"
#include "core/Hub.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "model/Frame.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>

namespace {

// Figures an export render draws between flushes.
constexpr int kFiguresPerFlush = 8;

} // namespace

// Draws the half-open range from firstLayer up to but not including endLayer, lowest index first,
// so later layers land on top. A negative endLayer means through the last layer, and both ends are
// clamped: with five layers, (3, 4) draws only index 3 and (2, 9) draws 2 to 4. Hidden layers are
// skipped in mask mode too.
void Viewer::drawFrameLayersOnImage(QPainter& painter, int frame, int firstLayer, int endLayer,
                                    bool maskMode) {
    if (!hub)
        return;
    const int count = int(hub->layers.size());
    const int end = endLayer < 0 ? count : std::min(endLayer, count);
    for (int i = std::max(firstLayer, 0); i < end; ++i) {
        if (!hub->layerCommands().getLayerVisible(i))
            continue;
        // A fresh copy for each layer, so the thinning done in mask mode never reaches the
        // document's own figures.
        std::vector<Figure> figures = frameLayerFigures(frame, i);
        drawLayerFigures(painter, frame, i, figures, maskMode);
    }
}

// The caller must have checked hub and the index. Without resolveInBetweens only an exact key
// counts: with keys at 1 and 10, frame 5 gives an empty list.
std::vector<Figure> Viewer::frameLayerFigures(int frame, int layerIndex) {
    if (resolveInBetweens)
        return hub->frames().getFrameAt(frame, layerIndex, false).figures;
    const Layer& layer = hub->layers[std::size_t(layerIndex)];
    if (const auto key = layer.frames.find(frame); key != layer.frames.end())
        return key->second.figures;
    return {};
}

void Viewer::drawLayerFigures(QPainter& painter, int frame, int layerIndex,
                              std::vector<Figure>& figures, bool maskMode) {
    frameView.drawnLayer = layerIndex;
    bool composited = false;
    // A thickness of 5 becomes 4 and 2 stays 2, so a thinned line is still thicker than 1. This
    // branch also bypasses the layer effects, leaving composited false.
    if (maskMode) {
        // Thinner outlines let a bucket fill reach under them.
        for (Figure& figure : figures)
            if (figure.thickness > 2)
                figure.thickness -= 1;
    } else {
        // The compositor supplies its own painter, so the view transform is set here; on the
        // direct path below, the caller's painter must already carry it.
        const auto content = [this, &figures, layerIndex](QPainter& layerPainter) {
            renderer.applyViewTransform(layerPainter, false);
            for (Figure& figure : figures)
                prepareDrawFigure(layerPainter, figure, false, layerIndex, false, false);
        };
        composited =
            frameRenderer.layerFx.compositeLayerFx(painter, frame, layerIndex, false, content);
    }
    // A composited layer is already on the painter; drawing its figures again would double them.
    if (!composited) {
        // Advances only while exporting. With 20 figures the flush follows the 8th and the 16th,
        // and the last four get none here.
        int drawn = 0;
        for (Figure& figure : figures) {
            prepareDrawFigure(painter, figure, false, layerIndex, false, false);
            // A software rasteriser starts on the figures sent so far
            // while the later ones are prepared, instead of on the whole
            // frame at its end.
            if (renderer.exporting && ++drawn % kFiguresPerFlush == 0)
                if (QOpenGLContext* gl = QOpenGLContext::currentContext())
                    gl->functions()->glFlush();
        }
        renderer.endNativePaintingIfActive(painter);
    }
}

// Clears out before the checks, so a refused call leaves a null image instead of the caller's old
// picture. False tells the caller to fall back, as the bucket mask does.
bool Viewer::renderOffscreen(int width, int height, const QColor& background,
                             const std::function<void(QPainter&)>& draw, QImage& out) {
    out = QImage();
    if (!draw || width <= 0 || height <= 0 || !ensureGLInitialized())
        return false;
    offscreenTargetIdleTimer.start();
    return renderer.renderOffscreen(
        width, height, renderer.highQualityEnabled(), background,
        [&](QPainter& painter) {
            renderer.painterTargets().offscreenRendering = true;
            draw(painter);
            renderer.endNativePaintingIfActive(painter);
            renderer.painterTargets().offscreenRendering = false;
        },
        out);
}

QImage Viewer::drawBucketMaskOnImage(int frame, int layer, bool inBetweens) {
    if (frameView.sceneWidth < 1 || frameView.sceneHeight < 1)
        return {};
    // Has to be built before the assignments below, which overwrite view state with values meant
    // for this render alone.
    const OffscreenRenderContext saved(*this);
    frameView.exportRendering = true;
    frameView.playingSnapshot = frameView.previewFrameShown = frameView.fxPreviewShown =
        frameView.cameraPreviewShown = false;
    frameRenderer.selectionSnapshot.clear();
    frameView.drawnFrame = frame;
    // Read by frameLayerFigures to choose between resolved frames and exact keys.
    resolveInBetweens = inBetweens;
    frameView.drawnFrameOffset = 0;
    // A panned, turned or zoomed view would shift the mask against the scene, so the camera is
    // made neutral.
    frameView.cameraOffset = QPointF();
    frameView.cameraRotation = 0.0;
    setCameraScaleValue(1.0);
    // The mask is scene-sized: one scene pixel to one mask pixel.
    frameView.exportScale = 1.0;

    const auto draw = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.applyViewTransform(painter, false);
        drawFrameLayersOnImage(painter, frameView.drawnFrame, layer, layer + 1, true);
    };
    QImage image;
    if (!(frameSurface.ready() && renderOffscreen(frameView.sceneWidth, frameView.sceneHeight,
                                                  Qt::transparent, draw, image))) {
        // A new QImage holds undefined pixels, so it must be filled before the same draw callback
        // paints on it.
        image = QImage(frameView.sceneWidth, frameView.sceneHeight,
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter);
    }
    // Both paths end in one 32-bit format, which the QRgb row access below relies on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Any coverage counts: an antialiased edge pixel with alpha 3 becomes opaque white, and
        // only alpha 0 stays clear.
        for (int x = 0; x < image.width(); ++x)
            row[x] = qAlpha(row[x]) != 0 ? 0xFFFFFFFFu : 0u;
    }

    return image;
}
