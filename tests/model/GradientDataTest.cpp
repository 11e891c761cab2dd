/*
 * Checks GradientData, a list of positioned colour stops with a type, an angle and a direction
 * code that follows from those two. Most rules meet in normalize, which brings stops, type and
 * angle into range and works out the direction again. Code that writes the fields directly needs
 * that call, whereas the setters adjust the related fields themselves. The remaining tests sample
 * colours, compare paints with a tolerance and build brushes.
 */
#include "model/GradientData.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes the fields without normalising, so unsorted or out-of-range input reaches the test as
// given. The direction keeps its default of 0 whatever angle is passed.
GradientData paintOf(std::vector<GradientStop> stops, int type = 0, double angle = 90.0) {
    GradientData paint;
    paint.stops = std::move(stops);
    paint.type = type;
    paint.angle = angle;
    return paint;
}

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);

} // namespace

TEST(GradientDataTest, DefaultAndSolidPaints) {
    const GradientData paint;
    ASSERT_EQ(paint.stops.size(), 1u);
    EXPECT_EQ(paint.stops[0].position, 0.0);
    EXPECT_EQ(paint.stops[0].color, QColor(255, 255, 255, 255));
    EXPECT_EQ(paint.type, 0);
    EXPECT_EQ(paint.angle, 90.0);
    EXPECT_EQ(paint.direction, 0);
    EXPECT_FALSE(paint.isGradient());

    const GradientData solid = GradientData::fromColor(red);
    ASSERT_EQ(solid.stops.size(), 1u);
    EXPECT_EQ(solid.firstColor(), red);
    EXPECT_EQ(solid.lastColor(), red);

    // With no stops, both getters and colorAt fall back to opaque white instead of reading from an
    // empty list.
    GradientData empty;
    empty.stops.clear();
    EXPECT_EQ(empty.firstColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(empty.lastColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(empty.colorAt(0.5), QColor(255, 255, 255, 255));
}

TEST(GradientDataTest, NormalizeBringsStopsIntoShape) {
    GradientData empty = paintOf({});
    empty.normalize();
    ASSERT_EQ(empty.stops.size(), 1u);
    EXPECT_EQ(empty.stops[0].position, 0.0);
    EXPECT_EQ(empty.stops[0].color, QColor(255, 255, 255, 255));

    // Near-equal positions merge; the later colour wins, the first position stays.
    GradientData close = paintOf({{0.3, red}, {0.3000005, blue}});
    close.normalize();
    ASSERT_EQ(close.stops.size(), 1u);
    EXPECT_EQ(close.stops[0].position, 0.3);
    EXPECT_EQ(close.stops[0].color, blue);

    GradientData scattered = paintOf({{0.8, red}, {-0.5, green}, {1.7, blue}});
    // Positions are clamped to 0..1 and sorted, and each colour travels with its stop: -0.5
    // becomes 0, 1.7 becomes 1, and red at 0.8 moves from first to middle.
    scattered.normalize();
    ASSERT_EQ(scattered.stops.size(), 3u);
    EXPECT_EQ(scattered.stops[0].position, 0.0);
    EXPECT_EQ(scattered.stops[0].color, green);
    EXPECT_EQ(scattered.stops[1].position, 0.8);
    EXPECT_EQ(scattered.stops[1].color, red);
    EXPECT_EQ(scattered.stops[2].position, 1.0);
    EXPECT_EQ(scattered.stops[2].color, blue);

    GradientData invalid = paintOf({{0.0, QColor()}, {1.0, red}});
    invalid.normalize();
    EXPECT_EQ(invalid.stops[0].color, QColor(255, 255, 255, 255));

    // A solid paint's one stop is brought into shape too.
    GradientData lone = paintOf({{1.7, QColor()}});
    lone.normalize();
    ASSERT_EQ(lone.stops.size(), 1u);
    EXPECT_EQ(lone.stops[0].position, 1.0);
    EXPECT_EQ(lone.stops[0].color, QColor(255, 255, 255, 255));

    // Positions that are not numbers (a damaged file) must not upset sorting.
    GradientData nan = paintOf({{0.5, red}, {std::nan(""), blue}});
    // NaN compares false with every number, which breaks the ordering std::sort depends on, so it
    // has to be replaced before sorting. It becomes 0 and therefore lands ahead of 0.5.
    nan.normalize();
    ASSERT_EQ(nan.stops.size(), 2u);
    EXPECT_EQ(nan.stops[0].position, 0.0);
    EXPECT_EQ(nan.stops[0].color, blue);
}

// The first two members are the input; normalizedAngle, type2 and direction are what normalize
// must produce from them.
struct AngleCase {
    int type;
    double angle;
    double normalizedAngle;
    int type2;
    int direction;
};

class GradientAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(GradientAngleTest, NormalizeWrapsAngleAndDerivesDirection) {
    const AngleCase c = GetParam();
    GradientData paint = paintOf({{0.0, red}}, c.type, c.angle);
    // No row expects 5, so a pass means that normalize worked the direction out and did not just
    // leave it.
    paint.direction = 5;
    paint.normalize();
    EXPECT_DOUBLE_EQ(paint.angle, c.normalizedAngle);
    EXPECT_EQ(paint.type, c.type2);
    EXPECT_EQ(paint.direction, c.direction);
    // Gets the angle as given, not the wrapped one, so directionOf must itself cope with negative,
    // oversized and non-finite angles.
    EXPECT_EQ(GradientData::directionOf(c.type2, c.angle), c.direction);
}

// Linear paints take the code of the nearest quarter turn: 90 gives 0, 270 gives 1, 0 gives 2 and
// 180 gives 3. Distance runs round the circle, so 350 is 10 away from 0 and gives 2. Radial paints
// give 4. Types are clamped to 0..1, and NaN or infinity becomes angle 0. In a double, -1e-20 +
// 360 rounds to exactly 360, so wrapping by addition alone would leave the range; the result must
// be 0.
INSTANTIATE_TEST_SUITE_P(
    Table, GradientAngleTest,
    ::testing::Values(AngleCase{0, -90.0, 270.0, 0, 1}, AngleCase{0, 450.0, 90.0, 0, 0},
                      AngleCase{0, 0.0, 0.0, 0, 2}, AngleCase{0, 180.0, 180.0, 0, 3},
                      // Ties go to the earlier of 0, 90, 180, 270.
                      AngleCase{0, 45.0, 45.0, 0, 2}, AngleCase{0, 135.0, 135.0, 0, 0},
                      AngleCase{0, 225.0, 225.0, 0, 3}, AngleCase{0, 315.0, 315.0, 0, 2},
                      AngleCase{0, 350.0, 350.0, 0, 2}, AngleCase{0, -1e-20, 0.0, 0, 2},
                      AngleCase{0, std::nan(""), 0.0, 0, 2}, AngleCase{7, 90.0, 90.0, 1, 4},
                      AngleCase{-3, 270.0, 270.0, 0, 1},
                      // The ends of the range and past them.
                      AngleCase{0, 360.0, 0.0, 0, 2}, AngleCase{0, -360.0, 0.0, 0, 2},
                      AngleCase{0, 359.5, 359.5, 0, 2}, AngleCase{0, 720.0 + 90.0, 90.0, 0, 0},
                      AngleCase{0, HUGE_VAL, 0.0, 0, 2}));

TEST(GradientDataTest, SettersOfTypeAngleAndDirection) {
    GradientData paint;
    // Codes are clamped to 0..5, where 4 and 5 both select the radial type, so 9 is stored as 5.
    // It lasts only until normalize, which derives 4 for radial paints.
    paint.setDirection(9);
    EXPECT_EQ(paint.direction, 5);
    EXPECT_EQ(paint.type, 1);
    EXPECT_EQ(paint.angle, 90.0);
    paint.normalize();
    EXPECT_EQ(paint.direction, 4);

    paint.setDirection(1);
    EXPECT_EQ(paint.type, 0);
    EXPECT_EQ(paint.angle, 270.0);
    paint.setDirection(-4);
    EXPECT_EQ(paint.direction, 0);
    EXPECT_EQ(paint.angle, 90.0);

    paint.setAngle(-180.0);
    EXPECT_EQ(paint.angle, 180.0);
    EXPECT_EQ(paint.direction, 3);
    paint.setType(3);
    EXPECT_EQ(paint.type, 1);
    EXPECT_EQ(paint.direction, 4);
    // A radial direction does not depend on the angle. A linear paint at 10 degrees would get 2.
    paint.setAngle(10.0);
    EXPECT_EQ(paint.direction, 4);

    // Radial codes keep the angle.
    GradientData radial = paintOf({{0.0, red}}, 0, 33.0);
    radial.setDirection(4);
    EXPECT_EQ(radial.angle, 33.0);
}

TEST(GradientDataTest, FromColorsSetsDirectionAndNormalizes) {
    const GradientData down = GradientData::fromColors(red, blue, 2);
    ASSERT_EQ(down.stops.size(), 2u);
    EXPECT_EQ(down.firstColor(), red);
    EXPECT_EQ(down.lastColor(), blue);
    EXPECT_EQ(down.angle, 0.0);
    EXPECT_EQ(down.direction, 2);

    // Unlike setDirection, fromColors normalises at the end, so code 5 comes out as 4. The 42
    // below goes the same way after clamping, and -1 is clamped to 0.
    const GradientData radial = GradientData::fromColors(red, blue, 5);
    EXPECT_EQ(radial.type, 1);
    EXPECT_EQ(radial.angle, 90.0);
    EXPECT_EQ(radial.direction, 4);

    EXPECT_EQ(GradientData::fromColors(red, blue, 42).direction, 4);
    EXPECT_EQ(GradientData::fromColors(red, blue, -1).direction, 0);
}

TEST(GradientDataTest, ColorAndEndColorSetters) {
    GradientData solid = GradientData::fromColor(red);
    // A single stop has no separate end to recolour, so a second one is added at 1.0. With three
    // stops, as below, only the last colour changes and the count stays.
    solid.setEndColor(blue);
    ASSERT_EQ(solid.stops.size(), 2u);
    EXPECT_EQ(solid.stops[0].position, 0.0);
    EXPECT_EQ(solid.stops[0].color, red);
    EXPECT_EQ(solid.stops[1].position, 1.0);
    EXPECT_EQ(solid.stops[1].color, blue);

    GradientData three = paintOf({{0.0, red}, {0.5, green}, {1.0, blue}});
    three.setEndColor(red);
    EXPECT_EQ(three.stops.size(), 3u);
    EXPECT_EQ(three.lastColor(), red);
    three.setColor(blue);
    EXPECT_EQ(three.firstColor(), blue);
    EXPECT_EQ(three.stops.size(), 3u);

    GradientData empty = paintOf({});
    empty.setColor(green);
    ASSERT_EQ(empty.stops.size(), 1u);
    EXPECT_EQ(empty.firstColor(), green);

    GradientData replaced;
    // The stops are sorted on the way in, so blue at 0.1 becomes the first colour although it was
    // passed second.
    replaced.setStops({{0.9, red}, {0.1, blue}});
    EXPECT_EQ(replaced.firstColor(), blue);
    EXPECT_EQ(replaced.lastColor(), red);
}

struct ColorAtCase {
    QColor from;
    QColor to;
    double t;
    QColor expected;
};

class GradientColorAtTest : public ::testing::TestWithParam<ColorAtCase> {};

TEST_P(GradientColorAtTest, SamplesBetweenStops) {
    const ColorAtCase c = GetParam();
    const GradientData paint = paintOf({{0.0, c.from}, {1.0, c.to}});
    EXPECT_EQ(paint.colorAt(c.t), c.expected);
}

// Halfway from 0 to 255 is 127.5, which rounds up to 128. Alpha is mixed like any other channel
// and does not scale the colours: the second row gives red 128 with alpha 128. Positions 1.5 and
// -1 take the colour of the nearer end. A quarter of 200 and 100 gives 50 and 25.
INSTANTIATE_TEST_SUITE_P(
    Table, GradientColorAtTest,
    ::testing::Values(
        ColorAtCase{QColor(0, 0, 0), QColor(255, 255, 255), 0.5, QColor(128, 128, 128, 255)},
        ColorAtCase{QColor(0, 0, 0, 0), QColor(255, 0, 0, 255), 0.5, QColor(128, 0, 0, 128)},
        ColorAtCase{QColor(0, 0, 0), QColor(255, 255, 255), 1.5, QColor(255, 255, 255)},
        ColorAtCase{QColor(0, 0, 0), QColor(255, 255, 255), -1.0, QColor(0, 0, 0)},
        ColorAtCase{QColor(0, 0, 0), QColor(200, 100, 0), 0.25, QColor(50, 25, 0)}));

TEST(GradientDataTest, ColorAtInnerStopsAndEnds) {
    // Green and blue are only 1e-7 apart and stay separate, since nothing normalises this paint.
    // The sample at 0.5 lies (0.5 - 0.25) / 0.5 = 0.5 of the way from red to green.
    const GradientData paint = paintOf({{0.25, red}, {0.75, green}, {0.7500001, blue}, {0.8, red}});
    EXPECT_EQ(paint.colorAt(0.1), red);
    EXPECT_EQ(paint.colorAt(0.5), mixColors(red, green, 0.5));
    // Within 1e-6 of a stop counts as reaching it.
    EXPECT_EQ(paint.colorAt(0.75000005), green);
    EXPECT_EQ(paint.colorAt(0.9), red);
    EXPECT_EQ(GradientData::fromColor(blue).colorAt(0.7), blue);
}

TEST(GradientDataTest, EqualityIgnoresDirectionAndUsesTolerance) {
    GradientData a = paintOf({{0.0, red}, {1.0, blue}});
    GradientData b = a;
    // The direction follows from type and angle, so a stale code must not make two equal paints
    // differ.
    b.direction = 3;
    EXPECT_EQ(a, b);

    b.angle = a.angle + 5e-7;
    EXPECT_EQ(a, b);
    b.angle = a.angle + 2e-6;
    EXPECT_NE(a, b);

    b = a;
    b.stops[1].position = 1.0 - 5e-7;
    EXPECT_EQ(a, b);
    // The position is still 5e-7 off, which was just accepted, so the colour alone makes the
    // paints unequal.
    b.stops[1].color = green;
    EXPECT_NE(a, b);

    b = a;
    b.type = 1;
    EXPECT_NE(a, b);
    b = a;
    b.stops.pop_back();
    EXPECT_NE(a, b);
}

TEST(GradientDataTest, MoveLeavesSourceWithoutStops) {
    GradientData source = paintOf({{0.0, red}, {1.0, blue}});
    // The source gives up its list of stops, so it would now answer colour queries with the white
    // fallback until it is given new ones.
    const GradientData target = std::move(source);
    EXPECT_EQ(target.stops.size(), 2u);
    EXPECT_TRUE(source.stops.empty()); // NOLINT(bugprone-use-after-move)
}

TEST(GradientDataTest, BrushGeometry) {
    EXPECT_EQ(GradientData::fromColor(red).toBrush(QRectF(0, 0, 10, 10)).color(), red);

    GradientData radial = paintOf({{0.0, red}, {1.0, blue}}, 1);
    const QBrush radialBrush = radial.toBrush(QRectF(0, 0, 100, 40));
    ASSERT_EQ(radialBrush.style(), Qt::RadialGradientPattern);
    const auto* rg = static_cast<const QRadialGradient*>(radialBrush.gradient());
    // The corners lie about 53.9 from the centre (50, 20), so a radius of 65 reaches past them and
    // the last colour is not met inside the rectangle.
    EXPECT_DOUBLE_EQ(rg->radius(), 65.0);
    EXPECT_EQ(rg->center(), QPointF(50, 20));

    // The direction is still 0, the code for 90 degrees, yet the line below runs horizontally: the
    // brush follows the angle, not the code.
    GradientData linear = paintOf({{0.0, red}, {1.0, blue}}, 0, 0.0);
    const QBrush linearBrush = linear.toBrush(QRectF(0, 0, 30, 40));
    ASSERT_EQ(linearBrush.style(), Qt::LinearGradientPattern);
    const auto* lg = static_cast<const QLinearGradient*>(linearBrush.gradient());
    // The diagonal of a 30 by 40 rectangle is 50, so the line reaches 25 to either side of the
    // centre (15, 20), from x = -10 to x = 40.
    EXPECT_NEAR(lg->start().x(), 15.0 - 25.0, 1e-9);
    EXPECT_NEAR(lg->finalStop().x(), 15.0 + 25.0, 1e-9);
    EXPECT_NEAR(lg->start().y(), 20.0, 1e-9);
    EXPECT_EQ(lg->stops().size(), 2);

    // Angle 90 starts at the top.
    linear.angle = 90.0;
    const QBrush downBrush = linear.toBrush(QRectF(0, 0, 30, 40));
    const auto* down = static_cast<const QLinearGradient*>(downBrush.gradient());
    // In Qt's coordinates y grows downwards, so the smaller y is the upper end.
    EXPECT_LT(down->start().y(), down->finalStop().y());
}
