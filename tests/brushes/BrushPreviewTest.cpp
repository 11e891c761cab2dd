/*
 * Checks brush previews in stages: the sample curve, the outline around it, the widths along it,
 * and finally the pixels of the finished pixmap. The pixel tests compare whole images or count
 * painted pixels, so they rely on the same settings, colour and size drawing the same picture each
 * time. The last test covers the width jitter function on its own.
 */
#include "BrushTestSupport.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushPreview.h"
#include "geometry/LivelyInk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The fixed ARGB32 format makes images comparable with == and gives qAlpha a plain alpha channel,
// whatever format the pixmap uses.
QImage previewImage(const StrokeBrushSettings& settings, const QColor& colour = Qt::black,
                    const QSize& size = QSize(200, 60)) {
    return strokeBrushPreviewPixmap(settings, colour, size)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

int paintedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

TEST(BrushPreview, SampleCurve) {
    // The curve is one sine period with a margin of 6 % of the width at each side: 200 wide gives
    // x from 12 to 188.
    const QList<QPointF> five = previewSampleCurve(QSize(200, 60), 5);
    ASSERT_EQ(five.size(), 5);
    EXPECT_NEAR(five[0].x(), 12.0, 1e-9);
    EXPECT_NEAR(five[0].y(), 30.0, 1e-9);
    // Five points make four steps of 176 / 4 = 44, so the second is at 12 + 44 = 56. That is a
    // quarter period, where the curve is at its highest: 30 - 16.8 = 13.2, the 16.8 being 28 % of
    // the height.
    EXPECT_NEAR(five[1].x(), 56.0, 1e-9);
    EXPECT_NEAR(five[1].y(), 13.2, 1e-9);
    EXPECT_NEAR(five[4].x(), 188.0, 1e-9);
    EXPECT_NEAR(five[4].y(), 30.0, 1e-9);
    // With one sample there is no interval to divide the curve by; the point has to land on the
    // start of the curve.
    const QList<QPointF> one = previewSampleCurve(QSize(100, 40), 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], QPointF(6.0, 20.0));
    EXPECT_TRUE(previewSampleCurve(QSize(100, 40), 0).isEmpty());
    // A single point has no direction, so no outline can be built around it.
    EXPECT_TRUE(previewStrokeOutline(one, 9.0).isEmpty());
}

TEST(BrushPreview, OutlineIsZeroAtTheEndsAndFullInTheMiddle) {
    const QSize size(200, 60);
    const QPainterPath outline = previewStrokeOutline(previewSampleCurve(size, 48), 9.0);
    // At the middle the curve crosses (100, 30) with slope 2 pi 16.8 / 176.
    const double slope = 2.0 * M_PI * 16.8 / 176.0;
    // Unit vector at right angles to the curve's direction (1, slope). The slope is about 0.6, so
    // stepping straight up or down would measure the width too large.
    const QPointF normal = QPointF(-slope, 1.0) / std::hypot(slope, 1.0);
    const QPointF middle(100.0, 30.0);
    // The 9.0 is the half width: 8.5 along the normal is inside on both sides and 9.6 is outside,
    // which leaves about half a pixel for the curve being made of short pieces.
    EXPECT_TRUE(outline.contains(middle + normal * 8.5));
    EXPECT_TRUE(outline.contains(middle - normal * 8.5));
    EXPECT_FALSE(outline.contains(middle + normal * 9.6));
    EXPECT_FALSE(outline.contains(middle - normal * 9.6));
    // Both points are only 2 pixels from an end of the curve, which is outside because the width
    // has shrunk to zero there.
    EXPECT_FALSE(outline.contains(QPointF(12.0, 32.0)));
    EXPECT_FALSE(outline.contains(QPointF(188.0, 28.0)));
}

// Across the middle of the stroke the ink in each pixel column changes
// smoothly: no lighter line crosses the stroke where one sample's piece meets
// the next, and no notch is cut on the outer side of a bend.
TEST(BrushPreview, StrokesShowNoLinesAcrossThem) {
    for (int index : {0, 50, 51, 52}) {
        const QImage image = previewImage(StrokeBrushSettings(index), Qt::black, QSize(300, 28));
        // Painted height of each column in pixels, with partly covered pixels counted by their
        // alpha.
        std::vector<double> ink(image.width(), 0.0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink[x] += qAlpha(image.pixel(x, y)) / 255.0;
        double deepest = 0.0;
        // A dip is measured against the lower of the two neighbours, so a steady slope does not
        // count: 10, 9.7, 9.4 gives -0.3, while 10, 9.7, 10.1 gives 0.3 and fails. The first and
        // last 45 columns, near the ends of the stroke, are left out.
        for (int x = 45; x < 255; ++x)
            deepest = std::max(deepest, std::min(ink[x - 1], ink[x + 1]) - ink[x]);
        EXPECT_LT(deepest, 0.15) << "brush " << index;
    }
}

TEST(BrushPreview, KindsAndColours) {
    // An invalid colour falls back to a dark grey; the pixel is the middle of the curve, where the
    // plain stroke is fully opaque.
    const QImage grey = previewImage(StrokeBrushSettings(0), QColor());
    EXPECT_EQ(grey.pixel(100, 30), qRgb(30, 30, 30));
    // Negative indexes draw as the plain ink and 60 draws as stroke brush 50. The 51 case shows
    // that stroke brushes do not all look alike.
    EXPECT_EQ(previewImage(StrokeBrushSettings(-3)), previewImage(StrokeBrushSettings(0)));
    EXPECT_EQ(previewImage(StrokeBrushSettings(60)), previewImage(StrokeBrushSettings(50)));
    EXPECT_NE(previewImage(StrokeBrushSettings(51)), previewImage(StrokeBrushSettings(50)));
    for (int index : {0, 3, 50, 52, 100, 104, 105})
        EXPECT_GT(paintedPixels(previewImage(StrokeBrushSettings(index))), 300) << index;
    // An unknown id of 5000 or more is a stamp and still draws.
    EXPECT_GT(paintedPixels(previewImage(StrokeBrushSettings(nextTextureId() + 50))), 300);
    // Blank tips draw nothing visible.
    EXPECT_EQ(paintedPixels(previewImage(StrokeBrushSettings(101))), 0);
    // A size with no width gives a null pixmap instead of an empty picture.
    EXPECT_TRUE(strokeBrushPreviewPixmap(StrokeBrushSettings(0), Qt::black, QSize(0, 5)).isNull());
}

TEST(BrushPreview, StampStepHasAFloor) {
    StrokeBrushSettings tiny(104);
    tiny.setOverride(BrushSetting::Spacing, 0.01);
    StrokeBrushSettings floor(104);
    floor.setOverride(BrushSetting::Spacing, 0.05);
    StrokeBrushSettings wider(104);
    wider.setOverride(BrushSetting::Spacing, 0.5);
    // Spacing 0.01 is raised to 0.05, so both previews match to the pixel. The 0.5 case shows that
    // spacing does change the picture above the floor.
    EXPECT_EQ(previewImage(tiny), previewImage(floor));
    EXPECT_NE(previewImage(wider), previewImage(floor));

    StrokeBrushSettings zero(104);
    // Zero is a real override here: it must not be taken for "not set", which would bring back the
    // default size of 1.
    zero.setOverride(BrushSetting::SizeMultiplier, 0.0);
    EXPECT_EQ(paintedPixels(previewImage(zero)), 0);
}

TEST(BrushPreview, MultiImageStampsShowOneCellPerDab) {
    const int id = registerBundledStampBrush(
        {solidPixmap(32, 32, Qt::white), solidPixmap(32, 32, Qt::white)}, "Two", {}, {});
    StrokeBrushSettings settings(id);
    settings.setOverride(BrushSetting::Spacing, 3.0); // dabs far apart
    const QImage image = previewImage(settings);
    // A whole strip would be twice as wide as tall; one cell stays square,
    // so nothing is painted near the right edge beyond the last dab.
    EXPECT_GT(paintedPixels(image), 100);
    // Half of the 12000 pixels in the preview.
    EXPECT_LT(paintedPixels(image), 200 * 60 / 2);
}

TEST(BrushPreview, SampleWidths) {
    const QSize size(200, 60);
    // Full width is 18, or 30 % of the height of 60, and the ends are 0.2 * 18 = 3.6, with the 0.2
    // that taperEndWidth gives for brush 51.
    const PreviewStrokeSamples taper = previewStrokeSamples(StrokeBrushSettings(51), size);
    ASSERT_EQ(taper.points.size(), 40);
    ASSERT_EQ(taper.widths.size(), 40);
    EXPECT_NEAR(taper.widths.front(), 3.6, 1e-9);
    EXPECT_NEAR(taper.widths.back(), 3.6, 1e-9);
    // With 40 samples the middle of the stroke falls between 19 and 20, so neither quite reaches
    // 18 and the two are equal by symmetry.
    EXPECT_LT(taper.widths[19], 18.0);
    EXPECT_GT(taper.widths[19], 17.9);
    EXPECT_NEAR(taper.widths[19], taper.widths[20], 1e-9);

    const PreviewStrokeSamples textured = previewStrokeSamples(StrokeBrushSettings(3), size);
    EXPECT_EQ(textured.points.size(), 48);
    // A textured stroke peaks at 0.88 * 18 = 15.84. The 48 samples also straddle the middle, so
    // the largest one falls a little short and needs the tolerance.
    EXPECT_NEAR(*std::max_element(textured.widths.begin(), textured.widths.end()), 15.84, 0.02);
    const PreviewStrokeSamples plain = previewStrokeSamples(StrokeBrushSettings(-1), size);
    EXPECT_NEAR(*std::max_element(plain.widths.begin(), plain.widths.end()), 18.0, 0.05);
    EXPECT_NEAR(plain.widths.front(), 0.0, 1e-9);

    const PreviewStrokeSamples stamp = previewStrokeSamples(StrokeBrushSettings(100), size);
    EXPECT_EQ(stamp.points.size(), 32);
    EXPECT_NEAR(stamp.widths.front(), 0.45 * 18.0, 1e-9);

    const PreviewStrokeSamples lively = previewStrokeSamples(StrokeBrushSettings(52), size);
    ASSERT_EQ(lively.widths.size(), 40);
    double largestRatio = 0.0;
    // The first and last samples are skipped because the sine is zero there and is the divisor
    // below.
    for (int k = 1; k < 39; ++k) {
        const double sine = std::sin(M_PI * k / 39.0) * 18.0;
        // Dividing by the smooth width leaves the jitter factor alone; its distance from 1 must be
        // visible, yet stay within the amount of 0.18 that lively ink has by default.
        largestRatio = std::max(largestRatio, std::abs(lively.widths[k] / sine - 1.0));
    }
    EXPECT_GT(largestRatio, 0.01);
    EXPECT_LE(largestRatio, 0.18 + 1e-9);
}

TEST(LivelyInk, SmoothRandomWalkAroundOne) {
    // An amount of zero gives exactly 1, not a value close to it.
    EXPECT_EQ(widthJitterFactor(5, 0.0, 8, 4988675), 1.0);
    // Periods below 3 count as 2.
    for (std::uint64_t i = 0; i < 20; ++i) {
        EXPECT_EQ(widthJitterFactor(i, 0.3, 0, 7), widthJitterFactor(i, 0.3, 2, 7));
        EXPECT_EQ(widthJitterFactor(i, 0.3, 1, 7), widthJitterFactor(i, 0.3, 2, 7));
    }
    double previous = widthJitterFactor(0, 0.18, 8, 4988675);
    for (std::uint64_t i = 1; i < 200; ++i) {
        const double value = widthJitterFactor(i, 0.18, 8, 4988675);
        EXPECT_GE(value, 0.82 - 1e-12);
        EXPECT_LE(value, 1.18 + 1e-12);
        // The full range is 0.36 wide, from 0.82 to 1.18. Limiting a step to half of it tells a
        // smooth walk from independent random values, which could jump from one end to the other.
        EXPECT_LT(std::abs(value - previous), 0.36 / 2.0);
        previous = value;
    }
    EXPECT_NE(widthJitterFactor(8, 0.18, 8, 1), widthJitterFactor(8, 0.18, 8, 2));
}
