/*
 * Checks the easing presets and the blending of single values such as colours, angles and
 * gradients, with no scene behind them. Preset curves are sampled through the tween progress of
 * the frame service, as a table of expected values and as range checks, and also through the
 * easing function directly. The later tests pin what happens at the edges: progress outside 0 to
 * 1, types outside the list, angles across a full turn and gradients that differ in stops or type.
 */
#include "core/frames/Interpolation.h"
#include "core/Director.h"
#include "core/frames/FrameService.h"
#include "model/GradientData.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

struct PresetCase {
    int type;
    double x;
    double expected;
};

class PresetFormula : public ::testing::TestWithParam<PresetCase> {};

// A tween of span 999 puts offset k at x = k / 1000, which reaches every
// sample point below exactly.
double atX(int type, double x) {
    // Rounded, because x * 1000 can come out just below a whole number, and a bare cast would then
    // take the offset before it.
    return FrameService::getTweenProgress(999, int(std::lround(x * 1000.0)), type, 1);
}

} // namespace

TEST_P(PresetFormula, GivesItsValue) {
    const PresetCase c = GetParam();
    EXPECT_NEAR(atX(c.type, c.x), c.expected, 1e-9) << "preset " << c.type << " at " << c.x;
}

// The values follow from the curves. EaseOut at 0.25 is 1 - 0.75 * 0.75 = 0.4375; FastEaseInOut at
// 0.6 is past the middle, so 1 - 4 * 0.4 * 0.4 * 0.4 = 0.744; Stepped falls back to a quarter,
// from 0.6 to 0.5. Wiggle gives the plain progress, since its motion is added to the figure and
// not to the progress.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetFormula,
    ::testing::Values(PresetCase{Hold, 0.6, 0.0}, PresetCase{Linear, 0.25, 0.25},
                      PresetCase{EaseIn, 0.5, 0.25}, PresetCase{EaseOut, 0.25, 0.4375},
                      PresetCase{EaseInOut, 0.25, 0.125}, PresetCase{EaseInOut, 0.5, 0.5},
                      PresetCase{FastEaseIn, 0.5, 0.125}, PresetCase{FastEaseOut, 0.5, 0.875},
                      PresetCase{FastEaseInOut, 0.25, 0.0625},
                      PresetCase{FastEaseInOut, 0.6, 0.744}, PresetCase{BounceOut, 1.0, 1.0},
                      PresetCase{BounceOut, 0.25, 7.5625 * 0.0625}, PresetCase{BackOut, 0.0, 0.0},
                      PresetCase{BackOut, 1.0, 1.0}, PresetCase{BackIn, 1.0, 1.0},
                      PresetCase{BackInOut, 0.5, 0.5}, PresetCase{ElasticOut, 0.0, 0.0},
                      PresetCase{ElasticOut, 1.0, 1.0}, PresetCase{Stepped, 0.6, 0.5},
                      PresetCase{Telegraph, 0.6, 0.08}, PresetCase{Telegraph, 1.0, 1.0},
                      PresetCase{Telegraph, 0.3, 0.02}, PresetCase{Wiggle, 0.6, 0.6}));

TEST(InterpolationPresets, OvershootingPresetsLeaveTheRangeAndShakeStaysInIt) {
    EXPECT_LT(atX(BackIn, 0.4), 0.0);
    EXPECT_GT(atX(BackOut, 0.6), 1.0);
    EXPECT_GT(atX(ElasticOut, 0.1), 1.0);
    // Shake is checked at every offset of the span, as a few samples could miss a peak that leaves
    // the range.
    for (int k = 0; k <= 1000; ++k) {
        const double v = atX(Shake, k / 1000.0);
        ASSERT_GE(v, 0.0);
        ASSERT_LE(v, 1.0);
    }
}

TEST(InterpolationPresets, TweenProgressQuantisesAndHandlesSpanZero) {
    // Span 0: the next key follows at once, so the progress is the value at 0.5.
    EXPECT_DOUBLE_EQ(FrameService::getTweenProgress(0, 3, Linear, 1), 0.5);
    // The 0.5 still goes through the preset: EaseIn squares it to 0.25, and Hold below stays at 0.
    EXPECT_DOUBLE_EQ(FrameService::getTweenProgress(0, 0, EaseIn, 1), 0.25);
    EXPECT_DOUBLE_EQ(FrameService::getTweenProgress(0, 1, Hold, 1), 0.0);
    EXPECT_DOUBLE_EQ(FrameService::getTweenProgress(0, 1, Stepped, 1), 0.5);
    // Offset 7 of a span of 9 held to every third frame is 6.
    EXPECT_DOUBLE_EQ(FrameService::getTweenProgress(9, 7, Linear, 3), 0.6);
    // Without a usable step, offset 7 counts as it is: 7 / (9 + 1) = 0.7. Zero and negative steps
    // act like 1.
    for (const int step : {1, 0, -4})
        EXPECT_DOUBLE_EQ(FrameService::getTweenProgress(9, 7, Linear, step), 0.7);
    for (const int type : {int(Wiggle), 20, -1})
        EXPECT_DOUBLE_EQ(FrameService::getTweenProgress(9, 4, type, 1), 0.4);
}

TEST(InterpolationPresets, EaseInterpolationClampsItsInput) {
    EXPECT_EQ(easeInterpolation(1.7, Linear), 1.0);
    EXPECT_EQ(easeInterpolation(-0.2, EaseOut), 0.0);
    // NaN would pass through a clamp made of plain comparisons, so its result is pinned to 0.
    EXPECT_EQ(easeInterpolation(std::numeric_limits<double>::quiet_NaN(), Linear), 0.0);
    EXPECT_EQ(easeInterpolation(1.0, Stepped), 1.0);
    // Stepped rounds down to a quarter, so 1 is reached only at the very end.
    EXPECT_EQ(easeInterpolation(0.99, Stepped), 0.75);
    EXPECT_EQ(easeInterpolation(0.3, Wiggle), 0.3);
    EXPECT_EQ(easeInterpolation(0.3, 20), 0.3);
    // A type below the range acts as type 0 and gives 0 here, whereas getTweenProgress above gives
    // the plain progress for -1. A type above the range gives its input back in both.
    EXPECT_EQ(easeInterpolation(0.3, -1), 0.0);
    EXPECT_EQ(clampTweenType(-5), 0);
    EXPECT_EQ(clampTweenType(99), 16);
    EXPECT_EQ(clampTweenType(7), 7);
}

TEST(InterpolationPresets, ComboListsTheSeventeenPresetsOnce) {
    // A null combo is accepted and nothing happens.
    fillInterpolationCombo(nullptr);
    QComboBox box;
    box.addItem(QStringLiteral("stale"));
    fillInterpolationCombo(&box);
    // The second fill must replace the first: appending would give 34 entries, and keeping the
    // stale one would shift the index that stands for the type.
    fillInterpolationCombo(&box);
    ASSERT_EQ(box.count(), 17);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Hold"));
    EXPECT_EQ(box.itemText(11), QStringLiteral("Back In and Out"));
    EXPECT_EQ(box.itemText(16), QStringLiteral("Wiggle"));
}

TEST(ValueInterpolation, ColoursStayValidWhenAPresetOvershoots) {
    const QColor a(200, 10, 0, 255);
    const QColor b(250, 0, 100, 255);
    const QColor over = lerpColor(a, b, 1.5);
    EXPECT_TRUE(over.isValid());
    // At 1.5 red would be 275 and green -5; both are clamped to 0 to 255, while blue reaches 150.
    // At -0.5 it is blue, at -50, that is clamped.
    EXPECT_EQ(over, QColor(255, 0, 150, 255));
    EXPECT_EQ(lerpColor(a, b, -0.5), QColor(175, 15, 0, 255));
    // Truncated toward zero, not rounded.
    EXPECT_EQ(lerpColor(QColor(0, 0, 0), QColor(3, 3, 3), 0.5), QColor(1, 1, 1));
}

TEST(ValueInterpolation, AnglesGoTheShortWay) {
    EXPECT_DOUBLE_EQ(lerpAngle(350, 10, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(lerpAngle(10, 350, 0.25), 5.0);
    EXPECT_DOUBLE_EQ(lerpAngle(0, 180, 0.5), 90.0);
    // The same turn as in the first check, but the result is not wrapped: it runs on from 350 to
    // 360, where lerpAngle gives 0.
    EXPECT_DOUBLE_EQ(lerpAngleShortest(350, 10, 0.5), 360.0);
    EXPECT_DOUBLE_EQ(lerpAngleShortest(10, 350, 0.5), 0.0);
    // 720 is two whole turns, the same direction as 0, so there is nothing to turn through.
    EXPECT_DOUBLE_EQ(lerpAngleShortest(0, 720, 0.5), 0.0);
    // From 170 to -170 degrees the short way is 20 degrees across 180, not 340 back through 0.
    const double a = 170.0 * std::numbers::pi / 180.0;
    EXPECT_NEAR(lerpAngleRadians(a, -a, 0.5), std::numbers::pi, 1e-12)
        << "through 180, not wrapped";
}

TEST(ValueInterpolation, GradientsMergeTheirStops) {
    const GradientData two = GradientData::fromColors(Qt::black, Qt::white, 0);
    GradientData three = two;
    three.setStops({{0.0, Qt::red}, {0.5, Qt::green}, {1.0, Qt::blue}});
    const GradientData blend = lerpGradient(two, three, 0.5);
    // The blend has a stop wherever either gradient has one: 0 and 1 from both, 0.5 from the
    // second alone.
    ASSERT_EQ(blend.stops.size(), 3u);
    EXPECT_DOUBLE_EQ(blend.stops[1].position, 0.5);
    EXPECT_EQ(blend.stops[0].color, lerpColor(Qt::black, Qt::red, 0.5));

    GradientData from = two;
    GradientData to = two;
    from.setAngle(350);
    to.setAngle(10);
    EXPECT_NEAR(lerpGradient(from, to, 0.5).angle, 0.0, 1e-9);

    GradientData radial = two;
    radial.setType(1);
    // Types that differ cannot be mixed; the type and the angle come from the first gradient.
    const GradientData mixed = lerpGradient(radial, to, 0.5);
    EXPECT_EQ(mixed.type, 1);
    EXPECT_DOUBLE_EQ(mixed.angle, radial.angle);

    GradientData none;
    // With no stop on either side there is no colour to blend, and the first colour read is white.
    none.stops.clear();
    EXPECT_EQ(lerpGradient(none, none, 0.3).firstColor(), QColor(Qt::white));
}
