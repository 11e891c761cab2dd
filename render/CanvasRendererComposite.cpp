// The texture composite: a premultiplied picture over a painter's target,
// through the soft mask or the target's stencil clip.
#include "render/CanvasRenderer.h"

#include "render/CompositeMaskCounts.h"
#include "render/TextureCrop.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QRect>
#include <QVector2D>

#include <algorithm>

#ifndef GL_TEXTURE_2D_MULTISAMPLE
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#endif

// Gives the part of a source texture to sample, as origin and scale in 0 to 1 texture coordinates.
// Sizes under 1 count as 1 in the divisions, so an empty source cannot divide by zero.
TextureCrop textureCropFor(int pad, int targetWidth, int targetHeight, int sourceWidth,
                           int sourceHeight) {
    const float sw = float(std::max(sourceWidth, 1));
    const float sh = float(std::max(sourceHeight, 1));
    TextureCrop crop;
    const int p = pad;
    // Cuts the padding border off when the source is larger than its two borders, differs in size
    // from the target, and the target is no smaller than what remains. With pad 16, source 832 by
    // 632 and target 800 by 600, the origin is 16/832, 16/632 and the scale 800/832, 600/632.
    if (p > 0 && sourceWidth >= 2 * p + 1 && sourceHeight >= 2 * p + 1 &&
        (targetWidth != sourceWidth || targetHeight != sourceHeight) &&
        targetWidth >= sourceWidth - 2 * p && targetHeight >= sourceHeight - 2 * p) {
        crop.origin = {float(p) / sw, float(p) / sh};
        crop.scale = {float(sourceWidth - 2 * p) / sw, float(sourceHeight - 2 * p) / sh};
        return crop;
    }
    // Otherwise a centred crop: a target 500 wide over a source 832 wide starts at 166/832 and
    // spans 500/832. Equal sizes, or a target larger than the source, give origin 0 and scale 1,
    // the whole texture.
    const float tw = float(std::max(targetWidth, 1));
    const float th = float(std::max(targetHeight, 1));
    crop.origin = {std::max((sw - tw) / 2.0f, 0.0f) / sw, std::max((sh - th) / 2.0f, 0.0f) / sh};
    crop.scale = {std::min(tw / sw, 1.0f), std::min(th / sh, 1.0f)};
    return crop;
}

// One shared tally, built on first use and handed out by reference, so that compositeTexture can
// count which mask route each draw took.
CompositeMaskCounts& compositeMaskCounts() {
    static CompositeMaskCounts counts;
    return counts;
}

// Turning the clip on lets through only samples whose stencil is 1 and blocks stencil writes, so
// drawing cannot wear the clip away. Turning it off reopens the write mask, which glClear obeys
// too, but leaves the stencil function and operation as they were.
void CanvasRenderer::applyStencilClip(bool on) {
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    if (on) {
        gl->glEnable(GL_STENCIL_TEST);
        gl->glStencilMask(0);
        gl->glStencilFunc(GL_EQUAL, 1, 0xFF);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
        gl->glStencilMask(0xFF);
        gl->glDisable(GL_STENCIL_TEST);
    }
}

// Draws texture over framebuffer inside a native section of its own. Without a linked program and
// a created quad buffer it returns before touching the painter. Otherwise the painter's transform
// is reset and stays reset, so a caller that needs it must save it.
void CanvasRenderer::compositeTexture(QPainter& painter, GLuint texture, float alpha,
                                      GLuint framebuffer, const QSize& size,
                                      const TextureCompositeMask& mask, const QSize& source) {
    if (!textureCompositeProgram || !textureCompositeProgram->isLinked() || !quadVbo ||
        !quadVbo->isCreated())
        return;
    painter.resetTransform();
    painter.beginNativePainting();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glDisable(GL_DEPTH_TEST);
    // Framebuffer and viewport are set before the mask is chosen, because stencilFromCoverage
    // compares the current sample count and viewport with those of the coverage.
    gl->glViewport(0, 0, size.width(), size.height());

    const bool softMask = mask.soft;
    const GLint filter = softMask ? GL_NEAREST : GL_LINEAR;
    // On a multisampled target the mask's own samples decide, through a
    // stencil and the sample mask, when the coverage pass has them.
    bool sampleMask = false;
    GLboolean scissorWasOn = GL_FALSE;
    GLint scissorBox[4] = {0, 0, 0, 0};
    // A caller's stencil clip rules this route out, since stencilFromCoverage clears and rewrites
    // the stencil that holds the clip.
    if (softMask && textureCompositeIs150 && !mask.stencilClip) {
        scissorWasOn = gl->glIsEnabled(GL_SCISSOR_TEST);
        gl->glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        // The empty rect means the whole target. The scissor state was saved first because a
        // successful call returns with the scissor test off.
        sampleMask = stencilFromCoverage(QRect(), mask.serial);
        if (sampleMask && scissorWasOn) {
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        }
    }
    QOpenGLShaderProgram& program = *textureCompositeProgram;
    // Bound only now, because stencilFromCoverage binds and releases a program of its own.
    program.bind();
    if (sampleMask) {
        program.setUniformValue("uUseMask", 2);
        ++compositeMaskCounts().samples;
        program.setUniformValue("uSampleCount", coverageSamples);
        gl->glActiveTexture(GL_TEXTURE2);
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, coverageTextures[std::size_t(coverageIndex)]);
        gl->glActiveTexture(GL_TEXTURE0);
    } else if (softMask) {
        // The texture mask; the multisample coverage mask joins with the coverage pass.
        gl->glStencilMask(0xFF);
        // With the texture mask, the mask alone decides; a stencil left from earlier must not cut
        // the picture as well.
        gl->glDisable(GL_STENCIL_TEST);
        program.setUniformValue("uUseMask", 1);
        ++compositeMaskCounts().texture;
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_2D, mask.texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        program.setUniformValue("uMaskTexture", 1);
        program.setUniformValue("uViewport", QVector2D(float(size.width()), float(size.height())));
    } else {
        // Covers both remaining cases: drawing through the stencil clip already in the target, or
        // with no mask at all.
        applyStencilClip(mask.stencilClip);
        program.setUniformValue("uUseMask", 0);
        ++compositeMaskCounts().unmasked;
    }
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    program.setUniformValue("uTexture", 0);
    program.setUniformValue("uAlpha", alpha);
    // An invalid source size of -1 by -1 is counted as 1 by 1, which gives origin 0 and scale 1,
    // so the whole texture is drawn.
    setTextureCrop(size.width(), size.height(), source.width(), source.height());
    drawFullscreenQuad(&program);
    // Uniform values stay with the program, so the mask mode is put back for the next draw that
    // uses it.
    program.setUniformValue("uUseMask", 0);
    program.release();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    if (sampleMask) {
        gl->glActiveTexture(GL_TEXTURE2);
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        gl->glActiveTexture(GL_TEXTURE0);
        // The stencil was this composite's alone.
        gl->glDisable(GL_SCISSOR_TEST);
        // stencilFromCoverage left the stencil write mask at 0, and the clear would do nothing
        // under it. The scissor is off for the same reason: it would confine the clear to its box.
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

// Draws whatever texture is bound on unit 0, unmasked. Framebuffer, viewport and blending are the
// caller's to set, and textureCompositeProgram must exist, since it is used here without a test.
void CanvasRenderer::drawBoundTexture(float alpha, int targetWidth, int targetHeight,
                                      int sourceWidth, int sourceHeight) {
    QOpenGLShaderProgram& program = *textureCompositeProgram;
    program.bind();
    program.setUniformValue("uTexture", 0);
    program.setUniformValue("uAlpha", alpha);
    program.setUniformValue("uUseMask", 0);
    setTextureCrop(targetWidth, targetHeight, sourceWidth, sourceHeight);
    drawFullscreenQuad(&program);
    program.release();
}

// Uploads the crop for the shared canvas padding. The program has to be bound for its uniforms to
// be set, and it stays bound on return.
void CanvasRenderer::setTextureCrop(int targetWidth, int targetHeight, int sourceWidth,
                                    int sourceHeight) {
    if (!textureCompositeProgram || !textureCompositeProgram->isLinked())
        return;
    const TextureCrop crop =
        textureCropFor(canvasTargets.pad, targetWidth, targetHeight, sourceWidth, sourceHeight);
    textureCompositeProgram->bind();
    textureCompositeProgram->setUniformValue("uTexCropOrigin", crop.origin);
    textureCompositeProgram->setUniformValue("uTexCropScale", crop.scale);
}
