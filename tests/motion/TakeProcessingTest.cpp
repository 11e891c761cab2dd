/*
 * Checks the path from motion samples to a finished action: samples are appended to a take, a take
 * is sampled and blended, and a range of it is built into a motion clip. The synthetic side walk
 * feeds the larger tests because its hip path, stride and leg lengths are known, so expected
 * values can be worked out by hand. Smaller tests place a few points directly. Points are numbered
 * differently from the walk's landmarks: the hips are landmarks 23 and 24 but points 9 and 10.
 */
#include "SideWalk.h"

#include "motion/TakeProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// A take of the side walk sampled every 1/30 s for the given seconds.
Take walkTake(double seconds) {
    Take take;
    // Both ends are included, so 2 seconds give 61 frames and 0.3 seconds give ten. The step of
    // 33.3 ms must stay above the 30 ms limit in appendTakeFrame, or frames would be dropped and
    // the frame indices used below would no longer match their times.
    for (int frame = 0; frame <= std::lround(seconds * 30); ++frame)
        appendTakeFrame(take, sideWalkSample(frame / 30.0), frame / 30.0);
    return take;
}

// Builds a frame by hand from point index and position pairs. Points that aren't listed are not
// marked valid, which lets a test leave one out on purpose.
TakeFrame posed(float time, std::initializer_list<std::pair<int, QPointF>> points) {
    TakeFrame frame;
    frame.time = time;
    frame.hasPose = true;
    for (const auto& [point, at] : points) {
        frame.points[std::size_t(point)] = at;
        frame.pointValid[std::size_t(point)] = true;
    }
    return frame;
}

} // namespace

TEST(TakeProcessing, SamplesCloserThanThirtyMillisecondsAreDropped) {
    Take take;
    appendTakeFrame(take, sideWalkSample(0), 0.0);
    appendTakeFrame(take, sideWalkSample(0.02), 0.02);
    EXPECT_EQ(take.size(), 1u);
    // The gap counts from the last kept frame at 0.0, not from the dropped one at 0.02; otherwise
    // this sample would be only 10 ms late and dropped too.
    appendTakeFrame(take, sideWalkSample(0.03), 0.03);
    EXPECT_EQ(take.size(), 2u);
    // A sample without a pose still takes its place in the take, so a gap in tracking stays
    // visible as a frame.
    appendTakeFrame(take, MotionSample(), 0.5);
    ASSERT_EQ(take.size(), 3u);
    EXPECT_FALSE(take.back().hasPose);
    EXPECT_FALSE(take.back().hipsValid);
}

TEST(TakeProcessing, AFrameMeasuresFacingReachAndLegLength) {
    Take take;
    MotionSample sample = sideWalkSample(0);
    appendTakeFrame(take, sample, 0.0);
    // This refers into the take, so it must not be read after the clear further down.
    const TakeFrame& frame = take.front();
    EXPECT_TRUE(frame.hasPose);
    EXPECT_TRUE(frame.facesLeft) << "the nose is left of the hips";
    EXPECT_FALSE(frame.facesCamera) << "side-on shoulders are narrow";
    EXPECT_TRUE(frame.hipsValid);
    // At time 0 the hips are at 0.7 of 640 px and 0.55 of 480 px, that is 448 and 264: hip
    // positions are kept in pixels, while the points of a frame are fractions of the image.
    EXPECT_NEAR(frame.hipX, 0.7 * 640, 0.01);
    EXPECT_NEAR(frame.hipY, 0.55 * 480, 0.01);
    EXPECT_FLOAT_EQ(frame.legLength, 0.8f);
    // The standing foot tip: down 0.3 of the height, 0.04 of the width left.
    EXPECT_NEAR(frame.legReach, std::hypot(0.04 * 640, 0.3 * 480), 0.5);
    EXPECT_FALSE(frame.pointValid[4]) << "a hidden elbow is below its threshold";

    // Shoulders as wide as the torso is long: the performer faces us.
    sample.pose[11].x = 0.5f;
    // The shoulders are now 0.4 * 640 = 256 px apart against a torso of 0.25 * 480 = 120 px. The
    // nose moves to 0.9, right of the hips at 0.7, which also turns the facing round.
    sample.pose[12].x = 0.9f;
    sample.pose[0].x = 0.9f;
    // One leg too short in the world counts alone; a leg beyond 1.6 m is no
    // measurement.
    sample.world[28].y = 0.1f;
    // The take is emptied before each new measurement because a second frame at time 0.0 would
    // fall under the 30 ms limit and be dropped.
    take.clear();
    appendTakeFrame(take, sample, 0.0);
    EXPECT_TRUE(take.front().facesCamera);
    EXPECT_FALSE(take.front().facesLeft);
    // The 0.1 m leg is left out rather than averaged in, which would have given 0.45 m.
    EXPECT_FLOAT_EQ(take.front().legLength, 0.8f);
    // With the other leg at 3 m neither side is usable, and the length falls back to 0.85 m, the
    // same value an empty take gives.
    sample.world[27].y = 3.0f;
    take.clear();
    appendTakeFrame(take, sample, 0.0);
    EXPECT_FLOAT_EQ(take.front().legLength, 0.85f);

    const TakeFrame live = takeFrameFromSample(sideWalkSample(0));
    EXPECT_TRUE(live.facesLeft);
    EXPECT_FALSE(live.facesCamera);
    EXPECT_FALSE(live.hipsValid) << "a live frame carries points and facing only";
}

TEST(TakeProcessing, SamplingInterpolatesAndTakesLatePointsFromHalfWay) {
    EXPECT_FALSE(sampleTake({}, 1.0).hasPose);
    // An empty take yields a frame without a pose but with a usable leg length, so a caller can
    // scale by it without a special case.
    EXPECT_FLOAT_EQ(sampleTake({}, 1.0).legLength, 0.85f);
    TakeFrame a = posed(0.0f, {{5, {0.2, 0.2}}, {9, {0.5, 0.5}}});
    TakeFrame b = posed(1.0f, {{6, {0.8, 0.8}}, {9, {0.7, 0.5}}});
    a.rootX = 0;
    b.rootX = 2;
    const Take take{a, b};
    TakeFrame early = sampleTake(take, 0.25);
    EXPECT_FLOAT_EQ(early.time, 0.25f);
    // A point valid in both frames moves linearly: 0.5 + 0.25 * (0.7 - 0.5) = 0.55.
    EXPECT_NEAR(early.points[9].x(), 0.55, 1e-9);
    EXPECT_FLOAT_EQ(early.rootX, 0.5f);
    EXPECT_TRUE(early.pointValid[5]) << "only the earlier wrist: kept";
    EXPECT_FALSE(early.pointValid[6]) << "only the later wrist: not before half way";
    // Half way itself already counts as late. The point then appears at the later frame's
    // position, since there is no earlier one to interpolate from.
    const TakeFrame late = sampleTake(take, 0.5);
    EXPECT_TRUE(late.pointValid[6]);
    EXPECT_EQ(late.points[6], QPointF(0.8, 0.8));
    // Times outside the take are clamped to its first and last frame.
    EXPECT_EQ(sampleTake(take, -1).time, 0.0f);
    EXPECT_EQ(sampleTake(take, 5).time, 1.0f);
}

TEST(TakeProcessing, BlendingCarriesTheOtherPoseToTheseHips) {
    TakeFrame a = posed(0, {{9, {0.5, 0.5}}, {10, {0.5, 0.5}}, {0, {0.5, 0.2}}});
    TakeFrame b = posed(0, {{9, {0.1, 0.6}}, {10, {0.1, 0.6}}, {0, {0.2, 0.3}}});
    a.rootX = 1;
    b.rootX = 3;
    // The last argument is the weight of the first frame, so 0 shows only b's pose. Its nose moves
    // by the difference between the hip centres, (0.5, 0.5) - (0.1, 0.6) = (0.4, -0.1), from (0.2,
    // 0.3) to (0.6, 0.2). The root isn't carried over this way; it is blended as it stands.
    const TakeFrame all = blendTakeFrames(a, b, 0.0);
    EXPECT_NEAR(all.points[0].x(), 0.6, 1e-9) << "b's nose, hung from a's hips";
    EXPECT_NEAR(all.points[0].y(), 0.2, 1e-9);
    EXPECT_FLOAT_EQ(all.rootX, 3);
    const TakeFrame half = blendTakeFrames(a, b, 0.5);
    EXPECT_NEAR(half.points[0].x(), 0.55, 1e-9);
    EXPECT_FLOAT_EQ(half.rootX, 2);
}

TEST(TakeProcessing, UnusableRangesGiveAnEmptyAction) {
    const Take walk = walkTake(1.0);
    const int last = int(walk.size()) - 1;
    // In turn: a start before the take, an end before the start, an end one past the last frame,
    // and a range of a single frame.
    for (const auto& [first, end] :
         {std::pair{-1, 5}, std::pair{5, 4}, std::pair{0, last + 1}, std::pair{3, 3}}) {
        EXPECT_TRUE(buildActionFromTake(walk, first, end, false, 0, allBodyParts, nullptr, false)
                        .frames.empty())
            << first << ".." << end;
    }
    // The times are spaced normally, so only the missing poses can make this range unusable.
    Take poseless(4);
    for (std::size_t i = 0; i < poseless.size(); ++i)
        poseless[i].time = float(i) * 0.1f;
    EXPECT_TRUE(
        buildActionFromTake(poseless, 0, 3, false, 0, allBodyParts, nullptr, false).frames.empty());
    // Two good poses only half a millisecond apart: the range has no usable duration.
    Take instant{walk[0], walk[1]};
    instant[1].time = instant[0].time + 0.0005f;
    EXPECT_TRUE(
        buildActionFromTake(instant, 0, 1, false, 0, allBodyParts, nullptr, false).frames.empty());
}

TEST(TakeProcessing, AWalkBecomesALeftFacingActionThatTravelsForward) {
    const Take walk = walkTake(2.0);
    bool facesLeft = false;
    const MotionClip clip = buildActionFromTake(walk, 0, int(walk.size()) - 1, false, 0,
                                                allBodyParts, &facesLeft, false);
    ASSERT_EQ(clip.frames.size(), walk.size());
    EXPECT_TRUE(facesLeft);
    EXPECT_TRUE(clip.name.isEmpty());
    EXPECT_FALSE(clip.seamless);
    EXPECT_NEAR(clip.duration, 2.0, 1e-4);
    const PoseFrame& first = clip.frames.front();
    const PoseFrame& end = clip.frames.back();
    EXPECT_EQ(first.rootZ, 0.0f);
    // Hips 0.2 of 640 px to the left; metres per pixel from the 0.8 m leg
    // over the longest reach.
    double reach = 0;
    for (const TakeFrame& frame : walk)
        reach = std::max(reach, double(frame.legReach));
    EXPECT_NEAR(end.rootZ, 0.2 * 640 * 0.8 / reach, 1e-3) << "forward travel is positive";
    // The first frame already carries the travel of the whole range, although its own root is
    // still 0.
    EXPECT_FLOAT_EQ(first.travelZ, end.rootZ);
    EXPECT_EQ(end.rootX, 0.0f);
    EXPECT_EQ(end.travelX, 0.0f);
    // The angles go into the left side view and mirrored into the right one.
    ASSERT_TRUE(first.angleValid[0][8] && first.angleValid[4][8]);
    // Mirroring left and right turns an angle a into pi - a; the remainder brings the result back
    // into -pi to pi.
    EXPECT_NEAR(first.angles[4][8], std::remainder(pi - first.angles[0][8], 2 * pi), 1e-5);
    // Image y grows downwards, so up is -pi / 2. The walker's shoulders are centred exactly above
    // the hips, which makes the angle exact.
    EXPECT_NEAR(first.angles[0][1], -pi / 2, 1e-5) << "the torso points up";
    EXPECT_TRUE(first.lowerBackValid[0] && first.lowerBackValid[4]);
    EXPECT_FALSE(first.angleValid[2][8]) << "only the side views";

    // Legs off: no travel at all, and no leg angles.
    BodyPartSwitches upper = allBodyParts;
    // Switches 4 and 5 are the legs. Range and take are the same as above, so the missing travel
    // can only come from these switches.
    upper[4] = upper[5] = false;
    const MotionClip still =
        buildActionFromTake(walk, 0, int(walk.size()) - 1, false, 0, upper, nullptr, false);
    for (const PoseFrame& frame : still.frames) {
        ASSERT_EQ(frame.rootZ, 0.0f);
        ASSERT_EQ(frame.rootY, 0.0f);
        ASSERT_EQ(frame.travelZ, 0.0f);
        ASSERT_FALSE(frame.angleValid[0][8]);
    }
}

TEST(TakeProcessing, FacingIsVotedUnlessGivenAndATieFacesLeft) {
    Take take = walkTake(0.3);
    // Only the facing flags are overwritten; odd frames vote left. The poses remain those of the
    // walk.
    for (std::size_t i = 0; i < take.size(); ++i)
        take[i].facesLeft = i % 2 == 1;
    bool facesLeft = false;
    // Ten frames: five each way.
    ASSERT_EQ(take.size() % 2, 0u);
    buildActionFromTake(take, 0, int(take.size()) - 1, false, 0, allBodyParts, &facesLeft, false);
    EXPECT_TRUE(facesLeft);
    // The last frame was one of the left votes, so the count is now four against six.
    take.back().facesLeft = false;
    buildActionFromTake(take, 0, int(take.size()) - 1, false, 0, allBodyParts, &facesLeft, false);
    EXPECT_FALSE(facesLeft);
    // With the last argument true the pointer is an input: the given facing wins over the four to
    // six vote and is left unchanged.
    facesLeft = true;
    const MotionClip given = buildActionFromTake(take, 0, int(take.size()) - 1, false, 0,
                                                 allBodyParts, &facesLeft, true);
    EXPECT_TRUE(facesLeft);
    EXPECT_TRUE(given.frames.front().angleValid[0][8]);
}

TEST(TakeProcessing, ShortReachesUseTheFixedScale) {
    // Half a second moves the hips 0.05 * 640 = 32 px. A reach of 10 px would scale 0.8 m to 2.56
    // m of travel; the fixed 0.002 m per pixel gives 0.064 m.
    Take take = walkTake(0.5);
    for (TakeFrame& frame : take)
        frame.legReach = 10;
    const MotionClip clip =
        buildActionFromTake(take, 0, int(take.size()) - 1, false, 0, allBodyParts, nullptr, false);
    const double pixels = take.front().hipX - take.back().hipX;
    EXPECT_NEAR(clip.frames.back().rootZ, pixels * 0.002, 1e-4);
}

TEST(TakeProcessing, AHiddenFarArmIsBorrowedFromTheNearArmHalfASpanLater) {
    const Take walk = walkTake(2.0);
    // The range spans 60 steps of 1/30 s, so half of it is 30 frames.
    const int last = int(walk.size()) - 1;
    const MotionClip clip =
        buildActionFromTake(walk, 0, last, false, 0, allBodyParts, nullptr, false);
    // Frame 0's right upper arm is the left one of the frame a second later.
    ASSERT_TRUE(clip.frames.front().angleValid[0][5]);
    EXPECT_NEAR(clip.frames.front().angles[0][5], clip.frames[30].angles[0][2], 0.02);

    // Facing the camera in most frames: nothing is borrowed.
    Take facing = walk;
    for (TakeFrame& frame : facing)
        frame.facesCamera = true;
    const MotionClip kept =
        buildActionFromTake(facing, 0, last, false, 0, allBodyParts, nullptr, false);
    // The far elbow has a confidence of only 0.01, so without borrowing its upper arm has no
    // angle.
    EXPECT_FALSE(kept.frames.front().angleValid[0][5]);
}

TEST(TakeProcessing, ASeamCutsTheTailAndBlendsItIntoTheHead) {
    const Take walk = walkTake(2.0);
    const int last = int(walk.size()) - 1;
    const MotionClip plain =
        buildActionFromTake(walk, 0, last, false, 0.5, allBodyParts, nullptr, false);
    const MotionClip seamed =
        buildActionFromTake(walk, 0, last, true, 0.5, allBodyParts, nullptr, false);
    // Half a second goes from the end. The tolerance of 0.04 s leaves room for one frame step of
    // 0.033 s.
    EXPECT_NEAR(seamed.duration, plain.duration - 0.5, 0.04);
    // The first frame shows the pose of the cut tail (1.5 s in, the same
    // phase as 0.5 s) at the head's hips.
    const std::size_t tail = 15;
    EXPECT_NEAR(seamed.frames.front().angles[0][8], plain.frames[tail].angles[0][8], 1e-3);
    // Frame 20 lies at 0.67 s, past the 0.5 s blend, so it must match the clip built without a
    // seam.
    EXPECT_NEAR(seamed.frames[20].angles[0][8], plain.frames[20].angles[0][8], 1e-4)
        << "frames past the seam stay";
    // A seam of 0.05 s or less, or a range of three frames, builds none.
    EXPECT_EQ(
        buildActionFromTake(walk, 0, last, true, 0.05, allBodyParts, nullptr, false).frames.size(),
        plain.frames.size());
    EXPECT_EQ(
        buildActionFromTake(walk, 0, 2, true, 0.5, allBodyParts, nullptr, false).frames.size(), 3u);
}

TEST(TakeProcessing, AnglesNearTheAxisMirrorAcrossTheSeam) {
    // The second case needs wrapping: pi + 0.1 is beyond pi, so a full turn is taken off and -pi +
    // 0.1 remains.
    for (const auto& [angle, mirrored] : {std::pair{3.1, pi - 3.1}, std::pair{-0.1, -pi + 0.1}}) {
        TakeFrame frame = posed(
            0, {{9, {0.5, 0.5}}, {11, {0.5 + 0.1 * std::cos(angle), 0.5 + 0.1 * std::sin(angle)}}});
        // Starts zeroed, so a valid flag found afterwards was set by the call.
        PoseFrame pose{};
        BodyPartSwitches leftLeg{false, false, false, false, true, false};
        takeFrameToPose(frame, leftLeg, true, pose);
        EXPECT_NEAR(pose.angles[0][8], angle, 1e-6);
        EXPECT_NEAR(pose.angles[4][8], mirrored, 1e-6);
        EXPECT_FALSE(pose.angleValid[0][0]) << "switched-off parts stay empty";
    }
}
