// Library actions and the timeline: a take placed as a coloured stick figure,
// and keyed frames of a mapped figure saved as an action.
#include "core/HubTestSupport.h"

#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "motion/ActionPlacement.h"
#include "motion/ActionStore.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionService.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// A take whose left thigh points down and forward (0.3 rad) in the left
// side view and mirrored in the right one.
MotionClip takeOf(float seconds, int frames = 2) {
    MotionClip take;
    take.duration = seconds;
    for (int index = 0; index < frames; ++index) {
        PoseFrame frame{};
        // Frames are spread evenly from 0 to the full duration. By default there are just two, so
        // the poses between them have to come from interpolation.
        frame.time = seconds * float(index) / float(std::max(frames - 1, 1));
        frame.angles[0][8] = 0.3f;
        // pi minus the angle flips the horizontal direction and keeps the vertical one.
        frame.angles[4][8] = float(pi - 0.3);
        frame.angleValid[0][8] = frame.angleValid[4][8] = true;
        take.frames.push_back(frame);
    }
    return take;
}

class ActionTimelineTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        QFile::remove(capturedActionsPath());
        MotionLibrary::instance().reset();
        // A failed ASSERT in SetUp skips the test body, so no test runs without a loaded library.
        ASSERT_TRUE(MotionLibrary::instance().isAvailable());
        // One layer holds figure 2 at the keys 0 and 8. Frames 1 to 7 are therefore a tween, and
        // later frames show the last key.
        hub->layers.assign(1, Layer());
        hub->layers[0].frames[0] = makeFrame({makeFigure(2, {{1, -1}})});
        hub->layers[0].frames[8] = makeFrame({makeFigure(2, {{1, -1}})});
        hub->currentLayer = 0;
        // The frame numbers and sample times expected below are worked out from this rate.
        hub->fps = 24;
        hub->playback().playhead = 0;
        // Clearing comes last, so the undo entries a test counts are its own.
        undo->clear();
    }
    void TearDown() override {
        // Placing refreshes key thumbnails in later event-loop turns; with no
        // layer left they end at once instead of drawing in the next test.
        hub->layers.clear();
        QCoreApplication::processEvents();
        motion().motionBindings.clear();
        // The callbacks set by a derived fixture capture that fixture. They are taken out here,
        // before it is destroyed, so the service cannot call into a dead object.
        motion().timelineActions().setActionFromFramesAsker(nullptr);
        motion().timelineActions().setActionFromFramesMessages(nullptr);
        QFile::remove(capturedActionsPath());
        MotionLibrary::instance().reset();
        // The base class is torn down last, because the steps above still use the hub.
        HubTest::TearDown();
    }
    MotionService& motion() { return hub->motion(); }
    const std::map<int, Frame>& keys() const { return hub->layers[0].frames; }
};

// Goes from part to segment id through the binding, then from id to position in the figure. The
// part has to be mapped, since the position is used without a check. The reference points into the
// figure, which has to outlive it.
const Segment& partOf(const Figure& figure, const MotionBinding& binding, int part) {
    return figure
        .segments[std::size_t(figure.segmentIndex(binding.partSegment[std::size_t(part)]))];
}

} // namespace

TEST_F(ActionTimelineTest, TheStickHasAColouredSegmentPerPartAllMappedAndUndriven) {
    Figure stick;
    MotionBinding binding;
    makeStickFigure(*hub->utilities, stick, binding);
    ASSERT_EQ(stick.segments.size(), 15u);
    EXPECT_EQ(binding.figureId, stick.id);
    EXPECT_DOUBLE_EQ(stick.thickness, 22.0);
    // Lists the part at each position of the segment list. Ids start at 1, so part 8 is segment 1
    // and the head, part 0, is the last with id 15.
    const std::array<int, 15> order{8, 9, 10, 11, 12, 13, 1, 14, 2, 3, 4, 5, 6, 7, 0};
    for (std::size_t index = 0; index < order.size(); ++index) {
        const Segment& segment = stick.segments[index];
        EXPECT_EQ(segment.id, int(index) + 1);
        EXPECT_EQ(binding.partSegment[std::size_t(order[index])], segment.id);
        EXPECT_EQ(binding.partPad[std::size_t(order[index])], -1);
        EXPECT_TRUE(segment.useSegmentColor);
    }
    EXPECT_EQ(partOf(stick, binding, 2).color, QColor(64, 132, 255));
    // Parents are segment ids, so the expected value is looked up through the binding and not
    // written as a part number.
    EXPECT_EQ(partOf(stick, binding, 9).parent, binding.partSegment[8]);
    EXPECT_EQ(partOf(stick, binding, 2).parent, binding.partSegment[14]);
    const Segment& head = partOf(stick, binding, 0);
    EXPECT_EQ(head.type, Segment::Ellipse);
    EXPECT_TRUE(head.filled);
    EXPECT_EQ(head.fillColor(), QColor(255, 214, 90));
    EXPECT_NEAR(head.dx, 0.0, 1e-9);
    // Screen y grows downwards, so a negative dy points the head up.
    EXPECT_NEAR(head.dy, -56.0, 1e-9);
}

TEST_F(ActionTimelineTest, PlacingWritesOneKeyAFrameFromThePlayheadAsOneUndoStep) {
    hub->playback().playhead = 3;
    QString message;
    ASSERT_TRUE(motion().timelineActions().placeActionOnTimeline(takeOf(2.5f), true, &message));
    // 2.5 s at 24 fps: frames 3 to 62.
    EXPECT_EQ(keys().size(), 61u) << "frames 3..62 and the key at 0";
    // The old key at 8 lies inside the span and is not counted twice: 60 placed frames and the key
    // at 0 make 61.
    EXPECT_TRUE(keys().count(62) && !keys().count(63));
    // Placing selects the new figure, which is how the test learns its id.
    const int stickId = hub->selection().selectedFigureIds.front();
    ASSERT_NE(stickId, 2);
    ASSERT_TRUE(motion().motionBindings.count(stickId));
    // This is a copy, so the later placement, which adds to the map, cannot affect it.
    const MotionBinding binding = motion().motionBindings.at(stickId);
    // Frame 5 lies in the tween 0..8: it became a key holding figure 2 too;
    // frame 40 is past the last key and copies it.
    for (const int frame : {5, 40}) {
        const Frame& key = keys().at(frame);
        ASSERT_TRUE(key.findFigure(2)) << frame;
        const Figure* stick = key.findFigure(stickId);
        ASSERT_TRUE(stick) << frame;
        const Segment& thigh = partOf(*stick, binding, 8);
        // Both frames of the take have the same angle, so any frame between them has to show 0.3
        // as well.
        EXPECT_NEAR(std::atan2(thigh.dy, thigh.dx), 0.3, 1e-4) << "facing screen-left";
    }
    EXPECT_EQ(hub->playback().playhead, 3);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    // One undo removes the sixty placed keys together and leaves the keys 0 and 8.
    EXPECT_EQ(keys().size(), 2u);
    EXPECT_FALSE(keys().at(0).findFigure(stickId));
    EXPECT_TRUE(motion().motionBindings.count(stickId)) << "the binding stays";

    // Facing screen-right takes the other side view; a second placement is
    // a second stick.
    ASSERT_TRUE(motion().timelineActions().placeActionOnTimeline(takeOf(0.5f), false, &message));
    // The playhead is still at 3, so the second stick starts on the same frame as the first did.
    const int second = hub->selection().selectedFigureIds.front();
    EXPECT_NE(second, stickId);
    const Figure* mirrored = keys().at(3).findFigure(second);
    ASSERT_TRUE(mirrored);
    const Segment& thigh = partOf(*mirrored, motion().motionBindings.at(second), 8);
    EXPECT_NEAR(std::atan2(thigh.dy, thigh.dx), pi - 0.3, 1e-4);
}

TEST_F(ActionTimelineTest, PlacingIsCappedAtTwoThousandFrames) {
    // 200 s at 12 fps would be 2400 frames. Starting from frame 0, the cap of 2000 makes 1999 the
    // last key.
    hub->fps = 12;
    ASSERT_TRUE(motion().timelineActions().placeActionOnTimeline(takeOf(200.0f), true));
    EXPECT_EQ(keys().rbegin()->first, 1999);
}

TEST_F(ActionTimelineTest, PlacingIsRefusedWithItsReasonAndChangesNothing) {
    // Each refusal also has to leave the two keys and the empty undo list alone. The lambda
    // returns the message, so it uses EXPECT; ASSERT needs a void function.
    const auto refusal = [this](const MotionClip& take) {
        QString message;
        EXPECT_FALSE(motion().timelineActions().placeActionOnTimeline(take, true, &message));
        EXPECT_EQ(keys().size(), 2u);
        EXPECT_TRUE(undo->undoEntries().empty());
        return message;
    };
    EXPECT_EQ(refusal(MotionClip()), "This action has no motion to place.");
    motion().motionRecording = true;
    EXPECT_EQ(refusal(takeOf(1)), "Stop the timeline recording before placing an action.");
    // Each state is put back before the next one is set, so a message can have only one cause.
    motion().motionRecording = false;
    hub->playback().playing = true;
    EXPECT_EQ(refusal(takeOf(1)), "Stop playback before placing an action.");
    hub->playback().playing = false;
    hub->layers[0].locked = true;
    EXPECT_EQ(refusal(takeOf(1)), "This layer is locked.");
    hub->layers[0].locked = false;
    hub->currentLayer = 3;
    EXPECT_EQ(refusal(takeOf(1)), "There is no layer to draw on.");
}

namespace {

// Figure 4: a torso (lower 1, upper 2), a left thigh (3) and shin (4) of
// 50 pixels each, walking 100 pixels right from frame 5 to frame 9.
class ActionFromFramesTest : public ActionTimelineTest {
protected:
    void SetUp() override {
        ActionTimelineTest::SetUp();
        // The keys of the base fixture are dropped, so figure 4 is the only figure on the layer.
        hub->layers[0].frames.clear();
        for (const auto& [frame, x] : {std::pair{5, 100.0}, std::pair{9, 200.0}}) {
            Figure figure;
            figure.id = 4;
            figure.location = QPointF(x, 300);
            const auto segment = [](int id, int parent, double angle) {
                Segment s;
                s.id = id;
                s.parent = parent;
                s.angle = angle;
                s.length = 50;
                // The vector is updated after the angle and length it depends on are set.
                s.updateVector();
                return s;
            };
            // Only the left thigh turns, by 0.4 rad at frame 9; the rest keeps its angle. An angle
            // of -pi/2 points up.
            figure.segments = {segment(1, -1, -pi / 2), segment(2, 1, -pi / 2),
                               segment(3, -1, pi / 2 + (frame == 9 ? 0.4 : 0.0)),
                               segment(4, 3, pi / 2)};
            hub->layers[0].frames[frame].figures = {figure};
        }
        // Frame 0 is a key without the figure. The refusal test selects it to have too few frames
        // with the figure on them.
        hub->layers[0].frames[0] = Frame();
        hub->selection().selectedFigureIds = {4};
        // The frames are given backwards, so the span cannot depend on the order of selection.
        hub->selection().selectedFrames = {9, 5};
        MotionBinding& binding = motion().motionBindings[4];
        binding.figureId = 4;
        binding.partSegment[1] = 1;
        binding.partSegment[14] = 2;
        binding.partSegment[8] = 3;
        binding.partSegment[9] = 4;
        // The callback reads the member at the time of the call, so a test can change the answer
        // after SetUp. An empty answer means cancel.
        motion().timelineActions().setActionFromFramesAsker([this] { return answer; });
        motion().timelineActions().setActionFromFramesMessages(
            [this](const QString& text, bool warning) { told << (warning ? "! " : "") + text; });
    }
    // Gives null when no action has this id, so callers check it before use.
    const MotionClip* saved(const QString& id) const {
        return findMotionClip(MotionLibrary::instance().rootMotionClips(), id);
    }

    std::optional<TimelineActions::ActionFromFramesChoice> answer =
        TimelineActions::ActionFromFramesChoice{"Stroll", false, true};
    QStringList told;
};

} // namespace

TEST_F(ActionFromFramesTest, EveryFrameOfTheSpanIsSampledFacingTheWayTheFigureWalks) {
    motion().timelineActions().saveActionFromFrames();
    EXPECT_EQ(told, QStringList{"Saved to your library."});
    const MotionClip* take = saved("mine/stroll");
    ASSERT_TRUE(take);
    // Only 5 and 9 are keys; the three frames between them are sampled from the tween.
    ASSERT_EQ(take->frames.size(), 5u) << "frames 5, 6, 7, 8 and 9";
    EXPECT_FLOAT_EQ(take->frames[1].time, 1.0f / 24);
    // Times count from the first sampled frame, and five samples span four steps of 1/24 s.
    EXPECT_FLOAT_EQ(take->duration, 4.0f / 24);
    const PoseFrame& last = take->frames.back();
    // Walking right: the right side view, its mirror in the left one.
    EXPECT_TRUE(last.angleValid[4][8] && last.angleValid[0][8]);
    EXPECT_NEAR(last.angles[4][8], pi / 2 + 0.4, 1e-5);
    // The mirror of pi/2 + 0.4 is pi - (pi/2 + 0.4) = pi/2 - 0.4.
    EXPECT_NEAR(last.angles[0][8], pi / 2 - 0.4, 1e-5);
    EXPECT_TRUE(last.lowerBackValid[4]);
    // 100 pixels over a 100-pixel leg, in library leg lengths: forward.
    const double leg = 100.0 / MotionLibrary::instance().legLength();
    // Thigh and shin add up to 100 pixels, so leg is the number of pixels per library unit. As the
    // walk is one leg long, rootZ comes out as legLength().
    EXPECT_NEAR(last.rootZ, 100.0 / leg, 1e-4);
    // The first frame already carries the travel of the whole take, not its own position.
    EXPECT_FLOAT_EQ(take->frames.front().travelZ, last.rootZ);
    EXPECT_TRUE(MotionLibrary::instance().capturedEntries().front().loops);
}

TEST_F(ActionFromFramesTest, UpperBodyKeepsNoLegsAndNoTravel) {
    answer->upperBody = true;
    motion().timelineActions().saveActionFromFrames();
    const MotionClip* take = saved("mine/stroll");
    ASSERT_TRUE(take);
    // The thigh angle and the travel are gone from all frames, while the torso part stays.
    for (const PoseFrame& frame : take->frames) {
        EXPECT_FALSE(frame.angleValid[4][8]);
        EXPECT_EQ(frame.rootZ, 0.0f);
        EXPECT_TRUE(frame.angleValid[4][1]);
    }
}

// From the third refusal on, earlier obstacles stay in place while a new one is added. Each new
// message therefore also shows which check comes first: a missing layer is reported before a
// locked one, and that before a missing figure.
TEST_F(ActionFromFramesTest, RefusalsAndCancelSaveNothing) {
    answer->name = "  ";
    motion().timelineActions().saveActionFromFrames();
    // takeLast() also removes the message, so the list is empty again for the next step.
    EXPECT_EQ(told.takeLast(), "! Name the action before saving it.");
    answer.reset();
    motion().timelineActions().saveActionFromFrames();
    EXPECT_TRUE(told.isEmpty()) << "cancelling is silent";
    hub->selection().selectedFrames = {5};
    motion().timelineActions().saveActionFromFrames();
    // The answer is still empty here, so this message has to come before the user is asked;
    // otherwise the call would end silently.
    EXPECT_EQ(told.takeLast(), "Select the frames that make up the action.");
    hub->selection().selectedFrames = {0, 5};
    motion().timelineActions().saveActionFromFrames();
    // Two frames are selected, but the figure is only on frame 5.
    EXPECT_EQ(told.takeLast(), "That figure is not on enough of the selected frames.");
    motion().motionBindings.clear();
    motion().timelineActions().saveActionFromFrames();
    EXPECT_EQ(told.takeLast(), "Map this figure's limbs before saving an action.");
    hub->selection().selectedFigureIds.clear();
    motion().timelineActions().saveActionFromFrames();
    EXPECT_EQ(told.takeLast(), "Select the figure to save.");
    hub->layers[0].locked = true;
    motion().timelineActions().saveActionFromFrames();
    EXPECT_EQ(told.takeLast(), "This layer is locked.");
    hub->currentLayer = 2;
    motion().timelineActions().saveActionFromFrames();
    EXPECT_EQ(told.takeLast(), "There is no layer to read.");
    EXPECT_TRUE(MotionLibrary::instance().capturedEntries().empty());
}
