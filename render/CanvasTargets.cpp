// The canvas's render targets: made when a scene first draws with them, at
// the size the last fit set.
#include "render/CanvasTargets.h"

#include "render/CanvasDrawing.h"
#include "render/GLDiagnostics.h"
#include "render/RenderTargets.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWindow>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// A colour target that owns the stencil buffer attached to it.
class StencilTarget : public QOpenGLFramebufferObject {
public:
    StencilTarget(const QSize& size, const QOpenGLFramebufferObjectFormat& format)
        : QOpenGLFramebufferObject(size, format) {}
    ~StencilTarget() override {
        if (stencil != 0)
            if (QOpenGLContext* context = QOpenGLContext::currentContext())
                context->functions()->glDeleteRenderbuffers(1, &stencil);
    }
    GLuint stencil = 0;
};

// Attaches a stencil-only buffer of the target's size and samples; false
// (nothing attached) when the driver refuses the pair.
bool attachStencil(StencilTarget& target, int samples) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !target.isValid())
        return false;
    QOpenGLExtraFunctions* gl = context->extraFunctions();
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl->glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    GLuint stencil = 0;
    gl->glGenRenderbuffers(1, &stencil);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    if (samples > 0)
        gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_STENCIL_INDEX8,
                                             target.width(), target.height());
    else
        gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, target.width(),
                                  target.height());
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target.handle());
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    const GLenum status = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl->glDeleteRenderbuffers(1, &stencil);
        stencil = 0;
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    gl->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    target.stencil = stencil;
    return complete;
}

} // namespace

std::unique_ptr<QOpenGLFramebufferObject> makeRenderTarget(const QSize& size, int samples,
                                                           TargetDepth depth) {
    if (depth == TargetDepth::StencilOnly) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setInternalTextureFormat(GL_RGBA8);
        format.setSamples(std::max(samples, 0));
        auto target = std::make_unique<StencilTarget>(size, format);
        // The stencil's samples match what the driver gave the colour.
        if (attachStencil(*target, samples > 0 ? renderTargetSamples(target.get()) : 0))
            return target;
        return makeRenderTarget(size, samples, TargetDepth::DepthStencil);
    }
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(depth == TargetDepth::DepthStencil
                             ? QOpenGLFramebufferObject::CombinedDepthStencil
                             : QOpenGLFramebufferObject::NoAttachment);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    format.setSamples(std::max(samples, 0));
    return std::make_unique<QOpenGLFramebufferObject>(size, format);
}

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

QSize coreTargetSize(const QSize& widgetSize, double ratio) {
    return {std::max(1, int(std::lround(widgetSize.width() * ratio))),
            std::max(1, int(std::lround(widgetSize.height() * ratio)))};
}

bool windowOnScreen(const QWidget* widget) {
    const QWindow* handle = widget->window()->windowHandle();
    return handle && handle->isExposed();
}

QSize paddedTargetSize(const QSize& core, int pad) {
    const int p = std::max(pad, 0);
    return {core.width() + 2 * p, core.height() + 2 * p};
}

void endPainters(std::initializer_list<std::unique_ptr<QPainter>*> painters) {
    for (std::unique_ptr<QPainter>* painter : painters) {
        if (*painter && (*painter)->isActive())
            (*painter)->end();
        painter->reset();
    }
}

QSurfaceFormat CanvasTargets::surfaceFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setSamples(canvasSamples);
    format.setStencilBufferSize(8);
    return format;
}

CanvasTargets::CanvasTargets(CanvasDrawing& canvas)
    : canvas(canvas) {}

CanvasTargets::~CanvasTargets() = default;

bool CanvasTargets::fit(const QSize& core, double ratio, bool hq) {
    // Qt resizes a new widget right after initialising it, and a resize may
    // keep the size: targets that already fit are kept.
    const bool fits = canvasCoreSize == core && qFuzzyCompare(canvasRatio, ratio) &&
                      canvasHighQuality == hq &&
                      (hq || (lowQualityCanvasFbo && lowQualityCanvasFbo->isValid()));
    if (fits)
        return false;
    canvasCoreSize = core;
    canvasRatio = ratio;
    canvasHighQuality = hq;
    // The other canvas targets come back at the new size when a scene
    // first draws with them: software renderers hold every target in the
    // program's own memory.
    releaseCanvasTargets();
    lowQualityCanvasFbo.reset();
    lowQualityCanvasDevice = nullptr;
    if (!hq)
        lowQualityCanvasFbo = makeRenderTarget(core, 0);
    return true;
}

bool CanvasTargets::canvasTargetsSized() {
    if (canvasCoreSize.isEmpty())
        canvas.initGL();
    return !canvasCoreSize.isEmpty();
}

void CanvasTargets::releaseCanvasTargets() {
    endPainters({&mainPainter, &groupPainter});
    mainPaintDevice.reset();
    groupPaintDevice.reset();
    figurePassSamples = 0;
    for (FramebufferPtr* target :
         {&mainFbo, &groupFbo, &mainResolveFbo, &groupResolveFbo, &layerCompositeFbo,
          &onionScratchFbo, &onionScratchMsaaFbo, &onionFbo, &onionFrontFbo})
        target->reset();
}

CanvasTargets::FramebufferPtr CanvasTargets::makeFigurePassTarget(const char* name) {
    const QSize padded = paddedTargetSize(canvasCoreSize, pad);
    const int samples = canvasHighQuality ? 8 : 0;
    qCDebug(glLog) << "Viewer::initGL requested" << samples << "samples at DPR" << canvasRatio
                   << "hq=" << canvasHighQuality << "for" << name << padded.width() << "x"
                   << padded.height() << "device pixels (core" << canvasCoreSize.width() << "x"
                   << canvasCoreSize.height() << "+ pad" << std::max(pad, 0) << ")";
    FramebufferPtr target = makeRenderTarget(padded, samples);
    if (samples > 0 && !target->isValid()) {
        qCWarning(glLog) << "Viewer::initGL multisampled" << name
                         << "FBO invalid; falling back to 0 samples";
        target = makeRenderTarget(padded, 0);
    }
    return target;
}

std::unique_ptr<QPainter>
CanvasTargets::openPaddedPainter(std::unique_ptr<QOpenGLPaintDevice>& device) {
    device = std::make_unique<QOpenGLPaintDevice>(paddedTargetSize(canvasCoreSize, pad));
    device->setDevicePixelRatio(canvasRatio);
    auto painter = std::make_unique<QPainter>(device.get());
    painter->setRenderHint(QPainter::Antialiasing);
    return painter;
}

void CanvasTargets::ensureFigureTargets() {
    if (mainFbo || !canvasTargetsSized())
        return;
    mainFbo = makeFigurePassTarget("main");
    // Drivers may give fewer samples than asked (software renderers give 4).
    figurePassSamples = renderTargetSamples(mainFbo.get());
    mainResolveFbo = makeRenderTarget(mainFbo->size(), 0);
    mainPainter = openPaddedPainter(mainPaintDevice);
    qCDebug(glLog) << "Viewer::initGL final samples main=" << figurePassSamples
                   << "mainValid=" << mainFbo->isValid();
}

void CanvasTargets::ensureGroupTargets() {
    if (groupFbo || !canvasTargetsSized())
        return;
    groupFbo = makeFigurePassTarget("group");
    groupResolveFbo = makeRenderTarget(groupFbo->size(), 0);
    groupPainter = openPaddedPainter(groupPaintDevice);
}

void CanvasTargets::ensureLayerCompositeTarget() {
    if (!layerCompositeFbo && canvasTargetsSized())
        layerCompositeFbo = makeRenderTarget(paddedTargetSize(canvasCoreSize, pad), 0);
}

bool CanvasTargets::ensureOnionTargets() {
    if (onionFbo || !canvasTargetsSized())
        return false;
    // The composites only receive finished pictures: no depth or stencil,
    // which a software renderer clears at every target it makes (the one of
    // the layers above the current one is made once such a layer is drawn).
    onionFbo = makeRenderTarget(canvasCoreSize, 0, TargetDepth::ColourOnly);
    return true;
}

void CanvasTargets::ensureOnionScratchTargets(bool intoCanvasTarget) {
    if (!canvasTargetsSized())
        return;
    const bool ownMultisampled =
        QOpenGLFramebufferObject::hasOpenGLFramebufferBlit() && !intoCanvasTarget;
    // A scratch made to receive the widget's target has no stencil to draw with.
    if (ownMultisampled && onionScratchFbo && !onionScratchMsaaFbo &&
        onionScratchFbo->attachment() == QOpenGLFramebufferObject::NoAttachment)
        onionScratchFbo.reset();
    if (onionScratchFbo)
        return;
    if (ownMultisampled) {
        // Stencil only: a software renderer clears every buffer it makes,
        // and a multisampled depth-stencil costs it most of a layer's add.
        onionScratchMsaaFbo =
            makeRenderTarget(canvasCoreSize, canvasSamples, TargetDepth::StencilOnly);
        if (!onionScratchMsaaFbo->isValid()) {
            qCWarning(glLog) << "Viewer::initGL onion MSAA FBO invalid at" << canvasSamples
                             << "samples; onion frames will be aliased";
            onionScratchMsaaFbo.reset();
        }
    }
    // Behind a multisampled target the scratch only receives finished pictures.
    onionScratchFbo =
        makeRenderTarget(canvasCoreSize, 0,
                         onionScratchMsaaFbo || intoCanvasTarget ? TargetDepth::ColourOnly
                                                                 : TargetDepth::DepthStencil);
}

bool CanvasTargets::servesOnion(GLuint widgetFramebuffer, const QSize& widgetCore,
                                double ratio) const {
    if (!QOpenGLFramebufferObject::hasOpenGLFramebufferBlit() || widgetCore != canvasCoreSize ||
        !qFuzzyCompare(ratio, canvasRatio))
        return false;
    // Both ask for the same samples: the driver gives both the same, or none.
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    GLint previous = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, widgetFramebuffer);
    GLint samples = 0;
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return samples > 0;
}
