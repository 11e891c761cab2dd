// The canvas's GL readiness on demand and the release routines of its targets.
#include "canvas/Viewer.h"

#include "core/DisplayService.h"
#include "core/HeapRelease.h"
#include "core/Hub.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

// Prepares GL outside a paint and gives back what the canvas holds there. ensureGLInitialized runs
// initGL only if the programs are not there yet, while rebuildRenderTargets drops targets and
// caches and always runs it. The release routines reset sizes and sample counts together with the
// targets, so no stale size describes a target that is gone.
bool Viewer::ensureGLInitialized() {
    if (!isValid())
        return false;
    makeCurrent();
    if (!QOpenGLContext::currentContext() ||
        !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
        // Every exit after makeCurrent has to give the context up again.
        doneCurrent();
        return false;
    }
    // Ready means the composite program and some stamp path: a context whose
    // GLSL lacks the anchor program still draws stamps instanced or as quads.
    const auto ready = [this] { return renderer.textureCompositeProgram && renderer.stampProgram; };
    if (!ready())
        initGL();
    const bool result = ready();
    doneCurrent();
    return result;
}

void Viewer::releaseFxFbos() {
    for (FramebufferPtr& target : fxFbos)
        target.reset();
    fxFboSize = QSize();
}

// Without a hub the answer is low quality.
bool Viewer::highQualityEnabled() const {
    return hub && hub->display().highQuality;
}

double Viewer::renderDevicePixelRatio() const {
    return highQualityEnabled() ? devicePixelRatioF() : 1.0;
}

// The old targets are released with the context current, as GL objects require; update() then
// schedules a repaint that uses the new ones.
void Viewer::rebuildRenderTargets() {
    if (!isValid())
        return;
    makeCurrent();
    renderer.clipMasks.releaseClipTargets();
    releaseExportTargets();
    renderer.releasePreviewTarget();
    clearRenderCaches();
    initGL();
    doneCurrent();
    update();
}

// Makes no context current itself, unlike rebuildRenderTargets, so the caller must have done so.
void Viewer::releaseGLResources() {
    // Stopped first, so the idle release does not fire for targets freed here.
    offscreenTargetIdleTimer.stop();
    releaseCanvasTargets();
    canvasCoreSize = QSize();
    renderer.releaseParticleRenderer();
    renderer.releaseStampPrograms();
    renderer.effectPrograms.release();
    renderer.inkVao.reset();
    renderer.inkBuffers.clear();
    renderer.inkProgram.reset();
    renderer.inkPlainVao.reset();
    renderer.inkPlainProgram.reset();
    renderer.inkPlainDirectVao.reset();
    renderer.inkPlainDirectProgram.reset();
    renderer.solidMaskVao.reset();
    renderer.solidMaskVbo.reset();
    renderer.solidMaskIbo.reset();
    renderer.solidMaskProgram.reset();
    renderer.alphaToGrayProgram.reset();
    renderer.screenCopyProgram.reset();
    renderer.maskThresholdProgram.reset();
    renderer.alphaMaskVao.reset();
    renderer.alphaMaskVbo.reset();
    renderer.coverageVao.reset();
    renderer.coverageVbo.reset();
    renderer.coverageResolveProgram.reset();
    renderer.quadVao.reset();
    renderer.quadVbo.reset();
    renderer.textureCompositeProgram.reset();
    renderer.clipMasks.releaseClipTargets();
    lowQualityCanvasFbo.reset();
    // Cleared along with its framebuffer so that it does not go on naming a device that is gone.
    lowQualityCanvasDevice = nullptr;
    releaseExportTargets();
    renderer.releasePreviewTarget();
    figureRenderCache.clear();
    figureFxResults.clear();
    // The GL textures are destroyed explicitly before the map forgets them.
    for (auto& entry : renderer.stampTipTextureCache)
        entry.second->destroy();
    renderer.stampTipTextureCache.clear();
    for (auto& entry : renderer.tileBrushTextureCache)
        entry.second->destroy();
    renderer.tileBrushTextureCache.clear();
    renderer.fillTextureCache.clear();
    renderer.pixmapTextureCache.clear();
    renderer.warpSpineTexture.reset();
    renderer.nativePaintingActive = false;
}

void Viewer::releaseExportTargets() {
    // Its reads finish first: they read its targets.
    exportReader.reset();
    for (FramebufferPtr* target :
         {&exportSceneFbo, &exportFigureFbo, &exportFigureResolvedFbo, &exportLayerCompositeFbo,
          &exportSceneResolvedFbo, &exportSceneFxWorkFbo})
        target->reset();
    for (FramebufferPtr& target : exportFxFbos)
        target.reset();
    // Zeroed so that the next export does not take the old sizes and sample counts for existing
    // targets.
    exportFboSize = QSize();
    exportPaddedSize = QSize();
    exportSceneSamples = 0;
    exportFigureSamples = 0;
}

void Viewer::releaseOffscreenTargets() {
    // A render in progress keeps what it draws into; the timer comes back.
    if (exporting || exportRendering || offscreenRendering) {
        offscreenTargetIdleTimer.start();
        return;
    }
    // The idle release can come outside a paint, when no context need be current.
    withContextCurrent([this] {
        releaseExportTargets();
        renderer.releasePreviewTarget();
    });
    // A software renderer keeps targets in the program's own heap.
    releaseFreedHeap();
}
