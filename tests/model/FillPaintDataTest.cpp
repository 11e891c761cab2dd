/*
 * Pins the defaults of FillPaintData and its texture settings, and checks with a table how
 * normalizeMode fits the paint mode to the number of stops.
 */
#include "model/FillPaintData.h"

#include <gtest/gtest.h>

TEST(FillPaintDataTest, Defaults) {
    const FillPaintData fill;
    EXPECT_EQ(fill.paint, GradientData::fromColor(QColor(0, 0, 0, 255)));
    EXPECT_EQ(fill.paintMode, 0);
    const FillTextureSettings& t = fill.texture;
    EXPECT_EQ(t.textureId, 0);
    EXPECT_EQ(t.scale, 128.0);
    EXPECT_EQ(t.scaleX, 1.0);
    EXPECT_EQ(t.scaleY, 1.0);
    EXPECT_EQ(t.rotation, 0.0);
    EXPECT_FALSE(t.tintWithFillColor);
    EXPECT_EQ(t.brightness, 1.0);
    EXPECT_EQ(t.contrast, 1.0);
    EXPECT_EQ(t.saturation, 1.0);
    EXPECT_EQ(t.strength, 1.0);
}

struct ModeCase {
    int mode;
    int stops;
    int expected;
};

class FillPaintModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(FillPaintModeTest, NormalizeMode) {
    const ModeCase c = GetParam();
    FillPaintData fill;
    // The default paint already holds a stop, so it is cleared to make the count exactly c.stops.
    fill.paint.stops.clear();
    for (int i = 0; i < c.stops; ++i)
        fill.paint.stops.push_back({i / 2.0, QColor(i * 100, 0, 0)});
    fill.paintMode = c.mode;
    fill.normalizeMode();
    EXPECT_EQ(fill.paintMode, c.expected);
}

// Mode 2 turns into 1 with two stops and into 0 with one or none. Mode 1 stays with two or more
// and otherwise drops to 0. The rows for 0, 5 and -1 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Table, FillPaintModeTest,
                         ::testing::Values(ModeCase{2, 2, 1}, ModeCase{2, 1, 0}, ModeCase{2, 0, 0},
                                           ModeCase{1, 1, 0}, ModeCase{1, 0, 0}, ModeCase{1, 3, 1},
                                           ModeCase{0, 2, 0}, ModeCase{5, 1, 5},
                                           ModeCase{-1, 2, -1}));
