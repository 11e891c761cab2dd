/*
 * Tests small static helpers of Utilities on hand-made figures: the perpendicular through a
 * midpoint, the check for plain limbs, and the order of segments along a chain. The chain tests
 * compare lists of ids, so both the order and the number of segments count.
 */
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

std::vector<int> ids(const Figure& figure) {
    std::vector<int> out;
    for (const Segment& segment : figure.segments)
        out.push_back(segment.id);
    return out;
}

TEST(SmallFunctions, PerpendicularAndPlainLimbs) {
    // The midpoint is (5, 0) and the ends lie 5 to either side. Which side comes first is left
    // open.
    const auto [first, second] = Utilities::perpendicularThroughMidpoint({0, 0}, {10, 0}, 1);
    EXPECT_NEAR(first.x(), 5, 1e-5);
    EXPECT_NEAR(std::abs(first.y()), 5, 1e-5);
    EXPECT_NEAR(second.y(), -first.y(), 1e-5);

    Figure drawn = figureAt({0, 0}, {limb(1, -1, 10, 0)});
    drawn.segments[0].drawingStrokes.push_back(fixtures::strokeThrough({{0, 0}, {5, 5}}));
    EXPECT_TRUE(Utilities::hasNoPlainLimbSegment(drawn));
    // A figure without segments has no plain limb either.
    EXPECT_TRUE(Utilities::hasNoPlainLimbSegment(Figure()));
    EXPECT_FALSE(Utilities::hasNoPlainLimbSegment(figureAt({0, 0}, {limb(1, -1, 10, 0)})));
}

TEST(SmallFunctions, ChainsAndTheirOrder) {
    const Figure stick = Utilities::instance().buildDefaultFigure();
    EXPECT_FALSE(Utilities::isUnbranchedFigure(stick)) << "segment 6 has three children";
    // A branched figure has no single chain, but its order must still contain as many segments as
    // the figure.
    EXPECT_EQ(Utilities::unbranchedSegmentOrder(stick).segments.size(), stick.segments.size());

    // Two arms leaving the origin: out along the second leaf's arm, back along the first's.
    const Figure arms = figureAt(
        {0, 0}, {limb(1, -1, 10, 0), limb(2, 1, 10, 0), limb(3, -1, -10, 0), limb(4, 3, -10, 0)});
    EXPECT_TRUE(Utilities::isUnbranchedFigure(arms));
    EXPECT_EQ(Utilities::leafSegmentIds(arms), (std::vector<int>{2, 4}));
    // Leaf 4 gives 3, 4 from its root outwards; leaf 2 gives 2, 1 on the way back.
    EXPECT_EQ(ids(Utilities::unbranchedSegmentOrder(arms)), (std::vector<int>{3, 4, 2, 1}));

    // One chain listed out of order comes back from its root to its leaf.
    const Figure chain = figureAt({0, 0}, {limb(3, 2, 1, 0), limb(1, -1, 1, 0), limb(2, 1, 1, 0)});
    EXPECT_EQ(ids(Utilities::unbranchedSegmentOrder(chain)), (std::vector<int>{1, 2, 3}));
}

} // namespace
