/*
 * Checks the geometry of one cubic piece whose width varies with pressure: its width, its
 * sampling, the shortcuts that replace a QPainterPath, and hits by an eraser circle or region. The
 * width tests come first because the hit tests rest on width: the eraser hits once it comes within
 * half the ink's width of the piece. Every test builds its own pieces, so none depends on another.
 * Where context, figure and utilities are null, pressure alone shapes the width.
 */
#include "geometry/EraserCircle.h"
#include "geometry/StrokeWidthContext.h"
#include "geometry/ThickCubicGeometry.h"
#include "geometry/Utilities.h"

#include "FigureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using fixtures::figureAt;
using fixtures::limb;

namespace {

// Symmetric bulge with its chord on y = 0. At t = 0.5 its height is (0 + 300 + 300 + 0) / 8 = 75,
// which the circle table relies on.
ThickCubic arch() {
    ThickCubic c;
    c.p0 = {0, 0};
    c.cp1 = {0, 100};
    c.cp2 = {100, 100};
    c.p3 = {100, 0};
    return c;
}

// At t = 0.5 the pressures 0, 0, 1, 1 blend to (0 + 0 + 3 + 1) / 8 = 0.5, so base width 10 gives
// 5. At t = 0 the product is 0 and the lower limit of 0.5 shows instead.
TEST(ThickCubicWidth, PressureBlendAndFloor) {
    ThickCubic c = fixtures::straightPiece({0, 0}, {100, 0});
    c.pressure0 = 0;
    c.pressureCp1 = 0;
    c.pressureCp2 = 1;
    c.pressure1 = 1;
    EXPECT_DOUBLE_EQ(widthAt(c, 10, 0, nullptr, nullptr), 0.5);
    EXPECT_DOUBLE_EQ(widthAt(c, 10, 0.5, nullptr, nullptr), 5);
    EXPECT_DOUBLE_EQ(widthAt(c, 10, 3, nullptr, nullptr), 10); // t clamped
    EXPECT_DOUBLE_EQ(c.maxPressure(), 1);
    c.pressure1 = -4;
    c.pressureCp2 = -4;
    EXPECT_DOUBLE_EQ(widthAt(c, 10, 1, nullptr, nullptr), 0.5); // pressure floored at 0
}

// The largest of the nine samples along the piece, whatever shape its pressure takes.
TEST(ThickCubicWidth, MaxPressureIsTheLargestSample) {
    // The hump reaches (0.2 + 4.2 + 4.2 + 0.2) / 8 = 1.1 at k = 4, above its ends but below its
    // controls, so neither of those can stand in for the samples.
    const std::array<std::array<double, 4>, 6> profiles{{
        {0.2, 0.4, 0.6, 0.8},     // rising, controls at the thirds
        {0.9, 0.7, 0.5, 0.3},     // falling
        {0.5, 0.5, 0.5, 0.5},     // flat
        {0.2, 1.4, 1.4, 0.2},     // a hump above both ends
        {0.8, -0.6, 0.1, 0.6},    // a dip below both ends
        {-0.4, -0.2, -0.3, -0.1}, // below zero: floored
    }};
    for (const auto& q : profiles) {
        ThickCubic c = fixtures::straightPiece({0, 0}, {10, 0});
        c.pressure0 = q[0];
        c.pressureCp1 = q[1];
        c.pressureCp2 = q[2];
        c.pressure1 = q[3];
        // Starting at 0 makes 0 the expected value for the profile that is negative throughout.
        double sampled = 0.0;
        for (int k = 0; k <= 8; ++k)
            sampled = std::max(sampled, c.pressureAt(k / 8.0));
        EXPECT_NEAR(c.maxPressure(), sampled, 1e-12) << q[0] << " " << q[1] << " " << q[3];
    }
}

// The taper factor multiplies the width: 0.5 at the middle turns 10 into 5, while the start keeps
// 10.
TEST(ThickCubicWidth, TaperedSegmentShapesTheWidth) {
    Segment s = limb(1, -1, 100, 0);
    s.setTaperMiddle(0.5);
    const Figure f = figureAt({0, 0}, {s});
    const StrokeWidthContext context{&f.segments[0], nullptr, &f, false};
    const Utilities* u = &Utilities::instance();
    const ThickCubic c = fixtures::straightPiece({0, 0}, {100, 0});
    EXPECT_NEAR(widthAt(c, 10, 0.5, &context, u), 5, 1e-9);
    EXPECT_NEAR(widthAt(c, 10, 0, &context, u), 10, 1e-9);
    EXPECT_NEAR(maxWidth(c, 10, &context, &f, u), 10, 1e-9);
    // The figure may come separately from the context.
    const StrokeWidthContext noFigure{&f.segments[0], nullptr, nullptr, false};
    EXPECT_NEAR(maxWidth(c, 4, &noFigure, &f, u), 4, 1e-9);
    EXPECT_DOUBLE_EQ(maxWidth(c, 0, nullptr, nullptr, nullptr), 0.5);
}

// The count is length over step, held between 8 and 96: 1000 / 2 = 500 becomes 96, 10 / 2 = 5
// becomes 8, and 300 / 5 = 60 passes through. A piece without length still gets 8.
TEST(ThickCubicSampling, StepCountWithinLimits) {
    EXPECT_EQ(sampleCount(fixtures::straightPiece({0, 0}, {1000, 0}), 2), 96);
    EXPECT_EQ(sampleCount(fixtures::straightPiece({0, 0}, {10, 0}), 2), 8);
    EXPECT_EQ(sampleCount(fixtures::straightPiece({0, 0}, {300, 0}), 5), 60);
    EXPECT_EQ(sampleCount(fixtures::straightPiece({0, 0}, {300, 0}), 0.1), 96); // step at least 1
    EXPECT_EQ(sampleCount(ThickCubic(), 2), 8);
    const QPainterPath path = cubicPath(arch());
    // One move plus one curve, which QPainterPath stores as three elements.
    EXPECT_EQ(path.elementCount(), 4);
    EXPECT_EQ(path.elementAt(0), QPointF(0, 0));
}

// The shortcuts stand in for the painter path of the piece: the same box, the
// same points at every parameter, and a length bound that never undercuts it.
struct PathShortcutCase {
    const char* name;
    ThickCubic cubic;
};

ThickCubic piece(QPointF p0, QPointF cp1, QPointF cp2, QPointF p3) {
    ThickCubic c;
    c.p0 = p0;
    c.cp1 = cp1;
    c.cp2 = cp2;
    c.p3 = p3;
    return c;
}

TEST(ThickCubicPathShortcuts, MatchThePainterPath) {
    const PathShortcutCase cases[] = {
        {"drawn polyline piece", fixtures::straightPiece({3.25, -1.5}, {4.05, -0.9})},
        {"long straight piece", fixtures::straightPiece({0, 0}, {-250, 40})},
        {"arch, controls outside the ends' box", arch()},
        {"S curve", piece({0, 0}, {40, -30}, {-10, 60}, {30, 30})},
        {"loop", piece({0, 0}, {60, 40}, {-30, 40}, {30, 0})},
        {"controls inside the box, curved", piece({0, 0}, {9, 1}, {1, 9}, {10, 10})},
        {"vertical", fixtures::straightPiece({5, 0}, {5, 12})},
        {"point", piece({7, 7}, {7, 7}, {7, 7}, {7, 7})},
    };
    for (const PathShortcutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = cubicPath(c.cubic);
        const QRectF box = cubicBounds(c.cubic);
        const QRectF expected = path.boundingRect();
        EXPECT_NEAR(box.left(), expected.left(), 1e-9);
        EXPECT_NEAR(box.top(), expected.top(), 1e-9);
        EXPECT_NEAR(box.right(), expected.right(), 1e-9);
        EXPECT_NEAR(box.bottom(), expected.bottom(), 1e-9);
        for (int i = 0; i <= 16; ++i) {
            const QPointF p = cubicPathPointAt(c.cubic, i / 16.0);
            const QPointF q = path.pointAtPercent(i / 16.0);
            EXPECT_NEAR(p.x(), q.x(), 1e-9) << i;
            EXPECT_NEAR(p.y(), q.y(), 1e-9) << i;
        }
        for (double limit : {1.0, 10.0, 31.5, 100.0, 1000.0}) {
            // Only a true answer is a promise. False may just mean that the bound could not show
            // the piece to be short, so nothing is checked then.
            if (cubicShorterThan(c.cubic, limit)) {
                EXPECT_LT(path.length(), limit) << limit;
            }
        }
    }
    // These two keep the bound useful: a clearly short piece must be recognised, and 40 must not
    // pass for less than 31.5.
    EXPECT_TRUE(cubicShorterThan(fixtures::straightPiece({0, 0}, {0.8, 0}), 31.5));
    EXPECT_FALSE(cubicShorterThan(fixtures::straightPiece({0, 0}, {40, 0}), 31.5));
}

// One row of the table. The name also becomes the GoogleTest name, so it must be unique and hold
// only letters, digits and underscores.
struct CircleCase {
    const char* name;
    QPointF centre;
    double radius;
    double width;
    bool hits;
};

class ThickCubicHitsCircle : public ::testing::TestWithParam<CircleCase> {};

TEST_P(ThickCubicHitsCircle, ReachesTheInk) {
    const CircleCase& c = GetParam();
    // The first letter of the name picks the shape: s for the straight piece, anything else for
    // the arch. Renaming a row can change what it tests.
    const ThickCubic cubic = c.name[0] == 's' ? fixtures::straightPiece({0, 0}, {100, 0}) : arch();
    EXPECT_EQ(
        hitsCircle(cubic, EraserCircle(c.centre, c.radius), c.width, nullptr, nullptr, nullptr),
        c.hits);
}

// The reach is the radius plus half the width, that half being at least 0.5, and the limit itself
// counts as a hit. For s_middle it is 2 + 8 / 2 = 6, so y = 6 hits and 6.1 misses.
INSTANTIATE_TEST_SUITE_P(
    Table, ThickCubicHitsCircle,
    ::testing::Values(CircleCase{"s_zero_radius_at_p0", {0, 0}, 0, 0, true},
                      CircleCase{"s_half_pixel_reach", {0, 0.5}, 0, 0, true},
                      CircleCase{"s_beyond_reach", {0, 0.51}, 0, 0, false},
                      CircleCase{"s_middle", {50, 6}, 2, 8, true},
                      CircleCase{"s_near_miss", {50, 6.1}, 2, 8, false},
                      // Off the chord but on the arch's bulge: found by the samples.
                      CircleCase{"a_bulge", {50, 75}, 1, 2, true},
                      CircleCase{"a_inside_the_arch", {50, 40}, 3, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Width 10 puts ink from y = -5 to 5: the region starting at 4 overlaps it, the one starting at 6
// does not.
TEST(ThickCubicHitsPath, RegionAgainstTheStrokedPiece) {
    const ThickCubic c = fixtures::straightPiece({0, 0}, {100, 0});
    QPainterPath touching;
    touching.addRect(40, 4, 10, 10);
    QPainterPath apart;
    apart.addRect(40, 6, 10, 10);
    EXPECT_TRUE(hitsPath(c, touching, 10, nullptr, nullptr, nullptr));
    EXPECT_FALSE(hitsPath(c, apart, 10, nullptr, nullptr, nullptr));
    EXPECT_FALSE(hitsPath(c, QPainterPath(), 10, nullptr, nullptr, nullptr));
    QPainterPath beyondTheEnd;
    beyondTheEnd.addRect(103, -1, 2, 2);
    EXPECT_TRUE(hitsPath(c, beyondTheEnd, 10, nullptr, nullptr, nullptr)); // round cap
}

} // namespace
