/*
 * Pins down the shape of the timing presets as chains of cubic points, and which of them the path
 * timing box offers. A chain has 3n + 1 points, a knot at every third index with two handles
 * between, and runs from x = -40 to 1040 around the curve proper on 0 to 1000.
 */
#include "core/frames/Interpolation.h"
#include "core/frames/SpeedCurves.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(SpeedCurves, LinearAndHoldCurves) {
    const QList<QPointF> linear{{-40, 0}, {-20, 0},      {-20, 0},     {0, 0},       {330, 330},
                                {670, 670}, {1000, 1000}, {1020, 1000}, {1020, 1000}, {1040, 1000}};
    EXPECT_EQ(timingCurveForPreset(Linear), linear);
    // Values with no curve of their own fall back to linear, while the negative -3 gives the hold
    // curve.
    EXPECT_EQ(timingCurveForPreset(16), linear);
    EXPECT_EQ(timingCurveForPreset(40), linear);
    const QList<QPointF> hold = timingCurveForPreset(Hold);
    EXPECT_EQ(timingCurveForPreset(-3), hold);
    for (const QPointF& point : hold)
        EXPECT_EQ(point.y(), 0.0);
    EXPECT_EQ(hold.front().x(), -40.0);
    EXPECT_EQ(hold.back().x(), 1040.0);
}

TEST(SpeedCurves, SteppedHasFlatTangentsAtNineKnots) {
    const QList<QPointF> stepped = timingCurveForPreset(Stepped);
    // 31 points are ten cubics with eleven knots: nine on the curve, at indices 3 to 27, and one
    // beyond either end.
    ASSERT_EQ(stepped.size(), 31);
    EXPECT_EQ(stepped[3], QPointF(0, 0));
    EXPECT_DOUBLE_EQ(stepped[4].y(), 0.0) << "outgoing control level with its knot";
    EXPECT_DOUBLE_EQ(stepped[4].x(), 0.35 * 249);
    EXPECT_EQ(stepped[27], QPointF(1000, 1000));
}

TEST(SpeedCurves, PresetKnotsAreApart) {
    for (const int preset : {BounceOut, ElasticOut, Shake}) {
        // Two nearly equal values and one above 1 are passed in, and neighbouring knots must still
        // be 0.1 apart.
        const std::vector<QPointF> knots = presetKnots(preset, 96, {0.5, 0.50001, 2.0});
        ASSERT_GE(knots.size(), 2u);
        EXPECT_EQ(knots.front().x(), 0.0);
        EXPECT_EQ(knots.back().x(), 1000.0);
        for (std::size_t i = 1; i < knots.size(); ++i)
            EXPECT_GE(knots[i].x() - knots[i - 1].x(), 0.1) << "preset " << preset;
    }
    const QList<QPointF> bounce = timingCurveForPreset(BounceOut);
    EXPECT_EQ((bounce.size() - 4) % 3, 0);
    EXPECT_EQ(bounce.back(), QPointF(1040, 1000));
}

TEST(SpeedCurves, ComboOffersTheCurvePresetsAndCustom) {
    QComboBox box;
    // The old item must go: twelve presets and Custom, whose data is -1, make 13.
    box.addItem(QStringLiteral("stale"));
    fillPathTimingPresetCombo(&box);
    ASSERT_EQ(box.count(), 13);
    EXPECT_EQ(box.itemData(12).toInt(), -1);
    EXPECT_EQ(box.itemText(12), QStringLiteral("Custom"));
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(isPathTimingPreset(box.itemData(i).toInt()));
    for (const QString hidden : {"Back Out", "Back In", "Back In and Out", "Elastic Out", "Wiggle"})
        EXPECT_EQ(box.findText(hidden), -1) << hidden.toStdString();
    fillPathTimingPresetCombo(nullptr);
    for (const auto& [preset, offered] :
         {std::pair{9, false}, {16, false}, {15, true}, {-1, false}, {13, true}, {12, false}})
        EXPECT_EQ(isPathTimingPreset(preset), offered) << preset;
}
