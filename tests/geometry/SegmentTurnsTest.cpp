/*
 * Turns, stretches and drags limbs, then reads their dx and dy back to see which segments
 * followed. The tests lay out small figures by hand, mostly a limb along the x axis with a child
 * on its end, and work through the one shared Utilities instance. Where a call takes only a point,
 * the figure and segment come from the selection held by the FakeUtilitiesHost. The last test
 * feeds in parent links that form a loop, where a walk from child to parent would not end by
 * itself.
 */
#include "FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using fixtures::figureAt;
using fixtures::limb;

namespace {

// Radians between -pi and pi, so the difference of two directions can be off by a full turn and
// has to be wrapped before it is compared.
double direction(const Segment& segment) {
    return std::atan2(segment.dy, segment.dx);
}

// The id must exist in the figure, since the index is used unchecked. The reference points into
// the figure's own segment list.
const Segment& byId(const Figure& figure, int id) {
    return figure.segments[std::size_t(figure.segmentIndex(id))];
}

TEST(SegmentTurns, BelowTheUpperTorso) {
    Utilities& u = Utilities::instance();
    for (const bool keepHead : {false, true}) {
        Frame frame;
        frame.figures = {u.buildDefaultFigure()};
        // A copy, because the call below turns the segments inside the frame.
        const Figure before = frame.figures[0];
        const int id = before.id;
        u.rotateChildSegments(frame, id, 6, 0.1,
                              keepHead ? std::vector<int>{11} : std::vector<int>{});
        const Figure& after = *frame.findFigure(id);
        for (int segment = 1; segment <= 11; ++segment) {
            // Segment 6 is the one named in the call, yet it keeps its direction: only the
            // segments hanging below it, 7 to 11, turn. Listing 11 in the last argument takes it
            // out of the turn.
            const bool turns = segment >= 7 && !(keepHead && segment == 11);
            // The remainder brings the difference back to the nearest turn. A segment going from
            // 3.1 to -3.083 has turned by 0.1, though plain subtraction gives about -6.18.
            EXPECT_NEAR(
                std::remainder(direction(byId(after, segment)) - direction(byId(before, segment)),
                               2 * M_PI),
                turns ? 0.1 : 0.0, 1e-9)
                << segment << (keepHead ? " keeping the head" : "");
        }
    }
}

TEST(SegmentTurns, AnglesLengthsAndChildrenThatKeepTheirDirection) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure hand = figureAt({0, 0}, {limb(1, -1, 10, 0)});
    hand.id = 2;
    // Hangs this figure on segment 1 of figure 1, so its location depends on where that segment
    // ends.
    hand.attachedFigure = 1;
    hand.attachedSegment = 1;
    host.frame.figures = {figureAt({0, 0}, {limb(1, -1, 100, 0), limb(2, 1, 0, 50)}), hand};
    host.frame.figures[0].id = 1;
    // Brings the stored angle and length in line with dx and dy before the calls that change them.
    for (Segment& segment : host.frame.figures[0].segments)
        segment.updateAngleAndLength();
    Figure& figure = host.frame.figures[0];

    // A quarter turn takes (100, 0) to (0, 100), and the child's (0, 50) to (-50, 0).
    u.setSegmentAngle(host.frame, figure, figure.segments[0], M_PI / 2);
    EXPECT_NEAR(figure.segments[0].dx, 0, 1e-9);
    EXPECT_NEAR(figure.segments[0].dy, 100, 1e-9);
    EXPECT_NEAR(figure.segments[1].dx, -50, 1e-9) << "the child turned with it";
    // Without this flag the turn back to 0 would take the child to (0, 50) again, with a dx of 0
    // instead of -50.
    figure.segments[0].dontRotateChildren = true;
    u.setSegmentAngle(host.frame, figure, figure.segments[0], 0);
    EXPECT_NEAR(figure.segments[1].dx, -50, 1e-9) << "the child kept its direction";

    // At angle 0 a length of 40 puts the end at (40, 0), and the attached figure has to move
    // there.
    u.setSegmentLength(host.frame, figure, figure.segments[0], 40);
    EXPECT_NEAR(figure.segments[0].dx, 40, 1e-9);
    EXPECT_NEAR(host.frame.figures[1].location.x(), 40, 1e-9) << "the hanger followed";
}

TEST(SegmentTurns, MovingEnds) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    host.frame.figures = {figureAt({0, 0}, {limb(1, -1, 100, 0), limb(2, 1, 0, 50)})};
    Figure& figure = host.frame.figures[0];
    for (Segment& segment : figure.segments)
        segment.updateAngleAndLength();
    figure.segments[0].isStatic = true;
    // The point is an offset from the segment's present end, not a place to move to.
    u.moveSegmentEnd(host.frame, figure, figure.segments[0], {0, 30}, false);
    EXPECT_EQ(figure.segments[0].dy, 0) << "a static segment stays";

    figure.segments[0].isStatic = false;
    figure.segments[0].bendy = true;
    figure.segments[0].curve = 90;
    // The target is 100 from the origin, just the limb's straight length, so dx and dy can reach
    // it without changing that length. The curve still leaves the visible end elsewhere, which is
    // why the offset is taken from segmentPosition.
    const QPointF target(60, 80);
    u.moveSegmentEnd(host.frame, figure, figure.segments[0],
                     target - u.segmentPosition(figure, figure.segments[0]), false);
    const QPointF end = u.segmentPosition(figure, figure.segments[0]);
    // The bent end lies on the way to the target; the straight length reaches it.
    EXPECT_NEAR(std::atan2(end.y(), end.x()), std::atan2(target.y(), target.x()), 1e-6);
    EXPECT_NEAR(std::hypot(figure.segments[0].dx, figure.segments[0].dy), 100, 1e-6);

    // Linked segments follow unless the drag is a solo one.
    Figure linked = figureAt({0, 0}, {limb(1, -1, 10, 0), limb(2, -1, 0, 10)});
    linked.id = 3;
    linked.addCoMoveGroup({1, 2});
    host.frame.figures = {linked};
    Figure& l = host.frame.figures[0];
    host.soloRotate = true;
    // The dragged end goes from (10, 0) to (15, 0), a shift of 5 that the linked segment must
    // ignore during a solo drag.
    u.moveLinkedSegments(host.frame, l, 1, {10, 0}, {15, 0}, false);
    EXPECT_EQ(l.segments[1].dx, 0);
    host.soloRotate = false;
    // The last argument holds the linked segment back as well, even with the solo mode off.
    u.moveLinkedSegments(host.frame, l, 1, {10, 0}, {15, 0}, true);
    EXPECT_EQ(l.segments[1].dx, 0);
    u.moveLinkedSegments(host.frame, l, 1, {10, 0}, {15, 0}, false);
    // Segment 2 takes over the same shift: (0, 10) becomes (5, 10).
    EXPECT_NEAR(l.segments[1].dx, 5, 1e-9);
    EXPECT_NEAR(l.segments[1].dy, 10, 1e-9);
}

TEST(SideAttachment, DistanceAndRatioAgainstTheNearestMovingAncestor) {
    const Utilities& u = Utilities::instance();
    struct Case {
        QPointF childEnd; // relative to the parent's end (100, 0)
        double distance;
        // Counted back from the parent's end as a share of its length. A child end at x = 70 gives
        // 0.3, and one at x = 150, past the end, gives -0.5. The distance is positive below the
        // parent and negative above it.
        double ratio;
    };
    // The parent runs rightwards from (0, 0) to (100, 0); y grows downwards.
    for (const Case c : {Case{{-50, 20}, 20, 0.5}, Case{{-50, -20}, -20, 0.5},
                         Case{{-30, 0}, 0, 0.3}, Case{{0, 5}, 5, 0}, Case{{50, 5}, 5, -0.5}}) {
        Figure figure =
            figureAt({0, 0}, {limb(1, -1, 100, 0), limb(2, 1, c.childEnd.x(), c.childEnd.y())});
        figure.segments[1].isStatic = true;
        const auto [distance, ratio] = u.updateParentSideAttachment(figure, figure.segments[1]);
        EXPECT_NEAR(distance, c.distance, 1e-9) << c.childEnd.x() << "," << c.childEnd.y();
        EXPECT_NEAR(ratio, c.ratio, 1e-9) << c.childEnd.x() << "," << c.childEnd.y();
        // The distance is stored on the segment as well as returned.
        EXPECT_DOUBLE_EQ(figure.segments[1].parentSideDistance(), c.distance);
    }
    // Against an ancestor of no length nothing is measured and nothing stored.
    Figure flat = figureAt({0, 0}, {limb(1, -1, 0, 0), limb(2, 1, 10, 10)});
    flat.segments[1].isStatic = true;
    // A value the call would not produce here, so that an overwrite shows.
    flat.segments[1].setParentSideDistance(3);
    EXPECT_EQ(u.updateParentSideAttachment(flat, flat.segments[1]), std::pair(0.0, 0.0));
    EXPECT_EQ(flat.segments[1].parentSideDistance(), 3);
    EXPECT_TRUE(std::isfinite(flat.segments[1].parentRatio()));
}

TEST(HandleDrags, RatioAndCurve) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure figure = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    figure.id = 4;
    host.frame.figures = {figure};
    host.selectedFigures = {4};
    host.selectedSegment = 1;
    // Must refer to the copy inside the host's frame; the local figure is not touched by the
    // drags.
    Segment& segment = host.frame.figures[0].segments[0];
    // The ratio is 0 at the middle of the limb and 1 at its end.
    u.dragSegmentRatio({100, 0});
    EXPECT_DOUBLE_EQ(segment.ratio, 1);
    u.dragSegmentRatio({50, 0});
    EXPECT_DOUBLE_EQ(segment.ratio, 0);

    // A straight-line limb's curve is twice the pointer's distance from it, positive above: 30 up
    // gives 60. At 1.5 below, the result is 0 rather than -3.
    u.dragSegmentCurve({50, -30});
    EXPECT_DOUBLE_EQ(segment.curve, 60);
    u.dragSegmentCurve({50, 30});
    EXPECT_DOUBLE_EQ(segment.curve, -60);
    u.dragSegmentCurve({50, 1.5});
    EXPECT_DOUBLE_EQ(segment.curve, 0);

    segment.bendy = true;
    segment.curve = 0;
    const double degree = M_PI / 180;
    // For a bendy limb the pointer's angle counts, here 1 degree above the limb. The sine is
    // negated because y grows downwards.
    u.dragSegmentCurve({100 * std::cos(degree), -100 * std::sin(degree)});
    EXPECT_DOUBLE_EQ(segment.curve, 0) << "a dead zone of 2 degrees";
    segment.curve = 0;
    u.dragSegmentCurve({100 * std::cos(100 * degree), -100 * std::sin(100 * degree)});
    // The curve stops at 359. Only its size is checked, not its sign.
    EXPECT_DOUBLE_EQ(std::abs(segment.curve), 359);
}

TEST(CyclicParents, EndEveryWalker) {
    Utilities& u = Utilities::instance();
    Frame frame;
    // Segments 1 and 2 name each other as parent, while 3 is a proper root. Each call below has to
    // return instead of going round between 1 and 2.
    Figure cyclic = figureAt({0, 0}, {limb(1, 2, 10, 0), limb(2, 1, 0, 10), limb(3, -1, 5, 5)});
    cyclic.id = 12;
    frame.figures = {cyclic};
    u.rotateChildSegments(frame, 12, -1, 0.2);
    u.rotateChildSegments(frame, 12, 1, 0.2);
    // The branch lists 2 once and does not come back to its own start.
    EXPECT_EQ(Utilities::branchSegmentIds(cyclic, 1), (std::vector<int>{2}));
    EXPECT_FALSE(u.isAncestorSegment(cyclic, cyclic.segments[2], cyclic.segments[0]));
    EXPECT_EQ(Utilities::unbranchedSegmentOrder(cyclic).segments.size(), 3u);
    Figure looped = figureAt({0, 0}, {limb(1, -1, 1, 0), limb(2, 3, 1, 0), limb(3, 2, 1, 0)});
    // Here 2 and 3 form the loop, and the one real root still comes first.
    EXPECT_EQ(Utilities::unbranchedSegmentOrder(looped).segments[0].id, 1);
    Segment& side = frame.figures[0].segments[0];
    side.isStatic = true;
    // With both segments of the loop static, the search for a moving ancestor finds none and the
    // result is a pair of zeros.
    frame.figures[0].segments[1].isStatic = true;
    EXPECT_EQ(u.updateParentSideAttachment(frame.figures[0], side), std::pair(0.0, 0.0));
}

} // namespace
