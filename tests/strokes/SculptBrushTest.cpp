/*
 * Tests the sculpt brush on two levels: the displacement it gives for a single point, and what a
 * dab does to a figure's stroke chains. sculptDrawingStrokes edits the figure in place and returns
 * whether it changed something, adding anchors where a strong push needs them. Grab is steered by
 * the drag vector, push by the brush centre and strength, and noise by a seed. The edit guard and
 * insert hook are global and must be cleared after use.
 */
#include "strokes/SculptBrush.h"

#include "geometry/StrokeEditGuard.h"

#include "EditTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const ThickCubicChain& liveChain(const Figure& figure) {
    return figure.segments[0].drawingStrokes[0].cubics;
}

TEST(SculptBrush, DisplacementField) {
    // A point exactly on the centre has no direction away from it, so push falls back to straight
    // up, here by the full strength of 2.
    EXPECT_EQ(sculptDisplacement({5, 5}, {5, 5}, 10, 2, SculptPush, 1, {}), QPointF(0, -2));
    EXPECT_EQ(sculptDisplacement({20, 5}, {5, 5}, 10, 2, SculptPush, 1, {}), QPointF());
    EXPECT_EQ(sculptDisplacement({5, 5}, {5, 5}, 10, 2, SculptGrab, 1, {0, 0}), QPointF());
    // Smoothing has no displacement of its own, even with a drag.
    EXPECT_EQ(sculptDisplacement({5, 5}, {5, 5}, 10, 2, SculptSmooth, 1, {3, 0}), QPointF());
    // Noise: one direction per 20-unit cell, new directions with a new seed.
    const QPointF centre(30, 30);
    const auto direction = [&](QPointF p, int seed) {
        const QPointF d = sculptDisplacement(p, centre, 100, 1, SculptNoise, seed, {});
        // Compares angles alone, since the length of the displacement may vary with distance from
        // the centre.
        return std::atan2(d.y(), d.x());
    };
    // Both points fall in the cell from 20 to 40 on each axis, while x = 41 is already in the
    // next.
    EXPECT_NEAR(direction({21, 21}, 3), direction({39, 38}, 3), 1e-12);
    EXPECT_NE(direction({21, 21}, 3), direction({41, 21}, 3));
    EXPECT_NE(direction({21, 21}, 3), direction({21, 21}, 4));
    // A split keeps 20 units from either end: on a length of 100 that lifts 0.01 to 20 / 100 =
    // 0.2. A length of 30 cannot leave 20 on both sides, and -1 reports that.
    EXPECT_EQ(clampSplitFraction(0.01, 100, 20), 0.2);
    EXPECT_EQ(clampSplitFraction(0.5, 30, 20), -1.0);
}

TEST(SculptBrush, ZeroDragOrStrengthChangesNothing) {
    const ThickCubicChain line = straightChain({{0, 0}, {100, 0}});
    Figure figure = figureWithStrokes({strokeOf(line)});
    EXPECT_FALSE(sculptDrawingStrokes(figure, {50, 0}, 30, 1, SculptGrab, 1, {0, 0}));
    EXPECT_FALSE(sculptDrawingStrokes(figure, {50, 0}, 30, 0, SculptPush, 1, {}));
    // The brush is 300 away with a radius of 30, so it misses the stroke.
    EXPECT_FALSE(sculptDrawingStrokes(figure, {50, 300}, 30, 1, SculptPush, 1, {}));
    EXPECT_EQ(liveChain(figure), line);
}

TEST(SculptBrush, GrabFollowsTheDragWithoutAddingAnchors) {
    const ThickCubicChain line = straightChain({{0, 0}, {100, 0}, {200, 0}});
    Figure figure = figureWithStrokes({strokeOf(line)});
    ASSERT_TRUE(sculptDrawingStrokes(figure, {100, 0}, 40, 1, SculptGrab, 1, {0, 10}));
    const ThickCubicChain& chain = liveChain(figure);
    EXPECT_EQ(chain.size(), 2u);
    // The joint under the brush takes more than half of the drag of 10, while the start, 100 away
    // and outside the radius of 40, barely moves.
    EXPECT_GT(chain[0].p3.y(), 5.0);
    EXPECT_EQ(chain[0].p3, chain[1].p0);
    EXPECT_LT(std::abs(chain[0].p0.y()), 1.0);
}

TEST(SculptBrush, ClosedChainsArePushedHalfAsFar) {
    const auto pushed = [](bool closed) {
        ThickCubicChain loop =
            straightChain({{0, 0}, {100, 0}, {200, 0}, {200, 100}, {0, 100}, {0, 0}});
        // Real corners stay corners, so only the pushed joint moves.
        for (int joint : {0, 2, 3, 4})
            markCornerJoint(loop, joint, true);
        Figure figure = figureWithStrokes({strokeOf(loop, closed)});
        // Strength below the refinement threshold so no anchor is added.
        sculptDrawingStrokes(figure, {100, -5}, 20, 1, SculptPush, 1, {});
        EXPECT_EQ(liveChain(figure).size(), 5u);
        return liveChain(figure)[0].p3.y();
    };
    const double open = pushed(false);
    const double closed = pushed(true);
    ASSERT_GT(open, 0.0);
    EXPECT_NEAR(closed, open / 2, open * 0.05);
}

TEST(SculptBrush, RefinementCapAndRefusedSplits) {
    std::vector<QPointF> many;
    for (int i = 0; i <= 384; ++i)
        many.push_back({i * 100.0, 0});
    Figure big = figureWithStrokes({strokeOf(straightChain(many))});
    // The chain already has 384 pieces, so even a strong push adds no anchor.
    sculptDrawingStrokes(big, {5000, 10}, 200, 60, SculptPush, 1, {});
    EXPECT_EQ(liveChain(big).size(), 384u);

    const ThickCubicChain line = straightChain({{0, 0}, {400, 0}});
    Figure figure = figureWithStrokes({strokeOf(line)});
    setStrokeEditGuard([] { return true; });
    // With the guard on and the hook refusing, the piece cannot be split, but the dab still has to
    // bend it as it is. The same dab on a free figure below ends with two pieces.
    setAnchorInsertHook([](int, int, int, int, int, double&) { return false; });
    EXPECT_TRUE(sculptDrawingStrokes(figure, {200, 5}, 150, 40, SculptPush, 1, {}));
    EXPECT_EQ(liveChain(figure).size(), 1u);
    EXPECT_NE(liveChain(figure), line);
    setAnchorInsertHook({});
    setStrokeEditGuard({});
    Figure free = figureWithStrokes({strokeOf(line)});
    EXPECT_TRUE(sculptDrawingStrokes(free, {200, 5}, 150, 40, SculptPush, 1, {}));
    EXPECT_EQ(liveChain(free).size(), 2u);
}

TEST(SculptBrush, SameSnapshotSameResult) {
    const ThickCubicChain line = straightChain({{0, 0}, {120, 0}, {240, 0}});
    for (int mode : {SculptGrab, SculptPush, SculptSmooth, SculptNoise}) {
        Figure a = figureWithStrokes({strokeOf(line)});
        Figure b = figureWithStrokes({strokeOf(line)});
        // Noise is included, so its directions must come from the seed and position and not from a
        // running random generator.
        sculptDrawingStrokes(a, {110, 8}, 50, 8, mode, 2, {3, 4});
        sculptDrawingStrokes(b, {110, 8}, 50, 8, mode, 2, {3, 4});
        EXPECT_EQ(liveChain(a), liveChain(b)) << mode;
    }
}

} // namespace
