/*
 * Covers figures hanging on other figures. Each link is a pair of ids, the parent figure and one
 * of its segments, and a hanging figure's location is derived from its parent's. So repair has to
 * place parents before the figures on them, and a link to something missing or a loop of links
 * must neither trap a walk nor move figures to made-up places. The tests go from attaching one
 * figure through walking, repairing, moving and turning whole trees to removing figures and
 * cutting loops. `Utilities` is a single shared object, so its cached state outlives each test.
 */
#include "FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"
#include "geometry/FigureRepair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fixtures::figureAt;
using fixtures::limb;

namespace {

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// Figure `id` at `at` with a root 1 to the right and its child 2 below.
Figure elbow(int id, QPointF at) {
    // The tip of segment 1 is at `at` + (50, 0) and that of segment 2 at `at` + (50, 40). The
    // expected places below follow from this: a figure at (100, 0) has its second tip at (150,
    // 40).
    Figure figure = figureAt(at, {limb(1, -1, 50, 0), limb(2, 1, 0, 40)});
    figure.id = id;
    return figure;
}

// Works on a copy and sets the link only. The location is left wrong on purpose, for the code
// under test to put right. Segment -1 means the parent's origin.
Figure hungOn(Figure figure, int parentId, int segmentId) {
    figure.attachedFigure = parentId;
    figure.attachedSegment = segmentId;
    return figure;
}

TEST(Attaching, MovesToTheBentEndAndRefusesCycles) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure a = elbow(1, {0, 0});
    // Bending moves the tip away from the straight (50, 40), so the figure lands correctly only if
    // the curve is taken into account.
    a.segments[1].bendy = true;
    a.segments[1].curve = 90;
    host.frame.figures = {a, elbow(2, {300, 300})};
    Figure& b = host.frame.figures[1];
    // A temporary root would place the figure by another point than its origin, so attaching must
    // clear it.
    b.tempRootSegmentId = 2;
    u.attachFigure(b, 1, 2);
    EXPECT_EQ(b.attachedFigure, 1);
    EXPECT_EQ(b.attachedSegment, 2);
    EXPECT_EQ(b.tempRootSegmentId, -1);
    expectNear(b.location, u.segmentPosition(a, a.segments[1]));
    EXPECT_TRUE(host.refusals.isEmpty());

    // A hanging on B (directly, or through C) would close a cycle.
    host.frame.figures.push_back(hungOn(elbow(3, {9, 9}), 2, -1));
    for (const int target : {2, 3}) {
        // Fetched again from the vector because the `push_back` above may have moved its elements;
        // `b` must not be used from there on.
        Figure& first = host.frame.figures[0];
        u.attachFigure(first, target, 1);
        EXPECT_EQ(first.attachedFigure, -1) << target;
        EXPECT_EQ(first.location, QPointF(0, 0)) << target;
    }
    // One refusal for each target, the direct hanger and the one reached through C.
    EXPECT_EQ(host.refusals.size(), 2);
    EXPECT_EQ(host.refusals.front(), "This figure is already attached to the target figure.");
    Figure& c = host.frame.figures[2];
    u.attachFigure(c, 3, 1);
    EXPECT_EQ(c.attachedFigure, 2) << "a figure never hangs on itself";
}

TEST(AttachmentTrees, RootsGroupsAndHangers) {
    Frame frame;
    // C hangs on B, B on A; D stands alone; E hangs on a figure not in the frame.
    frame.figures = {elbow(1, {}), hungOn(elbow(2, {}), 1, 2), hungOn(elbow(3, {}), 2, -1),
                     elbow(4, {}), hungOn(elbow(5, {}), 99, 1)};
    // From 3 the walk goes to 2 and then 1, which hangs on nothing.
    EXPECT_EQ(Utilities::attachmentRootId(frame, 3), 1);
    // The parent 99 isn't in the frame, so 5 counts as its own root. An id the frame doesn't hold
    // at all likewise comes back unchanged.
    EXPECT_EQ(Utilities::attachmentRootId(frame, 5), 5);
    EXPECT_EQ(Utilities::attachmentRootId(frame, 42), 42);
    // The group reaches both up and down from the figure asked for, which comes first.
    // `attachedFigureIds` goes down only, so from 3 it finds just 3.
    EXPECT_EQ(Utilities::attachmentGroupIds(frame, 2), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(Utilities::attachmentGroupIds(frame, 42), (std::vector<int>{42}));
    EXPECT_EQ(Utilities::attachedFigureIds(frame, 1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Utilities::attachedFigureIds(frame, 3), (std::vector<int>{3}));

    // A cycle from a hostile file ends every walk.
    frame.figures[0].attachedFigure = 3;
    // Which member of the ring is called the root is left open; what matters is that the walk ends
    // with a usable id.
    EXPECT_NE(Utilities::attachmentRootId(frame, 3), -1);
    EXPECT_FALSE(Utilities::attachmentGroupIds(frame, 1).empty());
    EXPECT_EQ(Utilities::attachedFigureIds(frame, 1), (std::vector<int>{1, 2, 3}));
}

TEST(AttachmentRepair, PlacesChainsFromTheirTop) {
    Utilities& u = Utilities::instance();
    Frame frame;
    // C (listed first) on B's origin, B on A's segment 2.
    frame.figures = {hungOn(elbow(3, {7, 7}), 2, -1), hungOn(elbow(2, {5, 5}), 1, 2),
                     elbow(1, {100, 0})};
    frame.figures[0].tempRootSegmentId = 1;
    u.updateAttachmentsInFrame(frame, false, false);
    expectNear(frame.findFigure(2)->location, {150, 40});
    expectNear(frame.findFigure(3)->location, {150, 40});
    EXPECT_EQ(frame.findFigure(3)->tempRootSegmentId, -1);

    // A figure with physics keeps its place unless included; its hangers follow it.
    frame.findFigure(2)->setPhysicsEnabled(true);
    frame.findFigure(2)->location = {400, 400};
    u.updateAttachmentsInFrame(frame, false, false);
    expectNear(frame.findFigure(2)->location, {400, 400});
    expectNear(frame.findFigure(3)->location, {400, 400});
    // The last argument lets figures with physics be placed as well, so B returns to A's segment
    // and takes C along.
    u.updateAttachmentsInFrame(frame, false, true);
    expectNear(frame.findFigure(3)->location, {150, 40});
}

TEST(AttachmentRepair, BrokenAndCyclicLinks) {
    Utilities& u = Utilities::instance();
    Frame missingTop;
    missingTop.figures = {hungOn(elbow(2, {5, 5}), 1, 2)};
    u.updateAttachmentsInFrame(missingTop, true, false);
    // Both halves of the link are cleared. The figure stays where it was, as there is no parent to
    // derive a place from.
    EXPECT_EQ(missingTop.figures[0].attachedFigure, -1);
    EXPECT_EQ(missingTop.figures[0].attachedSegment, -1);
    expectNear(missingTop.figures[0].location, {5, 5});

    // C on B on a figure whose own link names a missing figure: nothing moves.
    Frame broken;
    broken.figures = {hungOn(elbow(3, {1, 1}), 2, -1), hungOn(elbow(2, {2, 2}), 1, -1),
                      hungOn(elbow(1, {3, 3}), 77, -1)};
    u.updateAttachmentsInFrame(broken, false, false);
    // C is detached even though B, its direct parent, is present: the chain above never reaches a
    // figure that stands on its own.
    EXPECT_EQ(broken.figures[0].attachedFigure, -1);
    expectNear(broken.figures[0].location, {1, 1});
    expectNear(broken.figures[1].location, {2, 2});

    Frame cyclic;
    cyclic.figures = {hungOn(elbow(1, {1, 1}), 2, -1), hungOn(elbow(2, {2, 2}), 1, -1)};
    u.updateAttachmentsInFrame(cyclic, true, true);
    expectNear(cyclic.figures[0].location, {1, 1});
    expectNear(cyclic.figures[1].location, {2, 2});
    // These three calls have no expectations. The test is that they come back at all when 1 and 2
    // hang on each other.
    u.moveAttachedFigures(cyclic, 1);
    u.rotateChildSegments(cyclic, 1, -1, 0.3);
    u.rotateAttachedFigures(cyclic, 1, 0.3, -1);
}

TEST(AttachmentRepair, FindsEveryParentWhateverItsId) {
    // Ids far apart, at the top of the range, many sharing their low bits:
    // each figure hangs on the origin of the one after it, the last stands
    // alone, so the whole list ends where that one stands.
    std::vector<int> ids{std::numeric_limits<int>::max(), 7};
    // Steps of 65536 leave the low 16 bits the same in all 300 ids, which crowds them together in
    // a lookup that uses only those bits. The largest is 299 * 65536 + 100000 = 19695264, well
    // within an `int`.
    for (int k = 0; k < 300; ++k)
        ids.push_back(k * 65536 + 100000);
    Frame frame;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Figure figure = elbow(ids[i], {double(i), 0});
        // Every figure starts at its own x, so one that wasn't moved, or was put on the wrong
        // parent, shows up in its location.
        frame.figures.push_back(i + 1 < ids.size() ? hungOn(figure, ids[i + 1], -1) : figure);
    }
    // A repeated id: a link names the first figure holding it.
    frame.figures.push_back(elbow(ids.back(), {-1, -1}));
    frame.figures.push_back(hungOn(elbow(5, {-2, -2}), ids.back(), -1));
    Utilities::instance().updateAttachmentsInFrame(frame, false, false);
    // There are 302 ids, so the last figure of the chain stands at (301, 0), and the whole chain
    // must collapse onto that point.
    const QPointF top(double(ids.size() - 1), 0);
    for (std::size_t i = 0; i < ids.size(); ++i)
        expectNear(frame.figures[i].location, top);
    expectNear(frame.figures.back().location, top);
}

TEST(AttachmentRepair, MovingDetachesFromMissingSegmentsAndTurningKeepsOrigins) {
    Utilities& u = Utilities::instance();
    Frame frame;
    // Figure 1 has no segment 7. Moving it must cut figure 2 loose where it is, and figure 3,
    // which hangs on 2, stays with it.
    frame.figures = {elbow(1, {0, 0}), hungOn(elbow(2, {50, 40}), 1, 7),
                     hungOn(elbow(3, {50, 40}), 2, -1)};
    frame.figures[0].location = {10, 0};
    u.moveAttachedFigures(frame, 1);
    EXPECT_EQ(frame.findFigure(2)->attachedFigure, -1);
    expectNear(frame.findFigure(2)->location, {50, 40});
    expectNear(frame.findFigure(3)->location, {50, 40});

    Frame turning;
    Figure g = hungOn(figureAt({0, 0}, {limb(1, -1, 10, 0), limb(2, 1, 0, 10)}), 1, -1);
    g.id = 2;
    g.segments[0].updateAngleAndLength();
    g.segments[1].updateAngleAndLength();
    turning.figures = {elbow(1, {0, 0}), g};
    u.rotateAttachedFigures(turning, 1, 0.5, -1);
    const Figure& turned = *turning.findFigure(2);
    // A turn by 0.5 radians takes (10, 0) to about (8.78, 4.79) and (0, 10) to about (-4.79,
    // 8.78). Both segments turn by the same angle, so the figure keeps its shape.
    expectNear({turned.segments[0].dx, turned.segments[0].dy},
               {10 * std::cos(0.5), 10 * std::sin(0.5)});
    expectNear({turned.segments[1].dx, turned.segments[1].dy},
               {-10 * std::sin(0.5), 10 * std::cos(0.5)});
    // It hangs on the parent's origin, which a turn about that origin doesn't move.
    expectNear(turned.location, {0, 0});
}

TEST(AttachmentRepair, RemovedFiguresLeaveTheSpineCache) {
    Utilities& u = Utilities::instance();
    Frame frame;
    Figure drawn = figureAt({0, 0}, {limb(1, -1, 100, 0)});
    drawn.id = 4321;
    drawn.segments[0].bendy = true;
    drawn.segments[0].curve = 60;
    drawn.segments[0].drawingStrokes.push_back(fixtures::strokeThrough({{0, 0}, {0, 50}}));
    frame.figures = {drawn, hungOn(elbow(5, {}), 4321, 1)};
    // Asking for the spine is what puts it in the cache, so this has to come before the count is
    // taken.
    ASSERT_TRUE(u.segmentSpine(drawn, drawn.segments[0]));
    // Other tests may have left spines in the shared cache, so the count is compared with itself
    // and not with a fixed number.
    const std::size_t cached = u.cachedSpineCount();
    // Removal goes by id: it drops the spine made from the local `drawn` and also frees the figure
    // that hung on it.
    u.removeFigures(frame, {4321});
    EXPECT_EQ(u.cachedSpineCount(), cached - 1);
    EXPECT_EQ(frame.figures.size(), 1u);
    EXPECT_EQ(frame.figures[0].attachedFigure, -1);
}

} // namespace

namespace {

TEST(FigureRepair, CutsEachLoopAtTheLinkThatClosesIt) {
    Frame frame;
    // 1 -> 2 -> 3 -> 1 in a ring; 4 hangs on the ring; 5 on itself; 6 on nothing there.
    frame.figures = {hungOn(elbow(1, {}), 2, 1), hungOn(elbow(2, {}), 3, 1),
                     hungOn(elbow(3, {}), 1, 1), hungOn(elbow(4, {}), 2, 2),
                     hungOn(elbow(5, {}), 5, 1), hungOn(elbow(6, {}), 60, 1)};
    cutAttachmentCycles(frame);
    int detached = 0;
    for (const Figure& figure : frame.figures)
        detached += figure.attachedFigure == -1 ? 1 : 0;
    // One link from the ring and the one figure 5 has to itself. Which ring link goes is not
    // fixed, only that a single cut opens it; figure 4 leads into the ring without being part of
    // it and keeps its link.
    EXPECT_EQ(detached, 2);
    EXPECT_EQ(frame.findFigure(5)->attachedFigure, -1);
    EXPECT_EQ(frame.findFigure(4)->attachedFigure, 2);
    EXPECT_EQ(frame.findFigure(6)->attachedFigure, 60) << "a missing figure is no loop";
    for (const Figure& figure : frame.figures)
        EXPECT_NE(Utilities::attachmentRootId(frame, figure.id), -1);
}

} // namespace
