/*
 * Drops one figure onto another and checks that its segments, scale, effects, hangers and
 * selection pass to the target. The fixture fills the fake host's frame, the join functions work
 * on that frame through the shared Utilities, and the tests read the result back from the host. A
 * refused join has to leave the frame as it was.
 */
#include "FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"
#include "geometry/UtilitiesJoin.h"

#include <gtest/gtest.h>

using fixtures::figureAt;

namespace {

Segment limbOf(int id, int parent, double dx, double dy) {
    Segment segment = fixtures::limb(id, parent, dx, dy);
    segment.updateAngleAndLength();
    return segment;
}

Figure figureWithId(int id, QPointF at, std::vector<Segment> segments, double scale = 1.0) {
    Figure figure = figureAt(at, std::move(segments), scale);
    figure.id = id;
    return figure;
}

std::vector<int> idsOf(const Figure& figure) {
    std::vector<int> ids;
    for (const Segment& segment : figure.segments)
        ids.push_back(segment.id);
    return ids;
}

// The dragged figure D (id 2, segments 1..3 in a chain) at the end of the
// target T's segment 5 (id 1, segments 1..5 in a chain along x).
class JoinFigures : public ::testing::Test {
protected:
    // The target's segments end at x 10, 20, 30, 40 and 50, so the end of segment 5 meets the
    // dragged figure's origin at (50, 0). The dragged chain runs along y, and its segment 2 ends
    // at (50, 20), where the hanger sits.
    void SetUp() override {
        Figure target =
            figureWithId(1, {0, 0},
                         {limbOf(1, -1, 10, 0), limbOf(2, 1, 10, 0), limbOf(3, 2, 10, 0),
                          limbOf(4, 3, 10, 0), limbOf(5, 4, 10, 0)});
        Figure dragged = figureWithId(
            2, {50, 0}, {limbOf(1, -1, 0, 10), limbOf(2, 1, 0, 10), limbOf(3, 2, 0, 10)});
        Figure hanger = figureWithId(3, {50, 20}, {limbOf(1, -1, 5, 0)});
        hanger.attachedFigure = 2;
        hanger.attachedSegment = 2;
        host.frame.figures = {target, dragged, hanger};
        host.selectedFigures = {2};
    }

    // The id must be in the frame, as the pointer is dereferenced unchecked. Fetch the figure anew
    // after a join or a push_back, which can move the figures in memory.
    Figure& figure(int id) { return *host.frame.findFigure(id); }

    FakeUtilitiesHost host;
    Utilities& shapes = Utilities::instance();
};

} // namespace

TEST_F(JoinFigures, DraggedSegmentsHangFromTheTargetRenumbered) {
    ASSERT_TRUE(canJoinAt(shapes, 2, QPointF(50, 1)));
    ASSERT_TRUE(joinFigureAt(shapes, 2, QPointF(50, 1)));
    EXPECT_EQ(host.frame.findFigure(2), nullptr) << "the dragged figure is gone";
    EXPECT_EQ(idsOf(figure(1)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    const Figure& joined = figure(1);
    // New ids go on from the target's highest: 1, 2, 3 become 5 + 1 = 6, 7, 8, and the parents
    // shift with them. Index 5 therefore holds id 6.
    EXPECT_EQ(joined.segments[5].parent, 5) << "the old root hangs from the target's end";
    EXPECT_EQ(joined.segments[6].parent, 6);
    EXPECT_EQ(joined.segments[7].parent, 7);
    EXPECT_EQ(figure(3).attachedFigure, 1);
    EXPECT_EQ(figure(3).attachedSegment, 7) << "the hanger follows segment 2, now 7";
    EXPECT_EQ(host.selectedFigures, std::vector<int>{1});
    EXPECT_EQ(host.selectedSegment, -1);
}

TEST_F(JoinFigures, ScalesAreCarriedIntoTheTarget) {
    figure(2).scale = 2.0;
    figure(2).segments[0].length = 50.0;
    figure(2).segments[0].dy = 50.0;
    ASSERT_TRUE(joinFigureAt(shapes, 2, QPointF(50, 0)));
    const Segment& limb = figure(1).segments[5];
    // Carried over by the ratio of the scales: 50 * 2 / 1 = 100.
    EXPECT_DOUBLE_EQ(limb.length, 100.0);
    EXPECT_DOUBLE_EQ(limb.thickness, 2.0) << "twice the target's thickness looks the same";
}

TEST_F(JoinFigures, ARootDroppedOnAnOriginStaysARoot) {
    host.frame.figures[1].location = QPointF(0, 0);
    // The ends now lie at x 30 to 70, so the origin is the nearest target to the drop.
    host.frame.figures[0].segments.front().dx = 30.0; // keeps the target's ends away
    host.frame.figures[0].segments.front().updateAngleAndLength();
    figure(1).fxStack = {FigureFx()};
    figure(2).fxStack = {FigureFx(), FigureFx()};
    ASSERT_TRUE(joinFigureAt(shapes, 2, QPointF(0, 0)));
    EXPECT_EQ(figure(1).segments[5].parent, -1);
    EXPECT_EQ(figure(1).fxStack.size(), 3u) << "both stacks, the target's first";
}

TEST_F(JoinFigures, AJoinThatWouldCloseAnAttachmentCycleIsRefused) {
    // T hangs from X, X from D: D dropped on T would hang from itself.
    Figure middle = figureWithId(4, {200, 0}, {limbOf(1, -1, 10, 0)});
    middle.attachedFigure = 2;
    host.frame.figures.push_back(middle);
    figure(1).attachedFigure = 4;
    // A copy to compare with, because the join edits the host's frame directly.
    const Frame before = host.frame;
    EXPECT_FALSE(canJoinAt(shapes, 2, QPointF(50, 0)));
    EXPECT_FALSE(joinFigureAt(shapes, 2, QPointF(50, 0)));
    EXPECT_EQ(host.frame.figures.size(), before.figures.size());
    EXPECT_EQ(idsOf(figure(1)), idsOf(*before.findFigure(1)));
    EXPECT_EQ(figure(4).attachedFigure, 2);
}

TEST_F(JoinFigures, PicksTheFirstFigureOnATie) {
    // Its only segment ends at (50, 0), exactly where the target's segment 5 ends.
    Figure twin = figureWithId(5, {0, 0}, {limbOf(1, -1, 50, 0)});
    host.frame.figures.push_back(twin);
    int figureId = -1;
    int segmentId = -1;
    ASSERT_TRUE(pickJoinTarget(shapes, 2, QPointF(50, 0), figureId, segmentId));
    EXPECT_EQ(figureId, 1);
    EXPECT_EQ(segmentId, 5);
    // A miss also overwrites the ids left from the pick before with -1.
    EXPECT_FALSE(pickJoinTarget(shapes, 2, QPointF(500, 500), figureId, segmentId));
    EXPECT_EQ(figureId, -1);
}
