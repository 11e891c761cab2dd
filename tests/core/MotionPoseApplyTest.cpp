// Laying a motion pose on a figure: carried limbs, the default figure's neck,
// offsets while recording, and the drawing order by depth.
#include "TestSegments.h"

#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "motion/MotionPose.h"
#include "motion/MotionPoseApply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

double directionOf(const Figure& figure, int id) {
    const Segment& s = figure.segments[std::size_t(figure.segmentIndex(id))];
    return std::atan2(s.dy, s.dx);
}

std::vector<int> order(const Figure& figure) {
    std::vector<int> ids;
    for (const Segment& s : figure.segments)
        ids.push_back(s.id);
    return ids;
}

// An arm from the origin: upper arm 1, forearm 2, hand 3, and a loose
// segment 4 of its own.
Figure arm() {
    Figure figure;
    figure.id = 7;
    figure.location = QPointF(100, 100);
    figure.segments = {segmentAtAngle(1, -1, 0.2, 40), segmentAtAngle(2, 1, 0.5, 30),
                       segmentAtAngle(3, 2, 0.9, 10), segmentAtAngle(4, -1, 2.0, 20)};
    return figure;
}

TEST(MotionPoseApply, APosedLimbCarriesWhatHasNoAngleOfItsOwn) {
    Figure figure = arm();
    MotionPose pose;
    pose.angles[1] = 1.2;
    applyMotionPose(figure, pose);
    EXPECT_NEAR(directionOf(figure, 1), 1.2, 1e-12);
    EXPECT_NEAR(directionOf(figure, 2), 1.5, 1e-12) << "the forearm turns with it";
    EXPECT_NEAR(directionOf(figure, 3), 1.9, 1e-12) << "and the hand";
    EXPECT_NEAR(directionOf(figure, 4), 2.0, 1e-12) << "another limb stays";
    EXPECT_NEAR(std::hypot(figure.segments[1].dx, figure.segments[1].dy), 30.0, 1e-12);

    // A posed forearm keeps its own absolute angle; the hand follows it.
    figure = arm();
    pose.angles[2] = -0.5;
    pose.lengths[2] = 12;
    applyMotionPose(figure, pose);
    EXPECT_NEAR(directionOf(figure, 2), -0.5, 1e-12);
    EXPECT_NEAR(std::hypot(figure.segments[1].dx, figure.segments[1].dy), 12.0, 1e-12);
    EXPECT_NEAR(directionOf(figure, 3), -0.1, 1e-12);

    // Across the wrap from just below pi to just above -pi the change is small.
    figure = arm();
    figure.segments[0] = segmentAtAngle(1, -1, M_PI - 0.05, 40);
    MotionPose across;
    across.angles[1] = -M_PI + 0.05;
    applyMotionPose(figure, across);
    EXPECT_NEAR(directionOf(figure, 2), 0.6, 1e-12);
}

TEST(MotionPoseApply, AChangeBelowTheThresholdCarriesNothing) {
    Figure figure = arm();
    const Segment forearm = figure.segments[1];
    MotionPose pose;
    pose.angles[1] = 0.2 + 1e-10;
    applyMotionPose(figure, pose);
    EXPECT_EQ(figure.segments[1].dx, forearm.dx);
    EXPECT_EQ(figure.segments[1].dy, forearm.dy);
}

// A damaged file may link segments in a circle: each is turned once and the
// drawing order walk ends.
TEST(MotionPoseApply, AParentCycleEndsTheWalks) {
    Figure figure;
    figure.segments = {segmentAtAngle(1, 3, 0.0, 10), segmentAtAngle(2, 1, 0.5, 10),
                       segmentAtAngle(3, 2, 1.0, 10)};
    MotionPose pose;
    pose.angles[1] = 0.25;
    pose.depths[9] = 1.0;
    pose.depths[2] = 2.0;
    applyMotionPose(figure, pose);
    EXPECT_NEAR(directionOf(figure, 2), 0.75, 1e-12);
    EXPECT_NEAR(directionOf(figure, 3), 1.25, 1e-12);
    EXPECT_EQ(order(figure), (std::vector<int>{2, 1, 3})) << "all take the depth of 2";
}

TEST(MotionPoseApply, TheDefaultFiguresNeckFollowsItsTorso) {
    Figure figure = Utilities::instance().buildDefaultFigure();
    const auto head = std::find_if(figure.segments.begin(), figure.segments.end(),
                                   [](const Segment& s) { return s.type == Segment::Ellipse; });
    ASSERT_NE(head, figure.segments.end());
    const int headId = head->id;
    const int neck = head->parent;
    const int torso = figure.segments[std::size_t(figure.segmentIndex(neck))].parent;
    ASSERT_GE(torso, 0);
    // A neck bent off the torso, so that following differs from being carried.
    Segment& bent = figure.segments[std::size_t(figure.segmentIndex(neck))];
    bent = segmentAtAngle(neck, torso, directionOf(figure, torso) + 0.3, 80);
    const double headTurn = directionOf(figure, headId) - directionOf(figure, neck);

    MotionPose pose;
    pose.angles[torso] = -M_PI / 2 + 0.4;
    Figure posed = figure;
    applyMotionPose(posed, pose);
    EXPECT_NEAR(directionOf(posed, neck), -M_PI / 2 + 0.4, 1e-9);
    EXPECT_NEAR(directionOf(posed, headId) - directionOf(posed, neck), headTurn, 1e-9)
        << "the head rides on the neck";

    // A neck with an angle of its own keeps it.
    pose.angles[neck] = -M_PI / 2 - 0.3;
    posed = figure;
    applyMotionPose(posed, pose);
    EXPECT_NEAR(directionOf(posed, neck), -M_PI / 2 - 0.3, 1e-9);

    // Another shape: the neck is carried, not set to the torso's angle.
    Figure other = figure;
    other.segments.push_back(segmentAtAngle(99, torso, 0.0, 5));
    const double neckOnTorso = directionOf(other, neck) - directionOf(other, torso);
    pose.angles.erase(neck);
    applyMotionPose(other, pose);
    ASSERT_NEAR(neckOnTorso, 0.3, 1e-9);
    EXPECT_NEAR(directionOf(other, neck), -M_PI / 2 + 0.7, 1e-9);
}

// Offsets add to the segment's vector; while a recording runs, to the vector
// the segment had when it started, so they never pile up frame by frame.
TEST(MotionPoseApply, OffsetsWhileRecordingStartFromTheFirstKey) {
    Figure figure;
    figure.id = 3;
    figure.segments = {segmentAlong(1, -1, 10, 0), segmentAlong(2, -1, 0, 5)};
    figure.segments[1].segGroupId = 4;
    MotionPose pose;
    pose.offsets[1] = QPointF(2, 3);
    pose.offsets[2] = QPointF(-1, 1);
    pose.offsets[9] = QPointF(5, 5);

    Figure live = figure;
    applyMotionPose(live, pose);
    applyMotionPose(live, pose);
    EXPECT_EQ(QPointF(live.segments[0].dx, live.segments[0].dy), QPointF(14, 6));
    EXPECT_EQ(live.segments[1].lookOffset(), QPointF(-1, 1)) << "a clip looks, not moves";
    EXPECT_EQ(QPointF(live.segments[1].dx, live.segments[1].dy), QPointF(0, 5));

    std::vector<Frame> start(2);
    Figure other = figure;
    other.id = 8;
    start[0].figures = {other};
    start[1].figures = {figure};
    Figure recorded = figure;
    recorded.segments[0] = segmentAlong(1, -1, 40, 0);
    applyMotionPose(recorded, pose, &start);
    applyMotionPose(recorded, pose, &start);
    EXPECT_NEAR(recorded.segments[0].dx, 12, 1e-12);
    EXPECT_NEAR(recorded.segments[0].dy, 3, 1e-12);
    EXPECT_NEAR(recorded.segments[0].angle, std::atan2(3.0, 12.0), 1e-12);
}

TEST(MotionPoseApply, DepthsReorderTheDrawingFarthestFirst) {
    // Body 1; arm 2 with hand 3; arm 4 with hand 5; head 6.
    Figure figure;
    figure.id = 1;
    figure.segments = {segmentAlong(1, -1, 0, -40), segmentAlong(2, 1, 20, 0),
                       segmentAlong(3, 2, 10, 0),   segmentAlong(4, 1, -20, 0),
                       segmentAlong(5, 4, -10, 0),  segmentAlong(6, 1, 0, -10)};
    const struct {
        const char* what;
        std::map<int, double> depths;
        std::map<int, int> links;
        std::set<int> keep;
        std::vector<int> expected;
    } cases[] = {
        {"the far arm first, hands with their arms",
         {{2, 1.0}, {4, 3.0}},
         {},
         {},
         {1, 4, 5, 2, 3, 6}},
        {"the body's depth reaches its unposed head",
         {{1, 2.0}, {2, 1.0}, {4, 3.0}},
         {},
         {},
         {4, 5, 1, 6, 2, 3}},
        {"a link shares the other segment's depth",
         {{2, 1.0}, {4, 3.0}},
         {{6, 4}},
         {},
         {1, 4, 5, 6, 2, 3}},
        {"the anchor first, then what takes its depth in the old order",
         {{2, 1.0}, {4, 2.0}},
         {{1, 4}},
         {},
         {4, 1, 5, 6, 2, 3}},
        {"a kept arm and its hand stay where they are",
         {{1, 1.0}, {4, 3.0}},
         {},
         {2},
         {4, 2, 3, 5, 1, 6}},
        {"one anchored segment only: nothing moves", {{3, 1.0}}, {}, {}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Figure posed = figure;
        MotionPose pose;
        pose.depths = c.depths;
        pose.depthLinks = c.links;
        pose.keep = c.keep;
        applyMotionPose(posed, pose);
        EXPECT_EQ(order(posed), c.expected);
    }
}

} // namespace
