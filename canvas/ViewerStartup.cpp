// The canvas's GL readiness on demand, the sizing of its targets and their
// release.
#include "canvas/Viewer.h"

#include "core/DisplayService.h"
#include "core/HeapRelease.h"
#include "core/Hub.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

// Fits the canvas's GL targets to the widget and frees them, together with the pictures kept from
// them. initGL drops those pictures only when the fit reports a change, while rebuildRenderTargets
// releases the other targets and caches first and then calls it. initGL and the plain release
// methods do not make the context current, so their callers must.
void Viewer::initGL() {
    const double ratio = renderer.renderDevicePixelRatio();
    if (renderer.canvasTargets.fit(coreTargetSize(size(), ratio), ratio,
                                   renderer.highQualityEnabled())) {
        keptPicture.release();
        layerRenders.clear();
        invalidateOnionSkins();
    }
    renderer.buildPrograms();
}

void Viewer::releaseCanvasTargets() {
    renderer.canvasTargets.releaseCanvasTargets();
    renderer.sceneFx.releaseTargets();
    renderer.figureFx.releaseEffectFramebuffers();
    keptPicture.release();
    layerRenders.clear();
}

void Viewer::withContextCurrent(const std::function<void()>& work) {
    QOpenGLContext* context = frameSurface.context();
    if (!context)
        return;
    // A context that was already current stays current, so a caller further out can go on with its
    // GL work.
    const bool wasCurrent = QOpenGLContext::currentContext() == context;
    frameSurface.makeCurrent();
    work();
    if (!wasCurrent)
        frameSurface.doneCurrent();
}

void Viewer::releaseOnionScratchTargets() {
    // A composite still being filled keeps its scratch; the timer comes back.
    if (onionProgress != 0) {
        // Rearmed here, or the scratch would stay allocated after the composite is done.
        onionScratchIdleTimer.start();
        return;
    }
    CanvasTargets& targets = renderer.canvasTargets;
    if (!targets.onionScratchFbo)
        return;
    withContextCurrent([&targets] {
        targets.onionScratchMsaaFbo.reset();
        targets.onionScratchFbo.reset();
    });
    releaseFreedHeap();
}

void Viewer::rebuildRenderTargets() {
    if (!frameSurface.context())
        return;
    // GL objects can be freed and created only while their context is current.
    frameSurface.makeCurrent();
    renderer.clipMasks.releaseClipTargets();
    renderer.exportTargets.releaseExportTargets();
    renderer.releasePreviewTarget();
    clearRenderCaches();
    initGL();
    frameSurface.doneCurrent();
    update();
}

void Viewer::releaseGLResources() {
    keptPicture.release();
    layerRenders.clear();
    frameRenderer.figurePass.renderCache.clear();
    renderer.releaseGLResources();
}

