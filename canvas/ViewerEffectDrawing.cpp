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
    view.exporting = renderer.exporting;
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

void Viewer::drawEffectParticles(QOpenGLFramebufferObject& target,
                                 const std::vector<ParticleBatch>& batches) {
    target.bind();
    QOpenGLPaintDevice device(target.size());
    device.setDevicePixelRatio(renderer.exporting || !renderer.canvasTargets.mainPaintDevice
                                   ? 1.0
                                   : renderer.canvasTargets.mainPaintDevice->devicePixelRatioF());
    QPainter particles(&device);
    particles.setRenderHint(QPainter::Antialiasing);
    GroupFboDepthGuard padded(renderer.painterTargets().figureFxDepth,
                              renderer.painterTargets().figureFxDevice, &device, true);
    applyViewTransform(particles, false);
    renderer.drawParticleBatches(particles, batches,
                                 cameraSpaceMapping(*this, exportRendering || playingSnapshot ||
                                                               cameraPreviewShown ||
                                                               previewFrameShown));
    particles.end();
}
