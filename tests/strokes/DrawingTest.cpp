/*
 * Feeds hand-made pointer samples into a stroke capture and compares the stored points and
 * pressures with worked-out numbers. A capture runs from beginStroke through addPoint calls to
 * finishStroke, and its two lists must stay equally long. Filtering, stabilizing, thinning and
 * pressure correction all act on that pair, so many tests start from plainDrawing(), which turns
 * some of them off. The later tests cover the tolerances derived from a precision value and the
 * polyline simplification that picks points by index.
 */
#include "strokes/Drawing.h"
#include "geometry/StrokeFitOptions.h"
#include "model/ToolId.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A capture without stabilizer or pre-smoothing, as the lasso uses it.
Drawing plainDrawing() {
    Drawing drawing;
    drawing.setStabilizer(0, 0);
    drawing.preSmoothing = false;
    return drawing;
}

// The stored range is 0.05 to 1.0. The second beginStroke starts the capture over, so its sample
// is again the one at index 0.
TEST(Drawing, StoresPressuresClamped) {
    Drawing drawing = plainDrawing();
    drawing.beginStroke(QPointF(0, 0), 0.0, 0);
    EXPECT_DOUBLE_EQ(drawing.pressures().at(0), 0.05);
    drawing.beginStroke(QPointF(0, 0), 1.7, 0);
    ASSERT_EQ(drawing.pressures().size(), 1u);
    EXPECT_DOUBLE_EQ(drawing.pressures().at(0), 1.0);
}

// The first pressure is rewritten after the fact: 1.0 followed by 0.4 is stored as 0.4, 0.4.
// Otherwise the stroke would open with a jump.
TEST(Drawing, PenPressureReplacesMousePressDefault) {
    Drawing drawing = plainDrawing();
    drawing.beginStroke(QPointF(0, 0), 1.0, 0);
    drawing.addPoint(QPointF(10, 0), 0.4, 0);
    ASSERT_EQ(drawing.pressures().size(), 2u);
    EXPECT_DOUBLE_EQ(drawing.pressures()[0], 0.4);
    EXPECT_DOUBLE_EQ(drawing.pressures()[1], 0.4);
}

// Both later samples are 1 px from the last kept point (5, 0) and under the 2 px limit, so the
// direction alone decides between them.
TEST(Drawing, DistanceFilterKeepsTurnsAndDropsShortSteps) {
    Drawing drawing = plainDrawing();
    drawing.setMinPointDistance(2.0);
    drawing.beginStroke(QPointF(0, 0), 1.0, 0);
    drawing.addPoint(QPointF(5, 0), 1.0, 0);
    drawing.addPoint(QPointF(6, 0), 1.0, 0); // 1 px further along: dropped
    EXPECT_EQ(drawing.points().size(), 2u);
    drawing.addPoint(QPointF(5, 1), 1.0, 0); // 1 px aside after a 90 degree turn: kept
    ASSERT_EQ(drawing.points().size(), 3u);
    EXPECT_EQ(drawing.points().back(), QPointF(5, 1));
}

// The requested 100 px ends up as 64 at most. A sample exactly 64 px away is kept, so reaching the
// limit is enough.
TEST(Drawing, MinPointDistanceIsClamped) {
    Drawing drawing = plainDrawing();
    drawing.setMinPointDistance(100.0);
    drawing.beginStroke(QPointF(0, 0), 1.0, 0);
    drawing.addPoint(QPointF(63, 0), 1.0, 0);
    EXPECT_EQ(drawing.points().size(), 1u);
    drawing.addPoint(QPointF(64, 0), 1.0, 0);
    EXPECT_EQ(drawing.points().size(), 2u);
}

// Below 20 samples the display shows the lowest pressure so far for the whole stroke, here the
// single 0.3 at index 5. The twentieth sample switches it to the stored values, and index 0 goes
// back to 0.6.
TEST(Drawing, DisplayPressuresShowLowestUntilSettled) {
    Drawing drawing = plainDrawing();
    drawing.beginStroke(QPointF(0, 0), 0.6, 0);
    // Steps of 3 px clear the default 2 px distance filter, so each call stores one sample.
    for (int i = 1; i < 19; ++i)
        drawing.addPoint(QPointF(3 * i, 0), i == 5 ? 0.3 : 0.6, 0);
    ASSERT_EQ(drawing.pressures().size(), 19u);
    for (double p : drawing.displayPressures())
        EXPECT_DOUBLE_EQ(p, 0.3);
    drawing.addPoint(QPointF(60, 0), 0.6, 0);
    ASSERT_EQ(drawing.pressures().size(), 20u);
    EXPECT_EQ(drawing.displayPressures(), drawing.pressures());
    EXPECT_DOUBLE_EQ(drawing.displayPressures()[0], 0.6);
}

// This correction happens during capture, without finishStroke: by the twentieth sample the
// opening 0.95 and 0.9 have come down to the 0.5 of the other 18.
TEST(Drawing, HeavyPenDownIsLoweredToTheStrokesPressure) {
    Drawing drawing = plainDrawing();
    drawing.beginStroke(QPointF(0, 0), 0.95, 0);
    drawing.addPoint(QPointF(2, 0), 0.9, 0);
    for (int i = 2; i < 20; ++i)
        drawing.addPoint(QPointF(2 * i, 0), 0.5, 0);
    const auto& pressures = drawing.pressures();
    ASSERT_EQ(pressures.size(), 20u);
    EXPECT_DOUBLE_EQ(pressures[0], 0.5);
    EXPECT_DOUBLE_EQ(pressures[1], 0.5);
}

TEST(Drawing, EndTaperRaisesLiftOffPressure) {
    Drawing drawing = plainDrawing();
    drawing.beginStroke(QPointF(0, 0), 0.8, 0);
    for (int i = 1; i < 25; ++i)
        drawing.addPoint(QPointF(3 * i, 0), 0.8, 0);
    drawing.addPoint(QPointF(75, 0), 0.05, 0);
    // Finishing at the position of the last sample adds no point, so the count stays at 1 + 24 + 1
    // = 26.
    drawing.finishStroke(QPointF(75, 0), 0.05, true, 0);
    const auto& pressures = drawing.pressures();
    ASSERT_EQ(pressures.size(), 26u);
    // The lift-off value 0.05 comes up to 0.48, which is 0.6 times the 0.8 before it.
    EXPECT_DOUBLE_EQ(pressures.back(), 0.48);
    EXPECT_DOUBLE_EQ(pressures[pressures.size() - 2], 0.8);
}

TEST(Drawing, HeavyStartIsCappedToTheBodyPressure) {
    Drawing drawing = plainDrawing();
    drawing.beginStroke(QPointF(0, 0), 0.9, 0);
    // The five samples at x = 0 to 8 carry 0.9, the other 25 carry 0.5.
    for (int i = 1; i < 30; ++i)
        drawing.addPoint(QPointF(2 * i, 0), 2 * i < 10 ? 0.9 : 0.5, 0);
    drawing.finishStroke(QPointF(58, 0), 0.5, true, 0);
    const auto& pressures = drawing.pressures();
    ASSERT_EQ(pressures.size(), 30u);
    for (double p : pressures)
        EXPECT_DOUBLE_EQ(p, 0.5);
}

// The last step doubles back: 3 px at 150 degrees from (40, 0) ends near (37.4, 1.5). That makes 1
// + 10 + 1 = 12 points, or 11 once the hook is gone.
TEST(Drawing, HookAtTheEndIsTrimmedOnlyWithPressure) {
    const double angle = 150.0 * M_PI / 180.0;
    const QPointF hookEnd(40 + 3 * std::cos(angle), 3 * std::sin(angle));
    for (bool usePressure : {true, false}) {
        Drawing drawing = plainDrawing();
        drawing.beginStroke(QPointF(0, 0), 0.7, 0);
        for (int i = 1; i <= 10; ++i)
            drawing.addPoint(QPointF(4 * i, 0), 0.7, 0);
        drawing.addPoint(hookEnd, 0.7, 0);
        drawing.finishStroke(hookEnd, 0.7, usePressure, 0);
        const auto& points = drawing.points();
        // Trimming must drop the pressure along with its point, or the lists lose their pairing.
        EXPECT_EQ(points.size(), drawing.pressures().size());
        if (usePressure) {
            ASSERT_EQ(points.size(), 11u);
            EXPECT_EQ(points.back(), QPointF(40, 0));
        } else {
            ASSERT_EQ(points.size(), 12u);
            EXPECT_EQ(points.back(), hookEnd);
        }
    }
}

TEST(Drawing, DecimationBoundsTheCaptureAndKeepsItsEnds) {
    Drawing drawing = plainDrawing();
    drawing.beginStroke(QPointF(0, 0), 1.0, 0);
    for (int i = 1; i < 2000; ++i)
        drawing.addPoint(QPointF(3 * i, 0), 1.0, 0);
    EXPECT_EQ(drawing.points().size(), 2000u);
    // Point 2001 triggers the thinning: indices 0, 2, ..., 2000 leave 1001. With an odd count the
    // newest point has an even index and survives by itself.
    drawing.addPoint(QPointF(6000, 0), 1.0, 0);
    EXPECT_EQ(drawing.points().size(), 1001u);
    EXPECT_EQ(drawing.points().size(), drawing.pressures().size());

    // The capture fills up and is thinned several times here, and both ends must hold after each
    // single call.
    for (int i = 2001; i < 7000; ++i) {
        const QPointF point(3 * i, std::sin(i));
        drawing.addPoint(point, 1.0, 0);
        ASSERT_LE(drawing.points().size(), 2001u);
        ASSERT_EQ(drawing.points().front(), QPointF(0, 0));
        ASSERT_EQ(drawing.points().back(), point);
    }
}

TEST(Drawing, DecimationOfAnEvenCaptureAppendsTheLastPoint) {
    Drawing drawing;
    drawing.setStabilizer(0, 50);
    drawing.beginStroke(QPointF(0, 0), 1.0, 0);
    for (int i = 1; i < 2000; ++i)
        drawing.addPoint(QPointF(3 * i, 0), 1.0, 0);
    // The count must sit at 2000 before finishing, so that the thinning falls into finishStroke
    // and not into an earlier addPoint.
    ASSERT_EQ(drawing.points().size(), 2000u);
    // A far final point drains 24 points at once: 2024 stored, every second kept
    // (indices 0..2022) plus the final point.
    const QPointF last(9000, 500);
    drawing.finishStroke(last, 1.0, false, 0);
    // 1012 even indices plus the appended end make 1013. Index 2023 is odd, so without appending
    // it the stroke would stop short of the pointer.
    EXPECT_EQ(drawing.points().size(), 1013u);
    EXPECT_EQ(drawing.pressures().size(), 1013u);
    EXPECT_EQ(drawing.points().front(), QPointF(0, 0));
    EXPECT_EQ(drawing.points().back(), last);
}

TEST(Drawing, CopyTakesTheCaptureOnly) {
    Drawing drawing;
    drawing.setStabilizer(1, 100);
    drawing.setMinPointDistance(10);
    drawing.beginStroke(QPointF(0, 0), 0.5, 0);
    drawing.addPoint(QPointF(100, 0), 0.5, 0);
    Drawing copy(drawing);
    EXPECT_EQ(copy.points(), drawing.points());
    EXPECT_EQ(copy.pressures(), drawing.pressures());
    // The copy has no stabilizer and the default distance filter of 2 px.
    copy.addPoint(QPointF(63, 0), 0.5, 0);
    // The copy grows while the original keeps its count, so the two do not share their lists.
    EXPECT_EQ(copy.points().size(), drawing.points().size() + 1);
}

TEST(Drawing, StabilizedStrokeEndsExactlyAtThePointer) {
    for (int kind : {0, 1}) {
        Drawing drawing;
        drawing.setStabilizer(kind, 60);
        drawing.preSmoothing = true;
        drawing.beginStroke(QPointF(0, 0), 0.5, 1000);
        quint64 time = 1000;
        for (int i = 1; i < 200; ++i) {
            time += 4167;
            drawing.addPoint(QPointF(2 * i, 20 * std::sin(i * 0.05)), 0.5, time);
        }
        const QPointF last(400, -3.5);
        drawing.finishStroke(last, 0.5, true, time + 4167);
        ASSERT_FALSE(drawing.points().empty());
        // QPointF compares with a tolerance, so x and y are checked one by one to demand the exact
        // position.
        EXPECT_EQ(drawing.points().back().x(), last.x()) << kind;
        EXPECT_EQ(drawing.points().back().y(), last.y()) << kind;
        EXPECT_EQ(drawing.points().size(), drawing.pressures().size());
    }
}

TEST(Drawing, PreSmoothingHoldsInDeadZoneAndTakesJumps) {
    Drawing drawing;
    drawing.setStabilizer(0, 0);
    drawing.preSmoothing = true;
    drawing.setMinPointDistance(2.0);
    drawing.beginStroke(QPointF(0, 0), 1.0, 0);
    drawing.addPoint(QPointF(10, 0), 1.0, 0); // first sample sets the reference
    EXPECT_EQ(drawing.points().back(), QPointF(10, 0));
    drawing.addPoint(QPointF(11, 0), 1.0, 0); // within 0.55 r = 1.1: reference reused, dropped
    EXPECT_EQ(drawing.points().size(), 2u);
    drawing.addPoint(QPointF(40, 0), 1.0, 0); // beyond max(8 r, 12) = 16: taken as it is
    EXPECT_EQ(drawing.points().back(), QPointF(40, 0));
    // A slow move (no timestamps: speed 120 d) eases by g = 0.18 + 0.5 e.
    drawing.addPoint(QPointF(45, 0), 1.0, 0);
    // For d = 5 the speed is 600, so e = 550 / 850 = 0.647, g = 0.504 and x lands near 42.52. That
    // is more than 2 px from 40, so the distance filter lets it through.
    const double e = std::clamp((2.0 / 2.0 * 120.0 * 5.0 - 50.0) / 850.0, 0.0, 1.0);
    EXPECT_NEAR(drawing.points().back().x(), 40 + 5 * (0.18 + 0.5 * e), 1e-12);
}

TEST(Drawing, StraightLineKeepsGivenPressures) {
    Drawing drawing;
    drawing.setStraightLine(QPointF(1, 2), QPointF(30, 40), 0.3, 0.7);
    ASSERT_EQ(drawing.points().size(), 2u);
    // Two points are far below the 20 at which a captured stroke settles, yet the result is not
    // 0.3, 0.3.
    EXPECT_EQ(drawing.displayPressures(), (std::vector<double>{0.3, 0.7}));
    drawing.clear();
    EXPECT_TRUE(drawing.points().empty());
    EXPECT_TRUE(drawing.pressures().empty());
}

TEST(Drawing, SetStabilizerModes) {
    // The observable effect: a string of 0.4 px (amount 1) leaves a 0.3 px move alone.
    Drawing drawing;
    drawing.setStabilizer(1, 1);
    drawing.beginStroke(QPointF(0, 0), 1.0, 0);
    drawing.addPoint(QPointF(0.3, 0), 1.0, 0);
    EXPECT_EQ(drawing.points().size(), 1u);
    // Now the string is taut and the point trails the pointer by 0.4 px: 1.4 - 0.4 = 1.0.
    drawing.addPoint(QPointF(1.4, 0), 1.0, 0);
    ASSERT_EQ(drawing.points().size(), 2u);
    EXPECT_NEAR(drawing.points().back().x(), 1.0, 1e-12);
}

struct FitOptionsCase {
    int toolId; // -1: no tool
    double precision;
    double simplify;
    double fit;
    bool fitCurves;
};

class StrokeFitOptionsTable : public ::testing::TestWithParam<FitOptionsCase> {};

TEST_P(StrokeFitOptionsTable, DerivesTolerances) {
    const FitOptionsCase c = GetParam();
    const StrokeFitOptions options =
        c.toolId < 0 ? strokeFitOptions(c.precision) : strokeFitOptions(c.toolId, c.precision);
    EXPECT_NEAR(options.simplifyTolerance, c.simplify, 1e-12);
    EXPECT_NEAR(options.fitTolerance, c.fit, 1e-12);
    EXPECT_EQ(options.fitCurves, c.fitCurves);
}

// The simplify column fits 20 - p below precision 20 and 1 / (p - 19) from there on: 15 gives 5
// and 40 gives 1 / 21. At 1000 the quotient 1 / 981 is raised to 0.01.
INSTANTIATE_TEST_SUITE_P(
    Precisions, StrokeFitOptionsTable,
    ::testing::Values(FitOptionsCase{-1, 10, 10, 2.0, false},
                      FitOptionsCase{ToolId::Draw, 10, 10, 2.0, true},
                      FitOptionsCase{ToolId::Pencil, 40, 1.0 / 21, 0.75, false},
                      FitOptionsCase{-1, 40, 1.0 / 21, 0.75, true},
                      FitOptionsCase{-1, 15, 5, 2.75, true}, FitOptionsCase{-1, 20, 1, 0.75, true},
                      FitOptionsCase{-1, 1000, 0.01, 0.75, true}));

TEST(SimplifyPolyline, KeepsEndsAndSignificantCorners) {
    // This vector goes into each call without being emptied, so a call must replace its contents
    // and not append.
    std::vector<std::size_t> kept;
    simplifyPolylineIndices({{0, 0}, {1, 0}, {2, 0}}, 0.1, kept);
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 2}));
    simplifyPolylineIndices({{0, 0}, {1, 0}}, 0.1, kept);
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 1}));
    simplifyPolylineIndices({}, 0.1, kept);
    EXPECT_TRUE(kept.empty());
    // (5, 0.05) is off the edge by less than the tolerance. Of the doubled corner (10, 10) the
    // first index, 3, stays.
    simplifyPolylineIndices({{0, 0}, {5, 0.05}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}, 0.1, kept);
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 2, 3, 5}));
    // Coinciding ends measure the distance to the end point: a closed loop survives.
    simplifyPolylineIndices({{0, 0}, {4, 0}, {4, 4}, {0, 0}}, 1.0, kept);
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(SimplifyPolyline, PressuresFollowTheKeptPoints) {
    std::vector<QPointF> points{{0, 0}, {1, 0}, {2, 0}, {2, 5}};
    std::vector<double> pressures{0.1, 0.2, 0.3, 0.4};
    // (1, 0) is 0.93 from the line joining the two ends, above the tolerance. It falls away
    // because (2, 0) is kept and (1, 0) lies on the way there.
    simplifyPointsWithPressures(points, pressures, 0.5);
    EXPECT_EQ(points, (std::vector<QPointF>{{0, 0}, {2, 0}, {2, 5}}));
    EXPECT_EQ(pressures, (std::vector<double>{0.1, 0.3, 0.4}));

    points = {{0, 0}, {1, 0}, {2, 0}, {2, 5}};
    // Two pressures cannot be paired with four points, so each kept point gets full pressure
    // instead.
    pressures = {0.1, 0.2};
    simplifyPointsWithPressures(points, pressures, 0.5);
    EXPECT_EQ(pressures, (std::vector<double>{1.0, 1.0, 1.0}));
}

} // namespace
