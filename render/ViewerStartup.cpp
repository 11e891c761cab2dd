// OpenGL start-up of the canvas: the capability check, the widget's GL
// initialisation, readiness on demand, the message shown without a context
// and the release routines.
#include "canvas/Viewer.h"
#include "render/RenderTargets.h"

#include "core/DisplayService.h"
#include "core/HeapRelease.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/frames/PlaybackService.h"
#include "render/GLDiagnostics.h"
#include "render/OpenGLProbe.h"
#include "widgets/FontSizing.h"

#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

bool Viewer::checkOpenGLSupport(QOpenGLWidget* widget, QString* errorOut) {
    QOpenGLContext* context = widget ? widget->context() : nullptr;
    if (!context || !context->isValid()) {
        if (errorOut)
            *errorOut = noOpenGLContextText();
        return false;
    }
    widget->makeCurrent();
    QOpenGLFunctions* gl = context->functions();
    gl->initializeOpenGLFunctions();
    const auto* version = reinterpret_cast<const char*>(gl->glGetString(GL_VERSION));
    const QSurfaceFormat format = context->format();
    const bool blit = QOpenGLFramebufferObject::hasOpenGLFramebufferBlit();
    widget->doneCurrent();
    return checkOpenGLCapabilities(version, format.majorVersion(), format.minorVersion(), blit,
                                   errorOut);
}

void Viewer::initializeGL() {
    // A context made after all takes the canvas back from the message.
    if (openGLMissingMessage)
        openGLMissingMessage->hide();
    // Qt makes a new context when the widget moves to another window; what was
    // built in the old one goes with it, and initializeGL builds it again.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGLResources();
        doneCurrent();
    });
    context()->functions()->initializeOpenGLFunctions();
    inkGlLog(inkGlStartLine());
    // Qt initialises the canvas before its window first shows; its targets
    // and programs wait for the first paint that shows, so the window comes
    // sooner.
    if (windowOnScreen(this))
        initGL();
    // Thumbnails asked for before the context existed came back empty.
    if (hub)
        hub->exports().requestThumbnail(hub->playback().currentKey);
}

void Viewer::resizeGL(int, int) {
    // Qt calls this with the context current, after its own resize handling.
    // Only the first initialisation waits for the window to show.
    if (renderer.textureCompositeProgram || windowOnScreen(this))
        initGL();
}

bool Viewer::ensureGLInitialized() {
    if (!isValid())
        return false;
    makeCurrent();
    if (!QOpenGLContext::currentContext() ||
        !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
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

void Viewer::showOpenGLMissing() {
    if (!openGLMissingMessage) {
        qWarning().noquote() << "[Canvas] no usable OpenGL context: the canvas shows a message "
                                "instead of drawing";
        openGLMissingMessage = new QLabel(
            tr("OpenGL is not available on this display, so the canvas cannot draw.") +
                QStringLiteral("\n\n") +
                tr("Vexlora needs OpenGL 3.2 or newer. Save your work, then start Vexlora on a "
                   "display that offers OpenGL (a remote desktop may need its OpenGL or GLX "
                   "support turned on), or update the graphics drivers."),
            this);
        openGLMissingMessage->setObjectName(QStringLiteral("openGLMissingMessage"));
        openGLMissingMessage->setAlignment(Qt::AlignCenter);
        openGLMissingMessage->setWordWrap(true);
        openGLMissingMessage->setFont(resizedFont(font(), 2));
        openGLMissingMessage->setStyleSheet(QStringLiteral(
            "QLabel { background-color: rgb(35, 35, 35); color: #e6e6e6; padding: 48px; }"));
        // The canvas keeps its own input.
        openGLMissingMessage->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    openGLMissingMessage->setGeometry(rect());
    openGLMissingMessage->show();
}

void Viewer::releaseFxFbos() {
    for (FramebufferPtr& target : fxFbos)
        target.reset();
    fxFboSize = QSize();
}

bool Viewer::highQualityEnabled() const {
    return hub && hub->display().highQuality;
}

double Viewer::renderDevicePixelRatio() const {
    return highQualityEnabled() ? devicePixelRatioF() : 1.0;
}

void Viewer::rebuildRenderTargets() {
    if (!isValid())
        return;
    makeCurrent();
    releaseClipTargets();
    releaseExportTargets();
    releasePreviewTarget();
    clearRenderCaches();
    initGL();
    doneCurrent();
    update();
}

void Viewer::releaseGLResources() {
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
    alphaMaskVao.reset();
    alphaMaskVbo.reset();
    renderer.coverageVao.reset();
    renderer.coverageVbo.reset();
    renderer.coverageResolveProgram.reset();
    renderer.quadVao.reset();
    renderer.quadVbo.reset();
    renderer.textureCompositeProgram.reset();
    releaseClipTargets();
    lowQualityCanvasFbo.reset();
    lowQualityCanvasDevice = nullptr;
    releaseExportTargets();
    releasePreviewTarget();
    figureRenderCache.clear();
    figureFxResults.clear();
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
    exportFboSize = QSize();
    exportPaddedSize = QSize();
    exportSceneSamples = 0;
    exportFigureSamples = 0;
}

void Viewer::releasePreviewTarget() {
    offscreenFbo.reset();
    offscreenFboSize = QSize();
    offscreenFboSamples = -1;
}

void Viewer::releaseOffscreenTargets() {
    // A render in progress keeps what it draws into; the timer comes back.
    if (exporting || exportRendering || offscreenRendering) {
        offscreenTargetIdleTimer.start();
        return;
    }
    withContextCurrent([this] {
        releaseExportTargets();
        releasePreviewTarget();
    });
    // A software renderer keeps targets in the program's own heap.
    releaseFreedHeap();
}
