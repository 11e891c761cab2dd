/*
 * Checks two pieces of arithmetic behind figure rendering without drawing anything: what the
 * render cache counts and evicts, and how far an effect stack enlarges a figure's rectangle. The
 * cache tests insert blank pixmaps, since only their size and number matter. The padding tests put
 * one effect into a figure's fxStack and compare the rectangle returned by figureEffectPadding
 * with the original, side by side.
 */
#include "model/Figure.h"
#include "render/FigureEffectBounds.h"
#include "render/FigureRenderCache.h"

#include <gtest/gtest.h>

namespace {

// The pixels stay uninitialised. Width and height are device pixels; the ratio changes only the
// logical size.
QPixmap pictureOf(int width, int height, double ratio = 1.0) {
    QPixmap pixmap(width, height);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

TEST(FigureRenderCache, CostsCountDevicePixels) {
    EXPECT_EQ(FigureRenderCache::costOf(pictureOf(10, 20)), 10 * 20 * 4);
    // A 2x pixmap of 20 x 40 device pixels is 10 x 20 logical.
    EXPECT_EQ(FigureRenderCache::costOf(pictureOf(20, 40, 2.0)), 20 * 40 * 4);
}

TEST(FigureRenderCache, The193rdRenderEvictsTheOldestEvenWhenItWasHit) {
    FigureRenderCache cache;
    // Fills the cache to its limit with keys "0" to "191", so the next insert has to push one out.
    for (int i = 0; i < FigureRenderCache::maxEntries; ++i)
        cache.insert(QString::number(i), pictureOf(4, 4));
    ASSERT_EQ(cache.size(), 192);
    ASSERT_NE(cache.find("0"), nullptr); // a hit does not refresh the entry
    cache.insert("new", pictureOf(4, 4));
    EXPECT_EQ(cache.size(), 192);
    EXPECT_FALSE(cache.contains("0"));
    EXPECT_TRUE(cache.contains("1"));
    EXPECT_TRUE(cache.contains("new"));
    // Eviction must also subtract the cost of the lost entry: 192 renders of 4 * 4 * 4 = 64 bytes
    // make 12288, not the 12352 of 193.
    EXPECT_EQ(cache.bytes(), 192 * 4 * 4 * 4);
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.bytes(), 0);
}

TEST(FigureEffectPadding, EachKindGrowsByItsReach) {
    const QRectF rect(0, 0, 100, 50);
    struct Case {
        const char* name;
        FigureFx fx;
        double expectLeftGrowth; // negative: at least this much
    };
    FigureFx outside;
    outside.kind = FigureFx::Outline;
    outside.outlineWidth = 6;
    // The variants are copies of the outside outline, so they differ from it only in position or
    // in being disabled.
    FigureFx centre = outside;
    centre.outlinePosition = 2;
    FigureFx inside = outside;
    inside.outlinePosition = 1;
    FigureFx wave;
    wave.kind = FigureFx::Wave;
    // A negative height moves the picture just as far, so the growth has to follow its absolute
    // value.
    wave.waveHeight = -8;
    FigureFx displace;
    displace.kind = FigureFx::TurbulentDisplace;
    displace.turbAmount = 5;
    FigureFx colorize;
    colorize.kind = FigureFx::Colorize;
    FigureFx disabled = outside;
    disabled.enabled = false;
    const std::vector<Case> cases = {{"outline outside", outside, 12},
                                     {"outline centre", centre, 6},
                                     {"outline inside", inside, 0},
                                     {"wave by its height", wave, 16},
                                     {"displacement by its amount", displace, 10},
                                     {"colorize", colorize, 0},
                                     {"disabled", disabled, 0}};
    for (const Case& c : cases) {
        Figure figure;
        figure.fxStack = {c.fx};
        // The third argument scales effect sizes: an outline of 6 grows by 12 at scale 2, while a
        // centred one has half its width outside and grows by 6.
        const QRectF grown = figureEffectPadding(rect, figure, 2.0, false, 0.0);
        EXPECT_DOUBLE_EQ(rect.left() - grown.left(), c.expectLeftGrowth) << c.name;
        EXPECT_DOUBLE_EQ(grown.right() - rect.right(), c.expectLeftGrowth) << c.name;
    }
}

TEST(FigureEffectPadding, AShadowReachesItsOffsetAndBlurAndAnInnerShadowNothing) {
    const QRectF rect(0, 0, 100, 50);
    Figure figure;
    FigureFx shadow;
    shadow.kind = FigureFx::DropShadow;
    shadow.dropXOffset = 30;
    shadow.dropYOffset = 0;
    shadow.dropBlurRadius = 10;
    figure.fxStack = {shadow};
    const QRectF grown = figureEffectPadding(rect, figure, 1.0, false, 0.0);
    // The shadow's right edge moves by its offset and then spreads by its blur: 100 + 30 + 10 =
    // 140.
    EXPECT_GE(grown.right(), rect.right() + 30 + 10);
    EXPECT_LE(grown.left(), rect.left()); // the blur reaches back as well
    // Changes the copy held by the figure, not the local shadow. An inner shadow stays within the
    // picture, so the rectangle must come back exactly equal.
    figure.fxStack.front().dropInner = true;
    EXPECT_EQ(figureEffectPadding(rect, figure, 1.0, false, 0.0), rect);
    // A directional blur at 90 degrees grows vertically only.
    FigureFx motion;
    motion.kind = FigureFx::DirectionalBlur;
    motion.motionBlurLength = 20;
    motion.motionBlurAngle = 90;
    figure.fxStack = {motion};
    const QRectF vertical = figureEffectPadding(rect, figure, 1.0, false, 0.0);
    // The cosine of 90 degrees is not exactly 0 in floating point, so a tiny sideways growth is
    // tolerated.
    EXPECT_NEAR(vertical.left(), rect.left(), 1e-9);
    EXPECT_NEAR(vertical.top(), rect.top() - 20, 1e-9);
    // Turned by the view: the same blur now grows horizontally.
    const QRectF turned = figureEffectPadding(rect, figure, 1.0, true, 90.0);
    EXPECT_NEAR(turned.left(), rect.left() - 20, 1e-9);
    EXPECT_NEAR(turned.top(), rect.top(), 1e-9);
}
