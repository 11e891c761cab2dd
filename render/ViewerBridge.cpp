// The bridge between QPainter and native GL drawing, and the texture composite.
#include "canvas/Viewer.h"

#include "render/CompositeMaskCounts.h"
#include "render/TextureCrop.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

#ifndef GL_TEXTURE_2D_MULTISAMPLE
// Some GL headers, such as those for ES 2, lack this enum, which drawTexture needs to bind the
// coverage texture.
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#endif

// With pad 10, a 120x100 source on a 100x80 target takes the first branch: origin (10/120,
// 10/100), scale (100/120, 80/100). With pad 0, a 200 wide source on a 100 wide target is centred:
// origin 0.25, scale 0.5.
TextureCrop textureCropFor(int pad, int targetWidth, int targetHeight, int sourceWidth,
                           int sourceHeight) {
    // At least 1, because both are divisors below.
    const float sw = float(std::max(sourceWidth, 1));
    const float sh = float(std::max(sourceHeight, 1));
    TextureCrop crop;
    const int p = pad;
    // The source must keep at least one pixel inside its padding, and the target must be no
    // smaller than that core. A target of exactly the source's size skips this branch and shows
    // the padding too.
    if (p > 0 && sourceWidth >= 2 * p + 1 && sourceHeight >= 2 * p + 1 &&
        (targetWidth != sourceWidth || targetHeight != sourceHeight) &&
        targetWidth >= sourceWidth - 2 * p && targetHeight >= sourceHeight - 2 * p) {
        crop.origin = {float(p) / sw, float(p) / sh};
        crop.scale = {float(sourceWidth - 2 * p) / sw, float(sourceHeight - 2 * p) / sh};
        return crop;
    }
    const float tw = float(std::max(targetWidth, 1));
    const float th = float(std::max(targetHeight, 1));
    // The clamps handle a source smaller than the target: origin 0 and scale 1, so the whole
    // source is sampled and nothing outside it.
    crop.origin = {std::max((sw - tw) / 2.0f, 0.0f) / sw, std::max((sh - th) / 2.0f, 0.0f) / sh};
    crop.scale = {std::min(tw / sw, 1.0f), std::min(th / sh, 1.0f)};
    return crop;
}

// One instance for the whole program, made on the first call; drawTexture raises one of its
// counters per composite.
CompositeMaskCounts& compositeMaskCounts() {
    static CompositeMaskCounts counts;
    return counts;
}

namespace {

// A GL context must be current, since the pointer is used unchecked.
QOpenGLFunctions* glFunctions() {
    return QOpenGLContext::currentContext()->functions();
}

Viewer::PainterTarget targetOf(const QOpenGLFramebufferObject* framebuffer) {
    return {framebuffer->handle(), framebuffer->width(), framebuffer->height()};
}

} // namespace

// Finds the framebuffer in three steps: match the painter or its device, let the effect, onion and
// offscreen targets override that, then take the size from a GL paint device where one applies.
// The clip mask painter returns at once, so no override can redirect a mask being drawn.
Viewer::PainterTarget Viewer::painterTargetFramebuffer(QPainter& painter) {
    const double ratio = devicePixelRatioF();
    // Logical size becomes device pixels by rounding: 333 wide at ratio 1.5 gives 499.5, hence
    // 500. The minimum of 1 covers a collapsed widget.
    const PainterTarget widgetTarget{defaultFramebufferObject(),
                                     std::max(1, int(std::lround(width() * ratio))),
                                     std::max(1, int(std::lround(height() * ratio)))};
    PainterTarget target{defaultFramebufferObject(), 1, 1};
    QPaintDevice* device = painter.device();
    bool matched = true;
    if (layerFxSourceFbo && device == layerFxSourceDevice)
        target = targetOf(layerFxSourceFbo);
    else if (lowQualityCanvasDevice && device == lowQualityCanvasDevice && lowQualityCanvasFbo)
        target = targetOf(lowQualityCanvasFbo.get());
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

    // Set when the group or main framebuffer is chosen, so that the paint device's size doesn't
    // replace the framebuffer's own further down.
    bool mainOrGroup = false;
    if (!matched && exporting) {
        if (exportPaintTarget)
            target = targetOf(exportPaintTarget);
        else if (exportFigureDepth > 0 && exportFigureFbo)
            target = targetOf(exportFigureFbo.get());
        else if (exportSceneFbo)
            target = targetOf(exportSceneFbo.get());
    } else if (!matched && &painter == groupPainter.get() && groupFbo) {
        target = targetOf(groupFbo.get());
        mainOrGroup = true;
    } else if (!matched && &painter == mainPainter.get() && mainFbo) {
        target = targetOf(mainFbo.get());
        mainOrGroup = true;
    } else if (!matched) {
        target = widgetTarget;
    }

    // These replace even a target matched above, in this order of priority. The onion target
    // leaves the main and group painters alone, and without a framebuffer of its own it means the
    // widget.
    if (layerFxTargetFbo)
        target = targetOf(layerFxTargetFbo);
    else if (onionTargetSet() && &painter != mainPainter.get() && &painter != groupPainter.get())
        target = onionTargetFbo ? targetOf(onionTargetFbo) : widgetTarget;
    else if (offscreenRendering && renderer.offscreenFbo && renderer.offscreenFbo->isValid())
        target = targetOf(renderer.offscreenFbo.get());

    // Only the size changes here; the framebuffer stays as chosen.
    if (auto* glDevice = dynamic_cast<QOpenGLPaintDevice*>(device);
        glDevice && !layerFxTargetFbo && !mainOrGroup && !exporting) {
        target.width = std::max(1, glDevice->size().width());
        target.height = std::max(1, glDevice->size().height());
    }
    return target;
}

// The viewport is set only for exports and GL paint devices and otherwise stays as it was. The
// stencil follows the bind because it depends on which framebuffer is in use.
void Viewer::bindPainterTarget(const PainterTarget& target, QPainter& painter) {
    QOpenGLFunctions* gl = glFunctions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (exporting || dynamic_cast<QOpenGLPaintDevice*>(painter.device()))
        gl->glViewport(0, 0, target.width, target.height);
    applyStencilForTarget(target.framebuffer);
}

// The stencil clip belongs to one framebuffer, so it is enabled there and switched off for any
// other.
void Viewer::applyStencilForTarget(GLuint framebuffer) {
    QOpenGLFunctions* gl = glFunctions();
    if (renderer.clipMasks.stencilClipActive && renderer.clipMasks.stencilClipFbo == framebuffer) {
        gl->glEnable(GL_STENCIL_TEST);
        // Drawing passes only where the stencil holds 1, and a write mask of 0 keeps the clip from
        // being altered meanwhile.
        gl->glStencilMask(0);
        gl->glStencilFunc(GL_EQUAL, 1, 0xFF);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
        // The write mask is opened again because glClear obeys it: left at 0, a later stencil
        // clear would do nothing.
        gl->glStencilMask(0xFF);
        gl->glDisable(GL_STENCIL_TEST);
    }
}

// Exports and offscreen rendering qualify whatever the device is. Otherwise pixmaps and images are
// refused, as is a painter without a device.
bool Viewer::canUseGL(QPainter& painter) const {
    if (exporting || offscreenRendering)
        return true;
    const QPaintDevice* device = painter.device();
    if (!device)
        return false;
    return device->devType() != QInternal::Pixmap && device->devType() != QInternal::Image;
}

// A GL paint device's own ratio wins, even during an export. The widget's ratio applies only to
// the default framebuffer; other targets use the render ratio.
double Viewer::targetDevicePixelRatio(QPainter& painter, const PainterTarget& target) const {
    if (auto* glDevice = dynamic_cast<QOpenGLPaintDevice*>(painter.device()))
        return glDevice->devicePixelRatioF();
    if (exporting || offscreenRendering)
        return 1.0;
    if (target.framebuffer == defaultFramebufferObject())
        return devicePixelRatioF();
    return renderDevicePixelRatio();
}

// Null outside an export, and also when no figure is open. drawTextureTarget then falls back to
// the export scene.
QOpenGLFramebufferObject* Viewer::exportFigureTarget() const {
    if (!exporting)
        return nullptr;
    if (exportFxTarget)
        return exportFxTarget;
    if (exportFigureDepth > 0)
        return exportFigureFbo.get();
    return nullptr;
}

// Returns null for the widget's default framebuffer; size is filled in either way, in device
// pixels.
QOpenGLFramebufferObject* Viewer::drawTextureTarget(QPainter& painter, QSize& size) {
    QOpenGLFramebufferObject* target = nullptr;
    QOpenGLFramebufferObject* clipTarget = renderer.clipMasks.nestedMaskSegmentPass
                                               ? renderer.clipMasks.nestedClipStencilFbo.get()
                                               : renderer.clipMasks.clipStencilFbo.get();
    if (exporting)
        target = exportFigureTarget() ? exportFigureTarget() : exportSceneFbo.get();
    else if (renderer.clipMasks.clipMaskPainter.get() == &painter && clipTarget)
        target = clipTarget;
    else if (lowQualityCanvasDevice && painter.device() == lowQualityCanvasDevice &&
             lowQualityCanvasFbo)
        target = lowQualityCanvasFbo.get();
    else if (&painter == groupPainter.get() && groupFbo)
        target = groupFbo.get();
    else if (&painter == mainPainter.get() && mainFbo)
        target = mainFbo.get();
    // The first two cases override the choice above, while the offscreen framebuffer only fills in
    // when nothing was chosen. A null onion target skips that last case, so it still reaches the
    // widget.
    if (layerFxTargetFbo)
        target = layerFxTargetFbo;
    else if (onionTargetSet() && &painter != mainPainter.get() && &painter != groupPainter.get())
        target = onionTargetFbo; // null: the widget's own
    else if (!target && offscreenRendering && renderer.offscreenFbo &&
             renderer.offscreenFbo->isValid())
        target = renderer.offscreenFbo.get();
    if (target) {
        size = target->size();
    } else {
        const double ratio = devicePixelRatioF();
        size = {std::max(1, int(std::lround(width() * ratio))),
                std::max(1, int(std::lround(height() * ratio)))};
    }
    return target;
}

// Composites a texture over the painter's target, masked by coverage samples, by the mask texture
// or not at all. Without a linked program or a created quad it returns before touching the
// painter. Past that point the painter's transform stays reset, so a caller that needs it must set
// it again.
void Viewer::drawTexture(QPainter& painter, GLuint texture, float alpha) {
    if (!renderer.textureCompositeProgram || !renderer.textureCompositeProgram->isLinked() ||
        !renderer.quadVbo || !renderer.quadVbo->isCreated())
        return;
    painter.resetTransform();
    // Raw GL calls must stay between this and endNativePainting, which lets QPainter set up its
    // own state again.
    painter.beginNativePainting();
    QOpenGLFunctions* gl = glFunctions();
    QSize size;
    QOpenGLFramebufferObject* target = drawTextureTarget(painter, size);
    const GLuint framebuffer = target ? target->handle() : defaultFramebufferObject();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glEnable(GL_BLEND);
    // Blending for premultiplied colour: half-transparent red (0.5, 0, 0, 0.5) over opaque white
    // gives (1, 0.5, 0.5, 1).
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glViewport(0, 0, size.width(), size.height());

    // The mask is left out for the isolate painter drawing into its own framebuffer, and during
    // the clip child content pass.
    const bool softMask = renderer.clipMasks.maskActive && renderer.clipMasks.maskTexture != 0 &&
                          !(renderer.clipMasks.softIsolatePainter.get() == &painter &&
                            target == renderer.clipMasks.softIsolateFbo.get()) &&
                          !renderer.clipMasks.inClipChildContentPass;
    const GLint filter = softMask ? GL_NEAREST : GL_LINEAR;
    // On a multisampled target the mask's own samples decide, through a
    // stencil and the sample mask, when the coverage pass has them.
    bool sampleMask = false;
    GLboolean scissorWasOn = GL_FALSE;
    GLint scissorBox[4] = {0, 0, 0, 0};
    // Skipped when this framebuffer's stencil already holds an active clip, which the coverage
    // stencil would conflict with. The scissor state is read first so that it can be put back
    // after the stencil is built.
    if (softMask && renderer.textureCompositeIs150 &&
        !(renderer.clipMasks.stencilClipActive &&
          renderer.clipMasks.stencilClipFbo == framebuffer)) {
        scissorWasOn = gl->glIsEnabled(GL_SCISSOR_TEST);
        gl->glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        sampleMask = renderer.stencilFromCoverage(QRect(), renderer.clipMasks.maskSerial);
        if (sampleMask && scissorWasOn) {
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        }
    }
    QOpenGLShaderProgram& program = *renderer.textureCompositeProgram;
    program.bind();
    // uUseMask selects the mask: 2 for coverage samples, 1 for the mask texture, 0 for none. Each
    // mask has its own texture unit, and unit 0 stays free for the source.
    if (sampleMask) {
        program.setUniformValue("uUseMask", 2);
        ++compositeMaskCounts().samples;
        program.setUniformValue("uSampleCount", renderer.coverageSamples);
        gl->glActiveTexture(GL_TEXTURE2);
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE,
                          renderer.coverageTextures[std::size_t(renderer.coverageIndex)]);
        gl->glActiveTexture(GL_TEXTURE0);
    } else if (softMask) {
        // The texture mask; the multisample coverage mask joins with the coverage pass.
        gl->glStencilMask(0xFF);
        // The mask texture does the clipping in this branch, so the stencil test is off.
        gl->glDisable(GL_STENCIL_TEST);
        program.setUniformValue("uUseMask", 1);
        ++compositeMaskCounts().texture;
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_2D, renderer.clipMasks.maskTexture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        program.setUniformValue("uMaskTexture", 1);
        program.setUniformValue("uViewport", QVector2D(float(size.width()), float(size.height())));
    } else {
        // With no soft mask, a stencil clip on this framebuffer still applies.
        applyStencilForTarget(framebuffer);
        program.setUniformValue("uUseMask", 0);
        ++compositeMaskCounts().unmasked;
    }
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // Filters are stored in the texture object, so they outlast this call and are set anew for
    // each composite.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    program.setUniformValue("uTexture", 0);
    program.setUniformValue("uAlpha", alpha);
    // A source size of 0 means unknown and falls back to the target's size, which gives origin 0
    // and scale 1, the whole texture.
    setTextureCrop(size.width(), size.height(),
                   textureSourceWidth > 0 ? textureSourceWidth : size.width(),
                   textureSourceHeight > 0 ? textureSourceHeight : size.height());
    renderer.drawFullscreenQuad(&program);
    // Uniform values stay with the program, so the mask is switched off for its next use.
    program.setUniformValue("uUseMask", 0);
    program.release();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    if (sampleMask) {
        gl->glActiveTexture(GL_TEXTURE2);
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        gl->glActiveTexture(GL_TEXTURE0);
        // The stencil was this composite's alone.
        gl->glDisable(GL_SCISSOR_TEST);
        // A clear is limited by both the scissor and the write mask, so the scissor is off and the
        // mask open first. That way the whole stencil returns to 0, and only then is the caller's
        // scissor test turned on again.
        gl->glStencilMask(0xFF);
        gl->glClearStencil(0);
        gl->glClear(GL_STENCIL_BUFFER_BIT);
        gl->glDisable(GL_STENCIL_TEST);
        if (scissorWasOn)
            gl->glEnable(GL_SCISSOR_TEST);
    } else if (softMask) {
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glActiveTexture(GL_TEXTURE0);
    }
    gl->glDisable(GL_BLEND);
    painter.endNativePainting();
}

// Uniforms go to the bound program, hence the bind, and the program is left bound on return. The
// crop persists until the next call, so it has to be set before each quad whose sizes differ.
void Viewer::setTextureCrop(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight) {
    if (!renderer.textureCompositeProgram || !renderer.textureCompositeProgram->isLinked())
        return;
    const TextureCrop crop =
        textureCropFor(pad, targetWidth, targetHeight, sourceWidth, sourceHeight);
    renderer.textureCompositeProgram->bind();
    renderer.textureCompositeProgram->setUniformValue("uTexCropOrigin", crop.origin);
    renderer.textureCompositeProgram->setUniformValue("uTexCropScale", crop.scale);
}
