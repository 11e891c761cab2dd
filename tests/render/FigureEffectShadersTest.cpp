/*
 * Renders small test pictures through single effect shaders and compares the result with the input
 * or with expected pixel values. A test picks a program by its EffectShader value and hands
 * EffectPass::run the picture with a callback that sets the uniforms; effects with two inputs also
 * pass a second picture and its sampler name. The fixture tests get a fresh canvas, pass and
 * figure each time. The tests of the programs themselves make their own canvas, because the
 * rejection switches have to be set before a program is first asked for. Colours read with
 * QImage::pixel are premultiplied, as stored.
 */
#include "EffectPassFixture.h"

#include "model/FigureFx.h"
#include "render/RenderShaders.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using RenderShaders::EffectShader;
using Uniforms = EffectPass::Uniforms;

int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// Counts the transparent pixels of one row.
int transparentInRow(const QImage& image, int y) {
    int count = 0;
    // Only alpha 0 counts. A pixel that blending left at alpha 1 is not transparent here.
    for (int x = 0; x < image.width(); ++x)
        count += alphaAt(image, x, y) == 0 ? 1 : 0;
    return count;
}

QImage opaquePicture(int size) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    // With every pixel at alpha 255, a lower alpha in a result can only come from the effect, for
    // example from samples taken past the border.
    picture.fill(QColor(90, 160, 70));
    return picture;
}

// GoogleTest builds a new fixture for each test, so programs and uniform values do not carry over
// from one test to the next.
class FigureEffectShaders : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test draws on a canvas that could not
    // start.
    void SetUp() override { ASSERT_TRUE(canvas.ready()); }
    QOpenGLShaderProgram* program(EffectShader shader) { return canvas.effectProgram(shader); }

    // The order of these members matters: pass is built from the viewer of canvas and texel from
    // figure, so each source has to be declared first. Destruction runs backwards, which lets pass
    // go while canvas still exists.
    GLCanvas canvas;
    EffectPass pass{canvas.viewer()};
    const QImage figure = figurePicture();
    // One pixel of figure in texture coordinates. A picture of another width needs its own step,
    // such as 1/33 for the blurred column below.
    const float texel = 1.0f / figure.width();
};

// Each row runs an effect with settings that should do nothing and compares the whole result with
// the input. One level of difference per channel is allowed for rounding in the shader and in the
// 8-bit target.
TEST_F(FigureEffectShaders, IdentitySettingsLeaveThePictureUnchanged) {
    struct Case {
        const char* name;
        QOpenGLShaderProgram* program;
        Uniforms uniforms;
    };
    const Case cases[] = {
        {"blur radius 0", program(EffectShader::GaussianBlur),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uDirection", QVector2D(texel, 0));
             // The radius is just above 0 here and the pixelate size below just above 1, so both
             // rows test the smallest settings next to the neutral value.
             p.setUniformValue("uRadius", 0.001f);
             p.setUniformValue("uAlphaOnly", 0.0f);
         }},
        {"zoom strength 0", program(EffectShader::ZoomBlur),
         [](QOpenGLShaderProgram& p) {
             p.setUniformValue("uCenter", QVector2D(0.5f, 0.5f));
             p.setUniformValue("uStrength", 0.0f);
         }},
        {"spin angle 0", program(EffectShader::SpinBlur),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uCenter", QVector2D(0.5f, 0.5f));
             p.setUniformValue("uTexelSize", QVector2D(texel, texel));
             p.setUniformValue("uAngle", 0.0f);
         }},
        {"pixelate size 1", program(EffectShader::Pixelate),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uTexelSize", QVector2D(texel, texel));
             p.setUniformValue("uPixelateSize", 1.001f);
             p.setUniformValue("uHardAlpha", 0.0f);
         }},
        {"directional blur without samples", program(EffectShader::DirectionalBlur),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uMotionStep", QVector2D(texel, 0));
             p.setUniformValue("uMotionNumSamples", 0.0f);
         }},
        {"wave height 0", program(EffectShader::Wave),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uTexelSize", QVector2D(texel, texel));
             p.setUniformValue("uHeightPx", 0.0f);
             // Only the height is neutral. Width and directions keep ordinary values, so the
             // height alone has to cancel the displacement.
             p.setUniformValue("uWidthPx", 16.0f);
             p.setUniformValue("uAlong", QVector2D(1, 0));
             p.setUniformValue("uPerp", QVector2D(0, 1));
         }},
        {"colorize strength 0", program(EffectShader::Colorize),
         [](QOpenGLShaderProgram& p) {
             p.setUniformValue("uColorizeStrength", 0.0f);
             // Magenta would show at once if any of the colour leaked through at strength 0.
             p.setUniformValue("uColorizeColor", QVector4D(1, 0, 1, 1));
         }},
    };
    // The table is complete before the loop starts, so a program that failed to build arrives here
    // as a null pointer. The assertion then ends the test before that pointer is drawn with; the
    // trace names the row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.program, nullptr);
        EXPECT_LE(maxChannelDifference(pass.run(c.program, figure, c.uniforms), figure), 1);
    }
}

TEST_F(FigureEffectShaders, BlurSpreadsSymmetricallyAndKeepsTheAlphaOnlyForm) {
    // A one-pixel opaque column blurred across: symmetrical, summing to the column.
    QImage column(33, 8, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its pixels uninitialised, so the background has to be cleared before the
    // column is painted.
    column.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the image is finished before a pass reads
    // it. Column 16 of 33 has 16 pixels on either side, which makes the symmetry check exact.
    QPainter(&column).fillRect(QRect(16, 0, 1, 8), Qt::white);
    const auto blur = [&](float alphaOnly) {
        return pass.run(program(EffectShader::GaussianBlur), column,
                        [&](QOpenGLShaderProgram& p) {
                            p.setUniformValue("uDirection", QVector2D(1.0f / 33, 0));
                            p.setUniformValue("uRadius", 4.0f);
                            // Set on every run, because GL keeps uniform values in the program
                            // between draws and the second call would otherwise inherit the first
                            // one's mode.
                            p.setUniformValue("uAlphaOnly", alphaOnly);
                        });
    };
    const QImage blurred = blur(0.0f);
    int total = 0;
    for (int x = 0; x < 33; ++x)
        total += alphaAt(blurred, x, 4);
    // A blur only moves alpha about: the row held a single 255, so its sum must stay near 255. The
    // tolerance of 6 takes up the rounding of each blurred pixel.
    EXPECT_NEAR(total, 255, 6);
    EXPECT_LT(alphaAt(blurred, 16, 4), 255);
    // Compares pairs at equal distance, such as x = 13 and x = 19 for d = 3. Distances 5 and 6 lie
    // past the radius of 4, where both sides are 0.
    for (int d = 1; d <= 6; ++d)
        EXPECT_NEAR(alphaAt(blurred, 16 - d, 4), alphaAt(blurred, 16 + d, 4), 1) << d;
    EXPECT_EQ(alphaAt(blurred, 16 - 5, 4), 0); // nothing past the radius
    // The alpha-only form must give the same coverage as the full blur while its colour channels
    // stay 0, even though the column is white.
    const QImage alphaOnly = blur(1.0f);
    EXPECT_EQ(qRed(alphaOnly.pixel(16, 4)), 0);
    EXPECT_EQ(alphaAt(alphaOnly, 16, 4), alphaAt(blurred, 16, 4));

    // Without any blur the alpha-only form still has to strip the colour: an opaque pixel becomes
    // black at alpha 255, and the half-transparent band at row 32 keeps its 128.
    const QImage zeroAlphaOnly =
        pass.run(program(EffectShader::GaussianBlur), figure, [](QOpenGLShaderProgram& p) {
            p.setUniformValue("uRadius", 0.0f);
            p.setUniformValue("uAlphaOnly", 1.0f);
        });
    EXPECT_EQ(zeroAlphaOnly.pixel(24, 20), qRgba(0, 0, 0, 255));
    EXPECT_EQ(alphaAt(zeroAlphaOnly, 24, 32), 128);
}

TEST_F(FigureEffectShaders, OutlineModesKeepTheSideTheyDoNotPaint) {
    const auto outline = [&](float mode) {
        return pass.run(program(EffectShader::Outline), figure, [&](QOpenGLShaderProgram& p) {
            // A ring 3 pixels wide. The columns checked below follow from it: x = 10 is 2 pixels
            // from the first opaque column 12, and x = 13 is 2 pixels from the last transparent
            // column 11.
            p.setUniformValue("uOutlineStep", QVector2D(3 * texel, 3 * texel));
            p.setUniformValue("uOutlineColor", QVector4D(0, 0, 1, 1));
            p.setUniformValue("uSampleCount", 32.0f);
            // The calls below show the modes: 0 paints outside the edge, 1 inside it and 2 on both
            // sides.
            p.setUniformValue("uOutlineMode", mode);
        });
    };
    // The opaque square spans 12..35 across; 2 pixels from its left edge lie
    // inside the ring either way.
    const QImage outside = outline(0.0f);
    EXPECT_EQ(outside.pixel(24, 20), figure.pixel(24, 20)); // interior unchanged
    EXPECT_EQ(outside.pixel(14, 20), figure.pixel(14, 20));
    EXPECT_EQ(outside.pixel(10, 20), qRgba(0, 0, 255, 255)); // ring outside
    // Column 2 is 10 pixels away from the square, well past the ring, so nothing may be painted
    // there.
    EXPECT_EQ(alphaAt(outside, 2, 20), 0);

    const QImage inside = outline(1.0f);
    EXPECT_EQ(alphaAt(inside, 10, 20), 0); // transparent stays transparent
    EXPECT_EQ(alphaAt(inside, 2, 2), 0);
    EXPECT_EQ(inside.pixel(13, 20), qRgba(0, 0, 255, 255));
    EXPECT_EQ(inside.pixel(24, 20), figure.pixel(24, 20));

    const QImage centre = outline(2.0f);
    // Both sides are checked because mode 2 has to paint the pixel that mode 0 leaves transparent
    // and the one that mode 0 leaves unchanged.
    EXPECT_EQ(centre.pixel(10, 20), qRgba(0, 0, 255, 255));
    EXPECT_EQ(centre.pixel(13, 20), qRgba(0, 0, 255, 255));
    EXPECT_EQ(centre.pixel(24, 20), figure.pixel(24, 20));
}

TEST_F(FigureEffectShaders, ShadowsFollowTheirOffsetAndSpread) {
    // The figure serves as its own shadow texture, so the shadow is unblurred and its edges fall
    // on exact pixels.
    const auto shadow = [&](float inner, float choke) {
        return pass.run(
            program(EffectShader::DropShadow), figure,
            [&](QOpenGLShaderProgram& p) {
                // 4 pixels right and 4 down (v grows upwards).
                p.setUniformValue("uShadowOffset", QVector2D(4 * texel, -4 * texel));
                p.setUniformValue("uShadowColor", QVector4D(0, 0, 0, 0.5f));
                p.setUniformValue("uInner", inner);
                p.setUniformValue("uInnerChoke", choke);
            },
            figure, "uShadowTexture");
    };
    const QImage outer = shadow(0, 0);
    EXPECT_EQ(outer.pixel(24, 20), figure.pixel(24, 20)); // behind the opaque picture
    // The shadow here comes from 4 pixels to the left and above, (34, 16), which is inside the
    // square. The shadow alpha of 0.5 then gives 128.
    EXPECT_NEAR(alphaAt(outer, 38, 20), 128, 1);           // right of the picture
    // Looks back to column 4, which is outside the square.
    EXPECT_EQ(alphaAt(outer, 8, 20), 0);                   // left of it: no shadow
    // The inner shadow falls where the shifted picture is missing. Pixel 13 looks at the
    // transparent column 9 and darkens, while pixel 24 looks at the opaque column 20 and stays as
    // it was.
    const QImage inner = shadow(1, 0);
    EXPECT_EQ(alphaAt(inner, 38, 20), 0);
    // An inner shadow tints the picture but must not change its coverage, so alpha stays 255
    // although the colour is halved.
    EXPECT_EQ(alphaAt(inner, 13, 20), 255);
    EXPECT_NEAR(qRed(inner.pixel(13, 20)), 100, 2); // the uncovered inside edge darkens by half
    EXPECT_EQ(inner.pixel(24, 20), figure.pixel(24, 20));
    EXPECT_EQ(invalidPremultipliedPixels(inner), 0);

    // A larger spread step reaches further; erosion shrinks the picture.
    const auto spread = [&](float step, float erode) {
        return pass.run(program(EffectShader::AlphaSpread), figure,
                        [&](QOpenGLShaderProgram& p) {
                            p.setUniformValue("uSpreadStep", QVector2D(step * texel, step * texel));
                            p.setUniformValue("uSampleCount", 24.0f);
                            p.setUniformValue("uErode", erode);
                        });
    };
    const QImage narrow = spread(4, 0);
    // Column 8 is 4 pixels from the square and column 6 is 6 pixels away, so a step of 4 reaches
    // only the first and a step of 6 reaches both.
    const QImage wide = spread(6, 0);
    EXPECT_EQ(alphaAt(narrow, 24, 20), 255);
    EXPECT_EQ(alphaAt(narrow, 8, 20), 255);
    EXPECT_EQ(alphaAt(narrow, 6, 20), 0);
    EXPECT_EQ(alphaAt(wide, 6, 20), 255);
    EXPECT_EQ(narrow.pixel(8, 20), qRgba(255, 255, 255, 255)); // alpha in every channel
    // Erosion clears what lies within the step of a transparent pixel: column 13 is 2 from column
    // 11 and goes, while column 24 is more than 10 from either side and stays.
    const QImage eroded = spread(4, 1);
    EXPECT_EQ(alphaAt(eroded, 13, 20), 0);
    EXPECT_EQ(alphaAt(eroded, 24, 20), 255);
}

TEST_F(FigureEffectShaders, GlowAndBloomAddLightOutsideOnly) {
    // The figure is its own glow texture. Under opaque pixels the glow is hidden, and where the
    // figure is empty there is no glow either, so only the half-transparent band can change.
    const QImage glow = pass.run(
        program(EffectShader::GlowComposite), figure,
        [](QOpenGLShaderProgram& p) {
            p.setUniformValue("uGlowColor", QVector4D(1, 1, 0, 1));
            p.setUniformValue("uGlowStrength", 0.5f);
        },
        figure, "uGlowTexture");
    EXPECT_EQ(glow.pixel(24, 20), figure.pixel(24, 20));
    EXPECT_EQ(alphaAt(glow, 2, 2), 0);
    // The half-transparent band gets the glow behind it.
    // (0.25 alpha of yellow glow under 0.5 alpha)
    const QRgb band = glow.pixel(24, 32);
    // Alpha adds up as 0.5 + 0.5 * 0.25 = 0.625, about 160. Red gains 0.125 * 255, about 32, over
    // the picture's own premultiplied red, while blue stays as it was because yellow has none.
    EXPECT_NEAR(qAlpha(band), 160, 2);
    EXPECT_NEAR(qRed(band), 52, 2);
    EXPECT_NEAR(qBlue(band), 110, 2);

    // White picture, white bloom: the halo spreads only without the limit.
    QImage white(figure.size(), QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::transparent);
    QPainter(&white).fillRect(QRect(16, 16, 16, 16), Qt::white);
    QImage halo(figure.size(), QImage::Format_ARGB32_Premultiplied);
    halo.fill(Qt::transparent);
    // The halo spans 12..35 around the white square at 16..31, leaving a rim 4 pixels wide where
    // only bloom can give alpha.
    QPainter(&halo).fillRect(QRect(12, 12, 24, 24), QColor(255, 255, 255, 128));
    const auto bloom = [&](float limit) {
        return pass.run(
            program(EffectShader::BloomComposite), white,
            [&](QOpenGLShaderProgram& p) {
                p.setUniformValue("uBloomColor", QVector4D(1, 1, 1, 1));
                p.setUniformValue("uBloomStrength", 1.0f);
                p.setUniformValue("uBloomThreshold", 0.5f);
                p.setUniformValue("uLimitOverflow", limit);
            },
            halo, "uBloomTexture");
    };
    // Pixel (13, 24) lies in that rim: it takes the halo's alpha of 128 without the limit and
    // stays empty with it. Pixel (24, 24) is already full white, so added light cannot change it.
    EXPECT_NEAR(alphaAt(bloom(0), 13, 24), 128, 2);
    EXPECT_EQ(alphaAt(bloom(1), 13, 24), 0);
    EXPECT_EQ(bloom(1).pixel(24, 24), white.pixel(24, 24));
}

TEST_F(FigureEffectShaders, DisplacementNeverSmearsTheBorder) {
    const QImage opaque = opaquePicture(48);
    const QImage waved =
        pass.run(program(EffectShader::Wave), opaque, [&](QOpenGLShaderProgram& p) {
            // The step is taken from figure, so the pixel amounts below hold only while figure is
            // as wide as this picture of 48.
            p.setUniformValue("uTexelSize", QVector2D(texel, texel));
            p.setUniformValue("uHeightPx", 4.0f);
            p.setUniformValue("uWidthPx", 16.0f);
            p.setUniformValue("uPhaseRad", 0.0f);
            p.setUniformValue("uAlong", QVector2D(1, 0));
            // The picture is shifted vertically in waves that run across it, so the top and bottom
            // rows are the ones that look past the border.
            p.setUniformValue("uPerp", QVector2D(0, 1));
        });
    // Samples from outside must come back empty. If they repeated the border pixel instead, both
    // rows would stay opaque and the count would be 0.
    EXPECT_GT(transparentInRow(waved, 0), 8);
    EXPECT_GT(transparentInRow(waved, 47), 8);
    // The middle row is more than 20 pixels from the border, which a wave height of 4 cannot
    // reach.
    EXPECT_EQ(transparentInRow(waved, 24), 0);

    // Both runs use the same seed, size and amount, so a difference at the border comes from
    // uPinEdges alone.
    const auto turbulence = [&](float pin) {
        return pass.run(program(EffectShader::TurbulentDisplace), opaque,
                        [&](QOpenGLShaderProgram& p) {
                            p.setUniformValue("uTexelSize", QVector2D(texel, texel));
                            p.setUniformValue("uAmountPx", 6.0f);
                            p.setUniformValue("uSize", 8.0f);
                            p.setUniformValue("uOctaves", 2.0f);
                            p.setUniformValue("uType", 0.0f);
                            p.setUniformValue("uPinEdges", pin);
                            p.setUniformValue("uSeed", 3.0f);
                        });
    };
    const QImage free = turbulence(0);
    const QImage pinned = turbulence(1);
    int freeBorder = 0;
    int pinnedBorder = 0;
    for (int y : {0, 47}) {
        freeBorder += transparentInRow(free, y);
        pinnedBorder += transparentInRow(pinned, y);
    }
    EXPECT_GT(freeBorder, 0);
    // Pinning has to lower the number of empty border pixels; it is not required to bring it to 0.
    EXPECT_LT(pinnedBorder, freeBorder);
    // Pixels 8..39 are at least 8 from every side, beyond the displacement of 6, so none may look
    // outside. The assertion stops at the first bad pixel instead of reporting up to 1024.
    for (int y = 8; y < 40; ++y)
        for (int x = 8; x < 40; ++x)
            ASSERT_EQ(alphaAt(free, x, y), 255) << x << "," << y;

    // An opaque left column trailed outwards: samples past the edge are empty.
    QImage edge(figure.size(), QImage::Format_ARGB32_Premultiplied);
    edge.fill(Qt::transparent);
    QPainter(&edge).fillRect(QRect(0, 0, 1, 48), Qt::white);
    const QImage trailed =
        pass.run(program(EffectShader::DirectionalBlur), edge, [&](QOpenGLShaderProgram& p) {
            p.setUniformValue("uMotionStep", QVector2D(-texel, 0));
            p.setUniformValue("uMotionNumSamples", 8.0f);
        });
    EXPECT_EQ(alphaAt(trailed, 0, 20), 255);
    // Pixel 1 meets the white column with a single step and then runs off the picture. If those
    // later samples repeated the edge colour it would turn mostly opaque, hence the upper limit of
    // 128.
    EXPECT_GT(alphaAt(trailed, 1, 20), 0);
    EXPECT_LT(alphaAt(trailed, 1, 20), 128);
    // Eight steps of one pixel cannot reach back from column 12 to column 0.
    EXPECT_EQ(alphaAt(trailed, 12, 20), 0);
}

TEST_F(FigureEffectShaders, PixelateAndHardAlpha) {
    const QImage cells =
        pass.run(program(EffectShader::Pixelate), halfTransparentPicture(),
                 [&](QOpenGLShaderProgram& p) {
                     // Step and loops below take the picture as 32 x 32, which divides evenly into
                     // cells of 4 pixels.
                     p.setUniformValue("uTexelSize", QVector2D(1.0f / 32, 1.0f / 32));
                     p.setUniformValue("uPixelateSize", 4.0f);
                     p.setUniformValue("uHardAlpha", 1.0f);
                 });
    // Compares each pixel with the first one of its cell; i = 6, for example, is the pixel at
    // offset (2, 1).
    for (int y = 0; y < 32; y += 4)
        for (int x = 0; x < 32; x += 4)
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(cells.pixel(x + i % 4, y + i / 4), cells.pixel(x, y));
    // Alpha 128 becomes opaque in its straight colour, alpha 64 vanishes.
    const QRgb opaque = cells.pixel(28, 28);
    EXPECT_EQ(qAlpha(opaque), 255);
    // At alpha 128 a red of 230 is stored as about 115, so reading 230 shows that the colour was
    // divided by its alpha before the pixel became opaque.
    EXPECT_NEAR(qRed(opaque), 230, 2);
    EXPECT_NEAR(qGreen(opaque), 200, 2);
    EXPECT_EQ(cells.pixel(0, 0), qRgba(0, 0, 0, 0));
}

TEST_F(FigureEffectShaders, ChromaKeyRemovesTheKeyColourOnly) {
    QImage picture(24, 8, QImage::Format_ARGB32_Premultiplied);
    // The three bars cover all 24 columns, so the uninitialised image needs no clearing first.
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 8, 8), QColor(30, 220, 40));  // near the green key
    painter.fillRect(QRect(8, 0, 8, 8), QColor(220, 30, 40));  // red, kept
    painter.fillRect(QRect(16, 0, 8, 8), QColor(128, 128, 128)); // grey
    // Ends painting before the image is handed to a pass. The painter itself lives on to the end
    // of the test.
    painter.end();
    const auto key = [&](QVector4D color) {
        return pass.run(program(EffectShader::ChromaKey), picture, [&](QOpenGLShaderProgram& p) {
            p.setUniformValue("uKeyColor", color);
            p.setUniformValue("uTolerance", 0.3f);
            p.setUniformValue("uSoftness", 0.1f);
        });
    };
    const QImage green = key(QVector4D(0, 1, 0, 1));
    // Columns 4, 12 and 20 are in the middle of their bars, away from the neighbouring colours.
    EXPECT_EQ(alphaAt(green, 4, 4), 0);
    EXPECT_EQ(green.pixel(12, 4), picture.pixel(12, 4));
    // A grey key keys by brightness and spares saturated colour.
    const QImage grey = key(QVector4D(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(alphaAt(grey, 20, 4), 0);
    EXPECT_EQ(grey.pixel(12, 4), picture.pixel(12, 4));
    EXPECT_EQ(grey.pixel(4, 4), picture.pixel(4, 4));
}

TEST_F(FigureEffectShaders, LightBrightensTheEdgeFacingIt) {
    const QImage lit = pass.run(program(EffectShader::Light), figure, [&](QOpenGLShaderProgram& p) {
        p.setUniformValue("uTexelSize", QVector2D(texel, texel));
        p.setUniformValue("uLightPos", QVector2D(0.0f, 0.5f)); // left
        p.setUniformValue("uLightHeight", 1.0f);
        p.setUniformValue("uLightColor", QVector3D(1, 1, 1));
        p.setUniformValue("uLightIntensity", 1.0f);
        // Without ambient light, brightness depends on which way the bevel faces, and that is what
        // the comparison of the two edges relies on.
        p.setUniformValue("uAmbient", 0.0f);
        p.setUniformValue("uSpecular", 0.5f);
        p.setUniformValue("uBevelRadius", 3.0f);
        p.setUniformValue("uCoverage", 0.0f);
        p.setUniformValue("uLightColorInfluence", 0.0f);
    });
    EXPECT_EQ(alphaAt(lit, 2, 2), 0);
    EXPECT_EQ(alphaAt(lit, 13, 20), 255);
    // The two pixels mirror each other, each one pixel inside its edge: 13 from column 12 and 34
    // from column 35. The margin of 20 keeps a rounding difference from passing as light.
    EXPECT_GT(qGreen(lit.pixel(13, 20)), qGreen(lit.pixel(34, 20)) + 20);
    EXPECT_GE(qRed(lit.pixel(24, 20)), qRed(figure.pixel(24, 20)));
}

// Every program keeps premultiplied colour valid on half-transparent pictures,
// with settings that push colour hard.
TEST_F(FigureEffectShaders, HalfTransparentPicturesStayValidPremultiplied) {
    const QImage picture = halfTransparentPicture();
    const float t = 1.0f / picture.width();
    struct Case {
        const char* name;
        QOpenGLShaderProgram* program;
        Uniforms uniforms;
        // Sampler name of the second picture, or null for effects that read only one.
        const char* second;
    };
    const Case cases[] = {
        {"colorize", program(EffectShader::Colorize),
         [](QOpenGLShaderProgram& p) {
             p.setUniformValue("uColorizeStrength", 1.0f);
             p.setUniformValue("uColorizeColor", QVector4D(1, 1, 1, 1));
         },
         nullptr},
        {"inner shadow", program(EffectShader::DropShadow),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uShadowOffset", QVector2D(8 * t, 0));
             p.setUniformValue("uShadowColor", QVector4D(1, 1, 1, 1));
             p.setUniformValue("uInner", 1.0f);
         },
         "uShadowTexture"},
        {"outline", program(EffectShader::Outline),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uOutlineStep", QVector2D(3 * t, 3 * t));
             p.setUniformValue("uOutlineColor", QVector4D(1, 1, 1, 1));
             p.setUniformValue("uSampleCount", 16.0f);
             p.setUniformValue("uOutlineMode", 2.0f);
         },
         nullptr},
        {"light", program(EffectShader::Light),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uTexelSize", QVector2D(t, t));
             p.setUniformValue("uLightPos", QVector2D(0.2f, 0.8f));
             p.setUniformValue("uLightHeight", 0.5f);
             p.setUniformValue("uLightColor", QVector3D(1, 1, 1));
             p.setUniformValue("uLightIntensity", 3.0f);
             p.setUniformValue("uAmbient", 1.0f);
             p.setUniformValue("uSpecular", 1.0f);
             p.setUniformValue("uBevelRadius", 4.0f);
             p.setUniformValue("uCoverage", 1.0f);
             p.setUniformValue("uLightColorInfluence", 0.5f);
         },
         nullptr},
        {"bloom", program(EffectShader::BloomComposite),
         [](QOpenGLShaderProgram& p) {
             p.setUniformValue("uBloomColor", QVector4D(1, 1, 1, 1));
             p.setUniformValue("uBloomStrength", 4.0f);
             p.setUniformValue("uBloomThreshold", 0.0f);
         },
         "uBloomTexture"},
        {"glow", program(EffectShader::GlowComposite),
         [](QOpenGLShaderProgram& p) {
             p.setUniformValue("uGlowColor", QVector4D(1, 1, 1, 1));
             p.setUniformValue("uGlowStrength", 3.0f);
         },
         "uGlowTexture"},
        {"directional blur", program(EffectShader::DirectionalBlur),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uMotionStep", QVector2D(t, t));
             p.setUniformValue("uMotionNumSamples", 12.0f);
         },
         nullptr},
        {"spin blur", program(EffectShader::SpinBlur),
         [&](QOpenGLShaderProgram& p) {
             p.setUniformValue("uCenter", QVector2D(0.5f, 0.5f));
             p.setUniformValue("uTexelSize", QVector2D(t, t));
             p.setUniformValue("uAngle", 1.0f);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Effects with a second sampler get the picture itself there; the others get a null image
        // and a null name.
        const QImage result = pass.run(c.program, picture, c.uniforms, c.second ? picture : QImage(),
                                       c.second);
        ASSERT_FALSE(result.isNull());
        // In premultiplied form no colour channel may exceed alpha: red 200 at alpha 128 would be
        // invalid. An unchanged picture would pass this check as well, so the next one requires a
        // visible change.
        EXPECT_EQ(invalidPremultipliedPixels(result), 0);
        EXPECT_GT(maxChannelDifference(result, picture), 4); // the effect did something
    }
}

TEST(FigureEffectPrograms, GlslVersionsComputeTheSame) {
    const QImage picture = figurePicture();
    const float t = 1.0f / picture.width();
    // Builds every effect program in a canvas of its own, checks the GLSL version and returns the
    // results of four passes. The images outlive the canvas. If the canvas does not start, the
    // list stays empty and the size checks below fail.
    const auto runAll = [&](bool only120) {
        // The programs are built on first ask, so the refusal lasts until
        // every one was asked for.
        RenderShaders::setModernGlslRejected(only120);
        GLCanvas canvas;
        std::vector<const QOpenGLShaderProgram*> programs;
        // Runs from 0 to SceneFx, so the check stays complete only while the enum has no gaps and
        // SceneFx comes last.
        for (int shader = 0; canvas.ready() && shader <= int(EffectShader::SceneFx); ++shader)
            programs.push_back(canvas.effectProgram(EffectShader(shader)));
        // Lifted before the early return below, so that the rejection cannot leak into later
        // tests.
        RenderShaders::setModernGlslRejected(false);
        std::vector<QImage> results;
        if (!canvas.ready())
            return results;
        // GL reads a shader's source back only in its context.
        canvas.viewer().makeCurrent();
        for (const QOpenGLShaderProgram* program : programs) {
            // ASSERT macros need a function that returns void and this lambda returns a list, so a
            // null program is reported here and then skipped by hand.
            EXPECT_NE(program, nullptr);
            if (program) {
                // Twelve characters are exactly the length of "#version 120".
                const QString version =
                    QString::fromUtf8(program->shaders().back()->sourceCode()).left(12);
                EXPECT_EQ(version, QLatin1String(only120 ? "#version 120" : "#version 150"));
            }
        }
        canvas.viewer().doneCurrent();
        EffectPass pass(canvas.viewer());
        results.push_back(pass.run(canvas.effectProgram(EffectShader::GaussianBlur), picture,
                                   [&](QOpenGLShaderProgram& p) {
                                       p.setUniformValue("uDirection", QVector2D(t, 0));
                                       p.setUniformValue("uRadius", 5.0f);
                                   }));
        results.push_back(pass.run(canvas.effectProgram(EffectShader::TurbulentDisplace), picture,
                                   [&](QOpenGLShaderProgram& p) {
                                       p.setUniformValue("uTexelSize", QVector2D(t, t));
                                       p.setUniformValue("uAmountPx", 4.0f);
                                       p.setUniformValue("uSize", 6.0f);
                                       p.setUniformValue("uOctaves", 3.0f);
                                       p.setUniformValue("uType", 3.0f);
                                   }));
        results.push_back(pass.run(canvas.effectProgram(EffectShader::Outline), picture,
                                   [&](QOpenGLShaderProgram& p) {
                                       p.setUniformValue("uOutlineStep", QVector2D(2 * t, 2 * t));
                                       p.setUniformValue("uOutlineColor", QVector4D(0, 1, 0, 1));
                                       p.setUniformValue("uSampleCount", 16.0f);
                                   }));
        results.push_back(pass.run(canvas.effectProgram(EffectShader::SceneFx), picture,
                                   [&](QOpenGLShaderProgram& p) {
                                       p.setUniformValue("uInvTexSize", QVector2D(t, t));
                                       p.setUniformValue("uColorStrength", 1.0f);
                                       p.setUniformValue("uColorHue", 90.0f);
                                       p.setUniformValue("uColorExposure", 0.5f);
                                   }));
        return results;
    };
    const std::vector<QImage> modern = runAll(false);
    const std::vector<QImage> legacy = runAll(true);
    // The sizes are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(modern.size(), 4u);
    ASSERT_EQ(legacy.size(), 4u);
    for (std::size_t i = 0; i < modern.size(); ++i)
        EXPECT_LE(maxChannelDifference(modern[i], legacy[i]), 1) << i;
}

TEST(FigureEffectPrograms, BuiltOnFirstUseAndAFailedOneIsNotRetried) {
    // Holding the switch in an object turns it off again even if an assertion leaves the test
    // early. The pointer allows it to be dropped in the middle of the test.
    struct Refusal {
        Refusal() { RenderShaders::setEffectShadersRejected(true); }
        ~Refusal() { RenderShaders::setEffectShadersRejected(false); }
    };
    auto refusal = std::make_unique<Refusal>();
    // The canvas starts without any effect program.
    GLCanvas canvas;
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const auto stackOf = [](int kind) {
        FigureFx fx;
        fx.kind = kind;
        return std::vector<FigureFx>{fx};
    };
    // Asking for readiness may build a program, which needs a current GL context.
    v.makeCurrent();
    EXPECT_FALSE(v.renderer.figureFx.effectProgramsReady(stackOf(FigureFx::Outline)));
    // From here on a build could succeed, so the next refusal for Outline can only come from the
    // remembered failure. Glow was not asked for before and therefore builds.
    refusal.reset();
    EXPECT_FALSE(v.renderer.figureFx.effectProgramsReady(stackOf(FigureFx::Outline)))
        << "a program that failed is not built again on every frame";
    EXPECT_TRUE(v.renderer.figureFx.effectProgramsReady(stackOf(FigureFx::Glow)))
        << "built on its first use, not at start";
    // Releasing the programs must also forget the failure, or Outline would still be refused.
    v.renderer.effectPrograms.release();
    EXPECT_TRUE(v.renderer.figureFx.effectProgramsReady(stackOf(FigureFx::Outline)))
        << "a new context tries again";
    v.doneCurrent();
}

} // namespace
