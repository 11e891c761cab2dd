/*
 * Drives the numeric fields, arrow commands and handle gestures of FigureEditService against a
 * small scene and checks the stored geometry and the undo list. The tests set the selection
 * directly on the hub, call the service, then read figures and segments back through the fixture's
 * accessors. What a call acts on depends on that selection: a whole figure, one segment, or
 * timeline keys. The bool passed to the field setters and the directly called arrow slots tells a
 * drag still in progress (true) from a finished edit (false), which decides when an undo step
 * appears.
 */
#include "../HubTestSupport.h"

#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

#include <cmath>
#include <numbers>

namespace {

// One layer with keys 0 and 5; each holds figure 1 at (0, 100) with a
// segment 1 of length 100 pointing right and a child 2 hanging from its
// end, and figure 3 hanging from segment 1's end.
class FigureTransformsTest : public HubTest {
protected:
    // Also called again inside test bodies to get back to this scene halfway through. It therefore
    // sets each selection and playback value the tests change and clears the undo list last, so
    // entry counts start from zero.
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 5}) {
            Figure limb = makeFigure(1, {{1, -1}, {2, 1}});
            limb.location = QPointF(0.0, 100.0);
            // dx and length are stored separately, so both are set to keep the segment consistent:
            // its end lies at (0 + 100, 100), exactly where the hanging figure is placed below.
            limb.segments[0].dx = 100.0;
            limb.segments[0].length = 100.0;
            Figure hanging = makeFigure(3, {{1, -1}});
            hanging.location = QPointF(100.0, 100.0);
            hanging.attachedFigure = 1;
            hanging.attachedSegment = 1;
            layer.frames[key] = makeFrame({limb, hanging});
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds = {1};
        // With -1 no segment is selected and the commands act on the whole figure; tests that need
        // a segment set this to 1 themselves.
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
        hub->selection().selectionFocus = 2;
        undo->clear();
    }

    // The key must exist, since at() throws otherwise. The reference points into the layer, so
    // fetch it again after SetUp has rebuilt the frames.
    Frame& key(int k = 0) { return hub->layers.front().frames.at(k); }
    Figure& figure(int id, int k = 0) { return *key(k).findFigure(id); }
    // Looks the segment up in figure 1 by its id, not by its position in the vector. The id has to
    // exist there, because the index is cast to an unsigned type without a check.
    Segment& segment(int segmentId, int k = 0) {
        Figure& owner = figure(1, k);
        return owner.segments[std::size_t(owner.segmentIndex(segmentId))];
    }
    FigureEditService& edits() { return hub->figures(); }
};

TEST_F(FigureTransformsTest, PositionFieldsShowAndStoreYNegated) {
    // The figure at y = 100 shows -100: typing that changes and records nothing.
    edits().yChanged(-100.0, false);
    EXPECT_EQ(figure(1).location, QPointF(0.0, 100.0));
    EXPECT_TRUE(undo->undoEntries().empty());

    // Typing 50 stores y = -50, the sign flipped on the way in.
    edits().yChanged(50.0, false);
    EXPECT_EQ(figure(1).location, QPointF(0.0, -50.0));
    EXPECT_EQ(figure(3).location, QPointF(100.0, 100.0)) << "attached figures stay";
    edits().xChanged(30.0, false);
    EXPECT_EQ(figure(1).location, QPointF(30.0, -50.0));
    EXPECT_EQ(figure(1, 5).location, QPointF(0.0, 100.0)) << "the current key only";
    // The two real changes make one entry each; the earlier call with the value already shown
    // added none.
    ASSERT_EQ(undo->undoEntries().size(), 2u);
    undo->undoIt();
    undo->undoIt();
    EXPECT_EQ(figure(1).location, QPointF(0.0, 100.0));

    // NaN compares unequal to everything, so a check for "same value as before" does not stop it;
    // it has to be refused explicitly.
    edits().xChanged(std::nan(""), false);
    edits().yChanged(INFINITY, false);
    EXPECT_EQ(figure(1).location, QPointF(0.0, 100.0)) << "no non-finite position is stored";
}

TEST_F(FigureTransformsTest, AngleFieldTurnsTheSegmentWithItsChildren) {
    hub->selection().selectedSegment = 1;
    // The field takes degrees while the segment stores radians. The 1e-12 tolerance below is tight
    // enough to pin the rounded factor 57.295779513: dividing by the exact 180/pi gives a result
    // about 2.3e-12 away and would fail.
    edits().angleChanged(90.0, false);
    // y grows downwards: 90 degrees points straight down.
    EXPECT_NEAR(segment(1).angle, 90.0 / 57.295779513, 1e-12);
    EXPECT_NEAR(segment(1).dx, 0.0, 1e-6);
    EXPECT_NEAR(segment(1).dy, 100.0, 1e-6);
    EXPECT_NEAR(segment(2).angle, std::numbers::pi / 2, 1e-6) << "the child turns with it";
    EXPECT_NEAR(figure(3).location.x(), 0.0, 1e-6) << "the hanging figure follows the end";
    // The end of segment 1 is now (0, 100) + (0, 100), so the attached figure lands at y = 200.
    EXPECT_NEAR(figure(3).location.y(), 200.0, 1e-6);

    // Set directly on the segment, so it adds no undo entry; the two counted at the end are the
    // two angle changes. Turning the parent back to 0 now leaves the child at pi/2.
    segment(1).dontRotateChildren = true;
    edits().angleChanged(0.0, false);
    EXPECT_NEAR(segment(2).angle, std::numbers::pi / 2, 1e-6) << "kept upright";
    EXPECT_EQ(undo->undoEntries().size(), 2u);
}

TEST_F(FigureTransformsTest, LengthDragIsOneUndoStep) {
    hub->selection().selectedSegment = 1;
    for (int step = 1; step <= 10; ++step)
        edits().lengthChanged(100.0 + step, true);
    EXPECT_TRUE(undo->undoEntries().empty()) << "nothing completes while dragging";
    // The call with false closes the drag and writes its own value, so the length becomes 150 and
    // not the last dragged 110.
    edits().lengthChanged(150.0, false);
    EXPECT_NEAR(segment(1).length, 150.0, 1e-9);
    EXPECT_NEAR(figure(3).location.x(), 150.0, 1e-9) << "the hanging figure follows the end";
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    // Undo goes back to the length before the drag began, not to one of the values in between.
    undo->undoIt();
    EXPECT_NEAR(segment(1).length, 100.0, 1e-9);
}

TEST_F(FigureTransformsTest, SetScaleScalesWhatHangsFromTheSelection) {
    // One figure: what hangs from it scales about its origin.
    edits().setScale(2.0, false);
    EXPECT_DOUBLE_EQ(figure(1).scale, 2.0);
    EXPECT_DOUBLE_EQ(figure(3).scale, 2.0);
    EXPECT_EQ(figure(3).location, QPointF(200.0, 100.0));
    EXPECT_DOUBLE_EQ(figure(1, 5).scale, 1.0) << "only the selected keys";

    // Selecting the hanging figure leaves the one it hangs from alone.
    hub->selection().selectedFigureIds = {3};
    edits().setScale(1.0, false);
    EXPECT_DOUBLE_EQ(figure(3).scale, 1.0);
    EXPECT_DOUBLE_EQ(figure(1).scale, 2.0);

    // Two unrelated figures keep their ratio to the first.
    SetUp();
    // Detached, so that figure 3 is scaled as a selected figure and not as something hanging from
    // figure 1. The first figure goes from 1.0 to 1.5, a factor of 1.5, and 2.0 * 1.5 gives 3.0.
    figure(3).attachedFigure = -1;
    figure(3).scale = 2.0;
    hub->selection().selectedFigureIds = {1, 3};
    edits().setScale(1.5, false);
    EXPECT_DOUBLE_EQ(figure(1).scale, 1.5);
    EXPECT_DOUBLE_EQ(figure(3).scale, 3.0);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(FigureTransformsTest, SetScaleDragsAsOneStepAndNeverReachesZero) {
    for (const double value : {1.2, 1.5, 1.8})
        edits().setScale(value, true);
    edits().setScale(2.0, false);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_DOUBLE_EQ(figure(1).scale, 1.0);

    // NaN belongs in this list because it fails every ordered comparison, so a plain "value <= 0"
    // test would let it through.
    for (const double refused : {0.0, -1.0, double(NAN)})
        edits().setScale(refused, false);
    EXPECT_DOUBLE_EQ(figure(1).scale, 1.0);

    // From a scale of 0 (an old file) the value is set outright.
    figure(1).scale = 0.0;
    // Working by ratio would mean 2.0 / 0 here, and that infinity would spread into the location
    // of the attached figure, which is checked for being finite.
    edits().setScale(2.0, false);
    EXPECT_DOUBLE_EQ(figure(1).scale, 2.0);
    EXPECT_TRUE(std::isfinite(figure(3).location.x()));
}

TEST_F(FigureTransformsTest, ArrowCommandsStepByTheirAmounts) {
    using Slot = void (FigureEditService::*)(bool);
    struct Case {
        const char* name;
        // The same slot runs twice for each case, first with only the figure selected and then
        // with segment 1 selected as well.
        Slot slot;
        QPointF figureStep;
        double segmentTurn; // radians, the segment pointing right
    };
    // The turn is the step times 0.02 radians: 1 gives 0.02, 0.2 gives 0.004 and 10 gives 0.2. For
    // a segment pointing right, left and down turn it by a positive angle, right and up by a
    // negative one.
    const Case cases[] = {
        {"Left", &FigureEditService::nudgeSmallLeft, {-1, 0}, 0.02},
        {"Down", &FigureEditService::nudgeSmallDown, {0, 1}, 0.02},
        {"Alt+Right", &FigureEditService::nudgeRight, {0.2, 0}, -0.004},
        {"Alt+Up", &FigureEditService::nudgeUp, {0, -0.2}, -0.004},
        {"Ctrl+Alt+Left", &FigureEditService::nudgeBigLeft, {-10, 0}, 0.2},
        {"Ctrl+Alt+Down", &FigureEditService::nudgeBigDown, {0, 10}, 0.2},
    };
    for (const Case& c : cases) {
        // Rebuilds the scene so that steps do not add up from one case to the next.
        SetUp();
        (edits().*c.slot)(false);
        EXPECT_EQ(figure(1).location, QPointF(0.0, 100.0) + c.figureStep) << c.name;
        // Unlike a typed position, which leaves attached figures where they are, a nudge carries
        // them along.
        EXPECT_EQ(figure(3).location, figure(1).location + QPointF(100.0, 0.0))
            << c.name << ": the tree moves";
        hub->selection().selectedSegment = 1;
        (edits().*c.slot)(false);
        EXPECT_NEAR(segment(1).angle, c.segmentTurn, 1e-9) << c.name;
        EXPECT_NEAR(segment(1).length, 100.0, 1e-9) << c.name;
    }
    // Ctrl+arrow slides the end, Shift+arrow snaps.
    SetUp();
    hub->selection().selectedSegment = 1;
    // A slide moves the end point itself, so the length changes too: (100, 0) becomes (100, 1),
    // about 100.005 long.
    edits().slideSmallDown();
    EXPECT_NEAR(segment(1).dy, 1.0, 1e-9);
    EXPECT_NEAR(segment(1).length, std::hypot(100.0, 1.0), 1e-9);
    // A snap turns the segment to the exact direction and keeps its current length, hence dy =
    // -100.005 and not -100.
    edits().snapUp();
    EXPECT_NEAR(segment(1).dy, -std::hypot(100.0, 1.0), 1e-9);
    EXPECT_NEAR(segment(1).dx, 0.0, 1e-9);
}

TEST_F(FigureTransformsTest, ARunOfNudgesIsOneUndoStepAfterTheEarlierEdit) {
    edits().xChanged(30.0, false);
    for (int i = 0; i < 5; ++i)
        edits().nudgeSmallRight();
    // Started at 30 by the typed edit, then five steps of 1.
    EXPECT_EQ(figure(1).location.x(), 35.0);
    ASSERT_EQ(undo->undoEntries().size(), 2u) << "the run of five is one step";
    undo->undoIt();
    EXPECT_EQ(figure(1).location.x(), 30.0) << "the run goes as a whole";
    undo->undoIt();
    EXPECT_EQ(figure(1).location.x(), 0.0) << "the earlier edit still undoes";
    undo->redo();
    undo->redo();
    EXPECT_EQ(figure(1).location.x(), 35.0) << "redo brings the nudges back";

    // An edit in between starts a new run.
    edits().nudgeSmallLeft();
    // Splits the nudges around it into separate steps. The count of 5 is the x edit, the run of
    // five, one nudge, this y edit and the last nudge; the nudge after the redo did not join the
    // old run either. Undoing the last one brings x from 33 back to 34.
    edits().yChanged(0.0, false);
    edits().nudgeSmallLeft();
    EXPECT_EQ(undo->undoEntries().size(), 5u);
    undo->undoIt();
    EXPECT_EQ(figure(1).location, QPointF(34.0, 0.0));
}

TEST_F(FigureTransformsTest, MovingASegmentEndKeepsItsChildrensEnds) {
    hub->selection().selectedSegment = 1;
    // The target is a scene position: (50, 50) minus the origin (0, 100) gives (50, -50). The
    // child must then span from (50, 50) to its old end (110, 100), which is (60, 50).
    edits().moveSegmentEndKeepingChildren(QPointF(50.0, 50.0));
    EXPECT_EQ(QPointF(segment(1).dx, segment(1).dy), QPointF(50.0, -50.0));
    // The child still ends at (110, 100).
    EXPECT_EQ(QPointF(segment(2).dx, segment(2).dy), QPointF(60.0, 50.0));
    EXPECT_NEAR(segment(2).length, std::hypot(60.0, 50.0), 1e-9);
    EXPECT_EQ(figure(3).location, QPointF(50.0, 50.0)) << "the hanging figure follows";

    // Turning a scene distance into segment units divides by the figure's scale, so at 0 the move
    // is dropped and the segment keeps its values.
    figure(1).scale = 0.0;
    edits().moveSegmentEndKeepingChildren(QPointF(0.0, 0.0));
    EXPECT_EQ(QPointF(segment(1).dx, segment(1).dy), QPointF(50.0, -50.0)) << "no division by 0";
}

TEST_F(FigureTransformsTest, ADoubleClickOnTheGrabbedHandleStraightensTheSegment) {
    hub->selection().selectedSegment = 1;
    hub->selection().selectedFrames = {0, 5};
    for (const int k : {0, 5})
        segment(1, k).curve = 0.5;
    // The result says whether the double click was used up, so false leaves it to other handling.
    EXPECT_FALSE(edits().straightenSelectedSegment()) << "without a grabbed handle";
    edits().grabbedHandle = true;
    EXPECT_TRUE(edits().straightenSelectedSegment());
    EXPECT_EQ(segment(1).curve, 0.0);
    EXPECT_EQ(segment(1, 5).curve, 0.0);
    // One entry covers the change in both selected keys.
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(edits().straightenSelectedSegment()) << "consumed, with nothing to record";
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    edits().grabbedHandle = false;
}

TEST_F(FigureTransformsTest, WithTimelineKeysSelectedLeftStepsAndCtrlLeftMovesKeys) {
    hub->selection().selectedFigureIds.clear();
    // Focus 1 with no figure selected sends the arrow commands to the timeline; SetUp uses 2 for
    // work on figures.
    hub->selection().selectionFocus = 1;
    hub->playback().currentKey = 5;
    hub->playback().playhead = 5;
    hub->selection().selectedFrames = {5};
    edits().nudgeSmallLeft();
    EXPECT_EQ(hub->playback().currentKey, 0) << "Left steps to the previous key";
    EXPECT_EQ(figure(1).location, QPointF(0.0, 100.0));

    // The step made key 0 current, so key 5 is selected and made current again before it is moved.
    hub->selection().selectedFrames = {5};
    hub->playback().currentKey = 5;
    edits().slideSmallLeft();
    EXPECT_TRUE(hub->layers.front().frames.contains(4)) << "Ctrl+Left moves the key";
    EXPECT_FALSE(hub->layers.front().frames.contains(5));
}

} // namespace
