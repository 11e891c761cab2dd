// The figure and layer effect chain: full-screen passes over a picture,
// each reading the previous result, with separable blurs at full, half or
// quarter resolution, then one composite with the figure's opacity.
#include "render/FigureFxPasses.h"

#include "color/LinkedColorScene.h"
#include "fx/AuraParticles.h"
#include "model/Figure.h"
#include "particles/ParticleBatch.h"
#include "render/CanvasRenderer.h"
#include "render/EffectTargets.h"
#include "render/EffectWindow.h"
#include "render/FigureEffectBounds.h"
#include "render/FrameSurface.h"
#include "render/RenderTargets.h"
#include "render/TextureCrop.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

using RenderShaders::EffectShader;

namespace {

// A context must be current on this thread, since its pointer is used without a test.
QOpenGLFunctions* glFunctions() {
    return QOpenGLContext::currentContext()->functions();
}

// Covers both a target that was never made and one whose framebuffer could not be completed.
bool usable(const QOpenGLFramebufferObject* target) {
    return target && target->isValid();
}

// Only the paint's first colour counts here, so a gradient in an effect slot tints with its first
// colour alone.
QVector4D slotColour(const FigureFx& fx, int slot) {
    const QColor c = LinkedColorScene::resolvedFigureFxSlotPaint(fx, slot).firstColor();
    return {float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())};
}

// The window of the chain running on this thread, for the blur passes it
// calls; null outside a chain and for a chain computing its whole content.
thread_local QRectF chainWindow;

// Puts a chain's window in place for its lifetime and brings the former one back on destruction,
// so a chain started within another leaves the outer one's window intact. It can't be copied,
// because a second destructor would restore the old window too early.
class ChainWindowScope {
public:
    explicit ChainWindowScope(const QRectF& window)
        : m_previous(chainWindow) {
        chainWindow = window;
    }
    ~ChainWindowScope() { chainWindow = m_previous; }
    ChainWindowScope(const ChainWindowScope&) = delete;
    ChainWindowScope& operator=(const ChainWindowScope&) = delete;

private:
    QRectF m_previous;
};

// Limits the next pass on a target of that size to the chain's window; a
// null window leaves the scissor as it is.
void scissorTo(const QRectF& window, QSize target) {
    const QRect box = effectWindowBox(window, target);
    if (box.isNull())
        return;
    // The scissor limits clears as well as draws. Pixels outside the box keep whatever an earlier
    // use of the target left there, so the window must take in everything that later passes read.
    QOpenGLFunctions* gl = glFunctions();
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(box.x(), box.y(), box.width(), box.height());
}

// Samples around a ring of radius r: enough to close it, within bounds.
float ringSamples(double r) {
    // About one sample per pixel of circumference: radius 10 gives 63, radius 2 would give 13 and
    // is raised to 16, and radius 100 would give 629 and is held at 512.
    return float(std::min(std::max(std::ceil(r * 2.0 * M_PI), 16.0), 512.0));
}

} // namespace

FigureFxPasses::FigureFxPasses(FrameSurface& surface, CanvasRenderer& renderer,
                               CanvasDrawing& canvas)
    : surface(surface)
    , renderer(renderer)
    , canvas(canvas) {}

// An export draws into its own set of targets, so its passes leave the canvas's set alone. The
// result may be null for a role out of range or a target not yet made; callers test it with
// usable.
QOpenGLFramebufferObject* FigureFxPasses::effectTarget(int role) const {
    if (role < 0 || role >= EffectTargetCount)
        return nullptr;
    if (renderer.exporting)
        return renderer.exportTargets.exportFxFbos[std::size_t(role)].get();
    return fxFbos[std::size_t(role)].get();
}

// Keeps the canvas's effect targets in step with the padded canvas size. Nothing is done while
// that size is unknown, and existing targets are kept while it stays the same; otherwise the whole
// set is rebuilt.
void FigureFxPasses::ensureEffectFramebuffers() {
    // Sized as the padded canvas, not from the figure targets: a layer or
    // clip effect may run before any figure pass made those.
    const QSize full = renderer.canvasTargets.canvasTargetsSized()
                           ? paddedTargetSize(renderer.canvasTargets.canvasCoreSize,
                                              renderer.canvasTargets.pad)
                           : QSize();
    if (full.isEmpty())
        return;
    const bool complete = std::all_of(
        fxFbos.begin(), fxFbos.end(),
        [](const std::unique_ptr<QOpenGLFramebufferObject>& target) { return bool(target); });
    if (complete && usable(fxFbos[FullPing].get()) && fxFboSize == full)
        return;
    // Framebuffers are deleted and created in the current context, so the surface's own must be
    // current before the old set is released.
    if (QOpenGLContext::currentContext() != surface.context())
        surface.makeCurrent();
    releaseEffectFramebuffers();
    // A side is never rounded down to zero, which would make an invalid target: a width of 3 gives
    // a quarter width of 1.
    const QSize half(std::max(1, full.width() / 2), std::max(1, full.height() / 2));
    const QSize quarter(std::max(1, full.width() / 4), std::max(1, full.height() / 4));
    for (int role = 0; role < EffectTargetCount; ++role) {
        // Sizes follow from the order of the roles: full-size ones first, then those from Half0,
        // then those from Quarter0. A new role has to be placed within the range of its size.
        const QSize size = role >= Quarter0 ? quarter : role >= Half0 ? half : full;
        fxFbos[std::size_t(role)] = makeRenderTarget(size, 0);
    }
    fxFboSize = full;
}

// Clearing the stored size along with the targets makes the next ensureEffectFramebuffers build
// them again. The context they belong to should be current.
void FigureFxPasses::releaseEffectFramebuffers() {
    for (std::unique_ptr<QOpenGLFramebufferObject>& target : fxFbos)
        target.reset();
    fxFboSize = QSize();
}

// Runs one line of the blur: samples of the texture are taken along direction, a step in texture
// coordinates, and the result replaces the target's content. The texture must not be the target's
// own, since reading what is being written is undefined in GL.
void FigureFxPasses::gaussianBlurPass(QOpenGLFramebufferObject* target, GLuint texture,
                                      QVector2D direction, float radius, bool alphaOnly) {
    QOpenGLShaderProgram* program = renderer.effectPrograms.program(EffectShader::GaussianBlur);
    if (!target || !program)
        return;
    QOpenGLFunctions* gl = glFunctions();
    target->bind();
    gl->glViewport(0, 0, target->width(), target->height());
    // The box is worked out from this target's size, so one window serves full, half and quarter
    // targets alike.
    scissorTo(chainWindow, target->size());
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // The source can be larger than the target, and linear filtering blends neighbouring texels
    // where nearest would skip them. The setting belongs to the texture and stays on it after the
    // pass.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    program->bind();
    program->setUniformValue("uTexture", 0);
    program->setUniformValue("uDirection", direction);
    program->setUniformValue("uRadius", radius);
    program->setUniformValue("uAlphaOnly", alphaOnly ? 1.0f : 0.0f);
    renderer.drawFullscreenQuad(program);
    program->release();
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // Releasing binds the default framebuffer, not the one bound before, so callers have to bind
    // their own target again after a blur.
    target->release();
}

// Blurs at the coarsest size the radius allows and returns the texture holding the result, which
// may be smaller than the source. If targets or the program are not available, or the radius is
// negligible, it returns the source itself. The output must differ from both the source and the
// work target of its size, so callers never pass FullPing, Half0 or Quarter0.
GLuint FigureFxPasses::blurTexture(GLuint texture, float radius, QOpenGLFramebufferObject* full,
                                   QOpenGLFramebufferObject* half,
                                   QOpenGLFramebufferObject* quarter, bool alphaOnly,
                                   bool directional, float angleDegrees) {
    float r = std::min(radius, 256.0f);
    QOpenGLFramebufferObject* output = nullptr;
    QOpenGLFramebufferObject* work = nullptr;
    // Large radii run on smaller targets, where fewer samples cover the same distance: 200 becomes
    // 50 at quarter size, 100 becomes 50 at half size, and 40 stays at full size.
    if (r > 128.0f && quarter && usable(effectTarget(Quarter0))) {
        r *= 0.25f;
        output = quarter;
        work = effectTarget(Quarter0);
    } else if (r > 64.0f && half && usable(effectTarget(Half0))) {
        r *= 0.5f;
        output = half;
        work = effectTarget(Half0);
    } else {
        if (!full || !usable(effectTarget(FullPing)))
            return texture;
        output = full;
        work = effectTarget(FullPing);
    }
    QOpenGLShaderProgram* program = renderer.effectPrograms.program(EffectShader::GaussianBlur);
    if (!program || !program->isLinked() || !usable(output))
        return texture;
    // Matters when a smaller target is not available: a radius of 200 that falls back to half size
    // is still 100 and is cut to 64.
    r = std::min(r, 64.0f);
    // Also catches zero and negative radii. Returning the source spares two passes that would
    // change nothing visible.
    if (r <= 0.001f)
        return texture;
    ++fxChainCounters.blurPasses;
    // The counters hold the size and radius actually run, after the reduction, not those asked
    // for.
    fxChainCounters.lastBlurSize = output->size();
    fxChainCounters.lastBlurRadius = r;
    const float w = float(std::max(output->width(), 1));
    const float h = float(std::max(output->height(), 1));
    // A directional blur is one pass along the angle. Dividing by width and height separately
    // makes a step one pixel long on targets that are not square.
    if (directional) {
        const float a = angleDegrees * float(M_PI) / 180.0f;
        gaussianBlurPass(output, texture, QVector2D(std::cos(a) / w, std::sin(a) / h), r,
                         alphaOnly);
    } else {
        // A Gaussian is separable: a horizontal pass followed by a vertical one gives the round
        // blur at a cost that grows with the radius, not its square. Steps are texels of the
        // reduced target, so 50 of them at half size span 100 full-size pixels.
        gaussianBlurPass(work, texture, QVector2D(1.0f / w, 0.0f), r, alphaOnly);
        gaussianBlurPass(output, work->texture(), QVector2D(0.0f, 1.0f / h), r, alphaOnly);
    }
    return output->texture();
}

// Draws an Energy effect's particles over a copy of the previous result. False means the target
// does not hold a result, and the chain then goes on with the texture it had. It must be called
// within native painting, which it leaves and enters again around the particles.
bool FigureFxPasses::renderAuraPass(QPainter& painter, QOpenGLFramebufferObject* target,
                                    GLuint texture, Figure& figure, const FigureFx& effect,
                                    int width, int height) {
    if (!usable(target) || !renderer.textureCompositeProgram ||
        !renderer.textureCompositeProgram->isLinked())
        return false;
    std::vector<ParticleBatch> batches;
    // Only this effect is handed over, so several Energy effects in one stack each draw at their
    // own place in the chain.
    generateAuraParticles(figure, renderer.effectView().frame, {effect}, batches);
    if (batches.empty())
        return false;
    QOpenGLFunctions* gl = glFunctions();
    target->bind();
    gl->glViewport(0, 0, width, height);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    // The copy has to fill the whole target, which a scissor left on by an earlier pass would
    // prevent.
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // Copied at full opacity, because the figure's opacity is applied once, in the chain's last
    // composite.
    renderer.drawBoundTexture(1.0f, width, height, width, height);
    gl->glBindTexture(GL_TEXTURE_2D, 0);

    if (!batches.front().instances.empty()) {
        // The particles are drawn with a painter, which keeps its own GL state. Native painting is
        // closed around them and opened again, so the caller's begin and end still pair up.
        painter.endNativePainting();
        renderer.drawEffectParticles(*target, batches);
        painter.beginNativePainting();
    }
    // Drawing with a painter can leave blending on, and the passes that follow expect it off.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    return true;
}

// Runs the stack's effects in order, each reading the last result and writing the other of two
// chain targets, then blends the final texture onto the target with the opacity. An effect that
// can't run is passed over, so with none the texture is composited as it came. The chain targets
// must exist, and native painting must be open when a painter is given.
void FigureFxPasses::runFigureFxChain(GLuint targetFbo, int targetWidth, int targetHeight,
                                      GLuint texture, float opacity,
                                      const std::vector<FigureFx>& stack, int contentWidth,
                                      int contentHeight, float effectScale, bool cameraFraming,
                                      Figure* figure, QPainter* painter,
                                      const QRect& compositeBox) {
    QOpenGLFunctions* gl = glFunctions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glViewport(0, 0, targetWidth, targetHeight);

    const EffectView view = renderer.effectView();
    // The turn of the picture on the target, by which effect directions are corrected: a framed
    // camera at 30 degrees in a plain view turned by 10 gives 20. Angles below add it, while the
    // shadow offset is turned by its negative.
    const double theta =
        (cameraFraming ? view.cameraRotation : 0.0) - (view.plainView() ? view.viewRotation : 0.0);
    const double s = effectScale;
    const int w = contentWidth;
    const int h = contentHeight;
    // Used as divisors, so an empty content size counts as one pixel.
    const float W = float(std::max(w, 1));
    const float H = float(std::max(h, 1));
    const QVector2D texel(w < 1 ? 0.0f : 1.0f / float(w), h < 1 ? 0.0f : 1.0f / float(h));
    // Time comes from the frame number and not from a clock, so rendering a frame again gives the
    // same waves and turbulence.
    const double seconds = view.frame / view.fps;
    EffectPrograms& p = renderer.effectPrograms;

    // A padded picture cropped to its core on the target needs its passes
    // only where it shows and as far around as they read.
    // With a composite box, only what the box shows.
    const QOpenGLFramebufferObject* chainTarget = effectTarget(ChainA);
    TextureCrop shown = textureCropFor(view.pad, targetWidth, targetHeight, w, h);
    if (!compositeBox.isNull())
        shown = cropWithin(shown, compositeBox, QSize(targetWidth, targetHeight));
    // The window is worked out for content the size of the chain targets. With any other size it
    // stays null and the passes cover everything.
    const QRectF window = chainTarget && chainTarget->size() == QSize(w, h)
                              ? effectChainWindow(shown, QSize(w, h), effectStackReach(stack, s))
                              : QRectF();
    const ChainWindowScope windowScope(window);
    GLboolean scissored = GL_FALSE;
    GLint callerBox[4] = {0, 0, 0, 0};
    if (!window.isNull()) {
        // The caller's scissor is recorded only when the passes are about to change it, and the
        // same test guards putting it back.
        scissored = gl->glIsEnabled(GL_SCISSOR_TEST);
        gl->glGetIntegerv(GL_SCISSOR_BOX, callerBox);
    }

    // current is the texture to read and next the target to write. They must never be the same
    // image, as GL leaves reading from the target being drawn undefined.
    GLuint current = texture;
    QOpenGLFramebufferObject* next = effectTarget(ChainA);
    fxChainResult = nullptr;
    // Called after a pass has been drawn and not when one is skipped. Three passes write ChainA,
    // ChainB and ChainA, and fxChainResult names the last one written; it stays null when no pass
    // ran.
    const auto swapNext = [&] {
        fxChainResult = next;
        current = next->texture();
        next = next == effectTarget(ChainA) ? effectTarget(ChainB) : effectTarget(ChainA);
    };
    // A kept result's last pass goes straight into the target it is kept in,
    // sampled as the chain's own would be: no copy after. Energy draws its
    // particles with a painter, which needs the chain's own target.
    const std::optional<FxChainKept> kept = std::exchange(fxChainKept, std::nullopt);
    // The range test relies on Wave being the highest kind that has a pass; a kind numbered after
    // it would be skipped here.
    const auto runs = [](const FigureFx& fx) {
        return fx.enabled && fx.active && fx.kind >= 0 && fx.kind <= FigureFx::Wave;
    };
    // Searched from the back, because disabled or unknown effects may follow the last one that
    // runs.
    const auto lastRun = std::find_if(stack.rbegin(), stack.rend(), runs);
    // Held as a pointer so the loop recognises the pass by its place in the stack: a second effect
    // with equal settings is not mistaken for it.
    const FigureFx* keptPass =
        kept && lastRun != stack.rend() && lastRun->kind != FigureFx::Energy ? &*lastRun : nullptr;

    for (const FigureFx& fx : stack) {
        if (!runs(fx))
            continue;
        // Without a target the remaining effects are dropped, and the composite shows what was
        // done up to here.
        if (!usable(next))
            break;
        if (&fx == keptPass) {
            // If no target can be reserved, the pass draws into the chain's own target as usual.
            if (QOpenGLFramebufferObject* target =
                    figureFxResults.reserve(kept->layer, kept->id, next->size())) {
                copySampling(*next, *target);
                next = target;
            }
        }
        // Energy takes its own route, as it draws particles and not a full-screen pass. A layer's
        // chain has no figure or painter, so the effect is passed over there.
        if (fx.kind == FigureFx::Energy) {
            if (figure && painter && renderAuraPass(*painter, next, current, *figure, fx, w, h))
                swapNext();
            continue;
        }
        // Start as the current result, so every texture unit has a valid texture bound even when
        // the effect makes no blur of its own.
        GLuint blurResult = current;
        GLuint glowResult = current;
        GLuint shadowResult = current;
        QOpenGLShaderProgram* program = nullptr;
        // Uniforms are set once the program is bound.
        std::function<void(QOpenGLShaderProgram&)> uniforms;
        switch (fx.kind) {
        case FigureFx::Blur: {
            // Centres are percentages from the top left, while texture coordinates count from the
            // bottom, hence the flipped y: 25 percent down becomes 0.75.
            const QVector2D centre(float(std::clamp(fx.blurCenterX / 100.0, 0.0, 1.0)),
                                   float(std::clamp(1.0 - fx.blurCenterY / 100.0, 0.0, 1.0)));
            if (fx.blurSpin) {
                program = p.program(EffectShader::SpinBlur);
                uniforms = [=](QOpenGLShaderProgram& q) {
                    q.setUniformValue("uCenter", centre);
                    q.setUniformValue("uTexelSize", texel);
                    // The radius stands for an angle here and is not scaled by the zoom: 32 gives
                    // a quarter of a full turn, and from 64 on it is held at half a turn.
                    q.setUniformValue("uAngle", float(std::min(fx.blurRadius / 64.0 * M_PI, M_PI)));
                };
            } else if (fx.blurZoom) {
                program = p.program(EffectShader::ZoomBlur);
                uniforms = [=](QOpenGLShaderProgram& q) {
                    q.setUniformValue("uCenter", centre);
                    // Likewise without the scale: a radius of 64 gives strength 1, and from 80 on
                    // it is held at 1.25.
                    q.setUniformValue("uStrength", float(std::min(fx.blurRadius / 64.0, 1.25)));
                };
            } else {
                // A blur at full size ends in the chain's target: the output
                // pass would only copy it there.
                blurResult = blurTexture(current, float(s * fx.blurRadius), next,
                                         effectTarget(Half1), effectTarget(Quarter1), false,
                                         fx.blurDirectional, float(theta + fx.blurAngle));
                // A reduced blur lies in a smaller target, and a negligible one returns the input.
                // Both still need the output pass to bring them to the chain's size.
                if (blurResult == next->texture()) {
                    ++fxChainCounters.effectPasses;
                    swapNext();
                    continue;
                }
                program = p.program(EffectShader::BlurOutput);
                uniforms = [](QOpenGLShaderProgram& q) { q.setUniformValue("uBlurTexture", 1); };
            }
            break;
        }
        case FigureFx::Glow:
            // Only alpha is blurred, since the glow takes its colour from the slot. The targets
            // differ from the work targets that blurTexture picks for itself.
            glowResult = blurTexture(current, float(s * fx.glowBlurRadius), effectTarget(FullGlow),
                                     effectTarget(Half2), effectTarget(Quarter2), true, false, 0);
            program = p.program(EffectShader::GlowComposite);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uGlowTexture", 2);
                q.setUniformValue("uGlowColor", slotColour(fx, LinkedColorScene::GlowSlot));
                q.setUniformValue("uGlowStrength", float(std::clamp(fx.glowStrength, 0.0, 4.0)));
            };
            break;
        case FigureFx::Outline: {
            double m = s * fx.outlineWidth;
            // An outline centred on the edge has half its width on each side, as in
            // figureEffectPadding.
            if (fx.outlinePosition == 2)
                m *= 0.5;
            program = p.program(EffectShader::Outline);
            uniforms = [=](QOpenGLShaderProgram& q) {
                // The ring's radius is given per axis in texture coordinates, so it stays round on
                // a picture that is not square: 8 pixels are 0.02 of a width of 400 and 0.04 of a
                // height of 200.
                q.setUniformValue("uOutlineStep", QVector2D(w < 1 ? 0.0f : float(m / w),
                                                            h < 1 ? 0.0f : float(m / h)));
                q.setUniformValue("uSampleCount", ringSamples(m));
                q.setUniformValue("uOutlineColor", slotColour(fx, LinkedColorScene::OutlineSlot));
                q.setUniformValue("uOutlineMode", float(fx.outlinePosition));
            };
            break;
        }
        case FigureFx::DropShadow: {
            QPointF offset(s * fx.dropXOffset, s * fx.dropYOffset);
            // The offset is given in the figure's directions and has to be brought into those of
            // the turned picture.
            if (theta != 0.0)
                offset = turnedByDegrees(offset, -theta);
            const double spread = s * fx.dropSpread;
            GLuint shadowSource = current;
            // FullGlow is free to borrow: an earlier glow or bloom has already been drawn into the
            // chain's target, and nothing reads its blur again.
            QOpenGLFramebufferObject* spreadTarget = effectTarget(FullGlow);
            // The spread is tested in pixels after scaling. Half a pixel or less gets no pass of
            // its own, and the blur reads the current result directly.
            QOpenGLShaderProgram* spreadProgram =
                spread > 0.5 ? p.program(EffectShader::AlphaSpread) : nullptr;
            if (spreadProgram && usable(spreadTarget)) {
                spreadTarget->bind();
                gl->glViewport(0, 0, spreadTarget->width(), spreadTarget->height());
                scissorTo(window, spreadTarget->size());
                gl->glDisable(GL_BLEND);
                gl->glClearColor(0, 0, 0, 0);
                gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                gl->glActiveTexture(GL_TEXTURE0);
                gl->glBindTexture(GL_TEXTURE_2D, current);
                spreadProgram->bind();
                spreadProgram->setUniformValue("uTexture", 0);
                spreadProgram->setUniformValue(
                    "uSpreadStep",
                    QVector2D(w < 1 ? 0.0f : float(spread / w), h < 1 ? 0.0f : float(spread / h)));
                spreadProgram->setUniformValue("uSampleCount", ringSamples(spread));
                // An inner shadow shrinks the shape by the spread, where an outer one widens it.
                spreadProgram->setUniformValue("uErode", fx.dropInner ? 1.0f : 0.0f);
                renderer.drawFullscreenQuad(spreadProgram);
                spreadProgram->release();
                gl->glBindTexture(GL_TEXTURE_2D, 0);
                shadowSource = spreadTarget->texture();
                ++fxChainCounters.spreadPasses;
            }
            // The source may be FullGlow after a spread, so the blur goes to FullAlpha. An inner
            // shadow's radius is a quarter larger, which effectStackReach counts too.
            shadowResult = blurTexture(shadowSource,
                                       float(s * fx.dropBlurRadius * (fx.dropInner ? 1.25 : 1.0)),
                                       effectTarget(FullAlpha), effectTarget(Half3),
                                       effectTarget(Quarter3), true, false, 0);
            program = p.program(EffectShader::DropShadow);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uShadowTexture", 3);
                // Offsets point down while texture coordinates point up, so y changes sign: (10,
                // 5) pixels in a picture of 200 by 100 become (0.05, -0.05).
                q.setUniformValue("uShadowOffset",
                                  QVector2D(float(offset.x() / W), float(-offset.y() / H)));
                q.setUniformValue("uShadowColor", slotColour(fx, LinkedColorScene::ShadowSlot));
                q.setUniformValue("uInner", fx.dropInner ? 1.0f : 0.0f);
                q.setUniformValue("uInnerChoke", fx.dropInner ? 0.5f : 0.0f);
            };
            break;
        }
        case FigureFx::Colorize:
            program = p.program(EffectShader::Colorize);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uColorizeStrength", float(fx.colorizeStrength));
                q.setUniformValue("uColorizeColor", slotColour(fx, LinkedColorScene::ColorizeSlot));
            };
            break;
        case FigureFx::DirectionalBlur: {
            const double length = s * fx.motionBlurLength;
            // One sample per pixel of length, at most 64, with the step stretched to still cover
            // it: a length of 100 takes 64 samples 1.5625 apart. Below half a pixel both are zero,
            // which also avoids dividing by zero.
            const double n = std::clamp(std::round(length), 0.0, 64.0);
            const double step = n > 0.5 ? length / n : 0.0;
            const double phi = (theta + fx.motionBlurAngle) * M_PI / 180.0;
            program = p.program(EffectShader::DirectionalBlur);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uMotionStep", QVector2D(float(-std::cos(phi) * step / W),
                                                           float(-std::sin(phi) * step / H)));
                q.setUniformValue("uMotionNumSamples", float(n));
            };
            break;
        }
        case FigureFx::LightHighlight: {
            // The position runs from the centre in halves of the picture, so 1 lies on the right
            // edge. It is turned in pixels, since turning fractions would skew it on a picture
            // that is not square.
            QPointF light(W * fx.lightPosX * 0.5, H * fx.lightPosY * 0.5);
            if (theta != 0.0)
                light = turnedByDegrees(light, theta);
            const QColor c =
                LinkedColorScene::resolvedFigureFxSlotPaint(fx, LinkedColorScene::LightSlot)
                    .firstColor();
            program = p.program(EffectShader::Light);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uTexelSize", texel);
                q.setUniformValue(
                    "uLightPos", QVector2D(float(light.x() / W + 0.5), float(light.y() / H + 0.5)));
                q.setUniformValue("uLightHeight", float(fx.lightHeight));
                q.setUniformValue("uLightColor",
                                  QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF())));
                q.setUniformValue("uLightIntensity", float(fx.lightIntensity));
                q.setUniformValue("uAmbient", float(fx.ambientStrength));
                q.setUniformValue("uSpecular", float(fx.specularStrength));
                q.setUniformValue("uBevelRadius", float(s * fx.lightBevelRadius));
                q.setUniformValue("uCoverage", float(fx.lightCoverage));
                q.setUniformValue("uLightColorInfluence", float(fx.lightColorInfluence));
            };
            break;
        }
        case FigureFx::ChromaKey:
            program = p.program(EffectShader::ChromaKey);
            uniforms = [=](QOpenGLShaderProgram& q) {
                const QColor k = fx.chromaKeyColor;
                q.setUniformValue("uKeyColor", QVector4D(float(k.redF()), float(k.greenF()),
                                                         float(k.blueF()), 1.0f));
                q.setUniformValue("uTolerance", float(fx.chromaKeyTolerance));
                q.setUniformValue("uSoftness", float(fx.chromaKeySoftness));
            };
            break;
        case FigureFx::TurbulentDisplace:
            program = p.program(EffectShader::TurbulentDisplace);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uTexelSize", texel);
                // Distances are scaled with the figure while complexity, evolution and seed are
                // not, so the pattern keeps its look relative to the figure at another zoom.
                q.setUniformValue("uAmountPx", float(s * fx.turbAmount));
                q.setUniformValue("uSize", float(std::max(fx.turbSize, 1.0) * s));
                q.setUniformValue("uOffsetPx",
                                  QVector2D(float(s * fx.turbOffsetX), float(s * fx.turbOffsetY)));
                q.setUniformValue("uSpeedPx",
                                  QVector2D(float(s * fx.turbSpeedX), float(s * fx.turbSpeedY)));
                q.setUniformValue("uOctaves", float(fx.turbComplexity));
                q.setUniformValue("uEvolution", float(fx.turbEvolution));
                q.setUniformValue("uEvolutionSpeed", float(fx.turbEvolutionSpeed));
                q.setUniformValue("uTimeSec", float(seconds));
                q.setUniformValue("uType", float(fx.turbType));
                q.setUniformValue("uPinEdges", fx.turbPinEdges ? 1.0f : 0.0f);
                q.setUniformValue("uSeed", float(fx.turbSeed));
            };
            break;
        case FigureFx::Pixelate:
            program = p.program(EffectShader::Pixelate);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uTexelSize", texel);
                q.setUniformValue("uPixelateSize", float(std::max(fx.pixelateSize, 1.0) * s));
                q.setUniformValue("uHardAlpha", fx.pixelateHardAlpha ? 1.0f : 0.0f);
            };
            break;
        case FigureFx::Bloom:
            // Unlike the glow, bloom needs the picture's own colours, so all channels are blurred.
            // It can share the glow's targets because each blur is used up by its own pass before
            // the next starts.
            glowResult = blurTexture(current, float(s * fx.bloomRadius), effectTarget(FullGlow),
                                     effectTarget(Half2), effectTarget(Quarter2), false, false, 0);
            program = p.program(EffectShader::BloomComposite);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uBloomTexture", 2);
                q.setUniformValue("uBloomColor", slotColour(fx, LinkedColorScene::BloomSlot));
                q.setUniformValue("uBloomStrength", float(std::clamp(fx.bloomStrength, 0.0, 4.0)));
                q.setUniformValue("uBloomThreshold",
                                  float(std::clamp(fx.bloomThreshold, 0.0, 1.0)));
                q.setUniformValue("uLimitOverflow", fx.bloomLimitOverflow ? 1.0f : 0.0f);
            };
            break;
        case FigureFx::Wave: {
            const double psi = (theta + fx.waveAngle) * M_PI / 180.0;
            program = p.program(EffectShader::Wave);
            uniforms = [=](QOpenGLShaderProgram& q) {
                q.setUniformValue("uTexelSize", texel);
                q.setUniformValue("uHeightPx", float(s * fx.waveHeight));
                q.setUniformValue("uWidthPx", float(std::max(fx.waveWidth, 1.0) * s));
                // The speed counts cycles per second: at 0.5, two seconds move the phase by 360
                // degrees, one whole wave.
                q.setUniformValue(
                    "uPhaseRad",
                    float((fx.wavePhase - seconds * fx.waveSpeed * 360.0) * M_PI / 180.0));
                // The two directions stay at right angles, with y negated for texture coordinates.
                // At angle 0 they are (1, 0) and (0, -1).
                q.setUniformValue("uAlong", QVector2D(float(std::cos(psi)), float(-std::sin(psi))));
                q.setUniformValue("uPerp", QVector2D(float(-std::sin(psi)), float(-std::cos(psi))));
            };
            break;
        }
        default:
            break;
        }
        // A missing program skips the effect without a swap, so the next one reads the same
        // texture and writes the same target.
        if (!program || !program->isLinked())
            continue;

        // Target, viewport and scissor are set only now, because the blur and spread passes above
        // bind their own.
        next->bind();
        gl->glViewport(0, 0, w, h);
        scissorTo(window, QSize(w, h));
        gl->glDisable(GL_BLEND);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The order is fixed by the sampler uniforms: unit 1 is the blur, 2 the glow or bloom and
        // 3 the shadow.
        const GLuint units[4] = {current, blurResult, glowResult, shadowResult};
        // Counting down leaves unit 0 active, the one that later binds rely on.
        for (int unit = 3; unit >= 0; --unit) {
            gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            gl->glBindTexture(GL_TEXTURE_2D, units[unit]);
        }
        program->bind();
        program->setUniformValue("uTexture", 0);
        uniforms(*program);
        renderer.drawFullscreenQuad(program);
        program->release();
        // The textures are unbound because a later pass may draw into one of them.
        for (int unit = 3; unit >= 0; --unit) {
            gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            gl->glBindTexture(GL_TEXTURE_2D, 0);
        }
        ++fxChainCounters.effectPasses;
        swapNext();
    }

    // The composite onto the target, cropped from the content size, under
    // the caller's scissor (and within the box when one is given).
    if (!window.isNull()) {
        if (scissored)
            gl->glEnable(GL_SCISSOR_TEST);
        else
            gl->glDisable(GL_SCISSOR_TEST);
        // The box is put back even if the scissor was off, so a caller that turns it on again
        // finds its own.
        gl->glScissor(callerBox[0], callerBox[1], callerBox[2], callerBox[3]);
    }
    GLboolean boxScissored = GL_FALSE;
    GLint boxCallerBox[4] = {0, 0, 0, 0};
    if (!compositeBox.isNull()) {
        // Read after the restore above, so this sees the caller's scissor and not the chain's
        // window.
        boxScissored = gl->glIsEnabled(GL_SCISSOR_TEST);
        gl->glGetIntegerv(GL_SCISSOR_BOX, boxCallerBox);
        // The box may only narrow the caller's scissor, never widen it. Where the two don't meet,
        // the sides come to zero and nothing is drawn; a negative side would be a GL error.
        QRect box = compositeBox;
        if (boxScissored)
            box &= QRect(boxCallerBox[0], boxCallerBox[1], boxCallerBox[2], boxCallerBox[3]);
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(box.x(), box.y(), std::max(box.width(), 0), std::max(box.height(), 0));
    }
    // The passes left another framebuffer, viewport and blend state behind, so all are set again.
    // The blend factors expect premultiplied colour.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    gl->glViewport(0, 0, targetWidth, targetHeight);
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, current);
    renderer.drawBoundTexture(opacity, targetWidth, targetHeight, w, h);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glDisable(GL_BLEND);
    if (!compositeBox.isNull()) {
        if (!boxScissored)
            gl->glDisable(GL_SCISSOR_TEST);
        gl->glScissor(boxCallerBox[0], boxCallerBox[1], boxCallerBox[2], boxCallerBox[3]);
    }
}

// Draws nothing at all until the quad buffer and the composite program exist, since even a figure
// without effects needs them for the last step.
void FigureFxPasses::applyFigureFx(QPainter& painter, GLuint texture, float opacity, Figure& figure,
                                   const QRect& reach) {
    if (!renderer.quadVbo || !renderer.quadVbo->isCreated() || !renderer.textureCompositeProgram ||
        !renderer.textureCompositeProgram->isLinked())
        return;
    QSize size;
    // Fills in size along with the target. A null target stands for the surface's own framebuffer,
    // as runEffectComposite resolves it.
    QOpenGLFramebufferObject* target = renderer.painterTargets().compositeTargetFor(painter, size);
    const bool framing = renderer.frameView().cameraFramed();
    runEffectComposite(painter, target, size, texture, opacity, figure.fxStack,
                       figureEffectScale(figure), framing, &figure, reach);
}

void FigureFxPasses::applyFigureFx(QPainter& painter, GLuint texture, const QSize& content,
                                   float opacity, Figure& figure) {
    // The content size travels in a member for the length of the call; the empty size set
    // afterwards means that content is as large as the target.
    figureContentSize = content;
    applyFigureFx(painter, texture, opacity, figure);
    figureContentSize = QSize();
}

// Tells whether the programs for the stack's active effects can be had, stopping at the first that
// can't. An empty stack is ready.
bool FigureFxPasses::effectProgramsReady(const std::vector<FigureFx>& stack) {
    const auto linked = [this](EffectShader shader) {
        return renderer.effectPrograms.program(shader) != nullptr;
    };
    for (const FigureFx& fx : stack) {
        if (!fx.enabled || !fx.active)
            continue;
        bool ready = true;
        switch (fx.kind) {
        case FigureFx::Blur:
            ready = linked(fx.blurSpin   ? EffectShader::SpinBlur
                           : fx.blurZoom ? EffectShader::ZoomBlur
                                         : EffectShader::BlurOutput);
            break;
        case FigureFx::Glow:
            ready = linked(EffectShader::GlowComposite);
            break;
        case FigureFx::Outline:
            ready = linked(EffectShader::Outline);
            break;
        case FigureFx::DropShadow:
            // The spread is tested before scaling and with a low limit, because a small one can
            // pass the chain's half pixel once scaled: 0.3 at scale 4 is 1.2.
            ready = linked(EffectShader::DropShadow) &&
                    (fx.dropSpread <= 0.001 || linked(EffectShader::AlphaSpread));
            break;
        case FigureFx::Colorize:
            ready = linked(EffectShader::Colorize);
            break;
        case FigureFx::DirectionalBlur:
            ready = linked(EffectShader::DirectionalBlur);
            break;
        case FigureFx::LightHighlight:
            ready = linked(EffectShader::Light);
            break;
        case FigureFx::ChromaKey:
            ready = linked(EffectShader::ChromaKey);
            break;
        case FigureFx::TurbulentDisplace:
            ready = linked(EffectShader::TurbulentDisplace);
            break;
        case FigureFx::Pixelate:
            ready = linked(EffectShader::Pixelate);
            break;
        case FigureFx::Bloom:
            ready = linked(EffectShader::BloomComposite);
            break;
        case FigureFx::Wave:
            ready = linked(EffectShader::Wave);
            break;
        // Energy ends here: it draws with the composite program and particles, not with an effect
        // program.
        default:
            break;
        }
        if (!ready)
            return false;
    }
    return true;
}

// Pixels per unit of an effect's settings. Screen ratio 2, zoom 1.5, figure scale 0.5 and clip
// scale 1 give 1.5, and a framed camera at zoom 2 doubles that to 3. An export rendering swaps the
// zoom for its own scale and leaves the screen ratio out.
float FigureFxPasses::figureEffectScale(const Figure& figure) const {
    const EffectView view = renderer.effectView();
    const double r = view.exportRendering || view.exporting ? 1.0 : view.renderRatio;
    const double z = view.exportRendering ? view.exportScale : view.zoom;
    return float(r * z * figure.scale * view.clipScale *
                 (view.cameraFramed() ? view.cameraZoom : 1.0));
}

void FigureFxPasses::applyLayerFx(QPainter& painter, GLuint texture, float opacity,
                                  const std::vector<FigureFx>& stack, int contentWidth,
                                  int contentHeight, float effectScale, const QRect& reach) {
    if (!renderer.quadVbo || !renderer.quadVbo->isCreated() || !renderer.textureCompositeProgram ||
        !renderer.textureCompositeProgram->isLinked())
        return;
    QSize size;
    QOpenGLFramebufferObject* target = renderer.painterTargets().compositeTargetFor(painter, size);
    // The former size is put back afterwards, so a layer's effects can run while another content
    // size is set.
    const QSize previous = figureContentSize;
    figureContentSize = QSize(contentWidth, contentHeight);
    const bool framing = renderer.frameView().cameraFramed();
    runEffectComposite(painter, target, size, texture, opacity, stack, effectScale, framing,
                       nullptr, reach);
    figureContentSize = previous;
}

// Shared by figures and layers: opens native painting, makes sure of the targets, runs the chain
// and closes native painting again on both ways out. The painter's transform is left reset, so
// callers that need theirs must save it.
void FigureFxPasses::runEffectComposite(QPainter& painter, QOpenGLFramebufferObject* target,
                                        const QSize& size, GLuint texture, float opacity,
                                        const std::vector<FigureFx>& stack, float effectScale,
                                        bool cameraFraming, Figure* figure, const QRect& reach) {
    // Cleared before anything can return early, so a caller never takes an earlier chain's result
    // for this one's.
    fxChainResult = nullptr;
    painter.resetTransform();
    // Native painting that is already open is ended first, so the begin below has exactly one end.
    renderer.endNativePaintingIfActive(painter);
    painter.beginNativePainting();
    QSize content = figureContentSize;
    if (content.width() <= 0 || content.height() <= 0)
        content = size;
    if (renderer.exporting)
        renderer.exportTargets.ensureExportEffectTargets();
    else
        ensureEffectFramebuffers();
    // Without both chain targets the picture is drawn without its effects, so the figure doesn't
    // vanish. The painter draws it, hence native painting ends first.
    if (!usable(effectTarget(ChainA)) || !usable(effectTarget(ChainB))) {
        painter.endNativePainting();
        renderer.painterTargets().drawSourceTexture(painter, texture, opacity, content);
        return;
    }
    // Outside the reach the figure's result is clear and adds nothing.
    const QRect compositeBox =
        reachBox(reach, painter.device() ? painter.device()->devicePixelRatioF() : 1.0, size);
    const GLuint framebuffer = target ? target->handle() : surface.defaultFramebufferObject();
    runFigureFxChain(framebuffer, size.width(), size.height(), texture, opacity, stack,
                     content.width(), content.height(), effectScale, cameraFraming, figure,
                     figure ? &painter : nullptr, compositeBox);
    // Hand the context back in the canvas's blend state.
    QOpenGLFunctions* gl = glFunctions();
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    painter.endNativePainting();
}
