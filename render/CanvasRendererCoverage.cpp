// The per-sample coverage of a clip mask: the multisampled mask passes
// accumulated into multisample textures, and the stencil written from them.
#include "render/CanvasRenderer.h"
#include "render/GLPassSteps.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>

#ifndef GL_TEXTURE_2D_MULTISAMPLE
// The guards here supply the standard GL values where the GL header in use does not define these
// names.
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#endif
#ifndef GL_SAMPLE_SHADING
#define GL_SAMPLE_SHADING 0x8C36
#endif
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif

namespace {

using TexImage2DMultisample = void(QOPENGLF_APIENTRYP)(GLenum, GLsizei, GLenum, GLsizei, GLsizei,
                                                       GLboolean);
using MinSampleShading = void(QOPENGLF_APIENTRYP)(GLfloat);

} // namespace

// Adds one multisampled mask pass to the coverage. The first pass is copied into texture 0. Each
// later one is copied into texture 2 and combined with the result so far, which moves between
// textures 0 and 1. It does not set coverageValid or coverageSerial, and stencilFromCoverage
// refuses to work until both fit.
bool CanvasRenderer::accumulateCoverage(GLuint source, int width, int height, bool first) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (coverageUnsupported || source == 0 || !context || !context->functions() ||
        !context->extraFunctions())
        return false;
    QOpenGLFunctions* gl = context->functions();
    QOpenGLExtraFunctions* extra = context->extraFunctions();
    // GL_SAMPLES describes the bound framebuffer, so source must be bound before the query.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, source);
    GLint samples = 0;
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    // With one sample or none there is no per-sample coverage to keep. The failed triple stops the
    // same allocation from being tried on every call, while another size or sample count still
    // gets its chance.
    if (samples <= 1 || width <= 0 || height < 1 ||
        coverageFailedTriple == std::array<int, 3>{width, height, samples})
        return false;

    // A mask made of one pass needs a single texture; the second accumulator and the gate are made
    // when a second pass arrives.
    const int needed = first ? 1 : 3;
    const auto texturesPresent = [&] {
        for (int i = 0; i < needed; ++i)
            if (!coverageTextures[std::size_t(i)] || !coverageFbos[std::size_t(i)])
                return false;
        return true;
    };
    const bool sameSize =
        coverageWidth == width && coverageHeight == height && coverageSamples == samples;
    if (!sameSize || !texturesPresent()) {
        const auto texImage = reinterpret_cast<TexImage2DMultisample>(
            context->getProcAddress("glTexImage2DMultisample"));
        // Missing entry points will not appear later, so coverageUnsupported ends all further
        // attempts.
        if (!texImage || !context->getProcAddress("glMinSampleShading")) {
            coverageUnsupported = true;
            return false;
        }
        // The textures share one size and sample count, so a change discards them all. If only
        // some are missing, the existing ones are kept, since texture 0 may already hold the first
        // pass.
        if (!sameSize)
            releaseCoverageTargets();
        // Errors left from earlier calls would otherwise be blamed on this allocation by the
        // glGetError below.
        drainGLErrors(gl);
        bool allocated = true;
        for (int i = 0; i < needed && allocated; ++i) {
            GLuint& texture = coverageTextures[std::size_t(i)];
            GLuint& framebuffer = coverageFbos[std::size_t(i)];
            if (texture && framebuffer)
                continue;
            gl->glGenTextures(1, &texture);
            gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
            texImage(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height, GL_TRUE);
            gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
            gl->glGenFramebuffers(1, &framebuffer);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                       GL_TEXTURE_2D_MULTISAMPLE, texture, 0);
            allocated = gl->glGetError() == GL_NO_ERROR &&
                        gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // A failure part way also drops the textures that did succeed. The triple is noted and
        // source is bound again, as the caller had passed it in.
        if (!allocated) {
            releaseCoverageTargets();
            coverageFailedTriple = {width, height, samples};
            gl->glBindFramebuffer(GL_FRAMEBUFFER, source);
            return false;
        }
        // Recorded only after every needed texture is complete, so a matching size means that the
        // allocation succeeded.
        coverageWidth = width;
        coverageHeight = height;
        coverageSamples = samples;
    }
    if (coverageUnsupported)
        return false;
    if (!ensureCoverageProgram()) {
        coverageUnsupported = true;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, source);
        return false;
    }
    drainGLErrors(gl);
    // The scissor box would limit both the blits and the clear below. It is not turned back on
    // here.
    gl->glDisable(GL_SCISSOR_TEST);
    // Size and sample count are equal on both sides, so the blit copies sample for sample instead
    // of resolving.
    const auto blitFrom = [&](GLuint framebuffer) {
        extra->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        extra->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        extra->glReadBuffer(GL_COLOR_ATTACHMENT0);
        extra->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                                 GL_NEAREST);
    };
    if (first) {
        blitFrom(coverageFbos[0]);
        coverageIndex = 0;
    } else {
        blitFrom(coverageFbos[2]);
        // Swaps 0 and 1, as a texture must not be read while it is being drawn into. Over three
        // passes: the first lands in 0, the second reads 0 and writes 1, the third reads 1 and
        // writes 0.
        const int next = 1 - coverageIndex;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, coverageFbos[std::size_t(next)]);
        gl->glViewport(0, 0, width, height);
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDisable(GL_STENCIL_TEST);
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Samples outside the written mask must not keep an older result.
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glEnable(GL_MULTISAMPLE);
        gl->glEnable(GL_SAMPLE_SHADING);
        // A minimum of 1.0 runs the shader once for each sample. At a lower rate several samples
        // could share one result and the edge detail would be lost.
        reinterpret_cast<MinSampleShading>(context->getProcAddress("glMinSampleShading"))(1.0f);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, coverageTextures[std::size_t(coverageIndex)]);
        gl->glActiveTexture(GL_TEXTURE1);
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, coverageTextures[2]);
        coverageResolveProgram->bind();
        coverageResolveProgram->setUniformValue("uAccum", 0);
        coverageResolveProgram->setUniformValue("uGate", 1);
        // Mode 0 combines accumulator and gate; stencilFromCoverage uses the same program with
        // mode 1.
        coverageResolveProgram->setUniformValue("uMode", 0);
        coverageResolveProgram->setUniformValue("uSampleCount", samples);
        coverageVao->bind();
        gl->glDrawArrays(GL_TRIANGLES, 0, 6);
        coverageVao->release();
        coverageResolveProgram->release();
        gl->glDisable(GL_SAMPLE_SHADING);
        // Unit 1 is still active here, so it is unbound first; unit 0 follows and is left active.
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        restoreBlend(gl);
        // Moves only after the draw, because until then the index names the texture being read.
        coverageIndex = next;
    }
    gl->glBindFramebuffer(GL_FRAMEBUFFER, source);
    // Any GL error since the last drain makes the pass count as failed, even though coverageIndex
    // may already have moved.
    return gl->glGetError() == GL_NO_ERROR;
}

// Turns the accumulated coverage into stencil values in the framebuffer now bound, and leaves the
// stencil function set to pass only where the value is 1. A false return comes before the stencil
// pass begins, so the caller can fall back to another mask.
bool CanvasRenderer::stencilFromCoverage(const QRect& rect, int maskSerial) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!coverageValid || coverageSerial != maskSerial || coverageSamples <= 1 ||
        !coverageTextures[std::size_t(coverageIndex)] || !context || !context->functions())
        return false;
    QOpenGLFunctions* gl = context->functions();
    GLint samples = 0;
    gl->glGetIntegerv(GL_SAMPLES, &samples);
    GLint viewport[4] = {0, 0, 0, 0};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    // Coverage samples match target samples one to one only if the sample count and size are equal
    // and the viewport starts at 0, 0.
    if (samples != coverageSamples || viewport[0] != 0 || viewport[1] != 0 ||
        viewport[2] != coverageWidth || viewport[3] != coverageHeight || !ensureCoverageProgram())
        return false;
    beginStencilOnlyPass(gl);
    gl->glEnable(GL_MULTISAMPLE);
    gl->glClearStencil(0);
    gl->glStencilMask(0xFF);
    // Cleared before the scissor for rect is set, so that rect does not limit the clear and no
    // older mark survives outside it.
    gl->glClear(GL_STENCIL_BUFFER_BIT);
    gl->glStencilFunc(GL_ALWAYS, 1, 0xFF);
    // With the test always passing, each sample that the shader lets through is replaced by the
    // reference value 1.
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    if (!rect.isEmpty()) {
        gl->glEnable(GL_SCISSOR_TEST);
        // The rect counts from the top and the scissor from the bottom: at height 600, a rect with
        // y 50 and height 100 starts at 600 - 50 - 100 = 450.
        gl->glScissor(rect.x(), coverageHeight - rect.y() - rect.height(), rect.width(),
                      rect.height());
    }
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, coverageTextures[std::size_t(coverageIndex)]);
    coverageResolveProgram->bind();
    coverageResolveProgram->setUniformValue("uAccum", 0);
    coverageResolveProgram->setUniformValue("uGate", 1);
    coverageResolveProgram->setUniformValue("uMode", 1);
    coverageResolveProgram->setUniformValue("uSampleCount", coverageSamples);
    coverageVao->bind();
    gl->glDrawArrays(GL_TRIANGLES, 0, 6);
    coverageVao->release();
    coverageResolveProgram->release();
    gl->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    gl->glDisable(GL_SCISSOR_TEST);
    // Colour and depth writes are opened again, so that the drawing which follows through this
    // stencil is visible.
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glDepthMask(GL_TRUE);
    restoreBlend(gl);
    // The stencil is now a read-only clip. Whoever clears it later must first set the write mask
    // back to 0xFF, as compositeTexture does.
    gl->glStencilMask(0);
    gl->glStencilFunc(GL_EQUAL, 1, 0xFF);
    gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    return true;
}

// The bookkeeping is reset even without a current context, so the coverage counts as gone at once.
// The GL names are then kept, and the next accumulateCoverage sees a size mismatch and calls here
// again with a context to delete them. The unsupported flag and the failed triple are left alone.
void CanvasRenderer::releaseCoverageTargets() {
    coverageValid = false;
    coverageSerial = 0;
    coverageWidth = 0;
    coverageHeight = 0;
    coverageSamples = 0;
    coverageIndex = 0;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current || !current->functions())
        return;
    QOpenGLFunctions* gl = current->functions();
    for (GLuint& framebuffer : coverageFbos) {
        if (framebuffer)
            gl->glDeleteFramebuffers(1, &framebuffer);
        // The loop works on references, so zeroing here marks the slot as empty and
        // accumulateCoverage will create it anew.
        framebuffer = 0;
    }
    for (GLuint& texture : coverageTextures) {
        if (texture)
            gl->glDeleteTextures(1, &texture);
        texture = 0;
    }
}
