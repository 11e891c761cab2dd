/*
 * Follows stamp brushes from a stroke to the finished instances. Placement walks chains of samples
 * and lays dabs at a distance set by spacing and dab size; generation then turns dabs and a style
 * into instances with position, size, rotation and colour. The tests switch the random parts off
 * to check exact values, or fix the seed to check repeatability. The last one compares dabs laid
 * along a polyline's few points with those laid along its dense samples.
 */
#include "brushes/StampDabs.h"
#include "geometry/SampleChains.h"
#include "geometry/StrokeBuilding.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/StrokeBrushSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Dabs 5 apart, numbered in order, with the fraction running from 0 to 1. A single dab gets
// fraction 0, which avoids dividing by zero.
std::vector<Dab> rowOfDabs(int count, float diameter = 10.0f) {
    std::vector<Dab> dabs;
    for (int i = 0; i < count; ++i) {
        Dab dab;
        dab.x = 5.0f * float(i);
        dab.y = 2.0f;
        dab.tipDiameter = diameter;
        dab.tangentDeg = 30.0f;
        dab.stampIndex = float(i);
        dab.subIdx = float(i);
        dab.arcFrac = count > 1 ? float(i) / float(count - 1) : 0.0f;
        dabs.push_back(dab);
    }
    return dabs;
}

// A style without any randomness: every instance is its dab.
DabStyle plainStyle(const QColor& colour) {
    DabStyle style;
    // Loads a real brush first; the lines below then override what would make an instance differ
    // from its dab.
    dabStyleForBrush(110, 7, colour, style);
    style.angJitter = style.sclJitter = style.scatterAmt = style.alphaJitter = 0.0f;
    style.hueJitter = style.lightnessJitter = style.saturationJitter = 0.0f;
    style.endFade = 0.0f;
    style.orientMode = 2;
    style.angOffset = 0.0f;
    style.sizeMul = 1.5f;
    // Comes last because the palette is built from the jitter values; one built before they were
    // cleared could still hold varied colours.
    style.buildPalette(colour);
    return style;
}

} // namespace

TEST(StampDabs, WithoutJitterEveryInstanceIsItsDab) {
    const QColor colour(200, 40, 10, 180);
    const std::vector<Dab> dabs = rowOfDabs(5);
    // The three old entries must disappear. If generation appended, the size check below would
    // find eight instances instead of five.
    std::vector<StampInstance> out(3); // emptied first
    generateStampDabs(dabs, plainStyle(colour), out);
    ASSERT_EQ(out.size(), dabs.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_DOUBLE_EQ(out[i].x, dabs[i].x);
        EXPECT_DOUBLE_EQ(out[i].y, dabs[i].y);
        // The dab's diameter of 10 times the size multiplier of 1.5.
        EXPECT_FLOAT_EQ(out[i].size, 15.0f);
        EXPECT_FLOAT_EQ(out[i].rotation, 30.0f);
        EXPECT_NEAR(out[i].red, 200 / 255.0, 1e-6);
        EXPECT_NEAR(out[i].green, 40 / 255.0, 1e-6);
        EXPECT_NEAR(out[i].alpha, 180 / 255.0, 1e-6);
    }
}

TEST(StampDabs, DeterministicForASeedAndChangedByANewOne) {
    const std::vector<Dab> dabs = rowOfDabs(40);
    DabStyle style;
    toDabStyle(StrokeBrushSettings(100), 3, QColor(20, 120, 40), style);
    // Both runs use the same seed, so the comparison below is exact, without a tolerance.
    style.stampRngSeed = 11;
    std::vector<StampInstance> first;
    std::vector<StampInstance> second;
    generateStampDabs(dabs, style, first);
    generateStampDabs(dabs, style, second);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].rotation, second[i].rotation);
        EXPECT_EQ(first[i].size, second[i].size);
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].red, second[i].red);
    }
    style.stampRngSeed = 12;
    generateStampDabs(dabs, style, second);
    int changed = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        changed += first[i].rotation != second[i].rotation && first[i].size != second[i].size;
    // A new seed has to change rotation and size of all 40 instances, not just of some.
    EXPECT_EQ(changed, int(first.size()));
}

TEST(StampDabs, EndFadeFollowsASmoothStep) {
    DabStyle style = plainStyle(Qt::black);
    // The fade covers the last 0.2 of the distance to either end. At 0.1 that is t = 0.5, and 3t²
    // - 2t³ = 0.75 - 0.25 = 0.5; the middle is beyond the fade and stays at 1, the very end drops
    // to 0.
    style.endFade = 0.2f;
    std::vector<Dab> dabs = rowOfDabs(3);
    dabs[0].arcFrac = 0.1f;
    dabs[1].arcFrac = 0.5f;
    dabs[2].arcFrac = 1.0f;
    std::vector<StampInstance> out;
    generateStampDabs(dabs, style, out);
    EXPECT_NEAR(out[0].alpha, 0.5, 1e-6);
    EXPECT_NEAR(out[1].alpha, 1.0, 1e-6);
    EXPECT_NEAR(out[2].alpha, 0.0, 1e-6);
}

TEST(StampDabs, ExtraDabsOfAStepSpreadWithinFifteenPercent) {
    DabStyle style = plainStyle(Qt::black);
    style.countPerStep = 3;
    std::vector<Dab> dabs;
    // Three dabs at the same place and step, told apart only by their sub index. The style has no
    // scatter, so any distance between them comes from having several dabs per step.
    for (int k = 0; k < 3; ++k) {
        Dab dab = rowOfDabs(1)[0];
        dab.subIdx = float(k);
        dabs.push_back(dab);
    }
    std::vector<StampInstance> out;
    generateStampDabs(dabs, style, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FALSE(out[0].x == out[1].x && out[1].x == out[2].x);
    for (const StampInstance& instance : out) {
        // 1.5 is 15 percent of the dab's diameter of 10, not of the drawn size of 15.
        EXPECT_LE(std::abs(instance.x - dabs[0].x), 1.5 + 1e-9);
        EXPECT_LE(std::abs(instance.y - dabs[0].y), 1.5 + 1e-9);
    }
}

TEST(StampDabs, LeafBrushesExpandIntoTheirLeaves) {
    DabStyle style;
    dabStyleForBrush(105, 1, Qt::darkGreen, style);
    EXPECT_EQ(style.leafCount, 20);
    std::vector<StampInstance> out;
    generateStampDabs(rowOfDabs(2), style, out);
    // Each of the two dabs becomes 20 instances, one per leaf.
    EXPECT_EQ(out.size(), 40u);

    DabStyle single;
    dabStyleForBrush(100, 1, Qt::darkGreen, single);
    EXPECT_EQ(single.leafCount, 1);
    EXPECT_FLOAT_EQ(single.leafData[3], 1.0f);
    EXPECT_FLOAT_EQ(single.leafData[5], 1.0f);
    EXPECT_FLOAT_EQ(single.leafData[6], 0.0f);
}

struct PaletteCase {
    float hue;
    float lightness;
    float saturation;
    int size;
};

class PaletteSizes : public ::testing::TestWithParam<PaletteCase> {};

// An axis with jitter contributes four entries and one without contributes a single entry, and the
// counts multiply: 4 * 4 * 4 = 64 with all three.
TEST_P(PaletteSizes, GrowWithEachJitteredAxis) {
    DabStyle style;
    style.hueJitter = GetParam().hue;
    style.lightnessJitter = GetParam().lightness;
    style.saturationJitter = GetParam().saturation;
    // The jitters have to be set before this call, as it reads them to choose the size of the
    // grid.
    style.buildPalette(QColor(200, 60, 60));
    EXPECT_EQ(style.paletteSize, GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(StampDabs, PaletteSizes,
                         ::testing::Values(PaletteCase{0, 0, 0, 1}, PaletteCase{20, 0, 0, 4},
                                           PaletteCase{0, 10, 0, 4}, PaletteCase{20, 10, 0, 16},
                                           PaletteCase{20, 10, 5, 64}));

TEST(StampDabs, PaletteKeepsGreyAndWrapsWideHueJitter) {
    DabStyle grey;
    grey.hueJitter = 30.0f;
    grey.buildPalette(QColor(128, 128, 128));
    ASSERT_EQ(grey.paletteSize, 4);
    // One number from each quarter of the range, so that all four hue entries are reached. A grey
    // has no hue to turn, so its channels must stay equal.
    for (double r : {0.0, 0.3, 0.6, 0.99}) {
        const auto colour = grey.paletteColor(r, 0.0, 0.0);
        EXPECT_NEAR(colour[0], colour[1], 1e-6);
        EXPECT_NEAR(colour[1], colour[2], 1e-6);
    }
    DabStyle wide;
    // One and a half turns, so the hues have to wrap around the colour circle.
    wide.hueJitter = 540.0f;
    wide.buildPalette(QColor(255, 0, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(wide.palette[std::size_t(i) * 4 + 3], 0.99f) << "entry " << i << " is valid";
    // Out-of-range random numbers are clamped into the grid.
    const auto last = wide.paletteColor(5.0, 5.0, 5.0);
    // An entry takes four floats, so index 12 is the red of entry 3, the last one. The two axes
    // without jitter have only one entry to clamp to.
    EXPECT_EQ(last[0], wide.palette[12]);
}

TEST(StampDabs, RandomNumbersStayInRange) {
    // Negative indices are included, as the range from 0 up to but not including 1 must hold for
    // them too.
    for (int i = -50; i < 2000; i += 7) {
        const double r = stampRandArc(i, -9997, 104, 0xA1B2C3u, i * 3);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
    EXPECT_NE(stampRandArc(1, 0, 0, 0, 0), stampRandArc(2, 0, 0, 0, 0));
}

namespace {

StrokeBrushSettings spacedBrush(double spacing, double sizeMul, int count = 1) {
    StrokeBrushSettings brush(110);
    brush.setOverride(BrushSetting::Spacing, spacing);
    brush.setOverride(BrushSetting::SizeMultiplier, sizeMul);
    brush.setOverride(BrushSetting::CountPerStep, count);
    return brush;
}

// A straight horizontal chain of constant width; the sample in the middle must not disturb the
// spacing.
SampleChain line(double length, double width) {
    return {{0.0, 0.0, width}, {length / 2.0, 0.0, width}, {length, 0.0, width}};
}

} // namespace

TEST(DabPlacement, StepsBySpacingTimesDabSize) {
    // Starts with four stale dabs, which placement has to clear.
    std::vector<Dab> dabs(4);
    placeDabsAlongChains(dabs, {line(10.0, 2.0)}, spacedBrush(0.5, 1.0));
    // The step is 0.5 * 2 = 1, so a length of 10 gives ten steps plus the dab at the start.
    ASSERT_EQ(dabs.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_NEAR(dabs[i].x, i, 1e-5);
        EXPECT_NEAR(dabs[i].arcFrac, i / 10.0, 1e-6);
        EXPECT_EQ(dabs[i].stampIndex, float(i));
        EXPECT_EQ(dabs[i].subIdx, float(i));
        EXPECT_EQ(dabs[i].tipDiameter, 2.0f);
        EXPECT_EQ(dabs[i].tangentDeg, 0.0f);
        EXPECT_EQ(dabs[i].zero, 0);
    }
}

TEST(DabPlacement, DegenerateChains) {
    std::vector<Dab> dabs;
    // One chain has a single sample and the other no length. Neither has a direction to follow, so
    // no dab is laid.
    placeDabsAlongChains(dabs, {{{1.0, 1.0, 4.0}}, {{2.0, 2.0, 4.0}, {2.0, 2.0, 4.0}}},
                         spacedBrush(0.5, 1.0));
    EXPECT_TRUE(dabs.empty());
    // A width of 0 still steps by a quarter pixel.
    placeDabsAlongChains(dabs, {line(1.0, 0.0)}, spacedBrush(0.5, 1.0));
    // 1 / 0.25 gives four steps plus the start. This minimum step keeps a zero width from looping
    // without advancing.
    EXPECT_EQ(dabs.size(), 5u);
    StrokeBrushSettings odd = spacedBrush(0.5, 1.0);
    // NaN spacing leaves only the first dab instead of filling the line or never ending.
    odd.setOverride(BrushSetting::Spacing, std::numeric_limits<double>::quiet_NaN());
    placeDabsAlongChains(dabs, {line(100.0, 2.0)}, odd);
    EXPECT_EQ(dabs.size(), 1u);
}

TEST(DabPlacement, SeveralDabsPerStepShareTheirStep) {
    std::vector<Dab> dabs;
    placeDabsAlongChains(dabs, {line(2.0, 2.0)}, spacedBrush(1.0, 1.0, 3));
    // The step is 1 * 2 = 2 on a line of length 2, so there are two steps, at 0 and 2, with three
    // dabs each.
    ASSERT_EQ(dabs.size(), 6u);
    for (std::size_t i = 0; i < dabs.size(); ++i) {
        EXPECT_EQ(dabs[i].subIdx, float(i));
        EXPECT_EQ(dabs[i].stampIndex, float(i / 3));
        // Integer division finds the first dab of the step: for i = 5, 5 / 3 * 3 = 3.
        EXPECT_EQ(dabs[i].x, dabs[i / 3 * 3].x);
    }
}

TEST(DabPlacement, DirectionsAndCoincidentSamples) {
    // Down the screen, then a repeated sample, then right.
    const SampleChain chain = {{0, 0, 1}, {0, 4, 1}, {0, 4, 1}, {4, 4, 1}};
    std::vector<Dab> dabs;
    placeDabsAlongChains(dabs, {chain}, spacedBrush(1.0, 1.0));
    // The path is 4 down and 4 right with a step of 1: eight steps plus the start. The repeated
    // sample adds no length.
    ASSERT_EQ(dabs.size(), 9u);
    // Angles grow counter-clockwise as seen on the screen, while y grows downwards, so down is 270
    // and not 90.
    EXPECT_EQ(dabs[0].tangentDeg, 270.0f);
    EXPECT_EQ(dabs[4].y, 4.0f);
    EXPECT_EQ(dabs[4].tangentDeg, 270.0f); // the coincident pair takes the segment before
    EXPECT_EQ(dabs[5].tangentDeg, 0.0f);
    EXPECT_NEAR(dabs[8].x, 4.0f, 1e-5);
    // Two chains: steps count per chain.
    placeDabsAlongChains(dabs, {line(1.0, 1.0), line(1.0, 1.0)}, spacedBrush(1.0, 1.0));
    ASSERT_EQ(dabs.size(), 4u);
    // The third dab starts the second chain, so its step number is back at 0.
    EXPECT_EQ(dabs[2].stampIndex, 0.0f);
}

// Drawn polylines lay their dabs along the points alone: the same dabs as
// along every sample of every piece, where the widths cross the floor too.
TEST(DabPlacement, APolylinesPointsLayTheDabsOfAllItsSamples) {
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        std::vector<double> pressures;
    };
    std::vector<Case> cases;
    // Pressure swings between 0.01 and 0.99, so the width drops to its floor and rises again many
    // times along the stroke.
    Case wave{"wave with the pressure through the floor", {}, {}};
    for (int i = 0; i < 600; ++i) {
        wave.points.emplace_back(-300 + i * 0.8, 120 * std::sin(i / 40.0));
        wave.pressures.push_back(0.5 + 0.49 * std::sin(i / 17.0));
    }
    cases.push_back(wave);
    // The repeated point makes a piece without length, and the jumps in pressure put the crossing
    // of the width floor inside a piece.
    cases.push_back({"corners, a repeated point and sharp pressure changes",
                     {{0, 0}, {10, 0}, {10, 0}, {10, 12}, {-5, 3}, {-5, 3.5}},
                     {0.2, 0.9, 0.3, 0.3, 1.0, 0.01}});
    cases.push_back(
        {"long pieces, measured into many steps", {{0, 0}, {200, 50}, {-100, 80}}, {0.1, 1, 0.4}});
    for (const int brushIndex : {100, 102}) {
        const StrokeBrushSettings brush(brushIndex);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", brush " << brushIndex);
            Figure figure;
            figure.thickness = 6;
            figure.brush = brush;
            DrawingStroke stroke = drawingStrokeFromPolyline(c.points, c.pressures);
            stroke.setThickness(6);
            DrawingRenderOptions all;
            all.minWidthEnabled = true;
            DrawingRenderOptions ends = all;
            // Both runs keep the minimum width and differ only in this option, which yields the
            // shorter chain.
            ends.fastStraight = true;
            const SampleChain every =
                drawingStrokeRenderGeometry(figure, stroke, 0, nullptr, nullptr, all);
            const SampleChain few =
                drawingStrokeRenderGeometry(figure, stroke, 0, nullptr, nullptr, ends);
            // Makes sure that the two chains really differ; otherwise comparing their dabs would
            // prove nothing.
            EXPECT_LT(few.size(), every.size());
            for (const StrokeSample& sample : every)
                EXPECT_GE(sample.width, 0.5);
            std::vector<Dab> expected;
            std::vector<Dab> dabs;
            placeDabsAlongChains(expected, {every}, brush);
            placeDabsAlongChains(dabs, {few}, brush);
            // An ASSERT, since the loop reads both lists with the same index.
            ASSERT_EQ(dabs.size(), expected.size());
            for (std::size_t i = 0; i < dabs.size(); ++i) {
                EXPECT_NEAR(dabs[i].x, expected[i].x, 1e-3) << i;
                EXPECT_NEAR(dabs[i].y, expected[i].y, 1e-3) << i;
                EXPECT_NEAR(dabs[i].tipDiameter, expected[i].tipDiameter, 1e-4) << i;
                // Directions may lie on either side of 0: 359.9996 and 0.0002 differ by 359.9994
                // as numbers but by only 0.0006 as a turn, so the smaller way round counts.
                const double turn = std::abs(dabs[i].tangentDeg - expected[i].tangentDeg);
                EXPECT_LT(std::min(turn, 360 - turn), 1e-3) << i;
                EXPECT_EQ(dabs[i].stampIndex, expected[i].stampIndex) << i;
                EXPECT_EQ(dabs[i].subIdx, expected[i].subIdx) << i;
                EXPECT_NEAR(dabs[i].arcFrac, expected[i].arcFrac, 1e-6) << i;
            }
        }
    }
}
