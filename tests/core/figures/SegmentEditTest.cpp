/*
 * Runs the segment edit calls of the figure service on a small fixed scene and checks what they
 * leave behind: the values on the segments, the undo entries and the scene's modified flag. Edits
 * take their targets from the hub's selection, so a test calls select() first, or relies on the
 * fixture's choice of figure 1 without a segment, then edits, then reads the model back through
 * figure() and segment(). Slider edits take a final bool: true keeps the undo step pending, false
 * commits it. Undo entries add up within a test, so the expected counts depend on the order of the
 * calls.
 */
#include "../HubTestSupport.h"

#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "model/ThickCubic.h"
#include "physics/PhysicsService.h"

#include <functional>

namespace {

// One layer with keys 0, 5 and 10; figure 1 (segment 1, a child segment 2)
// is in keys 0 and 5 only, figure 3 (one segment) in all three.
class SegmentEditTest : public HubTest {
protected:
    void SetUp() override {
        // The base setup must run first, since everything below works on the hub, its first layer
        // and the undo list.
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 5, 10}) {
            // Each pair is a segment id and its parent's id, with -1 for a root. Figure 1 is
            // inserted in front, so figure 3 is at index 1 in keys 0 and 5 but at index 0 in key
            // 10. Tests therefore look figures up by id.
            Frame frame = makeFrame({makeFigure(3, {{1, -1}})});
            if (key != 10)
                frame.figures.insert(frame.figures.begin(), makeFigure(1, {{1, -1}, {2, 1}}));
            layer.frames[key] = frame;
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        select({0, 5, 10}, {1}, -1, {});
        // Cleared last, so that a test counts its own undo steps and sees only its own effect on
        // the modified flag.
        undo->clear();
        hub->modified = false;
    }

    // Overwrites all four selection fields, so nothing from an earlier choice survives. A segment
    // of -1 means none is selected, and each pair is a figure id followed by a segment id.
    void select(std::vector<int> keys, std::vector<int> figures, int segment,
                std::vector<std::pair<int, int>> pairs) {
        hub->selection().selectedFrames = std::move(keys);
        hub->selection().selectedFigureIds = std::move(figures);
        hub->selection().selectedSegment = segment;
        hub->selection().selectedSegmentPairs = std::move(pairs);
    }

    // The figure has to exist in key k, because the lookup result is dereferenced unchecked.
    // figure(1, 10) would break that rule, as key 10 holds only figure 3.
    Figure& figure(int id, int k = 0) { return *hub->layers.front().frames.at(k).findFigure(id); }
    Segment& segment(int figureId, int segmentId, int k = 0) {
        Figure& owner = figure(figureId, k);
        // Found anew on every call, so a test can read a segment after an undo without holding an
        // old reference. The id must be one the figure has, since the index is used unchecked.
        return owner.segments[std::size_t(owner.segmentIndex(segmentId))];
    }
    FigureEditService& edits() { return hub->figures(); }
};

} // namespace

TEST_F(SegmentEditTest, CommittedEditsRecordTheKeysThatHoldATarget) {
    select({0, 5, 10}, {1}, 2, {});
    edits().setSegmentAnchor(true);
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(undo->undoEntries().back().keys, (std::vector<int>{0, 5}))
        << "the figure is missing from key 10";
    EXPECT_TRUE(segment(1, 2, 5).anchor);

    // Two segments of two figures: every selected key is recorded, one step.
    select({0, 5, 10}, {}, -1, {{1, 1}, {3, 1}});
    edits().setSegmentStretch(true);
    ASSERT_EQ(undo->undoEntries().size(), 2u);
    // Key 10 lacks figure 1 but holds figure 3, and one target present is enough for a key to be
    // recorded.
    EXPECT_EQ(undo->undoEntries().back().keys, (std::vector<int>{0, 5, 10}));
    EXPECT_TRUE(segment(1, 1, 5).stretch);
    EXPECT_TRUE(segment(3, 1, 10).stretch);
    // Both targets shared one entry, so a single undo clears the flag on both figures and in every
    // key checked.
    undo->undoIt();
    EXPECT_FALSE(segment(1, 1, 5).stretch);
    EXPECT_FALSE(segment(3, 1, 10).stretch);
    EXPECT_TRUE(segment(1, 2, 5).anchor) << "the earlier step stays";
}

TEST_F(SegmentEditTest, WithoutATargetOnlyTheSceneIsMarkedModified) {
    // Figure 1 is selected without a segment, and having two segments it offers no single one to
    // act on. The anchor edit then writes nothing and records no step, yet it still raises the
    // modified flag.
    edits().setSegmentAnchor(true);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_TRUE(hub->modified);
    EXPECT_FALSE(segment(1, 1).anchor);

    // The fallback rule reaches the figure's first segment.
    edits().setSegmentFixedAngle(true);
    EXPECT_TRUE(segment(1, 1).fixedAngle);
    EXPECT_TRUE(segment(1, 1, 5).fixedAngle);
    EXPECT_FALSE(segment(1, 2).fixedAngle);

    // Nothing selected at all: not even modified.
    select({0}, {}, -1, {});
    hub->modified = false;
    edits().setSegmentAnchor(true);
    EXPECT_FALSE(hub->modified);
}

TEST_F(SegmentEditTest, ASliderDragIsOneUndoStep) {
    select({0, 5}, {1}, 1, {});
    // The values run from 1.1 to 2.0. Each call writes to the model under the same pending step,
    // so the list of finished entries stays empty until a call passes false.
    for (int i = 1; i <= 10; ++i)
        edits().setSegmentTaperStart(1.0 + 0.1 * i, true);
    EXPECT_TRUE(undo->isPending());
    EXPECT_TRUE(undo->undoEntries().empty());
    edits().setSegmentTaperStart(0.5, false);
    EXPECT_FALSE(undo->isPending());
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_DOUBLE_EQ(segment(1, 1, 5).taperStart(), 0.5) << "the last call writes its value";
    // Undo goes back to 1.0, the value from before the first drag call, and not to 2.0, the last
    // value of the drag.
    undo->undoIt();
    EXPECT_DOUBLE_EQ(segment(1, 1).taperStart(), 1.0);
    EXPECT_DOUBLE_EQ(segment(1, 1, 5).taperStart(), 1.0);

    // With no frame selected on the timeline the current key takes the edit.
    undo->clear();
    // With an empty key selection the edit falls back to currentKey, which the fixture put at 0,
    // so key 5 keeps its 1.0.
    select({}, {1}, 1, {});
    edits().setSegmentTaperStart(6, false);
    EXPECT_DOUBLE_EQ(segment(1, 1).taperStart(), 6);
    EXPECT_DOUBLE_EQ(segment(1, 1, 5).taperStart(), 1.0) << "only the current key";
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    EXPECT_DOUBLE_EQ(segment(1, 1).taperStart(), 1.0);
    undo->clear();
    select({0, 5}, {1}, 1, {});

    // A typed value alone is one complete step.
    edits().setSegmentTaperEnd(0.25, false);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_DOUBLE_EQ(segment(1, 1).taperEnd(), 0.25);

    // Without a selected segment a drag does nothing at all.
    select({0, 5}, {1}, -1, {});
    hub->modified = false;
    // Unlike the anchor edit without a target, a slider edit without one leaves the modified flag
    // alone too. The count stays at the one step of the typed value above, and 3.0 is the bend the
    // segment had from the start.
    edits().setSegmentRubberBend(7.0, false);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_FALSE(hub->modified);
    EXPECT_DOUBLE_EQ(segment(1, 1).rubberBend(), 3.0);
}

TEST_F(SegmentEditTest, TogglesFollowTheFirstTargetAcrossKeys) {
    // The new value comes from the first target and is written to all of them. Segment 1 of figure
    // 1 is not anchored, so the toggle means on, and figure 3's segment stays anchored in key 0
    // instead of flipping to off.
    segment(3, 1).anchor = true;
    select({0, 10}, {}, -1, {{1, 1}, {3, 1}});
    edits().toggleAnchor();
    EXPECT_TRUE(segment(1, 1).anchor);
    EXPECT_TRUE(segment(3, 1).anchor);
    EXPECT_TRUE(segment(3, 1, 10).anchor);
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // A missing first target does nothing.
    select({0}, {7}, 1, {});
    edits().toggleStatic();
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(SegmentEditTest, FlagRulesOfTheSegmentSlots) {
    select({0}, {1}, 1, {});
    struct Case {
        const char* name;
        std::function<void()> call;
        std::function<bool()> holds;
    };
    // The cases run in order on the same segment and build on each other. The clip target 2 stored
    // by one case is what the next must keep, and the static flag set by one is what the smart
    // case must clear, so reordering them changes what they prove.
    const std::vector<Case> cases = {
        {"mask mode 1 stays 1", [&] { edits().setSegmentClipMaskMode(1); },
         [&] { return segment(1, 1).clipMaskMode == 1; }},
        {"mask mode 2 becomes 0", [&] { edits().setSegmentClipMaskMode(2); },
         [&] { return segment(1, 1).clipMaskMode == 0; }},
        {"another clip target is stored", [&] { edits().setSegmentClipTarget(2); },
         [&] { return segment(1, 1).clipTargetId == 2; }},
        {"its own id keeps the target", [&] { edits().setSegmentClipTarget(1); },
         [&] { return segment(1, 1).clipTargetId == 2; }},
        {"static on clears smart",
         [&] {
             // Set directly, bypassing the service, so that the static edit has a smart flag to
             // clear.
             segment(1, 1).smart = true;
             edits().setSegmentStatic(true);
         },
         [&] { return segment(1, 1).isStatic && !segment(1, 1).smart; }},
        {"smart on clears static", [&] { edits().setSegmentSmart(true); },
         [&] { return segment(1, 1).smart && !segment(1, 1).isStatic; }},
        {"smart off leaves static",
         [&] {
             segment(1, 1).isStatic = true;
             edits().setSegmentSmart(false);
         },
         [&] { return !segment(1, 1).smart && segment(1, 1).isStatic; }},
        {"clip, draw-over and fill flags",
         [&] {
             edits().setSegmentClipToParent(true);
             edits().setSegmentClipsChildren(true);
             edits().setSegmentClipMaskOnly(true);
             edits().setSegmentDrawOver(true);
             edits().setSegmentIgnoreFillOnly(true);
             edits().setSegmentDontRotateChildren(true);
         },
         [&] {
             const Segment& s = segment(1, 1);
             return s.clipToParent && s.clipsChildren && s.clipMaskOnly && s.drawOver &&
                    s.ignoreFillOnly && s.dontRotateChildren;
         }},
    };
    for (const Case& each : cases) {
        const std::size_t steps = undo->undoEntries().size();
        each.call();
        EXPECT_TRUE(each.holds()) << each.name;
        // Compared with greater-than because the last case makes six calls. A call that leaves its
        // value as it was, such as passing the segment's own id as clip target, still has to
        // record a step.
        EXPECT_GT(undo->undoEntries().size(), steps) << each.name << " records a step";
    }
}

TEST_F(SegmentEditTest, ClipEditsReachTheDrawingStrokesSegment) {
    // The acting segment: the selected drawing stroke's segment first.
    select({0}, {1}, 1, {});
    // The stroke's segment 2 wins over the selected segment 1. It counts only while the stroke
    // index is not negative, so setting the index back to -1 below is enough to switch it off,
    // although the segment field still holds 2.
    hub->canvasInput().activeDrawingStrokeIndex = 0;
    hub->canvasInput().activeDrawingStrokeSegment = 2;
    EXPECT_EQ(actingSegmentId(*hub), 2);
    edits().setSegmentClipsChildren(true);
    EXPECT_TRUE(segment(1, 2).clipsChildren);
    EXPECT_FALSE(segment(1, 1).clipsChildren);
    hub->canvasInput().activeDrawingStrokeIndex = -1;

    // A lone figure of one plain segment is edited through it.
    select({0}, {3}, -1, {});
    EXPECT_EQ(actingSegmentId(*hub), 1);
    // A placeholder does not count as a plain segment, so the lone segment no longer stands for
    // its figure.
    segment(3, 1).polyfillPlaceholder = true;
    EXPECT_EQ(actingSegmentId(*hub), -1);
}

TEST_F(SegmentEditTest, BendyChangesOnlySegmentsThatCanBend) {
    select({0}, {1}, 1, {});
    segment(1, 1).type = Segment::Ellipse;
    // An ellipse cannot bend, so the call is dropped whole: no flag, no undo step, no modified
    // mark.
    edits().setSegmentBendy(true);
    EXPECT_FALSE(segment(1, 1).bendy);
    EXPECT_TRUE(undo->undoEntries().empty());
    EXPECT_FALSE(hub->modified);

    segment(1, 1).type = Segment::Line;
    // A segment that is already bendy is skipped. Were it processed again, its curve of 25 would
    // be reset to 0, as happens to segment 2 below.
    segment(1, 1).bendy = true;
    segment(1, 1).curve = 25.0;
    edits().setSegmentBendy(true);
    EXPECT_DOUBLE_EQ(segment(1, 1).curve, 25.0) << "already bendy keeps its bend";
    EXPECT_TRUE(undo->undoEntries().empty());

    select({0}, {1}, 2, {});
    // Turning bendy on starts from a straight segment, so this leftover curve of 10 must become 0.
    segment(1, 2).curve = 10.0;
    edits().setSegmentBendy(true);
    EXPECT_TRUE(segment(1, 2).bendy);
    EXPECT_DOUBLE_EQ(segment(1, 2).curve, 0.0);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);
}

TEST_F(SegmentEditTest, TemporaryRootIsSetOnlyWhereTheFigureCanTurnAboutIt) {
    select({0}, {3}, 1, {});
    edits().toggleTempRoot();
    EXPECT_EQ(figure(3).tempRootSegmentId, -1) << "a figure's only root";

    select({0}, {1}, 2, {});
    edits().toggleTempRoot();
    EXPECT_EQ(figure(1).tempRootSegmentId, 2);
    EXPECT_EQ(figure(1, 5).tempRootSegmentId, -1) << "the current key only";
    // A second toggle on the same segment takes the temporary root away again.
    edits().toggleTempRoot();
    EXPECT_EQ(figure(1).tempRootSegmentId, -1);

    figure(1).attachedFigure = 3;
    edits().toggleTempRoot();
    EXPECT_EQ(figure(1).tempRootSegmentId, -1) << "an attached figure";
    // Four toggles were made, two of which changed the figure, and none of them recorded an undo
    // step.
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(SegmentEditTest, DynamicsSlotsRestartTheSimulation) {
    SegmentDynamics& state = hub->physics().segmentDynamics;
    // Plants one cached frame, so that an empty cache afterwards shows the edit cleared it. It has
    // to be planted again before each check, because a successful edit empties the cache.
    const auto seed = [&] { state.frameCache[0].lastFrame = 4; };
    select({0, 5}, {1}, -1, {});
    seed();
    edits().setSegmentDynamics(true);
    EXPECT_TRUE(segment(1, 1).dynamics) << "the fallback rule";
    EXPECT_TRUE(state.frameCache.empty());

    select({0, 5}, {1}, 1, {});
    seed();
    edits().setSegmentDynamicsWeight(12.0, false);
    EXPECT_TRUE(state.frameCache.empty());
    EXPECT_DOUBLE_EQ(segment(1, 1, 5).dynamicsTuning().weight, 12.0);
    edits().setSegmentDynamicsTension(6.0, false);
    edits().setSegmentDynamicsDamping(-1.0, false);
    EXPECT_DOUBLE_EQ(segment(1, 1).dynamicsTuning().tension, 6.0);
    EXPECT_DOUBLE_EQ(segment(1, 1).dynamicsTuning().damping, -1.0) << "stored as passed";
    // Four committed steps: the switch, the weight, the tension and the damping.
    EXPECT_EQ(undo->undoEntries().size(), 4u);

    // A drag that ends early clears nothing.
    select({0}, {1}, -1, {});
    seed();
    // The weight slider has no fallback to the first segment, unlike the dynamics switch above. It
    // ends before the cache is touched, so the planted frame survives.
    edits().setSegmentDynamicsWeight(3.0, false);
    EXPECT_FALSE(state.frameCache.empty());
}

TEST_F(SegmentEditTest, RubberOnAndOffPutsTheInkWhereTheSegmentStretched) {
    select({0}, {1}, 1, {});
    edits().setSegmentRubber(true);
    EXPECT_TRUE(segment(1, 1).rubber);
    EXPECT_TRUE(edits().rubberInkCaptures.empty()) << "no ink, nothing captured";
    edits().setSegmentRubber(false);

    DrawingStroke stroke;
    // A straight stroke from (0, 0) to (10, 0), whose end point p3 is used below to see whether
    // the ink moved.
    stroke.cubics.push_back(
        ThickCubic{QPointF(0, 0), QPointF(3, 0), QPointF(7, 0), QPointF(10, 0)});
    segment(1, 1).drawingStrokes = {stroke};
    const std::vector<DrawingStroke> drawn = segment(1, 1).drawingStrokes;

    // On and straight back off: the capture goes, the ink stays.
    edits().setSegmentRubber(true);
    ASSERT_TRUE(edits().rubberInkCaptures.contains(1));
    EXPECT_TRUE(edits().rubberInkCaptures.at(1).contains(1));
    // Copied after rubber is on, so the comparison covers only what switching it off does to the
    // ink.
    const std::vector<DrawingStroke> aligned = segment(1, 1).drawingStrokes;
    edits().setSegmentRubber(false);
    EXPECT_FALSE(edits().rubberInkCaptures.contains(1));
    EXPECT_EQ(segment(1, 1).drawingStrokes, aligned);

    // On, stretched to twice its length, off: the ink follows the stretch.
    edits().setSegmentRubber(true);
    const QPointF before = segment(1, 1).drawingStrokes.front().cubics.front().p3;
    // Stretches the segment by hand, outside the edit service, so no undo step is recorded. The
    // undo at the end therefore takes back the last edit, switching rubber off, and the flag is on
    // again.
    segment(1, 1).dx *= 2.0;
    segment(1, 1).length *= 2.0;
    edits().setSegmentRubber(false);
    EXPECT_FALSE(edits().rubberInkCaptures.contains(1));
    const QPointF after = segment(1, 1).drawingStrokes.front().cubics.front().p3;
    // Asks only that the end of the ink moved by more than 1, and leaves the exact remapped place
    // open.
    EXPECT_GT(QLineF(before, after).length(), 1.0) << "the ink was remapped";
    undo->undoIt();
    EXPECT_TRUE(segment(1, 1).rubber);
}

TEST_F(SegmentEditTest, TheSegmentTheSegmentCommandsActOn) {
    SelectionService& selection = hub->selection();
    CanvasInputService& input = hub->canvasInput();
    struct Case {
        const char* name;
        std::vector<int> figures;
        int segment;
        int strokeSegment;
        int expected;
    };
    // A segment id the figure lacks, such as 9, gives -1 and does not fall back to another
    // segment. The lone segment of figure 3 answers for its figure, while figure 1 with two
    // segments needs a choice.
    const Case cases[] = {
        {"the selected segment", {1}, 2, -1, 2},
        {"a segment the figure lacks", {1}, 9, -1, -1},
        {"two figures selected", {1, 3}, 1, -1, -1},
        {"a lone plain segment stands for its figure", {3}, -1, -1, 1},
        {"two segments and none selected", {1}, -1, -1, -1},
        {"the selected drawing stroke's segment", {1}, -1, 2, 2},
    };
    for (const Case& c : cases) {
        select({0}, c.figures, c.segment, {});
        // The index must be 0 or more for the stroke to count, so rows without a stroke segment
        // switch it off with -1.
        input.activeDrawingStrokeIndex = c.strokeSegment >= 0 ? 0 : -1;
        input.activeDrawingStrokeSegment = c.strokeSegment;
        EXPECT_EQ(selection.selectedSegmentId(), c.expected) << c.name;
    }
    input.activeDrawingStrokeIndex = -1;
    input.activeDrawingStrokeSegment = -1;
    select({0}, {3}, -1, {});
    // One empty stroke is enough. The same selection gave segment 1 in the table above.
    segment(3, 1).drawingStrokes.resize(1);
    EXPECT_EQ(selection.selectedSegmentId(), -1) << "a lone segment with ink is not plain";
}
