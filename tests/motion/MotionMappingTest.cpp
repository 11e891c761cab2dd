/*
 * Checks how camera landmarks, face scores, controller sticks and held keys turn into the angles,
 * offsets, channel values and drawing of a motion pose. A small figure and binding stand in for a
 * drawn character, and a fake service supplies the clock, keys, controller and mouth set-up. The
 * live state carries smoothing, hold timers, planted feet and last seen values from one call to
 * the next, so the order of calls matters and cases that must not affect each other start with a
 * new state. Key controls also store the tick length there, which the easing of later key-driven
 * values uses.
 */
#include "TestSegments.h"
#include "model/Figure.h"
#include "motion/BodyPoseMapping.h"
#include "motion/FaceMapping.h"
#include "motion/InputMapping.h"
#include "motion/MotionMappingServices.h"
#include "motion/MotionPoseApply.h"
#include "motion/MouthMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr double pi = std::numbers::pi;

// The program's side with a clock the test moves, keys it holds and a
// controller it sets.
struct FakeMapping final : MotionMappingServices {
    // Time stands still unless a test moves it, so holds and easing can be checked to the
    // millisecond.
    qint64 now = 1000;
    std::set<int> keys;
    GamepadState pad;
    MouthSetup setup;
    int drawings = 0;
    std::pair<double, double> range{0.0, 1.0};
    bool shapeStops = false;

    qint64 nowMs() const override { return now; }
    bool isMotionKeyHeld(int key) const override { return keys.contains(key); }
    GamepadState gamepad() const override { return pad; }
    QSizeF clipContentSize(int) const override { return {}; }
    // Empty bounds make code that measures a segment use its fallback size, which the eye offset
    // test counts on.
    QRectF segmentBounds(const Figure&, int) const override { return {}; }
    MouthSetup mouthSetupForSegment(const Figure&, int) const override { return setup; }
    int motionSegmentImageCount(const Figure&, int) const override { return drawings; }
    double morphChannelRest(int, const QString&) const override {
        // The rest is 0 moved into the channel's range, so a range of 0.2 to 1 rests at 0.2. The
        // range must have its lower end first, as std::clamp requires.
        return std::clamp(0.0, range.first, range.second);
    }
    bool morphChannelHasShapeStops(int, const QString&) const override { return shapeStops; }
    std::pair<double, double> morphChannelRange(int, const QString&) const override {
        return range;
    }
};

const auto segment = segmentAtAngle;

// A torso (1) going up from the hips at (100, 100), a left arm (2, 3) and a
// left leg (4, 5) hanging from the hips; segment 6 is the mouth, 7 an eye.
Figure figure() {
    Figure f;
    f.id = 1;
    f.location = QPointF(100, 100);
    // Angles are measured on the screen and not against the parent: the arm on the upright torso
    // has angle 0 and points right.
    f.appendSegment(segment(1, -1, -pi / 2, 50));
    f.appendSegment(segment(2, 1, 0.0, 30));
    f.appendSegment(segment(3, 2, 0.0, 30));
    f.appendSegment(segment(4, -1, pi / 2, 40));
    f.appendSegment(segment(5, 4, pi / 2, 40));
    f.appendSegment(segment(6, 1, 0.0, 5));
    f.appendSegment(segment(7, 1, 0.0, 5));
    return f;
}

// The mouth and the eye are left out here; the tests that need them bind segments 6 and 7
// themselves.
MotionBinding binding() {
    MotionBinding b;
    b.figureId = 1;
    b.partSegment[1] = 1;
    b.partSegment[2] = 2;
    b.partSegment[3] = 3;
    b.partSegment[8] = 4;
    b.partSegment[9] = 5;
    return b;
}

// x and y are fractions of the image, with y growing downward. A low confidence marks a landmark
// that is there but should not be believed.
void put(MotionSample& sample, int landmark, double x, double y, float confidence = 1.0f) {
    sample.pose[std::size_t(landmark)] = {float(x), float(y), 0.0f, confidence};
}

// A person standing with the arms down, measured on a 100 by 100 image.
MotionSample standing() {
    MotionSample s;
    s.hasPose = true;
    // Equal width and height keep the directions between landmarks free of any stretch, so
    // expected angles can be read straight from the fractions below.
    s.width = 100;
    s.height = 100;
    put(s, 0, 0.5, 0.2);
    put(s, 7, 0.47, 0.2);
    put(s, 8, 0.53, 0.2);
    put(s, 11, 0.4, 0.3);
    put(s, 12, 0.6, 0.3);
    put(s, 13, 0.35, 0.45);
    put(s, 14, 0.65, 0.45);
    put(s, 15, 0.35, 0.6);
    put(s, 16, 0.65, 0.6);
    put(s, 19, 0.35, 0.65);
    put(s, 20, 0.65, 0.65);
    put(s, 23, 0.45, 0.6);
    put(s, 24, 0.55, 0.6);
    put(s, 25, 0.45, 0.75);
    put(s, 26, 0.55, 0.75);
    put(s, 27, 0.45, 0.9);
    put(s, 28, 0.55, 0.9);
    put(s, 31, 0.43, 0.95);
    put(s, 32, 0.57, 0.95);
    return s;
}

MotionSample leftArmUp(MotionSample s = standing()) {
    // The shoulder is at y 0.3, so an elbow at 0.15 and a wrist at 0.02 are above it.
    put(s, 13, 0.4, 0.15);
    put(s, 15, 0.4, 0.02);
    return s;
}

MotionSample bothArmsUp() {
    MotionSample s = leftArmUp();
    put(s, 14, 0.6, 0.15);
    put(s, 16, 0.6, 0.02);
    return s;
}

MotionSample recordGesture() {
    MotionSample s = leftArmUp();
    // The right elbow and wrist stay at shoulder height and move outward only, so the arm is level
    // and does not count as raised.
    put(s, 14, 0.75, 0.3);
    put(s, 16, 0.9, 0.3);
    return s;
}

class Mapping : public ::testing::Test {
protected:
    MotionPose map(const MotionSample& sample, double strength = 1.0, double smooth = 0.0,
                   bool follow = false) {
        // Mirroring is off here; the test that needs it calls the mapping directly. A smoothing of
        // 0 uses the reading as it comes.
        return mapTrackedMotion(sample, bound, body, follow, strength, smooth, state, false,
                                QPointF(), &services);
    }
    // One 16 ms tick.
    MotionPose tick(const MotionSample& sample, bool follow = false) {
        // The clock moves before the reading is mapped, so the first tick already lies 16 ms after
        // the start.
        services.now += 16;
        return map(sample, 1.0, 0.0, follow);
    }

    FakeMapping services;
    // The figure, binding and state are made anew for each test, so tests can change them freely.
    Figure body = figure();
    MotionBinding bound = binding();
    LiveMotionState state;
};

} // namespace

TEST_F(Mapping, LimbAnglesFollowTheCameraByStrengthAndSmoothing) {
    struct Case {
        double strength, smooth, expected;
    };
    // The upper arm (drawn pointing right) raised straight up; a second tick
    // with heavy smoothing moves 15 % of the way from the first reading.
    for (const Case& c : {Case{1.0, 0.0, -pi / 2}, Case{0.5, 0.0, -pi / 4}, Case{0.0, 0.0, 0.0},
                          Case{1.0, 1.0, 1.15 * 3 * pi / 4}}) {
        // The first reading goes from (0.4, 0.3) to (0.3, 0.4), which is 3 pi / 4, and the second
        // points to -pi / 2. The shorter way between them is another 3 pi / 4 forward, and 15 % of
        // it gives 1.15 × 3 pi / 4. With a state left from the previous case, the first reading
        // would itself be smoothed.
        state = LiveMotionState();
        MotionSample first = standing(); // the arm hangs 1/4 turn right of straight down
        put(first, 13, 0.3, 0.4);
        map(first, c.strength, c.smooth);
        const MotionPose pose = map(leftArmUp(), c.strength, c.smooth);
        ASSERT_TRUE(pose.active);
        // The difference is wrapped because the expected value and the result may be a full turn
        // apart.
        EXPECT_NEAR(wrapAngle(pose.angles.at(2) - c.expected), 0.0, 1e-9)
            << c.strength << " " << c.smooth;
    }

    // The torso takes the spine's direction; mirroring swaps the arms' landmarks.
    EXPECT_NEAR(map(standing()).angles.at(1), -pi / 2, 1e-6);
    EXPECT_EQ(limbLandmarks(2, false), std::make_pair(11, 13));
    EXPECT_EQ(limbLandmarks(2, true), std::make_pair(12, 14));

    // An arm lost from view holds its angle; a part never seen adds nothing
    // but still reports that it was not driven.
    MotionSample lost = standing();
    // The elbow is moved as well as doubted, so using the weak reading by mistake would give a
    // different angle than holding the old one.
    put(lost, 13, 0.3, 0.4, 0.2f);
    EXPECT_NEAR(map(lost).angles.at(2), limbAngle(standing(), 2, false), 1e-9) << "as last seen";
    state = LiveMotionState();
    const MotionPose unseen = map(lost);
    EXPECT_FALSE(unseen.angles.contains(2));
    // The weight of 0 is stored even though no angle is, so a reader of the pose can tell that
    // this part was not driven.
    EXPECT_EQ(unseen.partWeights[2], 0.0f);

    // Without a body nothing is mapped and nothing remembered.
    const LiveMotionState before = state;
    const MotionPose none = map(MotionSample());
    EXPECT_FALSE(none.active || none.hasPose);
    EXPECT_EQ(state.partAngle, before.partAngle);
}

TEST_F(Mapping, GesturesFireOncePerHold) {
    // Both arms up for 500 ms sets home; holding on does not set it again.
    tick(bothArmsUp(), true);
    // With the 16 ms of the next tick this makes 250 ms since the hold began, half of the 500
    // needed. The 250 further down brings it to 516.
    services.now += 234;
    tick(bothArmsUp(), true);
    EXPECT_NEAR(state.homeHoldProgress, 0.5, 0.01);
    EXPECT_FALSE(state.homeSet);
    services.now += 250;
    tick(bothArmsUp(), true);
    ASSERT_TRUE(state.homeSet);
    const qint64 setAt = state.homeSetAtMs;
    // Forty ticks are 640 ms, long enough for a second home if the hold were allowed to start
    // over.
    for (int i = 0; i < 40; ++i)
        tick(bothArmsUp(), true);
    EXPECT_EQ(state.homeSetAtMs, setAt);
    EXPECT_FALSE(state.recordToggleRequested) << "both arms up is no record gesture";
    tick(standing(), true);
    EXPECT_EQ(state.homeHoldProgress, 0.0f);

    // One arm up, the other out, for 1200 ms: once.
    int fired = 0;
    // 150 ticks are 2400 ms, room for two holds of 1200 ms, yet only one request may come.
    for (int i = 0; i < 150; ++i) {
        tick(recordGesture());
        fired += state.recordToggleRequested ? 1 : 0;
        // The request stays set until its reader clears it. Clearing it here makes the sum count
        // requests and not ticks.
        state.recordToggleRequested = false;
    }
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(state.recordHoldProgress, 1.0f);
    // Leaving the gesture sets the progress back to 0, and that is what allows the next hold to
    // fire.
    tick(standing());
    EXPECT_EQ(state.recordHoldProgress, 0.0f);
    for (int i = 0; i < 80; ++i)
        tick(recordGesture());
    EXPECT_TRUE(state.recordToggleRequested) << "a new hold fires again";
}

TEST_F(Mapping, FollowMovesTheFigureOnlyAfterHomeAndPastTheDeadZone) {
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(tick(standing(), true).hasPosition) << "no home yet";
    // 640 ms with both arms up is past the 500 ms hold, so home is taken with the hips at their
    // standing place.
    for (int i = 0; i < 40; ++i)
        tick(bothArmsUp(), true);
    ASSERT_TRUE(state.homeSet);
    struct Case {
        double step, expected;
    };
    // A shift of 0.005 is inside the dead zone of 0.008 and moves nothing. For 0.1 the dead zone
    // is taken off first: 0.092 × 800 = 73.6 units. Both hips shift together so that their middle
    // moves by the full step.
    for (const Case& c : {Case{0.005, 0.0}, Case{0.1, (0.1 - 0.008) * 800.0}}) {
        MotionSample moved = standing();
        put(moved, 23, 0.45 + c.step, 0.6);
        put(moved, 24, 0.55 + c.step, 0.6);
        MotionPose pose;
        // 400 ticks, 6.4 seconds, leave the position time to settle before it is compared.
        for (int i = 0; i < 400; ++i)
            pose = tick(moved, true);
        ASSERT_TRUE(pose.hasPosition);
        EXPECT_NEAR(pose.position.x() - body.location.x(), c.expected, 0.5) << c.step;
        EXPECT_NEAR(pose.position.y(), body.location.y(), 0.5);
    }
}

TEST_F(Mapping, APlantedFootStaysWhileTheBodySwaysAndLetsGoWhenLifted) {
    // A foot has to stay still for some time before it is planted; 15 ticks give it 240 ms.
    for (int i = 0; i < 15; ++i)
        tick(standing());
    ASSERT_TRUE(state.footPlanted[0]);
    // The planted point is kept in scene units, so it can be compared with the foot that the
    // pose's angles produce.
    const QPointF planted = state.footPlantScene[0];
    // The knee swings out while the ankle stays where it was.
    MotionSample sway = standing();
    put(sway, 25, 0.5, 0.75);
    const MotionPose pose = tick(sway);
    // The foot is found by walking the chain from the hips with the new angles, which tests the
    // thigh and shin together.
    const QPointF foot = segmentChainEnd(body, 5, body.location, pose.angles);
    EXPECT_LT(std::hypot(foot.x() - planted.x(), foot.y() - planted.y()), 1e-3);
    EXPECT_GT(std::abs(wrapAngle(pose.angles.at(4) - limbAngle(sway, 8, false))), 0.1)
        << "the thigh bends away from the camera's reading to keep the foot";
    EXPECT_TRUE(state.footPlanted[0]);

    MotionSample lifted = standing();
    put(lifted, 27, 0.45, 0.8);
    put(lifted, 31, 0.43, 0.85);
    tick(lifted);
    EXPECT_TRUE(state.footPlanted[0]) << "a lift shorter than 40 ms is held";
    // Three more ticks put 48 ms between the first lifted reading and the last, past the 40 ms
    // during which a lift is ignored.
    for (int i = 0; i < 3; ++i)
        tick(lifted);
    EXPECT_FALSE(state.footPlanted[0]);
}

TEST(TwoBoneReach, BendsTowardReachableTargetsAndStretchesAtUnreachableOnes) {
    const Figure f = figure(); // arm: 2 (30) then 3 (30) from the torso's end (100, 50)
    struct Case {
        QPointF target;
        bool reachable;
    };
    // The two bones reach 60 at most. The first target is about 36 away and the second 45, so both
    // can be met exactly; the third is 200 away.
    for (const Case& c : {Case{{130, 70}, true}, Case{{100, 95}, true}, Case{{300, 50}, false}}) {
        std::map<int, double> angles;
        // A target out of reach still counts as handled: the call returns true and the arm
        // stretches toward it.
        ASSERT_TRUE(reachTwoBoneTo(f, 2, 3, f.location, c.target, angles));
        const QPointF end = segmentChainEnd(f, 3, f.location, angles);
        if (c.reachable) {
            EXPECT_NEAR(end.x(), c.target.x(), 1e-6);
            EXPECT_NEAR(end.y(), c.target.y(), 1e-6);
        } else {
            EXPECT_NEAR(angles[2], 0.0, 1e-3) << "straight toward the target";
            EXPECT_NEAR(angles[3], 0.0, 1e-3);
        }
    }
    // A refused call must leave the caller's map as it was, so it starts with a value that would
    // show a change.
    std::map<int, double> untouched{{2, 0.25}};
    EXPECT_FALSE(reachTwoBoneTo(f, 3, 2, f.location, {120, 60}, untouched))
        << "not parent and child";
    EXPECT_FALSE(reachTwoBone(f, -1, 3, f.location, {10, 10}, untouched));
    EXPECT_EQ(untouched, (std::map<int, double>{{2, 0.25}}));
}

TEST_F(Mapping, FaceDrivesEyesBlinkTurnAndNodInChannelUnits) {
    bound.leftEye = 7;
    // Channels are found by segment and name, so the blink can sit on the mouth segment and does
    // not need an eye.
    bound.blink = 6;
    bound.blinkChannel = "blink";
    bound.turn = 1;
    bound.turnChannel = "turn";
    bound.nod = 1;
    bound.nodChannel = "nod";
    MotionSample face = standing();
    face.hasFace = true;
    face.blendshapes = {{"eyeLookOutLeft", 1.0f}, {"eyeBlinkLeft", 0.2f}};
    face.hasTurn = true;
    face.turnAngle = 0.2f;
    face.hasNod = true;
    face.nodAngle = -0.6f;
    MotionPose pose = map(face);
    EXPECT_EQ(pose.offsets.at(7), QPointF(120, 0)) << "a parent without bounds looks 120 wide";
    EXPECT_NEAR(pose.morphWeights[6]["blink"], 0.5, 1e-6);
    EXPECT_NEAR(pose.morphWeights[1]["turn"], 0.5, 1e-6);
    EXPECT_NEAR(pose.morphWeights[1]["nod"], -1.0, 1e-6);

    // Mirrored, the left eye reads the right eye's scores.
    state = LiveMotionState();
    pose = mapTrackedMotion(face, bound, body, false, 1.0, 0.0, state, true, QPointF(), &services);
    // The sample holds scores for the left eye only, so the mirrored eye finds none and stays
    // centred.
    EXPECT_EQ(pose.offsets.at(7), QPointF(0, 0));

    // Skewed toward open: wide eyes reach the negative end, a blink still closes.
    struct Case {
        float blink, wide;
        int skew;
        double expected;
    };
    // A skew of 100 turns a small wide score of 0.1 into the full -1 and still lets a whole blink
    // reach 1. A skew of -100 closes the eye fully at 0.36.
    for (const Case& c : {Case{0.0f, 0.1f, 100, -1.0}, Case{1.0f, 0.0f, 100, 1.0},
                          Case{0.36f, 0.0f, -100, 1.0}, Case{0.0f, 0.0f, 0, 0.0}}) {
        state = LiveMotionState();
        bound.blinkSkew = c.skew;
        // The blink score comes from the right eye and the wide score from the left, so one eye's
        // score is enough to move the shared channel.
        face.blendshapes = {{"eyeBlinkRight", c.blink}, {"eyeWideLeft", c.wide}};
        EXPECT_NEAR(map(face).morphWeights[6]["blink"], c.expected, 1e-6) << c.skew;
    }

    // The last turn holds while the face is away.
    MotionSample away = standing();
    EXPECT_NEAR(map(away).morphWeights[1]["turn"], 0.5, 1e-6);
}

TEST_F(Mapping, MouthDrawingsChangeAfterTwoTicksAndMorphsStayInChannelUnits) {
    bound.mouth = 6;
    services.setup.present = true;
    services.setup.kind = MouthSetup::RoleDrawings;
    // The position in this list is the drawing's index: drawing 0 is the closed mouth and drawing
    // 1 the open one.
    services.setup.roles = {5, 3}; // closed, open
    services.drawings = 2;
    MotionSample face = standing();
    face.hasFace = true;
    face.blendshapes = {{"jawOpen", 0.8f}};
    // -1 means that no drawing has been chosen, which leaves the figure's own one in place.
    EXPECT_EQ(tick(face).imageIndex, -1) << "one reading shows nothing yet";
    MotionPose pose = tick(face);
    EXPECT_EQ(pose.imageSegment, 6);
    EXPECT_EQ(pose.imageIndex, 1);
    EXPECT_EQ(pose.text, "Open");
    // A face without scores reads as a closed mouth, and that change also has to be seen twice.
    face.blendshapes = {};
    EXPECT_EQ(tick(face).imageIndex, 1) << "a shape seen once does not switch";
    EXPECT_EQ(tick(face).imageIndex, 0);

    // A morph mouth on a channel of 0.2..1: already in channel units, which
    // scaling the normalised face values leaves alone.
    services.setup.kind = MouthSetup::MorphChannelStops;
    services.setup.morphChannel = "mouth";
    services.range = {0.2, 1.0};
    bound.blink = 7;
    bound.blinkChannel = "blink";
    face.blendshapes = {{"jawOpen", 1.0f}};
    // The binding's mode says Drawings, as every older binding does: the
    // set-up's kind decides.
    ASSERT_TRUE(bound.mouthClip);
    pose = tick(face);
    EXPECT_NEAR(pose.morphWeights[6]["mouth"], 1.0, 1e-6);
    EXPECT_NEAR(pose.morphWeights[7]["blink"], 0.0, 1e-6);
    // The blink is a normalised value until this call, which fits it into the channel's range: 0
    // becomes 0.2. The mouth value is already in channel units and must not be fitted a second
    // time.
    scaleLiveMorphValues(pose, body, bound, services);
    EXPECT_NEAR(pose.morphWeights[6]["mouth"], 1.0, 1e-6);
    EXPECT_NEAR(pose.morphWeights[7]["blink"], 0.2, 1e-6) << "0 is the channel's rest";
}

TEST(CartoonMouth, LipRingsNormaliseAndOpenClosedSnapsAtTheThreshold) {
    std::vector<QPointF> outer, inner;
    for (int i = 0; i < 20; ++i) {
        const double a = 2 * pi * i / 20;
        // The ring is a circle of radius 0.05, with point 0 at x 0.55 and point 10 at 0.45.
        outer.emplace_back(0.5 + 0.05 * std::cos(a), 0.6 + 0.05 * std::sin(a));
    }
    std::vector<QPointF> outerOut, innerOut;
    // The inner ring may be empty; the outer one is enough.
    ASSERT_TRUE(normalizeLipRings(outer, inner, outerOut, innerOut));
    // Corners are taken by index: point 0 becomes the left end and point 10 the right, although
    // they lie the other way round in the input.
    EXPECT_NEAR(outerOut[10].x() - outerOut[0].x(), 72.0, 1e-6) << "72 units corner to corner";
    EXPECT_NEAR(outerOut[10].y(), outerOut[0].y(), 1e-9) << "level";
    EXPECT_TRUE(innerOut.empty());
    // At 72 units for a width of 0.1 the circle would be 36 high on either side, so the height has
    // to be limited to 32.
    for (const QPointF& p : outerOut)
        EXPECT_LE(std::abs(p.y()), 32.0 + 1e-9);
    // Seven points are too few for a ring, and the refusal also empties the output, so no old
    // shape is left to be drawn.
    EXPECT_FALSE(normalizeLipRings({outer.begin(), outer.begin() + 7}, inner, outerOut, innerOut));
    EXPECT_TRUE(outerOut.empty());

    MouthValues m;
    // This solves open = (1.15 × jawOpen - 0.07) / 0.55 for 0.22, the value at the threshold.
    // jawOpen is about 0.166.
    m.jawOpen = float((0.22 * 0.55 + 0.07) / 1.15);
    EXPECT_NEAR(cartoonMouthFromValues(m, 0, 0).open, 0.22, 1e-6);
    m.mouthPress = 0.5f;
    // With the mouth open by 0.22 the press falls to 0.875 × 0.45, about 0.394.
    EXPECT_NEAR(cartoonMouthFromValues(m, 0, 0).press, 0.875 * (1 - 2.5 * 0.22), 1e-5)
        << "pressing fades as the mouth opens";

    // First readings set the baselines: no lip frown and no lip width yet.
    LiveMotionState state;
    MotionSample face;
    face.hasFace = true;
    face.blendshapes = {{"mouthSmileLeft", 0.5f}};
    // The outer ring was emptied by the refused call above, so the values come from the face
    // scores alone. A smile on the left side only counts fully as smile and also as lean.
    const CartoonMouth first = cartoonMouthChannels(face, outerOut, {}, state, 1.0);
    EXPECT_NEAR(first.smile, 0.85, 1e-6);
    EXPECT_NEAR(first.lean, 0.85, 1e-6);
    EXPECT_EQ(first.wide, 0.0);
}

TEST_F(Mapping, ControllerAndKeysDriveLimbsFaceAndExpressions) {
    // Sticks point limbs; resting near the centre leaves them alone.
    bound.partPad[2] = 4; // a stick axis counts as the whole left stick
    services.pad.connected = true;
    // A positive stick value is up, which is -pi / 2 on a screen where y grows downward.
    services.pad.leftY = 1.0f;
    MotionPose pose;
    applyControllerPads(pose, bound, body, 1.0, 0.0, state, &services);
    EXPECT_NEAR(pose.angles.at(2), -pi / 2, 1e-6);
    // The weight marks the part as fully driven, as a camera reading would.
    EXPECT_EQ(pose.partWeights[2], 1.0f);
    services.pad.leftY = 0.03f;
    pose = MotionPose();
    applyControllerPads(pose, bound, body, 1.0, 0.0, state, &services);
    EXPECT_FALSE(pose.angles.contains(2));
    services.pad = GamepadState();
    pose = MotionPose();
    applyControllerPads(pose, bound, body, 1.0, 0.0, state, &services);
    EXPECT_FALSE(pose.active) << "no controller, no change";

    // Turn by A/D: both held is 0; speed 100 jumps, speed 0 eases 1.6 % a tick.
    bound.turn = 1;
    bound.turnChannel = "turn";
    bound.turnPad = -14;
    struct Case {
        std::set<int> keys;
        int speed;
        float expected;
    };
    for (const Case& c : {Case{{Qt::Key_A, Qt::Key_D}, 100, 0.0f}, Case{{Qt::Key_D}, 100, 1.0f},
                          Case{{Qt::Key_A}, 0, -0.016f}}) {
        // A new state starts the turn at 0 again. With A held at speed 0, one tick covers 1.6 % of
        // the way to -1, which is -0.016.
        state = LiveMotionState();
        services.keys = c.keys;
        bound.turnSpeed = c.speed;
        pose = MotionPose();
        applyKeyControls(pose, bound, body, 1.0, state, &services);
        EXPECT_NEAR(pose.morphWeights[1]["turn"], c.expected, 1e-6) << c.speed;
        EXPECT_FLOAT_EQ(state.keyStep, 0.016f) << "the first tick counts 16 ms";
    }
    // Five seconds without a tick would otherwise make the next easing step cover the whole gap at
    // once.
    services.now += 5000;
    applyKeyControls(pose, bound, body, 1.0, state, &services);
    EXPECT_FLOAT_EQ(state.keyStep, 0.05f) << "a stalled tick counts 50 ms at most";

    // Expressions on one channel add up to 1 at most; a key at speed 90
    // covers 16 % of the gap in a 16 ms tick.
    bound.expressions = {{6, "smile", 8, 90}, {6, "smile", 8, 90}, {7, "wink", Qt::Key_K, 90}};
    services.pad.connected = true;
    // Two expressions on the same channel read this trigger, and 0.8 + 0.8 = 1.6 is cut to 1.
    services.pad.rightTrigger = 0.8f;
    services.keys = {Qt::Key_K};
    state = LiveMotionState();
    pose = MotionPose();
    // The key controls have to run first: they store the tick length from which the next call
    // works out how far a key-driven expression moves.
    applyKeyControls(pose, bound, body, 1.0, state, &services);
    applyExpressions(pose, bound, 1.0, 0.0, state, &services);
    EXPECT_NEAR(pose.morphWeights[6]["smile"], 1.0, 1e-6);
    EXPECT_NEAR(pose.morphWeights[7]["wink"], 0.16, 1e-6);
}

TEST_F(Mapping, MouthButtonsAndKeysHoldStopsAndEaseBackToClosed) {
    bound.mouth = 6;
    services.setup.present = true;
    services.setup.kind = MouthSetup::MorphChannelStops;
    services.setup.morphChannel = "mouth";
    services.setup.shapeSet = 1;
    // A stop pairs a channel value with a mouth shape. The one named closed, 0.3, is where the
    // mouth goes when no key is held.
    services.setup.morphStops = {{0.3, "closed"}, {0.9, "open"}};
    bound.mouthKeys = {{0.9, Qt::Key_O}};
    ASSERT_TRUE(bound.mouthClip) << "the mode older bindings store";
    EXPECT_TRUE(mouthDrivenByInputs(bound, body, &services)) << "the camera leaves the mouth";

    services.keys = {Qt::Key_O};
    MotionPose pose;
    applyMouthKeys(pose, bound, body, state, &services);
    EXPECT_NEAR(pose.morphWeights[6]["mouth"], 0.9, 1e-9) << "the first value is taken at once";
    services.keys.clear();
    // The key controls are not run in this test, so the tick length they would store is set by
    // hand.
    state.keyStep = 0.016f;
    applyMouthKeys(pose, bound, body, state, &services);
    // The gap from 0.9 to the closed stop at 0.3 is 0.6, and 16 % of it leaves 0.804 after one
    // tick.
    EXPECT_NEAR(pose.morphWeights[6]["mouth"], 0.9 - 0.16 * 0.6, 1e-6) << "eases toward closed";

    // With shape stops it jumps, and a rest value is moved off the rest.
    services.shapeStops = true;
    // With no closed stop in the list, the released mouth goes to the channel's rest, here 0, and
    // ends 0.001 beside it.
    services.setup.morphStops = {{0.9, "open"}};
    applyMouthKeys(pose, bound, body, state, &services);
    EXPECT_NEAR(pose.morphWeights[6]["mouth"], 0.001, 1e-9);

    // Buttons whose inputs are all unset leave the mouth to the camera.
    bound.mouthKeys.clear();
    // An input of 0 means that the button has not been assigned.
    bound.mouthButtons = {{0.5, 0}};
    EXPECT_FALSE(mouthDrivenByInputs(bound, body, &services));
    bound.mouthLips = true;
    bound.mouthButtons = {{0.5, 9}};
    EXPECT_FALSE(mouthDrivenByInputs(bound, body, &services)) << "generated lips keep the camera";

    // Frame keys: the one listed later wins.
    bound.mouthLips = false;
    // The pairs now choose a drawing by its index instead of a channel value, so the set-up has to
    // be one with drawings.
    services.setup.kind = MouthSetup::RoleDrawings;
    bound.frameKeys = {{2, Qt::Key_1}, {4, Qt::Key_2}};
    services.keys = {Qt::Key_1, Qt::Key_2};
    // A new pose makes sure the drawing found below was set by this call.
    pose = MotionPose();
    applyMouthKeys(pose, bound, body, state, &services);
    EXPECT_EQ(pose.imageIndex, 4);
}
