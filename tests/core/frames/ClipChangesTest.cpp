/*
 * Checks edits to the clip frame, look offset and morph weights of a segment, and the tearing of a
 * segment with its children into a figure of its own. A clip edit on a key changes that key, while
 * one between full keys adds a key that holds clip changes only, so the figures go on tweening
 * across it. Reading a value at a frame combines the full keys with these clip-only keys, each
 * counting only for what it records. Edits without a frame argument act where goTo() last went, so
 * that call comes first. Undo entries show that each edit or drag is one step.
 */
#include "FrameEditSupport.h"

#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

namespace {

constexpr int clipId = 7;

// Figure 1 with a root (segment 1) and a child (segment 2), both showing
// clip 7, keyed at 0 and 10 with a linear tween; clip 7 has 3 frames.
class ClipChanges : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        layer().frames.clear();
        for (const auto& [key, x] : {std::pair{0, 0.0}, std::pair{10, 100.0}}) {
            Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
            figure.location = QPointF(x, 0.0);
            for (Segment& segment : figure.segments) {
                segment.segGroupId = clipId;
                // A frame of -1 means none is chosen, the state the stepping and undo tests return
                // to.
                segment.segGroupFrame = -1;
            }
            layer().frames[key] = makeFrame({figure}, Linear);
        }
        Group clip;
        clip.id = clipId;
        setKeys(clip.clipLayers.emplace_back(), {0, 1, 2});
        hub->groups = {clip};
        // The groups were just replaced, so anything cached from earlier ones must not be used.
        hub->clearGroupCache();
    }

    Segment& segmentAt(int key, int segmentId) {
        // Only for the full keys 0 and 10. A clip-only key has no figures, so front() would have
        // nothing to return.
        Figure& figure = layer().frames.at(key).figures.front();
        return figure.segments[std::size_t(figure.segmentIndex(segmentId))];
    }

    Frame& clipOnlyKey(int frame) {
        // Creates the key if the frame has none and otherwise returns the one there. A second call
        // on the same frame thus adds to its changes, as the clip frame test does on key 4.
        Frame& key = layer().frames[frame];
        key.clipOnlyChange = true;
        return key;
    }
};

} // namespace

TEST_F(ClipChanges, LookOffsetMidTweenMakesAClipOnlyKeyAndKeepsTheTween) {
    goTo(4);
    // Read before the edit, so the same frame can be compared once key 4 exists.
    const QPointF tweenedBefore = hub->frames().getFrameAt(4, 0, true).figures.front().location;
    hub->clipChanges().setLookOffset(0, 1, 2, QPointF(10.0, 0.0));

    ASSERT_TRUE(layer().frames.contains(4));
    const Frame& key = layer().frames.at(4);
    EXPECT_TRUE(key.clipOnlyChange);
    EXPECT_TRUE(key.figures.empty());
    ASSERT_EQ(key.clipChanges.size(), 1u);
    EXPECT_TRUE(key.clipChanges.front().hasLook);
    EXPECT_EQ(QPointF(key.clipChanges.front().lookX, key.clipChanges.front().lookY),
              QPointF(10.0, 0.0));
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    // The first edit had to create the key, so it is recorded as an insert. The two edits that
    // follow find the key in place and are recorded as frame edits.
    EXPECT_EQ(undo->undoEntries().back().kind, FrameInsertUndo);
    tellSceneFramesChanged();
    EXPECT_EQ(hub->frames().getFrameAt(4, 0, true).figures.front().location, tweenedBefore)
        << "the figures still tween from 0 to 10";

    // On that key a second edit changes its entry; another segment adds one.
    hub->clipChanges().setLookOffset(0, 1, 2, QPointF(20.0, 0.0));
    hub->clipChanges().setLookOffset(0, 1, 1, QPointF(5.0, 5.0));
    ASSERT_EQ(layer().frames.at(4).clipChanges.size(), 2u);
    EXPECT_EQ(layer().frames.at(4).clipChanges.front().lookX, 20.0);
    ASSERT_EQ(undo->undoEntries().size(), 3u);
    EXPECT_EQ(undo->undoEntries().back().kind, FrameEditUndo);

    // Two undos take back the edits and the third takes back the insert, which removes the key
    // itself.
    undo->undoIt();
    undo->undoIt();
    undo->undoIt();
    EXPECT_FALSE(layer().frames.contains(4));
}

TEST_F(ClipChanges, SettingPastTheLastFullKeyOnlyEndsThePreview) {
    clipOnlyKey(12).setClipLook(1, 2, 1.0, 1.0);
    // Put up first so that the refused edit has a preview to end. While it is present, the lookup
    // returns it even at frame 0, where the stored offset is a different one.
    hub->clipChanges().previewLookOffset(0, 1, 2, QPointF(3.0, 3.0));
    EXPECT_EQ(hub->clipChanges().getLookOffsetAt(0, 0, 1, 2), QPointF(3.0, 3.0))
        << "the preview shows";
    goTo(11); // after full key 10, before the clip-only key 12
    hub->clipChanges().setLookOffset(0, 1, 2, QPointF(9.0, 9.0));
    EXPECT_FALSE(hub->clipChanges().lookPreview.present);
    EXPECT_FALSE(layer().frames.contains(11));
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(ClipChanges, LookOffsetsInterpolateBetweenTheirSamples) {
    segmentAt(0, 2).setLookOffset(QPointF(0.0, 0.0));
    clipOnlyKey(4).setClipLook(1, 2, 10.0, 0.0);
    // A clip-only key without a look carries no look sample.
    clipOnlyKey(2).setClipFrame(1, 2, 1, ClipChange::NotRecorded);
    // Without key 10 the sample at key 4 is the last one, so frame 9 holds its value.
    layer().frames.erase(10);

    // Between two samples the divisor is their distance plus one. From 0 at key 0 to 10 at key 4
    // that is 5, so frame 3 gives 10 * 3 / 5 = 6, and the full 10 is reached only on the key.
    // Frames before the first sample take its value, as frame -3 shows.
    const std::vector<std::pair<int, double>> expected{{-3, 0.0}, {0, 0.0},  {1, 2.0}, {2, 4.0},
                                                       {3, 6.0},  {4, 10.0}, {9, 10.0}};
    for (const auto& [frame, x] : expected)
        EXPECT_DOUBLE_EQ(hub->clipChanges().getLookOffsetAt(frame, 0, 1, 2).x(), x)
            << "frame " << frame;
    EXPECT_EQ(hub->clipChanges().getLookOffsetAt(2, 0, 1, 1), QPointF())
        << "no samples for segment 1";
    EXPECT_EQ(hub->clipChanges().getLookOffsetAt(2, 5, 1, 2), QPointF()) << "no such layer";
}

TEST_F(ClipChanges, MorphWeightsCountOnlyTheSamplesThatCarryTheName) {
    segmentAt(0, 2).morphWeights = {{QStringLiteral("A"), 1.0}};
    layer().frames.erase(10);
    // This key records B and says nothing about A. A missing name is not a weight of zero here, so
    // A keeps its 1.0 at frame 5.
    clipOnlyKey(5).setClipMorphWeight(1, 2, QStringLiteral("B"), 1.0);

    const QMap<QString, double> atFive = hub->clipChanges().getMorphWeightsAt(5, 0, 1, 2);
    EXPECT_DOUBLE_EQ(atFive.value(QStringLiteral("A")), 1.0) << "key 0 still holds A";
    EXPECT_DOUBLE_EQ(atFive.value(QStringLiteral("B")), 1.0);
    const QMap<QString, double> atTwo = hub->clipChanges().getMorphWeightsAt(2, 0, 1, 2);
    EXPECT_DOUBLE_EQ(atTwo.value(QStringLiteral("A")), 1.0);
    // Two frames after key 0, with a divisor of 5 + 1 as for look offsets: 1.0 * 2 / 6.
    EXPECT_DOUBLE_EQ(atTwo.value(QStringLiteral("B")), 2.0 / 6.0)
        << "B rises from key 0's 0 over the gap of 5";

    // Only the later sample carries C, but key 0 is a full key: it counts as 0,
    // so C rises from there.
    clipOnlyKey(3).setClipMorphWeight(1, 2, QStringLiteral("C"), 0.5);
    // The default of -1 tells a missing name from a weight of 0. The test asks only that the
    // weight lies strictly between 0 and 0.5.
    const double risingC =
        hub->clipChanges().getMorphWeightsAt(2, 0, 1, 2).value(QStringLiteral("C"), -1.0);
    EXPECT_GT(risingC, 0.0);
    EXPECT_LT(risingC, 0.5);
    // Frame 4 lies between keys 3 and 5, but key 5 does not carry C, so the 0.5 of key 3 is held.
    EXPECT_DOUBLE_EQ(hub->clipChanges().getMorphWeightsAt(4, 0, 1, 2).value(QStringLiteral("C")),
                     0.5);

    // Any layer that carries weights serves the segment; else its own.
    const Figure& figure = layer().frames.at(0).figures.front();
    EXPECT_DOUBLE_EQ(hub->clipChanges()
                         .getSegmentMorphWeights(5, figure, figure.segments[1])
                         .value(QStringLiteral("B")),
                     1.0);
    Segment plain = figure.segments[1];
    // The copy still has its own weight for A, yet without a clip the result is empty.
    plain.segGroupId = -1;
    EXPECT_TRUE(hub->clipChanges().getSegmentMorphWeights(5, figure, plain).isEmpty()) << "no clip";

    hub->clipChanges().setMorphWeight(0, 1, 2, QString(), 1.0);
    EXPECT_TRUE(undo->undoEntries().empty()) << "an empty name does nothing";
}

TEST_F(ClipChanges, ClipFrameComesFromTheKeyThatSetsIt) {
    segmentAt(0, 2).segGroupFrame = 2;
    clipOnlyKey(4).setClipLook(1, 2, 1.0, 0.0);
    goTo(4);
    EXPECT_EQ(hub->clipChanges().effectiveClipFrame(0, 1, 2, false), 2)
        << "a key that sets only the look leaves the frame to the full key";
    // Only the fourth argument is recorded, and asking with true reads it back as 1. Asking with
    // false, as at frame 7 below, still gives the 2 of the full key.
    clipOnlyKey(4).setClipFrame(1, 2, ClipChange::NotRecorded, 1);
    EXPECT_EQ(hub->clipChanges().effectiveClipFrame(0, 1, 2, true), 1);
    // Another segment's clip change does not reset this one's frame.
    clipOnlyKey(6).setClipFrame(1, 1, 0, ClipChange::NotRecorded);
    goTo(7);
    // Key 6 is the nearest key before frame 7 but changes only segment 1. Segment 2 looks past it,
    // while segment 1 gets the 0 recorded there.
    EXPECT_EQ(hub->clipChanges().effectiveClipFrame(0, 1, 2, false), 2);
    EXPECT_EQ(hub->clipChanges().effectiveClipFrame(0, 1, 1, false), 0);
    EXPECT_EQ(hub->clipChanges().effectiveClipFrame(3, 1, 2, false), -1) << "no such layer";
}

TEST_F(ClipChanges, StepClipFrameCyclesThroughNone) {
    struct Step {
        int from;
        int direction;
        int to;
    };
    // The clip has frames 0 to 2 and -1 sits between the last and the first. The rows cross both
    // ends in both directions: 2 goes forward to -1, and -1 goes back to 2.
    for (const Step step : {Step{-1, 1, 0}, Step{2, 1, -1}, Step{0, -1, -1}, Step{-1, -1, 2}}) {
        segmentAt(0, 2).segGroupFrame = step.from;
        goTo(0);
        hub->clipChanges().stepClipFrame(1, 2, step.direction);
        EXPECT_EQ(segmentAt(0, 2).segGroupFrame, step.to)
            << "from " << step.from << " by " << step.direction;
    }
    // On an in-between the step makes a clip-only key from the frame in force.
    segmentAt(0, 2).segGroupFrame = 1;
    goTo(3);
    // Frame 3 has no entry of its own, so the step starts from the 1 in force from key 0 and
    // stores 2 in the new key.
    hub->clipChanges().stepClipFrame(1, 2, 1);
    ASSERT_TRUE(layer().frames.contains(3));
    EXPECT_EQ(layer().frames.at(3).clipChangeFor(1, 2)->groupFrame, 2);
}

TEST_F(ClipChanges, DraggingTheClipIndexMakesOneUndoStep) {
    // setClipIndex takes no figure or segment, so the selection has to name the target.
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    goTo(4);
    for (const int value : {0, 1, 2, 1})
        hub->clipChanges().setClipIndex(value, true);
    // Ends the drag with its own value. The first call created key 4 and the others rewrote its
    // entry, so all five calls make one insert step.
    hub->clipChanges().setClipIndex(0, false);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(undo->undoEntries().back().kind, FrameInsertUndo);
    EXPECT_EQ(layer().frames.at(4).clipChangeFor(1, 2)->groupFrame, 0);
    // Back at -1 once the drag is over, so the next drag does not start with key 4 as its new key.
    EXPECT_EQ(hub->clipChanges().clipIndexNewKey, -1);

    // On a key the drag is one frame edit from the value before it.
    goTo(0);
    hub->clipChanges().setClipIndex(1, true);
    hub->clipChanges().setClipIndex(2, false);
    ASSERT_EQ(undo->undoEntries().size(), 2u);
    EXPECT_EQ(undo->undoEntries().back().kind, FrameEditUndo);
    EXPECT_EQ(segmentAt(0, 2).segGroupFrame, 2);
    // Returns to -1, the value before the drag, and not to the 1 written on the way.
    undo->undoIt();
    EXPECT_EQ(segmentAt(0, 2).segGroupFrame, -1);
}

// ---- Ripping a segment off ---------------------------------------------------------------------

namespace {

class RipOff : public FrameEditTest {
protected:
    void SetUp() override {
        FrameEditTest::SetUp();
        layer().frames.clear();
        // Figure 1: root 1, child 2 and grandchild 3; figure 2 hangs from segment 3.
        Figure rig = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
        rig.location = QPointF(50.0, 50.0);
        Figure hanging = makeFigure(2, {{1, -1}});
        hanging.attachedFigure = 1;
        // Segment 3 lies in the part torn off at segment 2 as well as at segment 3, so the hanging
        // figure is affected by either tear.
        hanging.attachedSegment = 3;
        layer().frames[0] = makeFrame({rig, hanging});
        hub->playback().currentKey = 0;
    }

    void select(std::vector<int> figures, int segment) {
        hub->selection().selectedFigureIds = std::move(figures);
        hub->selection().selectedSegment = segment;
    }
};

} // namespace

TEST_F(RipOff, RefusesWithoutOneFigureAndAFreeSegment) {
    struct Refusal {
        const char* name;
        std::vector<int> figures;
        int segment;
    };
    // Segment 1 is refused as the only root, since tearing it off would leave nothing behind. The
    // same holds for the single segment of figure 2.
    for (const Refusal& refusal : {Refusal{"two figures", {1, 2}, 2}, Refusal{"no figure", {}, 2},
                                   Refusal{"no segment", {1}, -1}, Refusal{"the only root", {1}, 1},
                                   Refusal{"a one-segment figure", {2}, 1}}) {
        select(refusal.figures, refusal.segment);
        EXPECT_FALSE(hub->keys().ripOffSegment(QPointF(), false)) << refusal.name;
        EXPECT_EQ(layer().frames.at(0).figures.size(), 2u) << refusal.name;
    }
    // The selection is still that of the last row, so the command for the selected segment must
    // refuse it too. No refusal may leave an undo step.
    hub->keys().ripOffSelectedSegment();
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(RipOff, FillsOnTornSegmentsGoWithTheirPlaceholders) {
    Figure& rig = layer().frames.at(0).figures.front();
    // A fill needs both its entry in the figure and a placeholder among the segments. The
    // placeholder goes to the end, so the indexes of the real segments stay as they were.
    const auto addFill = [&rig](int id, std::vector<int> corners) {
        Polyfill fill;
        fill.id = id;
        fill.segmentIds = std::move(corners);
        rig.polyfills.push_back(fill);
        rig.insertPolyfillPlaceholder(id, int(rig.segments.size()));
    };
    addFill(1, {1, 2});  // a corner on the torn child
    addFill(2, {-1, 1}); // only on the origin and the segment that stays
    select({1}, 2);
    hub->keys().ripOffSelectedSegment();

    // Looked up again, because tearing adds a figure to the frame and that can invalidate the
    // earlier reference.
    const Figure& source = *layer().frames.at(0).findFigure(1);
    // Tearing at segment 2 takes 2 and 3 away. Fill 1 has a corner on 2 and is removed with its
    // placeholder, while fill 2 uses only the origin and segment 1 and stays.
    ASSERT_EQ(source.polyfills.size(), 1u);
    EXPECT_EQ(source.polyfills.front().id, 2);
    EXPECT_LT(source.polyfillPlaceholderIndex(1), 0);
    EXPECT_GE(source.polyfillPlaceholderIndex(2), 0);
    for (const Polyfill& fill : source.polyfills)
        for (const int corner : fill.segmentIds)
            EXPECT_TRUE(corner == -1 || source.segmentIndex(corner) >= 0)
                << "fill " << fill.id << " corner " << corner;
    // The fill that lost a corner is dropped, not carried over to the new figure.
    EXPECT_TRUE(layer().frames.at(0).figures.back().polyfills.empty());
}

TEST_F(RipOff, TearsTheSegmentAndItsChildrenIntoASelectedFigure) {
    // A copy, since the tear changes the figure in the frame. The position of segment 1, the
    // parent of the torn segment, is where the new figure has to be located.
    const Figure before = layer().frames.at(0).figures.front();
    const QPointF start = Utilities::instance().segmentPosition(before, before.segments[0]);
    select({1}, 2);
    hub->keys().ripOffSelectedSegment();

    const Frame& key = layer().frames.at(0);
    ASSERT_EQ(key.figures.size(), 3u);
    const Figure& made = key.figures.back();
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{made.id});
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    // The command has no pointer position to start from, so the offset is the plain (-1, -1). The
    // canvas gesture below sets a real one.
    EXPECT_EQ(hub->selection().grabOffset, QPointF(-1.0, -1.0));
    EXPECT_EQ(key.findFigure(1)->segments.size(), 1u);
    ASSERT_EQ(made.segments.size(), 2u);
    // The torn segment loses its parent and becomes the root of the new figure, with segment 3
    // still below it.
    EXPECT_EQ(made.segments[0].parent, -1);
    EXPECT_EQ(made.location, start) << "the torn part stays where it was";
    EXPECT_EQ(key.findFigure(2)->attachedFigure, made.id) << "what hung from it follows";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(undo->undoEntries().back().kind, FrameEditUndo);
    // One undo joins the parts again. The references to the torn figure point into the changed
    // frame and must not be used after this.
    undo->undoIt();
    EXPECT_EQ(layer().frames.at(0).figures.size(), 2u);
    EXPECT_EQ(layer().frames.at(0).findFigure(1)->segments.size(), 3u);

    // The canvas gesture keeps the grab offset for the drag that follows.
    select({1}, 3);
    // Passing true keeps the offset from the new figure's location to the grab point (70, 80). The
    // tear is at the grandchild this time.
    ASSERT_TRUE(hub->keys().ripOffSegment(QPointF(70.0, 80.0), true));
    const Figure& grabbed =
        *layer().frames.at(0).findFigure(hub->selection().selectedFigureIds.front());
    EXPECT_EQ(hub->selection().grabOffset, QPointF(70.0, 80.0) - grabbed.location);
}
