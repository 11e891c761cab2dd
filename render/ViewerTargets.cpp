// The canvas's render targets: their creation at every initGL and the
// offscreen preview target.
#include "canvas/Viewer.h"

#include "render/GLDiagnostics.h"
#include "render/RenderTargets.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <cmath>

// Allocates the framebuffers, paint devices and painters the canvas draws with, and replaces them
// when their size, pixel ratio or quality mode no longer fits. The widget size becomes device
// pixels in coreTargetSize and gains a margin in paddedTargetSize; initGL builds its whole set
// from these two sizes. initGL and ensureOffscreenFbo both ask for 8 samples in high quality and
// retry with 0 when the framebuffer is invalid. A GL context must be current before either runs,
// as they create GL objects.
std::unique_ptr<QOpenGLFramebufferObject> makeRenderTarget(const QSize& size, int samples) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setSamples(std::max(samples, 0));
    return std::make_unique<QOpenGLFramebufferObject>(size, format);
}

// The driver reports GL_SAMPLES for the bound framebuffer, so the target is bound for the query
// and the earlier binding put back. A null target gives 0, which lets initGL pass the optional
// onion target without a check.
int renderTargetSamples(QOpenGLFramebufferObject* target) {
    if (!target || !target->isValid())
        return 0;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return target->format().samples();
    QOpenGLFunctions* gl = context->functions();
    GLint previous = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target->handle());
    GLint samples = 0;
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return int(samples);
}

// Rounds to the nearest device pixel: 801 x 600 at ratio 1.5 gives 1202 x 900. A collapsed widget
// still gets 1 x 1, since a framebuffer cannot have a zero side.
QSize coreTargetSize(const QSize& widgetSize, double ratio) {
    return {std::max(1, int(std::lround(widgetSize.width() * ratio))),
            std::max(1, int(std::lround(widgetSize.height() * ratio)))};
}

// The margin lies on both sides, so a core of 800 x 600 with pad 20 becomes 840 x 640. A negative
// pad counts as 0.
QSize paddedTargetSize(const QSize& core, int pad) {
    const int p = std::max(pad, 0);
    return {core.width() + 2 * p, core.height() + 2 * p};
}

void Viewer::initGL() {
    const bool hq = highQualityEnabled();
    const double ratio = renderDevicePixelRatio();
    int samples = hq ? 8 : 0;
    const QSize core = coreTargetSize(size(), ratio);
    const QSize padded = paddedTargetSize(core, pad);
    // Qt resizes a new widget right after initialising it, and a resize may
    // keep the size: targets that already fit are kept (software renderers pay
    // dearly for every padded multisampled target).
    const bool targetsFit = mainFbo && mainFbo->isValid() && groupFbo && groupFbo->isValid() &&
                            mainFbo->size() == padded && mainPaintDevice &&
                            qFuzzyCompare(mainPaintDevice->devicePixelRatioF(), ratio) &&
                            bool(lowQualityCanvasFbo) == !hq;
    if (targetsFit) {
        buildPrograms();
        return;
    }
    qCDebug(glLog) << "Viewer::initGL requested" << samples << "samples at DPR" << ratio
                   << "hq=" << hq << "for figure pass" << padded.width() << "x" << padded.height()
                   << "device pixels (core" << core.width() << "x" << core.height() << "+ pad"
                   << std::max(pad, 0) << ")";

    // A painter must end before its device goes away, so painters are dropped first, then the
    // paint devices, then the framebuffers by the assignments below.
    for (std::unique_ptr<QPainter>* painter : {&mainPainter, &groupPainter}) {
        if (*painter && (*painter)->isActive())
            (*painter)->end();
        painter->reset();
    }
    mainPaintDevice.reset();
    groupPaintDevice.reset();

    mainFbo = makeRenderTarget(padded, samples);
    groupFbo = makeRenderTarget(padded, samples);
    // Main and group targets share one sample count: if either fails, both are made again without
    // multisampling.
    if (samples > 0 && (!mainFbo->isValid() || !groupFbo->isValid())) {
        qCWarning(glLog)
            << "Viewer::initGL multisampled main/group FBO invalid; falling back to 0 samples";
        samples = 0;
        mainFbo = makeRenderTarget(padded, 0);
        groupFbo = makeRenderTarget(padded, 0);
    }
    // Drivers may give fewer samples than asked (software renderers give 4).
    figurePassSamples = renderTargetSamples(mainFbo.get());

    releaseFxFbos();
    sceneFxPingFbo.reset();
    sceneFxPongFbo.reset();
    // Single-sampled partners of the padded targets. They have the same size because a blit that
    // resolves samples cannot scale.
    mainResolveFbo = makeRenderTarget(padded, 0);
    groupResolveFbo = makeRenderTarget(padded, 0);
    layerCompositeFbo = makeRenderTarget(padded, 0);

    mainPaintDevice = std::make_unique<QOpenGLPaintDevice>(padded);
    groupPaintDevice = std::make_unique<QOpenGLPaintDevice>(padded);
    // The devices are sized in device pixels but painted in logical units; at ratio 2 one painter
    // unit covers two pixels.
    mainPaintDevice->setDevicePixelRatio(ratio);
    groupPaintDevice->setDevicePixelRatio(ratio);
    mainPainter = std::make_unique<QPainter>(mainPaintDevice.get());
    groupPainter = std::make_unique<QPainter>(groupPaintDevice.get());
    mainPainter->setRenderHint(QPainter::Antialiasing);
    groupPainter->setRenderHint(QPainter::Antialiasing);

    onionScratchFbo = makeRenderTarget(core, 0);
    onionFbo = makeRenderTarget(core, 0);
    onionFrontFbo = makeRenderTarget(core, 0);
    onionScratchMsaaFbo.reset();
    // A multisampled framebuffer has to be resolved by a blit, so without blit support the pointer
    // stays null, as it does when creation fails.
    if (QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
        onionScratchMsaaFbo = makeRenderTarget(core, 8);
        if (!onionScratchMsaaFbo->isValid()) {
            qCWarning(glLog) << "Viewer::initGL onion MSAA FBO invalid at" << 8
                             << "samples; onion frames will be aliased";
            onionScratchMsaaFbo.reset();
        }
    }

    lowQualityCanvasFbo.reset();
    lowQualityCanvasDevice = nullptr;
    // Whether this target exists also records the quality mode of the last build, which targetsFit
    // compares on the next call.
    if (!hq)
        lowQualityCanvasFbo = makeRenderTarget(core, 0);

    invalidateOnionSkins();
    qCDebug(glLog) << "Viewer::initGL final samples main=" << figurePassSamples
                   << "mainValid=" << mainFbo->isValid() << "groupValid=" << groupFbo->isValid()
                   << "onionValid=" << onionScratchFbo->isValid()
                   << "onionMsaa=" << renderTargetSamples(onionScratchMsaaFbo.get());

    buildPrograms();
}

// Reuses the target while size, sample count and validity match. When even the plain target fails,
// offscreenFbo is left null, so callers have to check it.
void Viewer::ensureOffscreenFbo(int width, int height) {
    const QSize wanted(std::max(width, 1), std::max(height, 1));
    const int samples = highQualityEnabled() ? 8 : 0;
    if (offscreenFbo && offscreenFboSize == wanted && offscreenFboSamples == samples &&
        offscreenFbo->isValid())
        return;
    // The old target is freed before its successor is made, and the recorded size and samples are
    // cleared first so that a failure leaves no stale match.
    offscreenFbo.reset();
    offscreenFboSize = QSize();
    offscreenFboSamples = -1;
    int made = samples;
    offscreenFbo = makeRenderTarget(wanted, samples);
    if (!offscreenFbo->isValid() && samples > 0) {
        made = 0;
        offscreenFbo = makeRenderTarget(wanted, 0);
    }
    if (!offscreenFbo->isValid()) {
        offscreenFbo.reset();
        return;
    }
    offscreenFboSize = wanted;
    offscreenFboSamples = made;
}
