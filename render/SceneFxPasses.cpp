/*
 * Filters a finished picture through the scene's effect stack, one full-screen draw per effect,
 * with two framebuffers changing roles after each draw. On the canvas, drawSceneFxPass copies the
 * widget's framebuffer into its ping target, lets runSceneFxPasses work between ping and pong, and
 * draws the framebuffer it gets back over the widget inside a scissor rectangle. runSceneFxPasses
 * itself works on whatever framebuffers its caller hands in and needs a current context. The free
 * functions decide whether any work is needed and turn the camera's corners into the matrices the
 * program receives.
 */
#include "render/SceneFxPasses.h"

#include "core/frames/SceneState.h"
#include "render/CanvasRenderer.h"
#include "render/EffectTargets.h"
#include "render/FrameSurface.h"
#include "render/RenderShaders.h"
#include "render/SceneFxPass.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

using RenderShaders::EffectShader;

// False for an empty stack. Both passes ask this before they change GL state or end a painter, so
// a scene without visible effects costs no framebuffer work.
bool hasVisibleSceneFx(const ResolvedSceneState& state) {
    const bool anyActive = std::any_of(state.fxStack.begin(), state.fxStack.end(),
                                       [](const SceneFx& fx) { return fx.enabled && fx.active; });
    return anyActive && std::any_of(state.fxStack.begin(), state.fxStack.end(),
                                    [](const SceneFx& fx) { return fx.hasVisibleEffect(); });
}

// Divides the corners by the picture size and flips y, because device y runs down and texture v
// runs up. In a 200 x 100 picture the top-left corner (50, 25) becomes (0.25, 0.75) and maps to
// canvas (0, 0); the bottom-right (150, 75) becomes (0.75, 0.25) and maps to (1, 1).
QTransform sceneFxUvToCanvas(const std::vector<QPointF>& corners, float width, float height) {
    if (corners.size() < 4 || width < 1.0f || height < 1.0f)
        return {};
    QPolygonF uv;
    for (int i = 0; i < 4; ++i)
        uv << QPointF(corners[std::size_t(i)].x() / width,
                      1.0 - corners[std::size_t(i)].y() / height);
    const QPolygonF unit{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    QTransform mapping;
    // Corners that span no proper quadrilateral, such as four equal points, have no mapping, and
    // the identity stands in for it.
    if (!QTransform::quadToQuad(uv, unit, mapping))
        return {};
    return mapping;
}

// A translation shows the layout: QTransform keeps dx in m31 and dy in m32, and here they end the
// first two rows, where the 1 of (u, v, 1) multiplies them. The last row carries the perspective
// terms, so a camera quad that is no parallelogram still maps right.
QMatrix3x3 toMatrix3x3(const QTransform& t) {
    // QMatrix3x3 is filled row by row; the GL upload is column-major, so the
    // transform's row-vector layout lands as the column-vector matrix.
    const float values[9] = {float(t.m11()), float(t.m21()), float(t.m31()),
                             float(t.m12()), float(t.m22()), float(t.m32()),
                             float(t.m13()), float(t.m23()), float(t.m33())};
    return QMatrix3x3(values);
}

// Only references are kept, so all four objects must outlive this one. The targets are not made
// here but on the first draw that needs them.
SceneFxPasses::SceneFxPasses(FrameSurface& surface, CanvasRenderer& renderer, CanvasDrawing& canvas,
                             FxChainCounters& counters)
    : surface(surface)
    , renderer(renderer)
    , canvas(canvas)
    , counters(counters) {}

// Can be called at any time between passes: drawSceneFxPass tests for a null target and makes a
// new one.
void SceneFxPasses::releaseTargets() {
    sceneFxPingFbo.reset();
    sceneFxPongFbo.reset();
}

// Returns `source` itself when a precondition fails or no effect draws. Otherwise the result lies
// in `work` after an odd number of draws and in `source` after an even one, so the caller must
// read the returned framebuffer. From the second draw on the original picture is overwritten.
QOpenGLFramebufferObject*
SceneFxPasses::runSceneFxPasses(QOpenGLFramebufferObject* source, QOpenGLFramebufferObject* work,
                                QOpenGLFramebufferObject* destination, int width, int height,
                                const ResolvedSceneState& state, int frame, double scale,
                                const QTransform& uvToCanvas, const QTransform& canvasToUv,
                                QVector2D canvasPixels) {
    QOpenGLShaderProgram* program = renderer.effectPrograms.program(EffectShader::SceneFx);
    const auto usable = [](QOpenGLFramebufferObject* f) { return f && f->isValid(); };
    if (!usable(source) || !usable(work) || !usable(destination) || !program ||
        !program->isLinked() || !renderer.quadVbo || !renderer.quadVbo->isCreated() || width <= 0 ||
        height <= 0 || !hasVisibleSceneFx(state))
        return source;
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // Time comes from the frame number and not from a clock, so a frame looks the same each time
    // it is drawn: frame 48 at 24 frames a second is second 2.
    const double seconds = frame / renderer.effectView().fps;
    const double s = scale;
    // Without a usable canvas size the whole picture counts as the canvas.
    if (canvasPixels.x() < 1.0f || canvasPixels.y() < 1.0f)
        canvasPixels = QVector2D(float(width), float(height));

    // Stack order matters, since each effect reads the picture the one before it left.
    for (const SceneFx& fx : state.fxStack) {
        if (!fx.enabled || !fx.active)
            continue;
        // Neutral values; each kind sets its own below.
        float invert = 0, grain = 0, noise = 0, noiseSize = 1, noiseColor = 0, noisePhase = 0;
        float pixelate = 0, hardAlpha = 0, chroma = 0;
        float crt = 0, crtScan = 0, crtSpacing = 3, crtCurve = 0, crtFringe = 0, crtPhase = 0;
        QVector3D crtLine(0, 0, 0);
        float vhs = 0, vhsTracking = 0, vhsStagger = 0, vhsBand = 48, vhsChroma = 0, vhsNoise = 0;
        float vhsDropouts = 0, vhsFade = 0, vhsTime = 0;
        float colorStrength = 0;
        // Cleared where an effect would change nothing visible, which saves a full-screen draw.
        bool pass = true;
        switch (fx.kind) {
        case SceneFx::Invert:
            invert = 1;
            break;
        case SceneFx::Grain:
            pass = fx.grainStrength > 0.001;
            grain = float(fx.grainStrength);
            break;
        case SceneFx::Noise:
            pass = fx.noiseStrength > 0.001;
            noise = float(fx.noiseStrength);
            // Never below one pixel: size 2 at scale 0.25 would be 0.5 and becomes 1.
            noiseSize = float(std::max(s * fx.noiseSize, 1.0));
            noiseColor = float(fx.noiseColor);
            // The evolution value adds one unit of phase per 360: 180 at second 2 with speed 0.5
            // gives 2 * 0.5 + 0.5 = 1.5.
            noisePhase = float(seconds * fx.noiseEvolutionSpeed + fx.noiseEvolution / 360.0);
            break;
        case SceneFx::Pixelate:
            // A pixel size of 1 still needs the pass when hard alpha is on.
            pass = fx.pixelSize > 1.001 || fx.pixelateHardAlpha;
            pixelate = float(fx.pixelSize * s);
            hardAlpha = fx.pixelateHardAlpha ? 1 : 0;
            break;
        case SceneFx::Crt: {
            pass = fx.crtStrength > 0.001;
            const double c = canvasPixels.x() > 1.0f ? canvasPixels.x() : width;
            crt = float(fx.crtStrength);
            crtScan = float(fx.crtScanlines);
            crtSpacing = float(std::max(s * fx.crtLineSpacing, 1.0));
            crtCurve = float(fx.crtCurvature);
            // Becomes a fraction of the canvas width: a fringe of 3 at scale 2 on a canvas 1200
            // pixels wide is 6 / 1200 = 0.005.
            crtFringe = float(s * fx.crtRgbFringe / std::max(c, 1.0));
            crtPhase = float(s * fx.crtPhase);
            crtLine = QVector3D(float(fx.crtLineColor.redF()), float(fx.crtLineColor.greenF()),
                                float(fx.crtLineColor.blueF()));
            break;
        }
        case SceneFx::ChromaticAberration:
            pass = fx.chromaAmount > 0.001;
            // A fraction of the picture width, not of the canvas width as for the CRT fringe.
            chroma = float(fx.chromaAmount * s / width);
            break;
        case SceneFx::Vhs:
            pass = fx.vhsStrength > 0.001;
            vhs = float(fx.vhsStrength);
            vhsTracking = float(s * fx.vhsTracking);
            vhsStagger = float(s * fx.vhsStagger);
            // The minimum applies before scaling, so a band of 2 at scale 0.5 gives 4 * 0.5 = 2
            // pixels and keeps its proportion to the scene at any zoom.
            vhsBand = float(std::max(fx.vhsBand, 4.0) * s);
            vhsChroma = float(s * fx.vhsChroma);
            vhsNoise = float(fx.vhsNoise);
            vhsDropouts = float(fx.vhsDropouts);
            vhsFade = float(fx.vhsFade);
            vhsTime = float(seconds * fx.vhsSpeed);
            break;
        case SceneFx::ColorAdjust:
            pass = fx.colorStrength > 0.001 && !fx.isNeutralColorAdjust();
            colorStrength = float(fx.colorStrength);
            break;
        // These kinds generate content of their own and are drawn through
        // SceneDrawing::drawGenerativeEffects; they do not filter a finished picture.
        case SceneFx::Particles:
        case SceneFx::Light:
            pass = false;
            break;
        default:
            invert = 1;
            break;
        }
        // Skipping before the swap keeps `source` on the latest picture.
        if (!pass)
            continue;
        // Uniform values stay in a program between draws, so the other kinds send zeros for the
        // colour settings and do not inherit those of an earlier colour pass.
        const bool adjust = fx.kind == SceneFx::ColorAdjust;

        work->bind();
        gl->glViewport(0, 0, width, height);
        // The output replaces the target's pixels, alpha included; blending would mix it with the
        // cleared target.
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_DEPTH_TEST);
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, source->texture());
        // Filtering belongs to the texture, and the two textures alternate, so it is set for each
        // draw; otherwise the linear filter of a VHS pass would remain for a later effect.
        const GLint filter = fx.kind == SceneFx::Vhs ? GL_LINEAR : GL_NEAREST;
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        program->bind();
        program->setUniformValue("uTexture", 0);
        program->setUniformValue("uInvert", invert);
        program->setUniformValue("uGrainStrength", grain);
        program->setUniformValue("uNoiseStrength", noise);
        program->setUniformValue("uNoiseSize", noiseSize);
        program->setUniformValue("uNoiseColor", noiseColor);
        program->setUniformValue("uNoisePhase", noisePhase);
        program->setUniformValue("uPixelateSize", pixelate);
        program->setUniformValue("uHardAlpha", hardAlpha);
        program->setUniformValue("uChromaAmount", chroma);
        program->setUniformValue("uCrtStrength", crt);
        program->setUniformValue("uCrtScanlines", crtScan);
        program->setUniformValue("uCrtLineSpacing", crtSpacing);
        program->setUniformValue("uCrtCurvature", crtCurve);
        program->setUniformValue("uCrtRgbFringe", crtFringe);
        program->setUniformValue("uCrtPhase", crtPhase);
        program->setUniformValue("uCrtLineColor", crtLine);
        program->setUniformValue("uVhsStrength", vhs);
        program->setUniformValue("uVhsTrackingPx", vhsTracking);
        program->setUniformValue("uVhsStaggerPx", vhsStagger);
        program->setUniformValue("uVhsBandPx", vhsBand);
        program->setUniformValue("uVhsChromaPx", vhsChroma);
        program->setUniformValue("uVhsNoise", vhsNoise);
        program->setUniformValue("uVhsDropouts", vhsDropouts);
        program->setUniformValue("uVhsFade", vhsFade);
        program->setUniformValue("uVhsTime", vhsTime);
        program->setUniformValue("uColorStrength", colorStrength);
        program->setUniformValue("uColorExposure", adjust ? float(fx.colorExposure) : 0.0f);
        program->setUniformValue("uColorBrightness", adjust ? float(fx.colorBrightness) : 0.0f);
        program->setUniformValue("uColorContrast", adjust ? float(fx.colorContrast) : 0.0f);
        program->setUniformValue("uColorGamma", adjust ? float(fx.colorGamma) : 0.0f);
        program->setUniformValue("uColorShadows", adjust ? float(fx.colorShadows) : 0.0f);
        program->setUniformValue("uColorHighlights", adjust ? float(fx.colorHighlights) : 0.0f);
        program->setUniformValue("uColorTemperature", adjust ? float(fx.colorTemperature) : 0.0f);
        program->setUniformValue("uColorTint", adjust ? float(fx.colorTint) : 0.0f);
        program->setUniformValue("uColorHue", adjust ? float(fx.colorHue) : 0.0f);
        program->setUniformValue("uColorSaturation", adjust ? float(fx.colorSaturation) : 0.0f);
        program->setUniformValue("uColorVibrance", adjust ? float(fx.colorVibrance) : 0.0f);
        program->setUniformValue("uColorFade", adjust ? float(fx.colorFade) : 0.0f);
        program->setUniformValue("uColorSplit", adjust ? float(fx.colorSplit) : 0.0f);
        // Depends on the frame alone, so the grain changes from frame to frame but repeats when a
        // frame is drawn again.
        program->setUniformValue("uGrainSeed", float(frame * 1234.5));
        program->setUniformValue("uInvTexSize",
                                 QVector2D(1.0f / float(width), 1.0f / float(height)));
        program->setUniformValue("uCrtUvToCanvas", toMatrix3x3(uvToCanvas));
        program->setUniformValue("uCrtCanvasToUv", toMatrix3x3(canvasToUv));
        program->setUniformValue("uCrtCanvasPixels", canvasPixels);
        program->setUniformValue("uVhsRoll", 0.18f);
        renderer.drawFullscreenQuad(program);
        program->release();
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        work->release();
        ++counters.sceneFxPasses;
        // The picture just written becomes the next input and the old input the next target. A
        // draw therefore never samples the texture it renders into, provided the caller passes two
        // different framebuffers.
        std::swap(source, work);
    }
    return source;
}

// `corners` must hold all four points, as the first three are indexed directly below. Checks that
// can fail come before the painter ends, so an early return leaves it active, though its transform
// may already be reset.
void SceneFxPasses::drawSceneFxPass(const ResolvedSceneState& state, QPainter& widgetPainter,
                                    QRectF sceneRectDevice, const std::vector<QPointF>& corners,
                                    int frame) {
    // The pass reads and draws what the widget shows.
    if (!surface.hasWindow())
        return;
    QOpenGLWidget& widget = surface.window();
    QOpenGLShaderProgram* program = renderer.effectPrograms.program(EffectShader::SceneFx);
    if (!program || !program->isLinked() || !renderer.quadVbo || !renderer.quadVbo->isCreated() ||
        !hasVisibleSceneFx(state))
        return;
    widgetPainter.resetTransform();
    const double ratio = widget.devicePixelRatioF();
    // Rounded to whole device pixels: 801 at ratio 1.25 is 1001.25 and gives 1001.
    const int w = std::max(1, int(std::lround(widget.width() * ratio)));
    const int h = std::max(1, int(std::lround(widget.height() * ratio)));
    QRectF bounds = QPolygonF(QList<QPointF>(corners.begin(), corners.end())).boundingRect();
    bounds |= sceneRectDevice;
    const int x = std::max(int(std::floor(bounds.left())), 0);
    const int top = std::max(int(std::floor(bounds.top())), 0);
    // Cut at the widget's edge: bounds starting at 50 and 900 wide in an 800 pixel widget leave
    // 750. Bounds wholly beyond the edge give a negative size, which the scissor call raises to 0.
    const int scissorWidth = std::min(int(std::ceil(bounds.width())), w - x);
    const int scissorHeight = std::min(int(std::ceil(bounds.height())), h - top);

    for (std::unique_ptr<QOpenGLFramebufferObject>* target : {&sceneFxPingFbo, &sceneFxPongFbo}) {
        // The targets are kept between frames and made anew only when the widget's device size
        // changes. They need no depth or stencil, as they receive only copies and full-screen
        // draws.
        if (!*target || !(*target)->isValid() || (*target)->size() != QSize(w, h)) {
            QOpenGLFramebufferObjectFormat format;
            format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
            format.setTextureTarget(GL_TEXTURE_2D);
            format.setInternalTextureFormat(GL_RGBA8);
            *target = std::make_unique<QOpenGLFramebufferObject>(QSize(w, h), format);
        }
        if (!(*target)->isValid())
            return;
    }

    // Ending the painter flushes its pending drawing, so the copy below sees the complete picture,
    // and raw GL calls cannot disturb its state.
    widgetPainter.end();
    widget.makeCurrent();
    QOpenGLExtraFunctions* gl = widget.context()->extraFunctions();
    GLint readBinding = 0, drawBinding = 0, readBuffer = 0;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    gl->glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, widget.defaultFramebufferObject());
    gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFxPingFbo->handle());
    // Both rectangles are equal because a multisampled widget framebuffer is resolved by this
    // copy, and GL allows that only without scaling.
    gl->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBinding));
    // The read buffer is state of the bound read framebuffer, so the old framebuffer has to be
    // bound again before its value is restored.
    gl->glReadBuffer(GLenum(readBuffer));
    gl->glFlush();

    const FrameView& view = renderer.frameView();
    // Turns scene lengths into device pixels: zoom 2 with a framed camera at zoom 1.5 gives 3.
    const double scale = view.zoom * (view.cameraFramed() ? view.cameraZoom : 1.0);
    const QTransform uvToCanvas = sceneFxUvToCanvas(corners, float(w), float(h));
    bool invertible = false;
    QTransform canvasToUv = uvToCanvas.inverted(&invertible);
    if (!invertible)
        canvasToUv = QTransform();
    // Edge lengths stay right for a turned camera, where a bounding box would be too large: an
    // edge from (0, 0) to (300, 400) is 500 pixels.
    const QVector2D canvasPixels(float(QLineF(corners[0], corners[1]).length()),
                                 float(QLineF(corners[1], corners[2]).length()));
    QOpenGLFramebufferObject* result =
        runSceneFxPasses(sceneFxPingFbo.get(), sceneFxPongFbo.get(), sceneFxPingFbo.get(), w, h,
                         state, frame, scale, uvToCanvas, canvasToUv, canvasPixels);

    gl->glBindFramebuffer(GL_FRAMEBUFFER, widget.defaultFramebufferObject());
    gl->glViewport(0, 0, w, h);
    // The processed pixels already contain the picture on the widget, so they replace it; blending
    // would lay translucent parts over themselves.
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_SCISSOR_TEST);
    // GL counts the scissor's y from the bottom: with a widget 600 high, top 100 and height 300,
    // it starts at 600 - 100 - 300 = 200. Negative sizes are a GL error, and zero draws nothing.
    gl->glScissor(x, h - top - scissorHeight, std::max(scissorWidth, 0),
                  std::max(scissorHeight, 0));
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, result->texture());
    // Picture and widget match pixel for pixel, so nearest sampling copies exactly, also after a
    // VHS pass left the texture on linear.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    renderer.drawBoundTexture(1.0f, w, h, w, h);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // Blending goes back to the form for premultiplied colours.
    gl->glEnable(GL_BLEND);
    gl->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // A painter begins with default state, and only antialiasing is set again here, so the caller
    // has to restore its transform, clip and pens before drawing on.
    widgetPainter.begin(&widget);
    widgetPainter.setRenderHint(QPainter::Antialiasing);
}
