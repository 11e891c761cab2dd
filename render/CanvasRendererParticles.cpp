// The particle batch renderer: one instanced draw per batch through the
// canvas's GL context, with an offscreen pass for merged and maximum
// batches; the painter route wherever GL cannot draw a batch.
#include "render/CanvasRenderer.h"

#include "particles/ParticleBatch.h"
#include "particles/ParticleSprites.h"
#include "render/FrameSurface.h"
#include "render/GroupFboDepthGuard.h"
#include "render/ParticleGLState.h"
#include "render/ParticlesCPU.h"
#include "render/RenderShaders.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLPaintDevice>
#include <QOpenGLPixelTransferOptions>
#include <QPaintEngine>
#include <QPainter>
#include <QtDebug>

using RenderShaders::Glsl;

namespace {

// Corner x, y and texture u, v of the two triangles of a sprite.
constexpr GLfloat kQuad[] = {-1, -1, 0, 0, 1,  -1, 1, 0, 1, 1, 1, 1,
                             -1, -1, 0, 0, -1, 1,  0, 1, 1, 1, 1, 1};

void applyParticleBlend(QOpenGLExtraFunctions* gl, int blendMode) {
    switch (blendMode) {
    case ParticleBatch::Additive:
        gl->glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case ParticleBatch::Screen:
        gl->glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// Stops at the first step that fails. Shaders already added stay in the program, so the caller
// removes them before trying other sources with it.
bool linkProgram(QOpenGLShaderProgram& program, const QByteArray& vertex,
                 const QByteArray& fragment) {
    return program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) &&
           program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program.link();
}

} // namespace

// Made and dropped where the particle state is complete.
CanvasRenderer::CanvasRenderer(FrameSurface& surface, const FrameView& view, Hub* const& hub,
                               CanvasDrawing& canvas)
    : canvasTargets(canvas)
    , clipMasks(*this, canvas)
    , groupPasses(*this)
    , figureFx(surface, *this, canvas)
    , sceneFx(surface, *this, canvas, figureFx.fxChainCounters)
    , surface(surface)
    , view(view)
    , hub(hub)
    , canvas(canvas)
    , targets(*this, surface, canvas) {}

CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::drawEffectParticles(QOpenGLFramebufferObject& target,
                                         const std::vector<ParticleBatch>& batches) {
    target.bind();
    QOpenGLPaintDevice device(target.size());
    // An export works in plain pixels, as does a renderer with no main device yet. Otherwise the
    // target takes the canvas's pixel ratio.
    device.setDevicePixelRatio(exporting || !canvasTargets.mainPaintDevice
                                   ? 1.0
                                   : canvasTargets.mainPaintDevice->devicePixelRatioF());
    QPainter particles(&device);
    particles.setRenderHint(QPainter::Antialiasing);
    GroupFboDepthGuard padded(targets.figureFxDepth, targets.figureFxDevice, &device, true);
    // The view transform has to be on the painter before the batches are drawn, since the GL route
    // derives its scene matrix from this painter.
    applyViewTransform(particles, false);
    drawParticleBatches(particles, batches, view.cameraSpace(view.cameraFramed()));
    particles.end();
}

void CanvasRenderer::drawParticleBatches(QPainter& painter,
                                         const std::vector<ParticleBatch>& batches,
                                         const CameraSpaceMapping& mapping) {
    if (batches.empty())
        return;
    // Ink drawing may have left native painting open. It is closed here because the CPU route
    // paints through QPainter and the GL route opens its own section for each batch.
    endNativePaintingIfActive(painter);
    const QPaintEngine* engine = painter.paintEngine();
    // Decided once for all batches. The surface's own context has to be current, because vertex
    // arrays are not shared between contexts. The set-up stands last, so it runs after the other
    // tests have passed.
    const bool gpu = targets.canUseGL(painter) && engine &&
                     engine->type() == QPaintEngine::OpenGL2 && QOpenGLContext::currentContext() &&
                     QOpenGLContext::currentContext() == surface.context() &&
                     initParticleRenderer();
    for (const ParticleBatch& batch : batches) {
        if (batch.instances.empty())
            continue;
        // A batch the GL route refuses is painted at once by the CPU, so the batches keep their
        // order on top of each other. Merging wins over maximum blending, as it does in the GL
        // route.
        if (gpu && drawParticleBatchGL(painter, batch, mapping))
            continue;
        if (batch.mergeEnabled)
            drawParticlesMergedCPU(painter, batch);
        else if (batch.maxBlend)
            drawParticlesMaxCPU(painter, batch);
        else
            drawParticlesCPU(painter, batch, batch.blendMode, batch.instances.data(),
                             batch.instances.data() + batch.instances.size());
    }
}

// Builds the programs, buffers and vertex arrays once. A failed attempt is remembered, so it is
// not repeated each frame until releaseParticleRenderer clears the flag.
bool CanvasRenderer::initParticleRenderer() {
    if (!particleGL)
        particleGL = std::make_unique<ParticleGLState>();
    ParticleGLState& s = *particleGL;
    if (s.particleGlReady)
        return true;
    if (s.particleGlTried)
        return false;
    s.particleGlTried = true;
    if (!surface.context() || !surface.context()->extraFunctions())
        return false;
    // The release also clears the tried flag, so it is set again afterwards. The state object
    // itself survives the release, which keeps the reference s valid.
    const auto fail = [this] {
        releaseParticleRenderer();
        particleGL->particleGlTried = true;
        return false;
    };
    s.particleProgram = std::make_unique<QOpenGLShaderProgram>();
    Glsl glsl = Glsl::V150;
    if (!linkProgram(*s.particleProgram, RenderShaders::particleSpriteVertex(Glsl::V150),
                     RenderShaders::particleSpriteFragment(Glsl::V150))) {
        // The program still holds what the first attempt added, and that must go before the second
        // version is linked. The version that worked is kept in glsl for the merge pass.
        s.particleProgram->removeAllShaders();
        glsl = Glsl::V120;
        if (!linkProgram(*s.particleProgram, RenderShaders::particleSpriteVertex(Glsl::V120),
                         RenderShaders::particleSpriteFragment(Glsl::V120))) {
            qWarning() << "Viewer particle renderer: shader init failed, using CPU fallback";
            return fail();
        }
    }
    s.particleQuadBuffer.create();
    s.particleQuadBuffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
    s.particleQuadBuffer.bind();
    s.particleQuadBuffer.allocate(kQuad, sizeof(kQuad));
    s.particleQuadBuffer.release();
    s.particleInstanceBuffer.create();
    s.particleInstanceBuffer.setUsagePattern(QOpenGLBuffer::StreamDraw);

    QOpenGLExtraFunctions* gl = surface.context()->extraFunctions();
    QOpenGLShaderProgram& program = *s.particleProgram;
    s.particleVao = std::make_unique<QOpenGLVertexArrayObject>();
    if (!s.particleVao->create())
        return fail();
    const int corner = program.attributeLocation("aCorner");
    const int cornerUV = program.attributeLocation("aCornerUV");
    const int inst0 = program.attributeLocation("aInst0");
    const int inst1 = program.attributeLocation("aInst1");
    const int instColor = program.attributeLocation("aInstColor");
    if (corner < 0 || cornerUV < 0 || inst0 < 0 || inst1 < 0 || instColor < 0)
        return fail();
    // While the vertex array is bound it records each attribute's buffer, offset and stride, so a
    // draw needs just the one bind. A quad vertex is four floats, 16 bytes: the corner at 0 and
    // the texture position at 8.
    s.particleVao->bind();
    s.particleQuadBuffer.bind();
    program.enableAttributeArray(corner);
    program.setAttributeBuffer(corner, GL_FLOAT, 0, 2, 16);
    program.enableAttributeArray(cornerUV);
    program.setAttributeBuffer(cornerUV, GL_FLOAT, 8, 2, 16);
    s.particleInstanceBuffer.bind();
    const int stride = int(sizeof(ParticleInstance));
    // The instance struct is read as three groups of four floats, at bytes 0, 16 and 32.
    // Reordering or resizing its leading fields breaks these offsets; fields added at the end just
    // widen the stride.
    for (const auto& [location, offset] :
         {std::pair{inst0, 0}, std::pair{inst1, 16}, std::pair{instColor, 32}}) {
        program.enableAttributeArray(location);
        program.setAttributeBuffer(location, GL_FLOAT, offset, 4, stride);
        // A divisor of 1 moves to the next record once per sprite instead of once per vertex, so
        // all six corners share one instance.
        gl->glVertexAttribDivisor(GLuint(location), 1);
    }
    s.particleVao->release();
    s.particleInstanceBuffer.release();
    s.particleQuadBuffer.release();

    s.particleMergeProgram = std::make_unique<QOpenGLShaderProgram>();
    s.particleMergeVao = std::make_unique<QOpenGLVertexArrayObject>();
    const int mergeCorner =
        linkProgram(*s.particleMergeProgram, RenderShaders::particleMergeVertex(glsl),
                    RenderShaders::particleMergeFragmentSource(glsl))
            ? s.particleMergeProgram->attributeLocation("aCorner")
            : -1;
    // The merge pass is optional. Without it the sprite renderer still becomes ready, and the null
    // pointers tell drawParticleBatchGL to draw such batches straight to the target.
    if (mergeCorner < 0 || !s.particleMergeVao->create()) {
        qWarning() << "Viewer particle renderer: merge pass unavailable";
        s.particleMergeProgram.reset();
        s.particleMergeVao.reset();
    } else {
        s.particleMergeVao->bind();
        s.particleQuadBuffer.bind();
        s.particleMergeProgram->enableAttributeArray(mergeCorner);
        s.particleMergeProgram->setAttributeBuffer(mergeCorner, GL_FLOAT, 0, 2, 16);
        s.particleMergeVao->release();
        s.particleQuadBuffer.release();
    }
    s.particleGlReady = true;
    return true;
}

// Keeps one texture per sprite id and makes it again when the sprite's revision changes. A sprite
// without an image gives null, which sends the batch to the CPU route.
QOpenGLTexture* CanvasRenderer::particleTexture(const ParticleBatch& batch) {
    const ParticleSprite& sprite = resolveParticleSprite(batch.spriteRef);
    if (sprite.image.isNull())
        return nullptr;
    ParticleTextureEntry& entry = particleGL->particleTextures[sprite.id];
    if (entry.texture && entry.texture->isCreated() && entry.revision == sprite.revision)
        return entry.texture.get();
    if (entry.texture && entry.texture->isCreated())
        entry.texture->destroy();
    const QImage sheet = sprite.image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    auto texture = std::make_shared<QOpenGLTexture>(QOpenGLTexture::Target2D);
    texture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    texture->setSize(sheet.width(), sheet.height());
    // The number of levels follows from the size, so the size is set first, and both before the
    // storage is allocated. A sheet of 256 by 64 gets 9 levels, from 256 down to 1.
    texture->setMipLevels(texture->maximumMipLevels());
    texture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
    QOpenGLPixelTransferOptions unpack;
    unpack.setAlignment(1);
    texture->setData(0, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, sheet.constBits(), &unpack);
    texture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    texture->generateMipMaps();
    entry = {std::move(texture), sprite.revision};
    return entry.texture.get();
}

bool CanvasRenderer::drawParticleBatchGL(QPainter& painter, const ParticleBatch& batch,
                                         const CameraSpaceMapping& clip) {
    if (!surface.context() || !surface.context()->extraFunctions() || !particleGL ||
        !particleGL->particleGlReady)
        return false;
    QOpenGLTexture* texture = particleTexture(batch);
    if (!texture)
        return false;
    ParticleGLState& s = *particleGL;
    QOpenGLExtraFunctions* gl = surface.context()->extraFunctions();
    const ParticleSprite& sprite = resolveParticleSprite(batch.spriteRef);

    // The refusals all lie above this line. From here on the function returns true, so a batch is
    // not painted a second time by the CPU.
    painter.beginNativePainting();
    const PainterTarget target = targets.painterTargetFramebuffer(painter);
    targets.bindPainterTarget(target, painter);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    const QMatrix4x4 sceneToNdc = sceneToNdcMatrix(painter);
    GLint viewport[4] = {0, 0, 1, 1};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport gives the size of the offscreen target; at least 1 keeps that target and the
    // texel size valid.
    const int w = std::max(viewport[2], 1);
    const int h = std::max(viewport[3], 1);

    s.particleInstanceBuffer.bind();
    s.particleInstanceBuffer.allocate(batch.instances.data(),
                                      int(batch.instances.size() * sizeof(ParticleInstance)));
    s.particleInstanceBuffer.release();

    // Merging and maximum blending gather the sprites in a target of their own first, because
    // blending them straight into the picture would mix them with what is already there. If that
    // target cannot be had, they are drawn directly with the batch's blend mode.
    const bool offscreenPossible = s.particleMergeProgram && s.particleMergeVao;
    const bool merge = offscreenPossible && batch.mergeEnabled;
    const bool maximum = offscreenPossible && !merge && batch.maxBlend;
    bool offscreen = merge || maximum;
    if (offscreen && (!s.particleMergeFbo || s.particleMergeFbo->size() != QSize(w, h))) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        format.setSamples(0);
        format.setInternalTextureFormat(GL_RGBA8);
        s.particleMergeFbo = std::make_unique<QOpenGLFramebufferObject>(QSize(w, h), format);
        gl->glBindTexture(GL_TEXTURE_2D, s.particleMergeFbo->texture());
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        if (!s.particleMergeFbo->isValid()) {
            s.particleMergeFbo.reset();
            offscreen = false;
        }
    }
    if (offscreen) {
        s.particleMergeFbo->bind();
        gl->glViewport(0, 0, w, h);
        gl->glDisable(GL_STENCIL_TEST);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // GL_MAX keeps the larger value of each channel, 0.8 out of 0.3 and 0.8, and ignores the
        // blend factors. Merged sprites pile up with ordinary alpha blending instead.
        if (maximum)
            gl->glBlendEquation(GL_MAX);
        else
            gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        applyParticleBlend(gl, batch.blendMode);
    }

    gl->glActiveTexture(GL_TEXTURE0);
    texture->bind();
    QOpenGLShaderProgram& program = *s.particleProgram;
    program.bind();
    program.setUniformValue("uTex", 0);
    program.setUniformValue("uSceneToNdc", sceneToNdc);
    program.setUniformValue(
        "uGrid", QVector2D(float(std::max(sprite.columns, 1)), float(std::max(sprite.rows, 1))));
    program.setUniformValue("uFrameCount", float(std::max(sprite.frameCount, 1)));
    program.setUniformValue("uTintMode", float(batch.tintMode));
    const QTransform& unit = clip.sceneToUnit;
    // The rows hold the scene-to-unit transform: a row multiplied by (x, y, 1) gives one unit
    // coordinate. With m11 0.001, m21 0 and dx 0.5, a scene x of 100 becomes 0.6.
    program.setUniformValue("uClipRow0",
                            QVector3D(float(unit.m11()), float(unit.m21()), float(unit.dx())));
    program.setUniformValue("uClipRow1",
                            QVector3D(float(unit.m12()), float(unit.m22()), float(unit.dy())));
    program.setUniformValue("uClipEnabled", clip.enabled ? 1.0f : 0.0f);
    s.particleVao->bind();
    gl->glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(batch.instances.size()));
    s.particleVao->release();
    program.release();
    texture->release();

    if (offscreen) {
        // The blend equation belongs to the context, so GL_MAX would carry over into the composite
        // and all later drawing.
        if (maximum)
            gl->glBlendEquation(GL_FUNC_ADD);
        targets.bindPainterTarget(target, painter);
        gl->glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // The batch's own blend mode is applied here, once for the gathered picture, and not to
        // the sprites within it.
        applyParticleBlend(gl, batch.blendMode);
        gl->glBindTexture(GL_TEXTURE_2D, s.particleMergeFbo->texture());
        QOpenGLShaderProgram& mergeProgram = *s.particleMergeProgram;
        mergeProgram.bind();
        mergeProgram.setUniformValue("uTex", 0);
        mergeProgram.setUniformValue("uPassthrough", maximum ? 1.0f : 0.0f);
        if (merge) {
            const QTransform d = painter.deviceTransform();
            const double ox = batch.shadeOffsetX;
            const double oy = batch.shadeOffsetY;
            mergeProgram.setUniformValue("uTexel", QVector2D(1.0f / w, 1.0f / h));
            mergeProgram.setUniformValue("uThreshold", batch.mergeThreshold);
            // The outline width is in scene units. The root of the transform's determinant is its
            // mean scale: a zoom of 2 on both axes gives 4, so a width of 3 becomes 6 pixels.
            // Rotation leaves the width unchanged.
            mergeProgram.setUniformValue("uSoftness", batch.mergeSoftness);
            mergeProgram.setUniformValue(
                "uOutline", float(batch.outlineWidth *
                                  std::sqrt(std::abs(d.m11() * d.m22() - d.m12() * d.m21()))));
            mergeProgram.setUniformValue("uShade", batch.shadeAmount);
            // The offset is a direction, so it takes the transform without its translation. The
            // sign of y turns because GL counts upwards: (0, 5) at a zoom of 2 becomes (0, -10).
            mergeProgram.setUniformValue("uShadeOffset",
                                         QVector2D(float(ox * d.m11() + oy * d.m21()),
                                                   float(-(ox * d.m12() + oy * d.m22()))));
            const QColor outline = batch.outlineColor.isValid() ? batch.outlineColor : Qt::black;
            mergeProgram.setUniformValue(
                "uOutlineColor",
                QVector4D(outline.redF(), outline.greenF(), outline.blueF(), outline.alphaF()));
        }
        s.particleMergeVao->bind();
        gl->glDrawArrays(GL_TRIANGLES, 0, 6);
        s.particleMergeVao->release();
        mergeProgram.release();
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    painter.endNativePainting();
    // Leaves the usual alpha blending set, so the batch's additive or screen factors do not reach
    // later GL drawing.
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

// Frees the GL objects but keeps the state object, and clears both flags so that the next batch
// may set everything up again. Textures and buffers are deleted through GL, so their context has
// to be current.
void CanvasRenderer::releaseParticleRenderer() {
    if (!particleGL)
        return;
    ParticleGLState& s = *particleGL;
    for (ParticleTextureEntry& entry : s.particleTextures)
        if (entry.texture && entry.texture->isCreated())
            entry.texture->destroy();
    s.particleTextures.clear();
    s.particleMergeFbo.reset();
    s.particleVao.reset();
    s.particleMergeVao.reset();
    s.particleQuadBuffer.destroy();
    s.particleInstanceBuffer.destroy();
    s.particleProgram.reset();
    s.particleMergeProgram.reset();
    s.particleGlTried = false;
    s.particleGlReady = false;
}
