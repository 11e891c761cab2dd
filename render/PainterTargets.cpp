// Where the canvas's painters draw: the target each belongs to, bound with
// its viewport and stencil clip, and the texture composites onto it.
#include "render/PainterTargets.h"

#include "render/CanvasDrawing.h"
#include "render/CanvasRenderer.h"
#include "render/FrameSurface.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QOpenGLWidget>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Needs a current context, since currentContext() is null without one.
QOpenGLFunctions* glFunctions() {
    return QOpenGLContext::currentContext()->functions();
}

PainterTarget targetOf(const QOpenGLFramebufferObject* framebuffer) {
    return {framebuffer->handle(), framebuffer->width(), framebuffer->height()};
}

} // namespace

PainterTargets::PainterTargets(CanvasRenderer& renderer, FrameSurface& surface,
                               CanvasDrawing& canvas)
    : renderer(renderer)
    , surface(surface)
    , canvas(canvas) {}

// Resolves in steps: a match by device or painter, then the export, group, main or widget target,
// then the overrides that running passes have set, and last the size of a GL paint device.
PainterTarget PainterTargets::painterTargetFramebuffer(QPainter& painter) {
    const double ratio = surface.devicePixelRatio();
    // Logical size times ratio, rounded: a window 801 wide at ratio 1.5 gives 1201.5, so 1202. The
    // floor of 1 keeps an empty window from giving a zero size.
    const PainterTarget widgetTarget{
        surface.defaultFramebufferObject(),
        std::max(1, int(std::lround(surface.windowSize().width() * ratio))),
        std::max(1, int(std::lround(surface.windowSize().height() * ratio)))};
    // This 1 by 1 default survives the matching below only when an export has none of its
    // framebuffers.
    PainterTarget target{surface.defaultFramebufferObject(), 1, 1};
    QPaintDevice* device = painter.device();
    bool matched = true;
    // Layer effect sources and the low-quality canvas are known by their device, the clip mask and
    // soft isolate painters by their address. The clip mask painter returns at once, so neither
    // the overrides nor the device size below can move it off its stencil buffer.
    if (layerFxSourceFbo && device == layerFxSourceDevice)
        target = targetOf(layerFxSourceFbo);
    else if (renderer.canvasTargets.lowQualityCanvasDevice &&
             device == renderer.canvasTargets.lowQualityCanvasDevice &&
             renderer.canvasTargets.lowQualityCanvasFbo)
        target = targetOf(renderer.canvasTargets.lowQualityCanvasFbo.get());
    else if (renderer.clipMasks.clipMaskPainter.get() == &painter &&
             (renderer.clipMasks.nestedMaskSegmentPass ? renderer.clipMasks.nestedClipStencilFbo
                                                       : renderer.clipMasks.clipStencilFbo))
        return targetOf(renderer.clipMasks.nestedMaskSegmentPass
                            ? renderer.clipMasks.nestedClipStencilFbo.get()
                            : renderer.clipMasks.clipStencilFbo.get());
    else if (renderer.clipMasks.softIsolatePainter.get() == &painter &&
             renderer.clipMasks.softIsolateFbo)
        target = targetOf(renderer.clipMasks.softIsolateFbo.get());
    else
        matched = false;

    // Marks the main and group painters, whose framebuffer size must stand even though their
    // device may be a GL paint device.
    bool mainOrGroup = false;
    // While exporting, the painter's identity no longer counts: an explicit paint target wins,
    // then the figure buffer inside a figure, then the scene.
    if (!matched && renderer.exporting) {
        if (exportPaintTarget)
            target = targetOf(exportPaintTarget);
        else if (exportFigureDepth > 0 && renderer.exportTargets.exportFigureFbo)
            target = targetOf(renderer.exportTargets.exportFigureFbo.get());
        else if (renderer.exportTargets.exportSceneFbo)
            target = targetOf(renderer.exportTargets.exportSceneFbo.get());
    } else if (!matched && &painter == renderer.canvasTargets.groupPainter.get() &&
               renderer.canvasTargets.groupFbo) {
        target = targetOf(renderer.canvasTargets.groupFbo.get());
        mainOrGroup = true;
    } else if (!matched && &painter == renderer.canvasTargets.mainPainter.get() &&
               renderer.canvasTargets.mainFbo) {
        target = targetOf(renderer.canvasTargets.mainFbo.get());
        mainOrGroup = true;
    } else if (!matched) {
        target = widgetTarget;
    }

    // The overrides rank layer effect, onion, offscreen. The main and group painters are exempt
    // from the onion target, but the offscreen target replaces even them.
    if (layerFxTargetFbo)
        target = targetOf(layerFxTargetFbo);
    else if (onionTargetSet() && &painter != renderer.canvasTargets.mainPainter.get() &&
             &painter != renderer.canvasTargets.groupPainter.get())
        target = onionTargetFbo ? targetOf(onionTargetFbo) : widgetTarget;
    else if (offscreenRendering && renderer.offscreenFbo && renderer.offscreenFbo->isValid())
        target = targetOf(renderer.offscreenFbo.get());

    // Takes the width and height from the device while the framebuffer stays as resolved, so the
    // viewport matches what the painter believes it draws on. Layer effect, main, group and export
    // targets keep their framebuffer's size.
    if (auto* glDevice = dynamic_cast<QOpenGLPaintDevice*>(device);
        glDevice && !layerFxTargetFbo && !mainOrGroup && !renderer.exporting) {
        target.width = std::max(1, glDevice->size().width());
        target.height = std::max(1, glDevice->size().height());
    }
    return target;
}

void PainterTargets::bindPainterTarget(const PainterTarget& target, QPainter& painter) {
    QOpenGLFunctions* gl = glFunctions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // For other painters outside an export, the viewport stays as it was.
    if (renderer.exporting || dynamic_cast<QOpenGLPaintDevice*>(painter.device()))
        gl->glViewport(0, 0, target.width, target.height);
    // Comes after the bind and gets the same handle, so the clip is chosen for the framebuffer now
    // bound.
    renderer.clipMasks.applyStencilForTarget(target.framebuffer);
}

// Exports and offscreen renders answer yes before the device is looked at, so even a painter
// without a device passes there. Otherwise pixmaps and images are refused, as they have no
// framebuffer to draw into.
bool PainterTargets::canUseGL(QPainter& painter) const {
    if (renderer.exporting || offscreenRendering)
        return true;
    const QPaintDevice* device = painter.device();
    if (!device)
        return false;
    return device->devType() != QInternal::Pixmap && device->devType() != QInternal::Image;
}

double PainterTargets::targetDevicePixelRatio(QPainter& painter,
                                              const PainterTarget& target) const {
    // The device's own ratio comes first, so a GL paint device keeps it during an export too; the
    // fixed 1.0 below is for other devices.
    if (auto* glDevice = dynamic_cast<QOpenGLPaintDevice*>(painter.device()))
        return glDevice->devicePixelRatioF();
    if (renderer.exporting || offscreenRendering)
        return 1.0;
    if (target.framebuffer == surface.defaultFramebufferObject())
        return surface.devicePixelRatio();
    // The canvas's render ratio.
    return renderer.renderDevicePixelRatio();
}

// Null means no figure or effect redirects the export, and the callers then use the scene buffer.
// An effect target wins over the figure buffer, at whatever depth.
QOpenGLFramebufferObject* PainterTargets::exportFigureTarget() const {
    if (!renderer.exporting)
        return nullptr;
    if (exportFxTarget)
        return exportFxTarget;
    if (exportFigureDepth > 0)
        return renderer.exportTargets.exportFigureFbo.get();
    return nullptr;
}

// Picks the framebuffer for a texture composite and always fills in size. Null stands for the
// surface's default framebuffer, whose size then comes from the window.
QOpenGLFramebufferObject* PainterTargets::drawTextureTarget(QPainter& painter, QSize& size) {
    QOpenGLFramebufferObject* target = nullptr;
    // During a nested mask segment pass the clip mask painter belongs to the nested stencil
    // buffer, otherwise to the plain one.
    QOpenGLFramebufferObject* clipTarget = renderer.clipMasks.nestedMaskSegmentPass
                                               ? renderer.clipMasks.nestedClipStencilFbo.get()
                                               : renderer.clipMasks.clipStencilFbo.get();
    if (renderer.exporting)
        target = exportFigureTarget() ? exportFigureTarget()
                                      : renderer.exportTargets.exportSceneFbo.get();
    else if (renderer.clipMasks.clipMaskPainter.get() == &painter && clipTarget)
        target = clipTarget;
    else if (renderer.canvasTargets.lowQualityCanvasDevice &&
             painter.device() == renderer.canvasTargets.lowQualityCanvasDevice &&
             renderer.canvasTargets.lowQualityCanvasFbo)
        target = renderer.canvasTargets.lowQualityCanvasFbo.get();
    else if (&painter == renderer.canvasTargets.groupPainter.get() &&
             renderer.canvasTargets.groupFbo)
        target = renderer.canvasTargets.groupFbo.get();
    else if (&painter == renderer.canvasTargets.mainPainter.get() && renderer.canvasTargets.mainFbo)
        target = renderer.canvasTargets.mainFbo.get();
    // A layer effect target replaces whatever was chosen. The offscreen target, by contrast with
    // painterTargetFramebuffer, only fills in where no target was found.
    if (layerFxTargetFbo)
        target = layerFxTargetFbo;
    else if (onionTargetSet() && &painter != renderer.canvasTargets.mainPainter.get() &&
             &painter != renderer.canvasTargets.groupPainter.get())
        target = onionTargetFbo; // null: the widget's own
    else if (!target && offscreenRendering && renderer.offscreenFbo &&
             renderer.offscreenFbo->isValid())
        target = renderer.offscreenFbo.get();
    if (target) {
        size = target->size();
    } else {
        const double ratio = surface.devicePixelRatio();
        size = {std::max(1, int(std::lround(surface.windowSize().width() * ratio))),
                std::max(1, int(std::lround(surface.windowSize().height() * ratio)))};
    }
    return target;
}

void PainterTargets::drawTexture(QPainter& painter, GLuint texture, float alpha) {
    QSize size;
    QOpenGLFramebufferObject* target = drawTextureTarget(painter, size);
    const GLuint framebuffer = target ? target->handle() : surface.defaultFramebufferObject();
    TextureCompositeMask mask;
    // The soft mask needs an active mask with a texture. It is left off for the soft isolate
    // painter drawing into its own buffer, and throughout the clip child content pass.
    mask.soft = renderer.clipMasks.maskActive && renderer.clipMasks.maskTexture != 0 &&
                !(renderer.clipMasks.softIsolatePainter.get() == &painter &&
                  target == renderer.clipMasks.softIsolateFbo.get()) &&
                !renderer.clipMasks.inClipChildContentPass;
    mask.texture = renderer.clipMasks.maskTexture;
    mask.serial = renderer.clipMasks.maskSerial;
    // A stencil belongs to one framebuffer, so the clip counts only if it was built in the one
    // being drawn to.
    mask.stencilClip =
        renderer.clipMasks.stencilClipActive && renderer.clipMasks.stencilClipFbo == framebuffer;
    // Each axis falls back by itself: a source of 640 by 0 is read as 640 by the target's height.
    const QSize source(textureSourceWidth > 0 ? textureSourceWidth : size.width(),
                       textureSourceHeight > 0 ? textureSourceHeight : size.height());
    renderer.compositeTexture(painter, texture, alpha, framebuffer, size, mask, source);
}

// Starts from the widget's size and replaces it once a framebuffer is chosen, so size and result
// agree even when null is returned.
QOpenGLFramebufferObject* PainterTargets::compositeTargetFor(QPainter& painter, QSize& size) {
    const double ratio = surface.devicePixelRatio();
    size = {std::max(1, int(std::lround(surface.windowSize().width() * ratio))),
            std::max(1, int(std::lround(surface.windowSize().height() * ratio)))};
    const CanvasTargets& targets = renderer.canvasTargets;
    QOpenGLFramebufferObject* target = nullptr;
    // A painter matched here may still have a null framebuffer. The offscreen target is then not
    // tried, and unless an override below applies, the widget's own framebuffer is the answer.
    if (renderer.exporting)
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
    // The main and group painters escape the onion target only while their framebuffers exist;
    // without one, the onion target takes them too.
    if (layerFxTargetFbo)
        target = layerFxTargetFbo;
    else if (onionTargetSet() && !((&painter == targets.groupPainter.get() && targets.groupFbo) ||
                                   (&painter == targets.mainPainter.get() && targets.mainFbo)))
        target = onionTargetFbo; // null: the widget's own
    if (target)
        size = target->size();
    return target;
}

void PainterTargets::drawSourceTexture(QPainter& painter, GLuint texture, float alpha,
                                       QSize source) {
    // The size reaches drawTexture through these members and must go back to 0 afterwards, or the
    // next plain drawTexture would crop from it. A default QSize is -1 by -1, which drawTexture
    // reads as the target's size.
    textureSourceWidth = source.width();
    textureSourceHeight = source.height();
    drawTexture(painter, texture, alpha);
    textureSourceWidth = 0;
    textureSourceHeight = 0;
}
