/*
 * Checks edits to a figure's tree of segments: moving its origin to another joint, splitting a
 * branch off, and the helpers for branches, polyfills and gradients. A segment runs from its
 * parent's end, or from the figure's location when the parent is -1, so a new root means reversing
 * the segments on the path while the joints stay in place. The tests record positions first, run
 * the edit, then compare. Attached figures are updated in the host's frame, so the frame is filled
 * before the call.
 */
#include "FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"
#include "model/Polyfill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using fixtures::figureAt;
using fixtures::limb;

namespace {

// Every joint of the figure: its origin and each segment end.
std::vector<QPointF> joints(const Figure& figure) {
    std::vector<QPointF> points{figure.location};
    for (const Segment& segment : figure.segments)
        points.push_back(Utilities::instance().segmentPosition(figure, segment));
    return points;
}

// Both figures have their joints in the same places.
void expectSameJoints(const Figure& a, const Figure& b) {
    const std::vector<QPointF> left = joints(a), right = joints(b);
    EXPECT_EQ(left.size(), right.size());
    // Order is ignored, since a new root lists the joints differently. Both directions are needed:
    // {A, A, B} against {A, B, C} passes one way, and the missing C shows up in the other.
    for (const std::vector<QPointF>* side : {&left, &right}) {
        const std::vector<QPointF>& other = side == &left ? right : left;
        for (const QPointF& p : *side)
            EXPECT_TRUE(std::any_of(other.begin(), other.end(),
                                    [&](const QPointF& q) {
                                        return std::abs(p.x() - q.x()) < 1e-3 &&
                                               std::abs(p.y() - q.y()) < 1e-3;
                                    }))
                << p.x() << ", " << p.y();
    }
}

const Segment& byId(const Figure& figure, int id) {
    // The id must exist: segmentIndex gives -1 for an unknown id, which the cast turns into a huge
    // index.
    return figure.segments[std::size_t(figure.segmentIndex(id))];
}

TEST(ChangeRoot, DefaultFigureAtTheLowerLegKeepsEveryJoint) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure figure = u.buildDefaultFigure();
    figure.location = {200, 300};
    figure.segments[3].setTaperStart(0.2); // segment 4, on the reversed path
    Figure hanger = figureAt({200, 300}, {limb(1, -1, 5, 5)});
    hanger.id = figure.id + 100;
    hanger.attachedFigure = figure.id;
    host.frame.figures = {figure, hanger};
    const QPointF foot = u.segmentPosition(figure, byId(figure, 4));
    const QPointF knee = u.segmentPosition(figure, byId(figure, 2));

    const Figure rooted = u.changeFigureRoot(figure, 4, false);
    // Ids stay with the joint a segment ends at. The foot becomes the location, so id 4
    // disappears, 2 still ends at the knee, and the old origin needs a new segment with the next
    // free id, 12. That keeps the count at 11.
    EXPECT_EQ(rooted.segmentIndex(4), -1);
    EXPECT_EQ(rooted.segments.size(), 11u);
    EXPECT_EQ(rooted.location, foot);
    EXPECT_EQ(byId(rooted, 2).parent, -1);
    EXPECT_NEAR(u.segmentPosition(rooted, byId(rooted, 2)).x(), knee.x(), 1e-9);
    const Segment& back = byId(rooted, 12);
    EXPECT_EQ(back.parent, 2);
    EXPECT_NEAR(u.segmentPosition(rooted, back).x(), 200, 1e-9);
    EXPECT_NEAR(u.segmentPosition(rooted, back).y(), 300, 1e-9);
    EXPECT_EQ(byId(rooted, 1).parent, 12);
    EXPECT_EQ(byId(rooted, 5).parent, 12);
    expectSameJoints(rooted, figure);
    // Segment 2 now owns the edge segment 4 had, at its place in the list.
    EXPECT_EQ(rooted.segments[3].id, 2);
    EXPECT_EQ(rooted.segments[1].id, 12);
    // The edge now runs the other way, so segment 4's start taper 0.2 becomes the end taper.
    EXPECT_DOUBLE_EQ(byId(rooted, 2).taperStart(), 1.0);
    EXPECT_DOUBLE_EQ(byId(rooted, 2).taperEnd(), 0.2);
    // What hung on the old origin hangs on the new segment that ends there.
    EXPECT_EQ(host.frame.figures[1].attachedSegment, 12);
}

TEST(ChangeRoot, BendsTurnRoundAndArcsStay) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure figure = figureAt({0, 0}, {limb(1, -1, 80, 0), limb(2, 1, 0, 60)});
    for (Segment& segment : figure.segments) {
        segment.bendy = true;
        segment.updateAngleAndLength();
    }
    figure.segments[0].curve = 30;
    figure.segments[1].curve = -45;
    const Figure rooted = u.changeFigureRoot(figure, 2, false);
    // Reversing an edge puts its bend on the other side, so the sign flips. The edge of segment 2
    // with -45 now belongs to 1 with 45, and the edge of segment 1 with 30 to the new segment 3
    // with -30.
    EXPECT_DOUBLE_EQ(byId(rooted, 1).curve, 45);
    EXPECT_DOUBLE_EQ(byId(rooted, 3).curve, -30);
    expectSameJoints(rooted, figure);
    // The middle of each drawn arc is where it was.
    const auto middle = [&u](const Figure& f, int id) {
        const Segment& s = byId(f, id);
        // The end minus the vector along the whole segment gives its start; adding the second
        // vector leads to the arc's middle.
        return u.segmentPosition(f, s) - u.bendySegmentVector(f, s).first +
               u.bendySegmentVector(f, s).second;
    };
    EXPECT_NEAR(middle(rooted, 1).x(), middle(figure, 2).x(), 1e-3);
    EXPECT_NEAR(middle(rooted, 1).y(), middle(figure, 2).y(), 1e-3);
    EXPECT_NEAR(middle(rooted, 3).x(), middle(figure, 1).x(), 1e-3);
    EXPECT_NEAR(middle(rooted, 3).y(), middle(figure, 1).y(), 1e-3);
}

TEST(ChangeRoot, SingleSegmentsAndRefusals) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure bent = figureAt({10, 10}, {limb(1, -1, 50, 0)}, 2.0);
    bent.segments[0].bendy = true;
    bent.segments[0].curve = 40;
    const QPointF arcEnd = u.segmentPosition(bent, bent.segments[0]);
    Figure rooted = u.changeFigureRoot(bent, 1, false);
    EXPECT_EQ(rooted.segments.size(), 1u);
    // A lone bendy segment keeps its id and flips its curve; the straight one below gets the new
    // id 2.
    EXPECT_EQ(rooted.segments[0].id, 1);
    EXPECT_EQ(rooted.scale, 2.0);
    EXPECT_EQ(rooted.location, arcEnd);
    EXPECT_EQ(rooted.segments[0].curve, -40);
    EXPECT_NEAR(u.segmentPosition(rooted, rooted.segments[0]).x(), 10, 1e-3);
    EXPECT_NEAR(u.segmentPosition(rooted, rooted.segments[0]).y(), 10, 1e-3);

    Figure straight = figureAt({0, 0}, {limb(1, -1, 50, 0)});
    rooted = u.changeFigureRoot(straight, 1, false);
    ASSERT_EQ(rooted.segments.size(), 1u);
    EXPECT_EQ(rooted.segments[0].id, 2);
    EXPECT_EQ(rooted.location, QPointF(50, 0));
    EXPECT_EQ(u.segmentPosition(rooted, rooted.segments[0]), QPointF(0, 0));

    Figure attached = straight;
    attached.attachedFigure = 3;
    rooted = u.changeFigureRoot(attached, 1, false);
    EXPECT_EQ(rooted.segments[0].id, 1);
    // A figure attached to another is refused a new root. One refusal in total also shows that the
    // two earlier calls made none.
    EXPECT_EQ(host.refusals.size(), 1);

    // Parents looping back (a hostile file) are refused, not followed forever.
    Figure cyclic = figureAt({0, 0}, {limb(1, 2, 10, 0), limb(2, 1, 0, 10)});
    EXPECT_EQ(u.changeFigureRoot(cyclic, 1, false).segments.size(), 2u);
}

TEST(RipOff, TheForearmTakesItsHangerAndTheSoleRootStays) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure figure = u.buildDefaultFigure();
    Figure glove = figureAt({0, 0}, {limb(1, -1, 5, 0)});
    glove.id = figure.id + 50;
    glove.attachedFigure = figure.id;
    glove.attachedSegment = 10;
    Polyfill fill;
    fill.id = 1;
    fill.segmentIds = {8, 10, 6};
    figure.polyfills = {fill};
    figure.rebuildPolyfillPlaceholders();
    host.frame.figures = {figure, glove};
    // Segment 10 starts where 8 ends, so this joint must become the new figure's location.
    const QPointF elbow = u.segmentPosition(figure, byId(figure, 8));

    const int made = u.ripOffBranch(host.frame, figure.id, 10);
    ASSERT_GT(made, 0);
    const Figure& part = *host.frame.findFigure(made);
    EXPECT_EQ(part.location, elbow);
    ASSERT_EQ(part.segments.size(), 1u);
    EXPECT_EQ(part.segments[0].id, 10);
    EXPECT_EQ(part.segments[0].parent, -1);
    EXPECT_EQ(host.frame.findFigure(glove.id)->attachedFigure, made);
    const Figure& rest = *host.frame.findFigure(figure.id);
    EXPECT_EQ(rest.segmentIndex(10), -1);
    // The polyfill's placeholders are left out, so the count is 11 limbs minus the ripped one.
    EXPECT_EQ(rest.segmentsWithoutPlaceholders().size(), 10u);
    EXPECT_EQ(rest.polyfills.size(), 1u) << "still spans segments 8 and 6";
    EXPECT_TRUE(part.polyfills.empty());

    Figure lone = figureAt({0, 0}, {limb(1, -1, 5, 0), limb(2, 1, 5, 0)});
    lone.id = 900;
    // Adding a figure can move the others in memory, so part and rest must not be used from here
    // on.
    host.frame.figures.push_back(lone);
    // Segment 1 is the sole root, so the call gives -1 and both segments stay. The unknown id 7
    // gives -1 as well.
    EXPECT_EQ(u.ripOffBranch(host.frame, 900, 1), -1);
    EXPECT_EQ(host.frame.findFigure(900)->segments.size(), 2u);
    EXPECT_EQ(u.ripOffBranch(host.frame, 900, 7), -1);
}

TEST(Branches, DescendantsAndKeptPolyfills) {
    Figure figure = Utilities::instance().buildDefaultFigure();
    EXPECT_EQ(Utilities::branchSegmentIds(figure, 6), (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_EQ(Utilities::branchSegmentIds(figure, 9), std::vector<int>{});
    Figure cyclic = figureAt({0, 0}, {limb(1, 2, 10, 0), limb(2, 1, 0, 10), limb(3, 2, 1, 1)});
    // The start itself is not listed, though the cycle leads back to it through segment 1.
    EXPECT_EQ(Utilities::branchSegmentIds(cyclic, 2), (std::vector<int>{1, 3}));

    // A polyfill is kept when at least two entries name something that exists. The origin, -1,
    // counts as one, the unknown 77 and 78 do not, and a repeat counts twice: {3, 3} stays, while
    // {77, 78, -1} has one left and goes.
    for (const auto& [members, kept] : std::vector<std::pair<std::vector<int>, bool>>{
             {{-1, 1}, true}, {{1, 77}, false}, {{77, 78, -1}, false}, {{3, 3}, true}}) {
        figure.polyfills.clear();
        Polyfill fill;
        fill.segmentIds = members;
        figure.polyfills.push_back(fill);
        EXPECT_EQ(Utilities::keptPolyfills(figure).size(), kept ? 1u : 0u);
    }
}

TEST(ReversedGradient, RunsFromTheOtherEnd) {
    GradientData paint = GradientData::fromColors(Qt::red, Qt::blue, GradientData::LeftToRight);
    const GradientData reversed = reversedGradient(paint);
    ASSERT_EQ(reversed.stops.size(), 2u);
    EXPECT_EQ(reversed.stops.front().color, QColor(Qt::blue));
    EXPECT_EQ(reversed.stops.back().color, QColor(Qt::red));
    const GradientData solid = GradientData::fromColor(Qt::green);
    EXPECT_EQ(reversedGradient(solid).stops.size(), solid.stops.size());
}

} // namespace
