/*
 * Exercises the pressure pump, which raises or lowers a stroke's pressure in a bell around a hit
 * on its chain. A hit names a piece and a parameter t on it; applyPumpToStroke takes the pressures
 * from a snapshot chain passed beside the figure and writes the result into the figure. Refinement
 * is a separate step that may split pieces first and then moves the hit to match. The edit guard
 * is global, so a test that sets it has to clear it again.
 */
#include "strokes/PressurePump.h"

#include "geometry/StrokeEditGuard.h"

#include "EditTestUtil.h"

#include <gtest/gtest.h>

namespace {

DrawingStrokeChainHit hitAt(int piece, double t) {
    DrawingStrokeChainHit hit;
    hit.figureId = 7;
    hit.segmentId = 1;
    hit.strokeIndex = 0;
    hit.pieceIndex = piece;
    hit.t = t;
    hit.distanceSq = 0;
    return hit;
}

// Returns a reference into the figure, so a later edit shows through it. A test that needs the
// earlier state must copy the chain.
const ThickCubicChain& liveChain(const Figure& figure) {
    return figure.segments[0].drawingStrokes[0].cubics;
}

TEST(PressurePump, CentreGainsTheAmountAndNothingBeyondTheRadius) {
    const ThickCubicChain line = straightChain({{0, 0}, {50, 0}, {100, 0}, {150, 0}, {200, 0}});
    Figure figure = figureWithStrokes({strokeOf(line)});
    ASSERT_TRUE(applyPumpToStroke(figure, hitAt(2, 0.0), line, 40, 0.8));
    const ThickCubicChain& chain = liveChain(figure);
    // Piece 2 at t = 0 is the joint at x = 100, stored twice: as the start of piece 2 and the end
    // of piece 1. Both copies must read 1 + 0.8 = 1.8, or the stroke's width would jump there.
    EXPECT_NEAR(chain[2].pressure0, 1.8, 1e-12);
    EXPECT_NEAR(chain[1].pressure1, 1.8, 1e-12);
    EXPECT_EQ(chain[0].pressure0, 1.0);
    EXPECT_EQ(chain[3].pressure1, 1.0);
    for (std::size_t i = 1; i < chain.size(); ++i)
        EXPECT_EQ(chain[i - 1].p3, chain[i].p0); // geometry untouched
    EXPECT_EQ(chain[0].p0, line[0].p0);
}

TEST(PressurePump, SameSnapshotSameResultAndZeroDragChangesNothing) {
    const ThickCubicChain line = straightChain({{0, 0}, {60, 0}, {120, 0}});
    Figure figure = figureWithStrokes({strokeOf(line)});
    applyPumpToStroke(figure, hitAt(1, 0.3), line, 50, -0.6);
    // A copy by value; a reference would compare the live chain with itself.
    const ThickCubicChain once = liveChain(figure);
    applyPumpToStroke(figure, hitAt(1, 0.3), line, 50, -0.6);
    EXPECT_EQ(liveChain(figure), once);
    // Zero drag brings the pressures back to 1 because the pump starts from the snapshot and not
    // from the figure it changed before.
    applyPumpToStroke(figure, hitAt(1, 0.3), line, 50, 0.0);
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_NEAR(liveChain(figure)[i].pressure0, 1.0, 1e-12);
        EXPECT_NEAR(liveChain(figure)[i].pressureCp1, 1.0, 1e-12);
    }
}

TEST(PressurePump, PressuresStayInRange) {
    ThickCubicChain line = straightChain({{0, 0}, {60, 0}, {120, 0}});
    line[1].pressure0 = line[0].pressure1 = 0.00005;
    Figure figure = figureWithStrokes({strokeOf(line)});
    // A drag this strong would take the joint below zero, so the result has to be exactly the
    // lower limit.
    applyPumpToStroke(figure, hitAt(1, 0.0), line, 50, -3.0);
    EXPECT_EQ(liveChain(figure)[1].pressure0, 0.0);
    applyPumpToStroke(figure, hitAt(1, 0.5), line, 50, 100.0);
    for (const ThickCubic& p : liveChain(figure))
        for (double v : {p.pressure0, p.pressureCp1, p.pressureCp2, p.pressure1}) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 16.0);
        }
    // The end at x = 120 lies within the radius of 50, and an amount of 100 carries it past the
    // upper limit of 16.
    EXPECT_EQ(liveChain(figure)[1].pressure1, 16.0);
}

TEST(PressurePump, ClosedChainsWrapAcrossTheStart) {
    const ThickCubicChain loop = straightChain({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    Figure figure = figureWithStrokes({strokeOf(loop, true)});
    applyPumpToStroke(figure, hitAt(0, 0.05), loop, 30, 1.0);
    // The hit sits just past the start, so the bell reaches back over the joint into the last
    // piece.
    EXPECT_GT(liveChain(figure)[3].pressure1, 1.5);
    EXPECT_EQ(liveChain(figure)[3].pressure1, liveChain(figure)[0].pressure0);
    figure.segments[0].drawingStrokes[0].closed = false;
    applyPumpToStroke(figure, hitAt(0, 0.05), loop, 30, 1.0);
    // The two ends still share the point (0, 0), yet the last one returns to 1. Distance is
    // therefore measured along the chain, and an open chain does not wrap.
    EXPECT_EQ(liveChain(figure)[3].pressure1, 1.0);
}

TEST(PressurePump, RefinementSplitsUnderTheBellAndRespectsCapAndGuard) {
    const ThickCubicChain line = straightChain({{0, 0}, {400, 0}});
    Figure figure = figureWithStrokes({strokeOf(line)});
    DrawingStrokeChainHit hit = hitAt(0, 0.5);
    setStrokeEditGuard([] { return true; });
    // EXPECT rather than ASSERT, so that a failure here still reaches the line that clears the
    // guard.
    EXPECT_FALSE(refineChainForPump(figure, hit, 80));
    setStrokeEditGuard({});
    EXPECT_EQ(liveChain(figure).size(), 1u);
    ASSERT_TRUE(refineChainForPump(figure, hit, 80));
    const ThickCubicChain& chain = liveChain(figure);
    EXPECT_GT(chain.size(), 3u);
    EXPECT_LE(chain.size(), 25u);
    // The hit follows the refined chain to the same world point.
    EXPECT_NEAR(chain[std::size_t(hit.pieceIndex)].pointAt(hit.t).x(), 200.0, 0.5);

    std::vector<QPointF> many;
    // 385 points make 384 pieces. At that size refinement is refused outright and the chain keeps
    // its length.
    for (int i = 0; i <= 384; ++i)
        many.push_back({i * 100.0, 0});
    Figure big = figureWithStrokes({strokeOf(straightChain(many))});
    DrawingStrokeChainHit bigHit = hitAt(100, 0.5);
    EXPECT_FALSE(refineChainForPump(big, bigHit, 400));
    EXPECT_EQ(liveChain(big).size(), 384u);
}

TEST(PressurePump, RegionPolylineCoversTheBell) {
    const ThickCubicChain line = straightChain({{0, 0}, {200, 0}});
    const Figure figure = figureWithStrokes({strokeOf(line)});
    QPointF centre;
    const auto region = pumpRegionPolyline(figure, hitAt(0, 0.5), 50, &centre);
    ASSERT_GE(region.size(), 13u);
    EXPECT_NEAR(centre.x(), 100.0, 1e-9);
    // The region ends short of the radius: 0.7946 * 50 is about 39.7, so it runs from about x =
    // 60.3 to 139.7.
    EXPECT_NEAR(region.front().x(), 100.0 - 0.7946 * 50, 0.01);
    EXPECT_NEAR(region.back().x(), 100.0 + 0.7946 * 50, 0.01);
    EXPECT_TRUE(pumpRegionPolyline(figure, hitAt(0, 0.5), 0.0).empty());
}

} // namespace
