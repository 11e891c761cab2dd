/*
 * Paints fills into a small white image and compares single pixels or whole images with values
 * worked out by hand. The helpers chain together: one builds a plain or gradient fill, another
 * adds a texture registered in the brush catalogue, and a third paints the result and checks the
 * painter's state. Further tests call the lower steps directly: colour adjustment, fading,
 * multiplying, the texture transform, cache hashes and presets. The catalogue is shared by the
 * whole test program, so tests use the ids that registration returns.
 */
#include "BrushTestSupport.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/FillPaintPainting.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kSide = 16;

FillPaintData solidFill(const QColor& colour) {
    FillPaintData fill;
    fill.paint = GradientData::fromColor(colour);
    fill.paintMode = FillPaintData::FirstColor;
    return fill;
}

// Black to white from left to right, so a pixel's grey level tells how far along the gradient it
// lies. The mode is passed in because some tests set one that does not match the two stops.
FillPaintData gradientFill(int mode) {
    FillPaintData fill;
    fill.paint = GradientData::fromColors(Qt::black, Qt::white, GradientData::LeftToRight);
    fill.paintMode = mode;
    return fill;
}

// Starts from opaque white so that gaps in a texture show up as white. After painting, the painter
// must be back at full opacity, source-over and no clipping, because callers go on drawing with
// the same painter. The checks are EXPECT rather than ASSERT, as ASSERT cannot be used in a
// function that returns a value.
QImage paintFill(const FillPaintData& fill) {
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterPath path;
    path.addRect(0, 0, kSide, kSide);
    paintFillPath(fill, painter, path, QRectF(0, 0, kSide, kSide));
    EXPECT_EQ(painter.opacity(), 1.0);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_FALSE(painter.hasClipping());
    return image;
}

// The tile has a single colour, so the expected pixel does not depend on where the tiles begin.
// The flag decides whether the tile shows its own colours or is multiplied by the paint.
int userTexture(const QColor& colour, bool preserveColor) {
    return registerUserTileTextureBrush(solidPixmap(8, 8, colour), -1, "T", 8, 8, preserveColor);
}

FillPaintData textured(FillPaintData fill, int id, double strength = 1.0, bool tint = false) {
    fill.texture.textureId = id;
    fill.texture.strength = strength;
    fill.texture.tintWithFillColor = tint;
    // Equals the 8 pixel tile side, which gives a factor of 8 / 8 = 1. Cases with a built-in 128
    // pixel texture set 128 for the same reason.
    fill.texture.scale = 8.0;
    return fill;
}

// Compares red, green and blue only; alpha is ignored. The tolerance absorbs rounding in blending,
// for instance 127.5 ending as 127 or 128.
bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct PixelCase {
    const char* name;
    // A callable rather than a finished fill, so that pixmaps are made and textures registered
    // when the case runs. A QPixmap needs a running QGuiApplication, which may not exist yet while
    // the parameter list is being built.
    std::function<FillPaintData()> fill;
    QPoint at;
    QRgb expected;
};

class FillPixels : public ::testing::TestWithParam<PixelCase> {};

} // namespace

TEST_P(FillPixels, Paint) {
    const QRgb pixel = paintFill(GetParam().fill()).pixel(GetParam().at);
    EXPECT_TRUE(near(pixel, GetParam().expected))
        << std::hex << pixel << " instead of " << GetParam().expected;
}

// The last argument turns the case name into the test name, so names have to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    FillPaint, FillPixels,
    ::testing::Values(
        PixelCase{"solid", [] { return solidFill(Qt::red); }, {5, 5}, qRgb(255, 0, 0)},
        PixelCase{"strengthZero",
                  [] { return textured(solidFill(Qt::red), 6, 0.0); },
                  {0, 0},
                  qRgb(255, 0, 0)},
        // Built-in masks: the paint where the mask is, the ground elsewhere.
        PixelCase{"maskDot",
                  [] {
                      // Alpha 223 leaves 255 - 223 = 32 of the white ground in green and blue,
                      // while red stays at 255.
                      FillPaintData f = textured(solidFill(Qt::red), 6);
                      f.texture.scale = 128.0;
                      return f;
                  },
                  // Halftone alpha 223 there: red over white.
                  {3, 3},
                  qRgb(255, 32, 32)},
        PixelCase{"maskGap",
                  [] {
                      // Here the mask is empty and the ground stays white, which shows that the
                      // plain paint is not laid under a mask texture.
                      FillPaintData f = textured(solidFill(Qt::red), 6);
                      f.texture.scale = 128.0;
                      return f;
                  },
                  {0, 0},
                  qRgb(255, 255, 255)},
        PixelCase{"keepsColour",
                  [] { return textured(solidFill(Qt::red), userTexture(Qt::green, true)); },
                  {4, 4},
                  qRgb(0, 255, 0)},
        PixelCase{"keepsColourTinted",
                  [] {
                      // With the tint flag even a texture that keeps its colours is multiplied by
                      // the paint: 200 * 128 / 255 is about 100 and 100 * 128 / 255 about 50.
                      return textured(solidFill(QColor(200, 100, 0)),
                                      userTexture(QColor(128, 128, 128), true), 1.0, true);
                  },
                  {4, 4},
                  qRgb(100, 50, 0)},
        PixelCase{"tintable",
                  [] {
                      // A texture registered without its own colours is multiplied by the paint
                      // although the tint flag is off, with the same result as the tinted case.
                      return textured(solidFill(QColor(200, 100, 0)),
                                      userTexture(QColor(128, 128, 128), false));
                  },
                  {4, 4},
                  qRgb(100, 50, 0)},
        PixelCase{"saturationZero",
                  [] {
                      // Pure red without saturation becomes its luma, 0.2126 * 255, or about 54.
                      // The black paint would turn the pixel black if it were multiplied in.
                      FillPaintData f = textured(solidFill(Qt::black), userTexture(Qt::red, true));
                      f.texture.saturation = 0.0;
                      return f;
                  },
                  {4, 4},
                  qRgb(54, 54, 54)},
        PixelCase{"halfStrength",
                  [] { return textured(solidFill(Qt::red), userTexture(Qt::green, true), 0.5); },
                  {4, 4},
                  qRgb(128, 127, 0)},
        PixelCase{"packBrushTextureIsNoFill",
                  [] {
                      // The id exists in the catalogue but belongs to a brush texture, so the fill
                      // falls back to its plain blue instead of showing green or nothing.
                      const int id = registerBundledBrushTexture(solidPixmap(8, 8, Qt::green), "B",
                                                                 {}, 8, 8, true, {});
                      return textured(solidFill(Qt::blue), id);
                  },
                  {4, 4},
                  qRgb(0, 0, 255)},
        PixelCase{"gradientTimesGrey",
                  [] {
                      return textured(gradientFill(FillPaintData::Gradient),
                                      userTexture(QColor(128, 128, 128), false));
                  },
                  // The gradient's 212 there, times 128 / 255.
                  {15, 8},
                  qRgb(106, 106, 106)},
        PixelCase{"gradientUnderColourKeepingTexture",
                  [] {
                      // An opaque texture that keeps its colours hides the gradient completely, so
                      // no trace of the grey level remains.
                      return textured(gradientFill(FillPaintData::Gradient),
                                      userTexture(Qt::green, true));
                  },
                  {15, 8},
                  qRgb(0, 255, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillPaint, ModesAndStrengths) {
    // Without texture a two-stop paint is a gradient whatever the mode.
    const QImage gradient = paintFill(gradientFill(FillPaintData::FirstColor));
    // Columns 0 and 15 are the outermost pixels; the wide limits check the direction of the
    // gradient without fixing its exact values.
    EXPECT_LT(qRed(gradient.pixel(0, 8)), 60);
    EXPECT_GT(qRed(gradient.pixel(15, 8)), 200);
    EXPECT_EQ(paintFill(gradientFill(FillPaintData::Gradient)), gradient);

    const int keeps = userTexture(Qt::green, true);
    // Strength is capped at 1, and a value within a millionth of 1 counts as 1. Whole images are
    // compared exactly, so a slightly translucent texture would be noticed.
    EXPECT_EQ(paintFill(textured(solidFill(Qt::red), keeps, 1.5)),
              paintFill(textured(solidFill(Qt::red), keeps, 1.0)));
    EXPECT_EQ(paintFill(textured(solidFill(Qt::red), keeps, 0.9999995)),
              paintFill(textured(solidFill(Qt::red), keeps, 1.0)));

    // A pack brush texture is not a fill texture: the gradient alone.
    const int brush =
        registerBundledBrushTexture(solidPixmap(8, 8, Qt::green), "B", {}, 8, 8, false, {});
    EXPECT_EQ(paintFill(textured(gradientFill(FillPaintData::Gradient), brush)), gradient);
}

TEST(FillPaint, NormalisedModes) {
    // Modes 1 and 2 drop to 0 when there is only one stop, and mode 2 becomes 1 with three stops.
    // Mode 0 stays as it is, and so does the unknown 7 with its three stops.
    const struct {
        int mode;
        int stops;
        int normalised;
    } cases[] = {{2, 1, 0}, {2, 3, 1}, {1, 1, 0}, {0, 3, 0}, {1, 3, 1}, {7, 3, 7}};
    for (const auto& c : cases) {
        FillPaintData fill;
        // Emptied first so that the number of stops is exactly the one in the table, whatever a
        // new fill starts with.
        fill.paint.stops.clear();
        for (int i = 0; i < c.stops; ++i)
            fill.paint.stops.push_back({i / 2.0, Qt::red});
        fill.paintMode = c.mode;
        fill.normalizeMode();
        EXPECT_EQ(fill.paintMode, c.normalised) << c.mode << " " << c.stops;
    }
}

TEST(FillPaint, PixelOperations) {
    FillTextureSettings settings;
    settings.brightness = 2.0;
    double r = 0.6, g = 0.2, b = 0.1;
    // Changes the three channels in place and caps them at 1: red would be 0.6 * 2 = 1.2.
    adjustFillTextureColor(r, g, b, settings);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(g, 0.4);
    EXPECT_DOUBLE_EQ(b, 0.2);

    const QPixmap source = solidPixmap(2, 2, QColor(200, 100, 50));
    FillTextureSettings almost;
    almost.brightness = 1.0000005;
    EXPECT_FALSE(fillTextureHasAdjustments(almost));
    // A difference of 5e-7 from 1 counts as no adjustment, and the source itself comes back. Equal
    // cache keys show that no new pixmap was painted.
    EXPECT_EQ(applyFillTextureAdjustments(source, almost).cacheKey(), source.cacheKey());
    FillTextureSettings grey;
    grey.saturation = 0.0;
    // 42.52 + 71.52 + 3.61 = 117.65, which rounds to 118.
    const int luma = int((0.2126 * 200 + 0.7152 * 100 + 0.0722 * 50) / 255.0 * 255.0 + 0.5);
    EXPECT_EQ(QColor(applyFillTextureAdjustments(source, grey).toImage().pixel(0, 0)),
              QColor(luma, luma, luma));

    QImage fadeSource(2, 1, QImage::Format_ARGB32);
    fadeSource.setPixel(0, 0, qRgba(55, 0, 255, 255));
    fadeSource.setPixel(1, 0, qRgba(10, 10, 10, 0));
    const QImage faded = fadePixmapTowardWhite(QPixmap::fromImage(fadeSource), 0.5)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    // Each channel moves half of its way to 255: 55 + 200 / 2 = 155, 0 becomes 127.5 and rounds to
    // 128, and 255 stays. Alpha is untouched, so the transparent pixel stays transparent.
    EXPECT_EQ(faded.pixel(0, 0), qRgba(155, 128, 255, 255));
    EXPECT_EQ(qAlpha(faded.pixel(1, 0)), 0);
    EXPECT_EQ(fadePixmapTowardWhite(source, 1.0).cacheKey(), source.cacheKey());

    // All four channels are multiplied, alpha included: 100 * 128 / 255 is about 50, and the
    // opaque source takes the colour's alpha of 128.
    const QImage multiplied = multiplyPixmapByColor(source, QColor(255, 128, 0, 128))
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
    // (200, 50, 0, 128), give or take the pixmap's premultiplied storage.
    EXPECT_EQ(qAlpha(multiplied.pixel(0, 0)), 128);
    EXPECT_NEAR(qRed(multiplied.pixel(0, 0)), 200, 1);
    EXPECT_NEAR(qGreen(multiplied.pixel(0, 0)), 50, 1);
    EXPECT_EQ(qBlue(multiplied.pixel(0, 0)), 0);
    // An invalid colour acts as opaque black, and a null pixmap gives a null pixmap.
    EXPECT_EQ(multiplyPixmapByColor(source, QColor()).toImage().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(multiplyPixmapByColor(QPixmap(), Qt::red).isNull());
}

TEST(FillPaint, TextureTransformAndTiles) {
    FillTextureSettings settings;
    settings.scale = 64.0;
    settings.scaleX = 0.0; // counts as 1
    settings.scaleY = 2.0;
    settings.rotation = 90.0;
    // The scale is divided by the tile size on each axis: 64 / 32 * 1 = 2 across and 64 / 16 * 2 =
    // 8 down. The point (1, 1) becomes (2, 8) and then (-8, 2); rotating first would give (-2, 8).
    const QPointF mapped = fillTextureTransform(settings, QSize(32, 16)).map(QPointF(1.0, 1.0));
    // Scale (2, 8) first, then the rotation by 90 degrees.
    EXPECT_NEAR(mapped.x(), -8.0, 1e-9);
    EXPECT_NEAR(mapped.y(), 2.0, 1e-9);

    FillTextureSettings none;
    EXPECT_TRUE(adjustedFillTexturePixmap(none).isNull());
    none.textureId = 101;
    EXPECT_TRUE(fillTextureTilePixmap(none, Qt::red).isNull());
    // Without a usable tile the brush is a plain colour, and an invalid colour becomes black.
    EXPECT_EQ(fillTextureBrush(none, QColor()).color(), QColor(Qt::black));
    FillTextureSettings builtin;
    builtin.textureId = 2;
    EXPECT_EQ(fillTextureTilePixmap(builtin, Qt::red).size(), QSize(128, 128));
    EXPECT_EQ(fillTextureBrush(builtin, Qt::red).style(), Qt::TexturePattern);
}

TEST(FillPaint, CacheHashes) {
    FillPaintData a = solidFill(Qt::red);
    FillPaintData b = a;
    // The hash covers the stored settings rather than the painted result, so fills that look the
    // same may still hash apart.
    EXPECT_EQ(fillPaintCacheHash(a), fillPaintCacheHash(b));
    b.texture.scaleX = 0.0; // paints like 1, hashes apart
    EXPECT_NE(fillPaintCacheHash(a), fillPaintCacheHash(b));
    FillPaintData c = a;
    c.texture.brightness = 0.5; // id 0: stored settings still count
    EXPECT_NE(fillPaintCacheHash(a), fillPaintCacheHash(c));
    FillPaintData d = a;
    d.paintMode = 2;
    EXPECT_NE(fillPaintCacheHash(a), fillPaintCacheHash(d));

    GradientData left = GradientData::fromColors(Qt::red, Qt::blue, GradientData::LeftToRight);
    GradientData right = left;
    // -90 and 270 degrees are the same direction and have to share one hash.
    left.angle = -90.0;
    right.angle = 270.0;
    EXPECT_EQ(gradientPaintHash(left), gradientPaintHash(right));
    right.stops.back().position = 0.9999;
    EXPECT_NE(gradientPaintHash(left), gradientPaintHash(right));
    // Converting so large a double to an integer directly would be undefined behaviour in C++.
    right.stops.back().position = 1e300; // saturates instead of overflowing
    EXPECT_EQ(gradientPaintHash(right), gradientPaintHash(right));
}

TEST(FillPaint, PackFillPresets) {
    const int fill =
        registerBundledFillTexture(solidPixmap(8, 8, Qt::gray), "F", {}, 8, 8, false, {});
    const int user = userTexture(Qt::gray, false);
    FillTextureSettings settings;
    settings.scale = 300.0;
    settings.textureId = user;
    setBundledFillTextureDefaults(settings);
    FillTextureSettings found;
    // Defaults are kept only for bundled fill textures. Setting them for a user texture is
    // ignored, and the lookup reports false.
    EXPECT_FALSE(findPackFillPreset(user, found));
    settings.textureId = fill;
    setBundledFillTextureDefaults(settings);
    ASSERT_TRUE(findPackFillPreset(fill, found));
    EXPECT_EQ(found, settings);
    EXPECT_FALSE(findPackFillPreset(3, found));
}
