// Writing library poses and actions onto a figure through the motion service.
#include "BoundFigure.h"
#include "TestSegments.h"
#include "core/HubTestSupport.h"

#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionLibraryPage.h"
#include "motion/MotionService.h"

#include <cmath>

namespace {

// Figure 2: a torso (1) up from the hips and two legs of thigh and shin
// (2, 3 and 4, 5), all bound.
class LibraryMotionTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        const auto segment = segmentAlong;
        MotionBinding& binding = placeBoundFigure(
            *hub, QPointF(200, 200),
            {segment(1, -1, 0, -60), segment(2, -1, 0, 50), segment(3, 2, 0, 50),
             segment(4, -1, 0, 50), segment(5, 4, 0, 50)});
        for (const auto& [part, id] : {std::pair{1, 1}, {8, 2}, {9, 3}, {11, 4}, {12, 5}})
            binding.partSegment[std::size_t(part)] = id;
        undo->clear();
    }
    void TearDown() override {
        libraryMotion().setMotionSpeed(100);
        libraryMotion().setMotionMoveFigure(false);
        libraryMotion().setMotionForeshorten(false);
        libraryMotion().setMotionTurn(M_PI / 2);
        HubTest::TearDown();
    }

    MotionService& motion() { return hub->motion(); }
    LibraryMotion& libraryMotion() { return hub->motion().libraryMotion(); }
    const std::map<int, Frame>& keys() const { return hub->layers[0].frames; }
    std::vector<int> keyNumbers() const {
        std::vector<int> numbers;
        for (const auto& [n, frame] : keys())
            numbers.push_back(n);
        return numbers;
    }
    double angleAt(int key, int segment) const {
        const Segment s = keys().at(key).figures.at(0).segmentById(segment);
        return std::atan2(s.dy, s.dx);
    }
    static int actionIndex(const char* name) {
        const std::vector<ActionInfo> rows = MotionLibrary::instance().actionEntries();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == QLatin1String(name))
                return int(i);
        return -1;
    }
};

TEST_F(LibraryMotionTest, SpeedSetsTheFramesOfAOneSecondWalk) {
    const struct {
        int speed, keys;
    } cases[] = {{100, 24}, {200, 12}, {25, 96}, {10, 96}, {1000, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        const Frame first = keys().at(0);
        hub->layers[0].frames = {{0, first}};
        libraryMotion().setMotionSpeed(c.speed);
        EXPECT_TRUE(libraryMotion().applyMotionLibraryItem(false, actionIndex("Walk_Loop")));
        EXPECT_EQ(int(keys().size()), c.keys);
        EXPECT_EQ(keys().rbegin()->first, c.keys - 1);
        hub->layers[0].frames = {{0, first}};
    }
}

TEST_F(LibraryMotionTest, OneUndoTakesTheWrittenKeysBack) {
    const double before = angleAt(0, 2);
    ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(false, actionIndex("Walk_Loop")));
    ASSERT_EQ(keys().size(), 24u);
    EXPECT_GT(std::abs(angleAt(6, 2) - angleAt(18, 2)), 0.3) << "the thighs swing";
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_EQ(keyNumbers(), std::vector<int>{0});
    EXPECT_DOUBLE_EQ(angleAt(0, 2), before);
}

TEST_F(LibraryMotionTest, LoopRangeOnlyForLoopingActions) {
    ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(false, actionIndex("Walk_Loop"), 10, 3));
    std::vector<int> expected{0};
    for (int n = 3; n <= 10; ++n)
        expected.push_back(n);
    EXPECT_EQ(keyNumbers(), expected);
    EXPECT_EQ(hub->playback().playhead, 3);

    undo->undoIt();
    hub->playback().playhead = 0;
    // A jab does not loop: the range is ignored, 0.6 s from the playhead.
    ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(false, actionIndex("Punch_Jab"), 10, 3));
    EXPECT_EQ(keys().rbegin()->first, 13);
}

TEST_F(LibraryMotionTest, APoseWritesOneKeyAtThePlayhead) {
    hub->playback().playhead = 5;
    ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(true, 3)); // Sit
    EXPECT_EQ(keyNumbers(), (std::vector<int>{0, 5}));
    // Seen from the left side, a sitting thigh points forward: screen-left.
    EXPECT_GT(std::abs(angleAt(5, 2) - angleAt(0, 2)), 1.0);
}

// Seen from the front a sitting thigh points at the camera: it is drawn
// short, and shortened again from its remembered rest length, not from the
// already short one.
TEST_F(LibraryMotionTest, ForeshorteningShortensFromTheRestLength) {
    libraryMotion().setMotionTurn(0.0);
    libraryMotion().setMotionForeshorten(true);
    const auto thigh = [this] {
        const Segment s = keys().at(0).figures.at(0).segmentById(2);
        return std::hypot(s.dx, s.dy);
    };
    ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(true, 3)); // Sit
    const double once = thigh();
    EXPECT_LT(once, 30.0);
    ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(true, 3));
    EXPECT_NEAR(thigh(), once, 1e-6);
}

// Seen from its left side the figure's right leg is the far one: every
// written key draws it, thigh then shin, behind the torso; seen from the
// right it is the left leg.
TEST_F(LibraryMotionTest, TheFarLegIsDrawnBehindTheBody) {
    const Frame first = keys().at(0);
    for (const auto& [turn, order] : {std::pair{M_PI / 2, std::vector<int>{4, 5, 1, 2, 3}},
                                      std::pair{-M_PI / 2, std::vector<int>{2, 3, 1, 4, 5}}}) {
        SCOPED_TRACE(turn);
        hub->layers[0].frames = {{0, first}};
        libraryMotion().setMotionTurn(turn);
        ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(false, actionIndex("Walk_Loop")));
        for (const auto& [n, key] : keys()) {
            std::vector<int> ids;
            for (const Segment& s : key.figures.at(0).segments)
                ids.push_back(s.id);
            EXPECT_EQ(ids, order) << "key " << n;
        }
    }
}

TEST_F(LibraryMotionTest, SwitchedOffGroupsKeepTheirPose) {
    motion().bindingEditor().setMotionLimbEnabled(4, false); // left leg
    ASSERT_TRUE(libraryMotion().applyMotionLibraryItem(false, actionIndex("Walk_Loop")));
    for (int n : {6, 12, 18}) {
        EXPECT_DOUBLE_EQ(angleAt(n, 2), angleAt(0, 2));
        EXPECT_DOUBLE_EQ(angleAt(n, 3), angleAt(0, 3));
    }
    EXPECT_NE(angleAt(6, 4), angleAt(0, 4));
}

TEST_F(LibraryMotionTest, RefusalsWriteNothing) {
    hub->layers[0].locked = true;
    EXPECT_FALSE(libraryMotion().applyMotionLibraryItem(false, 0));
    hub->layers[0].locked = false;
    EXPECT_FALSE(libraryMotion().applyMotionLibraryItem(false, 999));
    EXPECT_FALSE(libraryMotion().applyMotionLibraryItem(true, 10));
    hub->selection().selectedFigureIds.clear();
    EXPECT_FALSE(libraryMotion().applyMotionLibraryItem(false, 0));
    EXPECT_EQ(keyNumbers(), std::vector<int>{0});
    EXPECT_TRUE(undo->undoEntries().empty());
}

} // namespace

namespace {

// The live pose a library frame gives the figure as it stands in key 0.
MotionPose expectedPose(Director* hub, const PoseFrame& frame, int mode) {
    MotionService& motion = hub->motion();
    MotionPose pose;
    MotionLibrary::evaluateMotionPose(
        pose, frame, mode, motion.libraryMotion().motionTurn(),
        motion.libraryMotion().motionCameraPitch(), false, 1.0, *motion.selectedMotionBinding(),
        hub->layers[0].frames.at(0).figures.at(0), MotionLibrary::instance().legLength());
    return pose;
}

TEST_F(LibraryMotionTest, PreviewShowsPosesAndPlaysActionsWithoutWritingKeys) {
    MotionLibrary& library = MotionLibrary::instance();
    // "Fallen" is taken at its clip's end.
    libraryMotion().setMotionLibraryPreview(true, true, 9);
    ASSERT_TRUE(libraryMotion().isMotionLibraryPreviewOn());
    const PoseFrame fallen = library.samplePose(QStringLiteral("Death01"), true,
                                                libraryMotion().motionTurn(), false, 0.0);
    EXPECT_EQ(motion().liveMotionPose().angles, expectedPose(hub, fallen, 0).angles);
    EXPECT_TRUE(motion().liveMotionPose().active);

    // A jab plays 1/24 s a tick and stops on its last image.
    libraryMotion().setMotionLibraryPreview(true, false, actionIndex("Punch_Jab"));
    for (int tick = 0; tick < 20; ++tick)
        libraryMotion().advanceMotionLibraryPreview();
    const PoseFrame end = library.sampleAction(false, QStringLiteral("Punch_Jab"), 0.6, false,
                                               libraryMotion().motionTurn(), false, 0.0);
    EXPECT_EQ(motion().liveMotionPose().angles, expectedPose(hub, end, 1).angles);

    // A turn within 1e-4 keeps the time; a real one restarts from 0.
    libraryMotion().setMotionTurn(libraryMotion().motionTurn() - 5e-5);
    EXPECT_EQ(motion().liveMotionPose().angles, expectedPose(hub, end, 1).angles);
    libraryMotion().setMotionTurn(0.5);
    EXPECT_EQ(libraryMotion().motionFacing(), 1);
    const PoseFrame start =
        library.sampleAction(false, QStringLiteral("Punch_Jab"), 0.0, false, 0.5, false, 0.0);
    EXPECT_EQ(motion().liveMotionPose().angles, expectedPose(hub, start, 1).angles);

    EXPECT_EQ(keyNumbers(), std::vector<int>{0});
    // Applying stops the preview.
    EXPECT_TRUE(libraryMotion().applyMotionLibraryItem(true, 0));
    EXPECT_FALSE(libraryMotion().isMotionLibraryPreviewOn());
    EXPECT_FALSE(motion().liveMotionPose().active);
    libraryMotion().setMotionTurn(facingAngle(0));
}

TEST_F(LibraryMotionTest, PreviewNeedsAMappedLimb) {
    motion().motionBindings.clear();
    libraryMotion().setMotionLibraryPreview(true, false, 0);
    EXPECT_FALSE(libraryMotion().isMotionLibraryPreviewOn());
}

} // namespace

namespace {

TEST(ActionFramesPerCycleTest, LoopingActionsOnlyAtTheFrameRateAndSpeed) {
    ASSERT_TRUE(MotionLibrary::instance().isAvailable());
    // Walk: a 1 s loop; Jab: 0.6 s, not a loop.
    EXPECT_EQ(actionFramesPerCycle(0, 24, 100), 24);
    EXPECT_EQ(actionFramesPerCycle(0, 24, 200), 12);
    EXPECT_EQ(actionFramesPerCycle(0, 24, 10), 96);
    EXPECT_EQ(actionFramesPerCycle(0, 0, 100), 12);
    EXPECT_EQ(actionFramesPerCycle(20, 24, 100), 0);
    EXPECT_EQ(actionFramesPerCycle(-1, 24, 100), 0);
    EXPECT_EQ(actionFramesPerCycle(999, 24, 100), 0);
}

} // namespace
