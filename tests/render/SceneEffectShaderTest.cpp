/*
 * Runs the scene effect shader over small pictures and checks the pixels that come back. For each
 * run the fixture first sets the neutral values and then the test's own uniforms, so a test names
 * only what it switches on. Pictures are premultiplied, and many checks are about that: no colour
 * may exceed its alpha, transparent pixels stay empty, and colour changes act on the straight
 * colour.
 */
#include "EffectPassFixture.h"

#include <QMatrix3x3>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Every branch gate closed: the basic branch with nothing switched on.
void neutral(QOpenGLShaderProgram& p, const QSize& size) {
    // The size of one texel, so the value has to follow the picture of the run.
    p.setUniformValue("uInvTexSize", QVector2D(1.0f / size.width(), 1.0f / size.height()));
    for (const char* name : {"uInvert", "uGrainStrength", "uNoiseStrength", "uPixelateSize",
                             "uHardAlpha", "uChromaAmount", "uCrtStrength", "uVhsStrength",
                             "uColorStrength"})
        p.setUniformValue(name, 0.0f);
    // This is a size and not a strength, so its neutral value is 1 and it stays out of the list of
    // zeros.
    p.setUniformValue("uNoiseSize", 1.0f);
    // A QMatrix3x3 starts out as the identity, which makes frame and camera canvas the same space
    // until a test sets other matrices.
    QMatrix3x3 identity;
    p.setUniformValue("uCrtUvToCanvas", identity);
    p.setUniformValue("uCrtCanvasToUv", identity);
}

// Divides the colour by its alpha so it can be compared with the colour that was painted. A stored
// red of 24 at alpha 102 becomes 60.
QColor straight(QRgb pixel) {
    return QColor::fromRgba(qUnpremultiply(pixel));
}

class SceneEffectShader : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so the tests can use the
        // program without checking it again.
        ASSERT_TRUE(canvas.ready());
        program = canvas.effectProgram(RenderShaders::EffectShader::SceneFx);
        ASSERT_NE(program, nullptr);
    }
    // Uniform values stay in a program between runs, so the neutral ones are written first to
    // close gates a previous run opened. The test's settings come second, or they would be
    // overwritten.
    QImage run(const QImage& picture, const EffectPass::Uniforms& settings) {
        return pass.run(program, picture, [&](QOpenGLShaderProgram& p) {
            neutral(p, picture.size());
            settings(p);
        });
    }

    // Declared before the pass, which is built from its viewer; members are destroyed in reverse
    // order, so the canvas also outlives the pass.
    GLCanvas canvas;
    EffectPass pass{canvas.viewer()};
    QOpenGLShaderProgram* program = nullptr;
};

TEST_F(SceneEffectShader, NeutralSettingsCopyThePicture) {
    // One level of difference is left for rounding on the way through the texture and back.
    for (const QImage& picture : {figurePicture(), halfTransparentPicture()})
        EXPECT_LE(maxChannelDifference(run(picture, [](QOpenGLShaderProgram&) {}), picture), 1);
}

TEST_F(SceneEffectShader, InvertAndGradingKeepHalfTransparentPixelsValid) {
    const QImage picture = halfTransparentPicture();
    const QImage inverted = run(picture, [](QOpenGLShaderProgram& p) { p.setUniformValue("uInvert", 1.0f); });
    // Inverting the stored colour directly would break this: red 230 at alpha 128 is stored as
    // 115, and 255 - 115 = 140 would exceed the alpha.
    EXPECT_EQ(invalidPremultipliedPixels(inverted), 0);
    // The straight colour is inverted, the alpha kept: (230, 200, 40) at 128.
    const QColor corner = straight(inverted.pixel(28, 28));
    EXPECT_EQ(qAlpha(inverted.pixel(28, 28)), 128);
    // 255 - 230 = 25, and likewise 55 and 215. At alpha 128 one stored level is about two straight
    // ones, which is why the tolerance is 3.
    EXPECT_NEAR(corner.red(), 25, 3);
    EXPECT_NEAR(corner.green(), 55, 3);
    EXPECT_NEAR(corner.blue(), 215, 3);

    // Transparent pixels stay (0, 0, 0, 0) under every colour change.
    const QImage figure = figurePicture();
    const QImage figureInverted =
        run(figure, [](QOpenGLShaderProgram& p) { p.setUniformValue("uInvert", 1.0f); });
    // Inverted black would be white, so colour must not appear where alpha is 0.
    EXPECT_EQ(figureInverted.pixel(2, 2), 0u);

    struct Grading {
        const char* name;
        const char* uniform;
        float value;
    };
    const Grading gradings[] = {
        {"brightness", "uColorBrightness", 0.6f}, {"exposure", "uColorExposure", 2.0f},
        {"fade", "uColorFade", 1.0f},             {"shadows", "uColorShadows", 1.0f},
        {"temperature", "uColorTemperature", 1.0f}, {"split", "uColorSplit", 1.0f},
    };
    for (const Grading& grading : gradings) {
        SCOPED_TRACE(grading.name);
        const auto settings = [&](QOpenGLShaderProgram& p) {
            // The strength opens the grading branch; without it the value set next would have no
            // effect.
            p.setUniformValue("uColorStrength", 1.0f);
            p.setUniformValue(grading.uniform, grading.value);
        };
        const QImage graded = run(picture, settings);
        EXPECT_EQ(invalidPremultipliedPixels(graded), 0);
        // The picture has to change visibly, since a grading that did nothing would pass the other
        // checks as well.
        EXPECT_GT(maxChannelDifference(graded, picture), 4);
        EXPECT_EQ(run(figure, settings).pixel(2, 2), 0u);
    }
}

TEST_F(SceneEffectShader, GradingWorksOnTheStraightColour) {
    // One stop of exposure doubles the straight colour whatever the alpha.
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(60, 40, 20, 255));
    QPainter painter(&picture);
    // Source mode replaces the pixels. The default mode would blend over the opaque fill and leave
    // the left half opaque too.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, 4, 8), QColor(60, 40, 20, 102));
    painter.end();
    const QImage exposed = run(picture, [](QOpenGLShaderProgram& p) {
        p.setUniformValue("uColorStrength", 1.0f);
        p.setUniformValue("uColorExposure", 1.0f);
    });
    // Column 1 is in the half with alpha 102, column 6 in the opaque one. On the left red is
    // stored as 24 and doubled to 48, which divided by 0.4 is again 120.
    for (int x : {1, 6}) {
        const QColor c = straight(exposed.pixel(x, 4));
        EXPECT_NEAR(c.red(), 120, 3) << x;
        EXPECT_NEAR(c.green(), 80, 3) << x;
        EXPECT_NEAR(c.blue(), 40, 3) << x;
    }
    EXPECT_EQ(qAlpha(exposed.pixel(1, 4)), 102);
    // Half the strength goes half way.
    const QImage half = run(picture, [](QOpenGLShaderProgram& p) {
        p.setUniformValue("uColorStrength", 0.5f);
        p.setUniformValue("uColorExposure", 1.0f);
    });
    // Half way between 60 and 120. This column is opaque, so the stored red is the straight red.
    EXPECT_NEAR(qRed(half.pixel(6, 4)), 90, 2);
}

TEST_F(SceneEffectShader, GrainRepeatsForTheSameSeedOnly) {
    QImage grey(32, 32, QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(128, 128, 128));
    const auto grain = [&](float seed) {
        return run(grey, [&](QOpenGLShaderProgram& p) {
            p.setUniformValue("uGrainStrength", 0.4f);
            p.setUniformValue("uGrainSeed", seed);
        });
    };
    const QImage first = grain(12 * 1234.5f);
    EXPECT_GT(maxChannelDifference(first, grey), 20);
    // Compared for exact equality: the same seed must give the same grain down to the last level,
    // and another seed must not.
    EXPECT_TRUE(first == grain(12 * 1234.5f));
    EXPECT_FALSE(first == grain(13 * 1234.5f));
    // Grain and noise never light up transparent pixels.
    const QImage figure = figurePicture();
    const QImage noisy = run(figure, [](QOpenGLShaderProgram& p) {
        p.setUniformValue("uGrainStrength", 1.0f);
        p.setUniformValue("uNoiseStrength", 1.0f);
        p.setUniformValue("uNoiseSize", 3.0f);
        p.setUniformValue("uNoiseColor", 1.0f);
    });
    EXPECT_EQ(noisy.pixel(2, 2), 0u);
    EXPECT_EQ(invalidPremultipliedPixels(noisy), 0);
}

TEST_F(SceneEffectShader, CrtLeavesOutsideTheCameraAndBlackensTheCurvedBorder) {
    QImage white(40, 40, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    // The camera covers the middle half of the frame: canvas = (uv - 0.25) * 2.
    QMatrix3x3 uvToCanvas;
    // Matrix elements are given as row and column, and column 2 holds the shift, so this is canvas
    // = 2 * uv - 0.5.
    uvToCanvas(0, 0) = 2;
    uvToCanvas(1, 1) = 2;
    uvToCanvas(0, 2) = -0.5f;
    uvToCanvas(1, 2) = -0.5f;
    // The exact inverse, uv = 0.5 * canvas + 0.25. The two matrices have to be changed together.
    QMatrix3x3 canvasToUv;
    canvasToUv(0, 0) = 0.5f;
    canvasToUv(1, 1) = 0.5f;
    canvasToUv(0, 2) = 0.25f;
    canvasToUv(1, 2) = 0.25f;
    const QImage crt = run(white, [&](QOpenGLShaderProgram& p) {
        p.setUniformValue("uCrtStrength", 1.0f);
        p.setUniformValue("uCrtCurvature", 0.3f);
        p.setUniformValue("uCrtUvToCanvas", uvToCanvas);
        p.setUniformValue("uCrtCanvasToUv", canvasToUv);
        // Half of the 40 pixel frame, the camera's size in pixels, which covers 10 to 30 on both
        // axes.
        p.setUniformValue("uCrtCanvasPixels", QVector2D(20, 20));
        p.setUniformValue("uCrtLineSpacing", 3.0f);
    });
    // Pixel 3 has its centre at uv 0.0875, which is canvas -0.325 and so outside the camera. The
    // effect must leave it exactly as it was, as it must at x 36 on the other side.
    EXPECT_EQ(crt.pixel(3, 3), white.pixel(3, 3));
    EXPECT_EQ(crt.pixel(36, 20), white.pixel(36, 20));
    // At canvas 0.025 this pixel is just inside the corner, where the curve reads from beyond the
    // picture. It turns opaque black and not transparent.
    EXPECT_EQ(crt.pixel(10, 10), qRgba(0, 0, 0, 255)); // the corner pushed out
    EXPECT_EQ(crt.pixel(20, 20), white.pixel(20, 20));
}

TEST_F(SceneEffectShader, VhsKeepsTransparentExportsValid) {
    const QImage figure = figurePicture();
    const QImage vhs = run(figure, [](QOpenGLShaderProgram& p) {
        p.setUniformValue("uVhsStrength", 1.0f);
        p.setUniformValue("uVhsTrackingPx", 18.0f);
        p.setUniformValue("uVhsStaggerPx", 3.0f);
        p.setUniformValue("uVhsBandPx", 12.0f);
        p.setUniformValue("uVhsChromaPx", 2.0f);
        p.setUniformValue("uVhsNoise", 0.3f);
        p.setUniformValue("uVhsDropouts", 1.0f);
        p.setUniformValue("uVhsFade", 0.5f);
        p.setUniformValue("uVhsTime", 1.3f);
        p.setUniformValue("uVhsRoll", 0.2f);
    });
    // The shifted and noisy channels must still not exceed the alpha they end up with, around the
    // figure's edges in particular.
    EXPECT_EQ(invalidPremultipliedPixels(vhs), 0);
    // Makes sure the effect was really on, since an untouched copy of the figure would also be
    // valid.
    EXPECT_GT(maxChannelDifference(vhs, figure), 10);
}

} // namespace
