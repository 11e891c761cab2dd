/*
 * Checks what the renderer sets up before it draws: render target sizes and sample counts, the
 * shader programs, and the rules for copying a padded texture. The size and crop tables call plain
 * functions and need no canvas. The other tests wait for a GLCanvas to be ready and then look
 * straight into the viewer's renderer; those that call into GL themselves do so between
 * makeCurrent and doneCurrent. Settings shared beyond one test, such as the Director's quality
 * flag, the shader rejection and the logging rules, are changed for a while and put back.
 */
#include "GLCanvasFixture.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "render/RenderShaders.h"
#include "render/RenderTargets.h"
#include "render/TextureCrop.h"

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>

#include <gtest/gtest.h>

namespace {

// Returns the source of the first vertex shader in the program. Without one the text is empty, so
// a check for a version line at its start fails instead of passing by accident.
QString vertexSource(QOpenGLShaderProgram* program) {
    for (QOpenGLShader* shader : program->shaders())
        if (shader->shaderType() == QOpenGLShader::Vertex)
            return QString::fromUtf8(shader->sourceCode());
    return {};
}

// Messages written while it lives.
class MessageCapture {
public:
    // Empties the list first, so nothing from an earlier capture shows up. Qt takes a plain
    // function pointer as handler, which is why the lambda captures nothing and writes to a static
    // list instead of a member. Because of that shared list, two captures must not overlap.
    MessageCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
    }
    // Puts back the handler that was active before, so captures have to end in the reverse order
    // of their start.
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    // The list outlives the capture, and its text stays readable until the next one is made.
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous;
};

TEST(RenderTargets, SizesFollowTheRatioAndThePad) {
    struct Case {
        QSize widget;
        double ratio;
        int pad;
        QSize core;
        QSize padded;
    };
    // Core size is widget size times ratio, rounded and at least 1; the pad is then added on both
    // sides. For 333 by 101 at 1.5 that is 499.5 and 151.5, rounded to 500 by 152, and with 2 *
    // 256 more 1012 by 664. A negative pad counts as none.
    const Case cases[] = {
        {{0, 0}, 1.0, 256, {1, 1}, {513, 513}},
        {{1000, 600}, 1.0, 256, {1000, 600}, {1512, 1112}},
        {{1000, 600}, 2.0, 256, {2000, 1200}, {2512, 1712}},
        {{333, 101}, 1.5, 256, {500, 152}, {1012, 664}},
        {{10, 10}, 1.0, -4, {10, 10}, {10, 10}},
    };
    for (const Case& c : cases) {
        const QSize core = coreTargetSize(c.widget, c.ratio);
        EXPECT_EQ(core, c.core) << c.widget.width() << "x" << c.widget.height() << " @" << c.ratio;
        EXPECT_EQ(paddedTargetSize(core, c.pad), c.padded);
    }
}

TEST(RenderTargets, HighQualityDecidesSamplesAndTheLowQualityCanvas) {
    GLCanvas canvas(QSize(40, 30));
    ASSERT_TRUE(canvas.ready());
    Viewer& viewer = canvas.viewer();
    Director* hub = Director::instance();
    // The quality flag belongs to the shared Director, so its value is kept for the end of the
    // test.
    const bool before = hub->display().highQuality;
    viewer.hub = hub;
    for (bool hq : {false, true}) {
        SCOPED_TRACE(hq ? "high quality" : "low quality");
        hub->display().highQuality = hq;
        viewer.makeCurrent();
        // Targets left from the previous round were made for the other quality, so they go first
        // and initGL starts without them. Both calls need the context made current above.
        viewer.releaseCanvasTargets();
        viewer.initGL();
        // Sizing the canvas makes only what every paint draws into.
        for (auto* target : {viewer.renderer.canvasTargets.mainFbo.get(),
                             viewer.renderer.canvasTargets.groupFbo.get(),
                             viewer.renderer.canvasTargets.layerCompositeFbo.get(),
                             viewer.renderer.canvasTargets.onionFbo.get()})
            EXPECT_FALSE(target);
        // These calls make the targets on demand; the checks above show that none of them existed
        // before.
        viewer.renderer.canvasTargets.ensureFigureTargets();
        viewer.renderer.canvasTargets.ensureGroupTargets();
        viewer.renderer.canvasTargets.ensureLayerCompositeTarget();
        viewer.renderer.canvasTargets.ensureOnionTargets();
        EXPECT_FALSE(viewer.renderer.canvasTargets.onionScratchFbo)
            << "made when an onion render starts";
        viewer.renderer.canvasTargets.ensureOnionScratchTargets(
            viewer.renderer.painterTargets().onionIntoCanvasTarget);
        // The expected sizes come from the same two functions the table test pins down, applied to
        // this viewer's real size, pixel ratio and pad.
        const QSize core = coreTargetSize(viewer.size(), viewer.renderer.renderDevicePixelRatio());
        const QSize padded = paddedTargetSize(core, viewer.renderer.canvasTargets.pad);
        for (auto* target : {viewer.renderer.canvasTargets.mainFbo.get(),
                             viewer.renderer.canvasTargets.groupFbo.get(),
                             viewer.renderer.canvasTargets.mainResolveFbo.get(),
                             viewer.renderer.canvasTargets.layerCompositeFbo.get()}) {
            // Figure, group, resolve and layer targets all carry the pad, so that they can stand
            // in for one another at the same size.
            ASSERT_TRUE(target && target->isValid());
            EXPECT_EQ(target->size(), padded);
        }
        // The onion targets hold the bare core without a pad.
        for (auto* target : {viewer.renderer.canvasTargets.onionScratchFbo.get(),
                             viewer.renderer.canvasTargets.onionFbo.get()})
            EXPECT_EQ(target->size(), core);
        EXPECT_FALSE(viewer.renderer.canvasTargets.onionFrontFbo)
            << "made once a layer above is drawn";
        ASSERT_TRUE(viewer.renderer.canvasTargets.onionScratchMsaaFbo);
        // The onion scratch target is multisampled in both rounds, even where the low quality
        // figure pass has no samples.
        EXPECT_GT(renderTargetSamples(viewer.renderer.canvasTargets.onionScratchMsaaFbo.get()), 0);
        // The paint device must have the padded size of the target, or the painter would work with
        // a different viewport than the texture behind it.
        EXPECT_EQ(viewer.renderer.canvasTargets.mainPaintDevice->size(), padded);
        EXPECT_TRUE(viewer.renderer.canvasTargets.mainPainter->isActive());
        // The count the driver really gave (4 on a software renderer asked for 8).
        EXPECT_EQ(viewer.renderer.canvasTargets.figurePassSamples,
                  renderTargetSamples(viewer.renderer.canvasTargets.mainFbo.get()));
        // High quality draws figures multisampled and needs no separate canvas. Low quality has no
        // samples and gets its own canvas target at core size.
        if (hq) {
            EXPECT_GT(viewer.renderer.canvasTargets.figurePassSamples, 0);
            EXPECT_LE(viewer.renderer.canvasTargets.figurePassSamples, 8);
            EXPECT_FALSE(viewer.renderer.canvasTargets.lowQualityCanvasFbo);
        } else {
            EXPECT_EQ(viewer.renderer.canvasTargets.figurePassSamples, 0);
            ASSERT_TRUE(viewer.renderer.canvasTargets.lowQualityCanvasFbo);
            EXPECT_EQ(viewer.renderer.canvasTargets.lowQualityCanvasFbo->size(), core);
        }

        // Zero and negative sides are raised to 1, so the request still gives a usable target of 1
        // by 1.
        viewer.renderer.ensureOffscreenFbo(0, -3, hq);
        ASSERT_TRUE(viewer.renderer.offscreenFbo);
        EXPECT_EQ(viewer.renderer.offscreenFbo->size(), QSize(1, 1));
        // The address is kept to tell reuse from a new target of equal size. Asking for 1 by 1
        // matches the clamped request before it, so the same object must come back.
        QOpenGLFramebufferObject* kept = viewer.renderer.offscreenFbo.get();
        viewer.renderer.ensureOffscreenFbo(1, 1, hq);
        EXPECT_EQ(viewer.renderer.offscreenFbo.get(), kept); // same request: reused
        viewer.renderer.ensureOffscreenFbo(20, 10, hq);
        EXPECT_EQ(viewer.renderer.offscreenFbo->size(), QSize(20, 10));
        // The offscreen target follows the quality it was asked for: samples in the high quality
        // round, none in the other.
        EXPECT_EQ(renderTargetSamples(viewer.renderer.offscreenFbo.get()) > 0, hq);
        viewer.doneCurrent();
    }
    hub->display().highQuality = before;
    // The viewer was given the Director for this test alone and lets go of it before the canvas is
    // torn down.
    viewer.hub = nullptr;
}

TEST(ShaderPrograms, EveryProgramLinksWithGlsl150) {
    GLCanvas canvas;
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    EXPECT_TRUE(v.renderer.textureCompositeIs150);
    EXPECT_TRUE(v.renderer.quadVbo && v.renderer.quadVbo->isCreated());
    // With GLSL 1.50 accepted all seven programs exist, among them the coverage and anchor
    // programs that the fallback below has to do without.
    for (auto* program : {v.renderer.textureCompositeProgram.get(),
                          v.renderer.solidMaskProgram.get(), v.renderer.alphaToGrayProgram.get(),
                          v.renderer.coverageResolveProgram.get(), v.renderer.stampProgram.get(),
                          v.renderer.stampAnchorProgram.get(), v.renderer.inkProgram.get()}) {
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
    }
    EXPECT_TRUE(
        vertexSource(v.renderer.inkProgram.get()).startsWith(QLatin1String("#version 150")));
    // These flags choose the drawing route, so they have to agree with the programs that were
    // really built.
    EXPECT_TRUE(v.renderer.stampProgramInstanced);
    EXPECT_TRUE(v.renderer.instancedStampsAvailable);
    EXPECT_TRUE(v.renderer.gpuAnchorPlacementAvailable);
    EXPECT_TRUE(v.renderer.ensureGLInitialized());
}

TEST(ShaderPrograms, ADriverWithOnlyGlsl120GetsTheFallbacks) {
    // The rejection is lifted by a destructor, so it also ends when an assertion leaves the test
    // early. It is declared before the canvas, which makes it active while the shaders are built.
    struct Rejection {
        Rejection() { RenderShaders::setModernGlslRejected(true); }
        ~Rejection() { RenderShaders::setModernGlslRejected(false); }
    } rejection;
    GLCanvas canvas;
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    EXPECT_FALSE(v.renderer.textureCompositeIs150);
    for (auto* program : {v.renderer.textureCompositeProgram.get(),
                          v.renderer.solidMaskProgram.get(), v.renderer.alphaToGrayProgram.get(),
                          v.renderer.stampProgram.get(), v.renderer.inkProgram.get()}) {
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
        EXPECT_TRUE(vertexSource(program).startsWith(QLatin1String("#version 120")));
    }
    EXPECT_TRUE(v.renderer.stampProgramInstanced);
    // No anchor program in GLSL 1.20 and no coverage pass, for good.
    EXPECT_FALSE(v.renderer.stampAnchorProgram);
    EXPECT_FALSE(v.renderer.gpuAnchorPlacementAvailable);
    EXPECT_FALSE(v.renderer.coverageResolveProgram);
    // The failure is remembered in this flag next to the missing program, so a null program alone
    // need not be read as one that has not been built yet.
    EXPECT_TRUE(v.renderer.coverageProgramFailed);
    // Stamps still draw instanced, so the canvas counts as ready.
    EXPECT_TRUE(v.renderer.ensureGLInitialized());
}

TEST(ShaderPrograms, ASecondInitBuildsNothing) {
    GLCanvas canvas;
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const CanvasRenderer& r = v.renderer;
    // Collects the bare addresses of the programs. Taken before and after the second init, the two
    // lists are equal if no program was replaced.
    const auto programs = [&r] {
        return std::vector<const QOpenGLShaderProgram*>{r.textureCompositeProgram.get(),
                                                        r.solidMaskProgram.get(),
                                                        r.alphaToGrayProgram.get(),
                                                        r.coverageResolveProgram.get(),
                                                        r.stampProgram.get(),
                                                        r.stampAnchorProgram.get(),
                                                        r.inkProgram.get()};
    };
    const std::vector<const QOpenGLShaderProgram*> before = programs();
    QStringList programLines;
    {
        // Even with the renderer's diagnostics on, a second init (every
        // resize runs one) has nothing to say.
        QLoggingCategory::setFilterRules(QStringLiteral("vexlora.gl.debug=true"));
        // Capturing begins after the logging rule is set, so that the diagnostics are switched on
        // for the whole of the second init.
        MessageCapture capture;
        v.makeCurrent();
        v.initGL();
        v.doneCurrent();
        QLoggingCategory::setFilterRules(QString());
        // Other messages are allowed; a line that names the stamp renderer or the ink programs
        // would mean that one was built again.
        for (const QString& line : MessageCapture::lines())
            if (line.contains(QLatin1String("stamp renderer")) ||
                line.contains(QLatin1String("[InkGL]")))
                programLines << line;
    }
    EXPECT_EQ(before, programs());
    EXPECT_TRUE(programLines.isEmpty()) << programLines.join(QLatin1Char('\n')).toStdString();
}

TEST(TextureComposite, CropTable) {
    struct Case {
        int pad, tw, th, sw, sh;
        QVector2D origin, scale;
    };
    // Origin and scale are fractions of the source. In the first row 2432 is 1920 + 2 * 256, so
    // the crop starts at 256 / 2432 and spans 1920 / 2432. In the last row the crop is centred
    // instead: (2432 - 100) / 2 = 1166 and (1592 - 100) / 2 = 746.
    const Case cases[] = {
        // A padded figure pass shown at its core.
        {256, 1920, 1080, 2432, 1592, {256.f / 2432, 256.f / 1592}, {1920.f / 2432, 1080.f / 1592}},
        // Equal sizes: the centred rule, the whole texture.
        {256, 2432, 1592, 2432, 1592, {0, 0}, {1, 1}},
        {256, 640, 480, 640, 480, {0, 0}, {1, 1}},
        // A smaller source than the target is stretched whole.
        {256, 800, 600, 400, 300, {0, 0}, {1, 1}},
        // A larger unpadded source is cropped around its centre.
        {0, 100, 50, 200, 100, {0.25f, 0.25f}, {0.5f, 0.5f}},
        // Too small a target for the padded rule.
        {256, 100, 100, 2432, 1592, {1166.f / 2432, 746.f / 1592}, {100.f / 2432, 100.f / 1592}},
    };
    for (const Case& c : cases) {
        const TextureCrop crop = textureCropFor(c.pad, c.tw, c.th, c.sw, c.sh);
        // Index 0 is the horizontal part and 1 the vertical one.
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(crop.origin[k], c.origin[k], 1e-6)
                << c.tw << "x" << c.th << " from " << c.sw;
            EXPECT_NEAR(crop.scale[k], c.scale[k], 1e-6) << c.tw << "x" << c.th << " from " << c.sw;
        }
    }
}

TEST(TextureComposite, PaddedSourceLandsAtItsCoreWithOpacity) {
    GLCanvas canvas;
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    // The pad has to match the picture: 8 by 6 less 2 on each side leaves the 4 by 2 target, which
    // is what makes the crop pick the red core.
    v.renderer.canvasTargets.pad = 2;
    // An 8 x 6 source: a 4 x 2 red core inside a 2-pixel blue pad.
    QImage source(8, 6, QImage::Format_RGBA8888_Premultiplied);
    source.fill(QColor(0, 0, 255));
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 6; ++x)
            source.setPixelColor(x, y, QColor(255, 0, 0));
    QImage result;
    v.makeCurrent();
    {
        // Texture and target live in this inner block so that they are destroyed while the context
        // is still current; doneCurrent comes after it.
        QOpenGLTexture texture(source);
        auto target = makeRenderTarget(QSize(4, 2), 0);
        target->bind();
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        // Cleared to transparent, so the colour and alpha read back later come from the texture
        // draw alone.
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // The renderer holds only a plain pointer to the target, so it is taken back below before
        // the target is destroyed.
        v.renderer.painterTargets().layerFxTargetFbo = target.get();
        // A texture id does not tell its size, so the source's dimensions are handed over beside
        // it and set back to 0 after the draw.
        v.renderer.painterTargets().textureSourceWidth = 8;
        v.renderer.painterTargets().textureSourceHeight = 6;
        {
            // Device and painter close with this block, which finishes their drawing before the
            // target is read back.
            QOpenGLPaintDevice device(4, 2);
            QPainter painter(&device);
            v.drawTexture(painter, texture.textureId(), 0.5f);
        }
        v.renderer.painterTargets().layerFxTargetFbo = nullptr;
        v.renderer.painterTargets().textureSourceWidth =
            v.renderer.painterTargets().textureSourceHeight = 0;
        // In premultiplied form an opacity of 0.5 halves the red as well as the alpha, hence 128
        // for both below.
        result = target->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    v.doneCurrent();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb p = result.pixel(x, y);
            EXPECT_NEAR(qRed(p), 128, 2) << x << "," << y;
            // Blue exists just in the pad, so a single level of it would show that the crop
            // reached too far, at the edges too.
            EXPECT_EQ(qBlue(p), 0) << x << "," << y;
            EXPECT_NEAR(qAlpha(p), 128, 2) << x << "," << y;
        }
}

TEST(PainterBridge, CanUseGLOnlyWhereGLPaints) {
    GLCanvas canvas;
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter onImage(&image);
    // A painter on a plain image does not go through OpenGL, so GL is refused until one of the two
    // flags below is raised.
    EXPECT_FALSE(v.canUseGL(onImage));
    EXPECT_FALSE(CanvasRenderer::isOpenGLPainter(onImage));
    // Exporting, and further down offscreen rendering, each allow GL by themselves even though the
    // painter is still the one on the image. Each flag is lowered again so the next check stands
    // alone.
    v.renderer.exporting = true;
    EXPECT_TRUE(v.canUseGL(onImage));
    v.renderer.exporting = false;
    v.renderer.painterTargets().offscreenRendering = true;
    EXPECT_TRUE(v.canUseGL(onImage));
    v.renderer.painterTargets().offscreenRendering = false;
    onImage.end();
    // A painter that was never begun has no device to ask, and the answer must be no.
    QPainter none;
    EXPECT_FALSE(v.canUseGL(none));
    v.makeCurrent();
    {
        // A paint device for OpenGL works on the current context, so it is made after makeCurrent
        // and gone before doneCurrent.
        QOpenGLPaintDevice device(4, 4);
        QPainter onDevice(&device);
        EXPECT_TRUE(v.canUseGL(onDevice));
        EXPECT_TRUE(CanvasRenderer::isOpenGLPainter(onDevice));
    }
    v.doneCurrent();
}

} // namespace
