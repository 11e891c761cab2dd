// What the effect passes ask of the canvas: its view, the targets a
// composite lands in, and the particles of Energy effects drawn in its view.
#include "canvas/Viewer.h"

#include "canvas/draw/GenerativeSceneFx.h"
#include "core/Hub.h"
#include "particles/ParticleBatch.h"
#include "render/GroupFboDepthGuard.h"
#include "render/RenderTargets.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CanvasDrawing::EffectView Viewer::effectView() const {
    EffectView view;
    view.exporting = exporting;
    view.exportRendering = exportRendering;
    view.playingSnapshot = playingSnapshot;
    view.cameraPreviewShown = cameraPreviewShown;
    view.previewFrameShown = previewFrameShown;
    view.thumbnailMode = thumbnailMode;
    view.zoom = zoom;
    view.exportScale = exportScale;
    view.cameraZoom = cameraZoom;
    view.cameraRotation = cameraRotation;
    view.viewRotation = viewRotation;
    view.renderRatio = renderDevicePixelRatio();
    view.clipScale = clipContextScale();
    view.frame = drawnFrame + drawnFrameOffset;
    view.fps = hub ? std::max(hub->fps, 1) : 12;
    view.pad = renderer.canvasTargets.pad;
    return view;
}

QOpenGLFramebufferObject* Viewer::compositeTargetFor(QPainter& painter, QSize& size) {
    const double ratio = devicePixelRatioF();
    size = {std::max(1, int(std::lround(width() * ratio))),
            std::max(1, int(std::lround(height() * ratio)))};
    const CanvasTargets& targets = renderer.canvasTargets;
    QOpenGLFramebufferObject* target = nullptr;
    if (exporting)
        target = exportFigureTarget() ? exportFigureTarget()
                                      : renderer.exportTargets.exportSceneFbo.get();
    else if (targets.lowQualityCanvasDevice && painter.device() == targets.lowQualityCanvasDevice)
        target = targets.lowQualityCanvasFbo.get();
    else if (&painter == targets.groupPainter.get())
        target = targets.groupFbo.get();
    else if (&painter == targets.mainPainter.get())
        target = targets.mainFbo.get();
    else if (offscreenRendering && renderer.offscreenFbo && renderer.offscreenFbo->isValid())
        target = renderer.offscreenFbo.get();
    if (layerFxTargetFbo)
        target = layerFxTargetFbo;
    else if (onionTargetSet() && !((&painter == targets.groupPainter.get() && targets.groupFbo) ||
                                   (&painter == targets.mainPainter.get() && targets.mainFbo)))
        target = onionTargetFbo; // null: the widget's own
    if (target)
        size = target->size();
    return target;
}

void Viewer::drawEffectParticles(QOpenGLFramebufferObject& target,
                                 const std::vector<ParticleBatch>& batches) {
    target.bind();
    QOpenGLPaintDevice device(target.size());
    device.setDevicePixelRatio(
        exporting || !renderer.canvasTargets.mainPaintDevice
            ? 1.0
            : renderer.canvasTargets.mainPaintDevice->devicePixelRatioF());
    QPainter particles(&device);
    particles.setRenderHint(QPainter::Antialiasing);
    GroupFboDepthGuard padded(figureFxDepth, figureFxDevice, &device, true);
    applyViewTransform(particles, false);
    renderer.drawParticleBatches(particles, batches,
                                 cameraSpaceMapping(*this, exportRendering || playingSnapshot ||
                                                               cameraPreviewShown ||
                                                               previewFrameShown));
    particles.end();
}

void Viewer::drawSourceTexture(QPainter& painter, GLuint texture, float alpha, QSize source) {
    textureSourceWidth = source.width();
    textureSourceHeight = source.height();
    drawTexture(painter, texture, alpha);
    textureSourceWidth = 0;
    textureSourceHeight = 0;
}
