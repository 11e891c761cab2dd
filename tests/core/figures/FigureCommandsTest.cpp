/*
 * Checks the editing commands that act on the current selection: moving, turning, stacking,
 * toggling, splitting, and stepping through images, plus the physics markers at the playhead.
 * Commands are reached through several services of the hub, but they share its selection and one
 * undo list. A test adjusts the fixture's two keys directly, which records no step, then runs
 * commands and compares both the data and the number of steps. Commands that change nothing are
 * expected to leave the list empty.
 */
#include "../HubTestSupport.h"

#include "core/ImportExportService.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "lipsync/LipSyncService.h"
#include "motion/MotionService.h"
#include "physics/PhysicsService.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionService.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>

namespace {

// One layer with keys 0 and 5; each holds figure 1 (segment 1, a child
// segment 2 hanging from its end) and a free figure 3.
class FigureCommandsTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 5}) {
            Figure limb = makeFigure(1, {{1, -1}, {2, 1}});
            Figure other = makeFigure(3, {{1, -1}});
            other.location = QPointF(50.0, 0.0);
            layer.frames[key] = makeFrame({limb, other});
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        // Only key 0 is selected. Tests that want an edit on both keys set {0, 5} themselves.
        hub->selection().selectedFrames = {0};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = -1;
        hub->selection().selectedSegmentPairs.clear();
        undo->clear();
    }

    Frame& key(int k = 0) { return hub->layers.front().frames.at(k); }
    Figure& figure(int id, int k = 0) { return *key(k).findFigure(id); }
    Segment& segment(int figureId, int segmentId, int k = 0) {
        Figure& owner = figure(figureId, k);
        return owner.segments[std::size_t(owner.segmentIndex(segmentId))];
    }
    std::vector<int> figureOrder(int k = 0) {
        std::vector<int> ids;
        for (const Figure& each : key(k).figures)
            ids.push_back(each.id);
        return ids;
    }
};

TEST_F(FigureCommandsTest, NudgeMovesWholeTreesOnce) {
    // Figure 3 hangs from figure 1; both selected, the tree moves once.
    for (const int k : {0, 5}) {
        // With segment -1 figure 3 sits at figure 1's own location rather than at a segment's end,
        // so both must finish at the same point.
        figure(3, k).attachedFigure = 1;
        figure(3, k).attachedSegment = -1;
    }
    // Moving each id separately would shift figure 3 twice, once by itself and once with its
    // parent.
    hub->selection().selectedFigureIds = {3, 1};
    hub->selection().selectedFrames = {0, 5};
    hub->figures().nudge(-0.2, 10.0, true);
    for (const int k : {0, 5}) {
        EXPECT_EQ(figure(1, k).location, QPointF(-0.2, 10.0)) << k;
        EXPECT_EQ(figure(3, k).location, figure(1, k).location) << "the child follows " << k;
    }
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->modified);
}

TEST_F(FigureCommandsTest, SegmentNudgesTurnOrStretchTheSelectedSegment) {
    struct Case {
        const char* name;
        double dx;
        double dy;
        // With the length kept, the nudge only turns the segment, 0.02 radians per unit: dy = -10
        // gives -0.2, and dx counts the other way round. Otherwise the offset is added to the
        // vector: (10, 0) + (0, 10) = (10, 10), about 14.14 long at pi / 4.
        bool keepLength;
        double length;
        double angle;
    };
    // The segment points right (angle 0, length 10).
    const Case cases[] = {
        {"down, kept length, turns clockwise", 0.0, 1.0, true, 10.0, 0.02},
        {"up, kept length", 0.0, -10.0, true, 10.0, -0.2},
        {"sideways, kept length", 1.0, 0.0, true, 10.0, -0.02},
        {"slide changes the length", 0.0, 10.0, false, std::hypot(10.0, 10.0),
         std::numbers::pi / 4},
    };
    for (const Case& c : cases) {
        // Starts each row from the untouched segment, since the rows would otherwise add up.
        SetUp();
        hub->selection().selectedSegment = 1;
        hub->figures().nudge(c.dx, c.dy, c.keepLength);
        const Segment& moved = segment(1, 1);
        EXPECT_NEAR(moved.length, c.length, 1e-9) << c.name;
        EXPECT_NEAR(moved.angle, c.angle, 1e-9) << c.name;
        if (c.keepLength) {
            // The child keeps its direction relative to the turned segment.
            EXPECT_NEAR(segment(1, 2).angle, c.angle, 1e-9) << c.name;
        }
    }
}

TEST_F(FigureCommandsTest, StaticSegmentsIgnoreNudgesAndSnaps) {
    segment(1, 1).isStatic = true;
    hub->selection().selectedSegment = 1;
    hub->figures().nudge(1.0, 0.0, true);
    hub->figures().snap(0.0, 1.0);
    // Compared exactly, because a static segment must not be rewritten at all.
    EXPECT_EQ(segment(1, 1).dx, 10.0);
    EXPECT_EQ(segment(1, 1).dy, 0.0);
    EXPECT_TRUE(undo->undoEntries().empty());
}

TEST_F(FigureCommandsTest, SnapPointsTheSegmentKeepingItsLengthAsOneUndoStep) {
    hub->selection().selectedSegment = 1;
    hub->selection().selectedFrames = {0, 5};
    // The arguments give only a direction. y grows downwards, so (0, -1) points up and the vector
    // (10, 0) becomes (0, -10).
    hub->figures().snap(0.0, -1.0);
    for (const int k : {0, 5}) {
        EXPECT_NEAR(segment(1, 1, k).dx, 0.0, 1e-9) << k;
        EXPECT_NEAR(segment(1, 1, k).dy, -10.0, 1e-9) << k;
        // The child turned with it: still in line, so also pointing up.
        EXPECT_NEAR(segment(1, 2, k).angle, -std::numbers::pi / 2, 1e-9) << k;
    }
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    // The one step covers both keys, so the second check below reads key 5.
    undo->undoIt();
    EXPECT_NEAR(segment(1, 1).dx, 10.0, 1e-9);
    EXPECT_NEAR(segment(1, 2, 5).dy, 0.0, 1e-9);
}

TEST_F(FigureCommandsTest, StackingMovesOneKindOfThing) {
    using Slot = void (FigureEditService::*)(bool);
    struct Case {
        const char* name;
        std::vector<int> selected;
        // A pointer to a member function does not carry default arguments, so the call in the loop
        // passes false itself, while other tests call bringFront() with no argument.
        Slot slot;
        // Ids from back to front. Bringing {1, 3} forward moves the pair past figure 4: 1, 3, 4, 6
        // becomes 4, 1, 3, 6, with 1 still behind 3.
        std::vector<int> order;
        std::size_t steps;
    };
    // Keys start with figures 1, 3, 4, 6 (back to front).
    const Case cases[] = {
        {"send back", {4}, &FigureEditService::sendBack, {4, 1, 3, 6}, 1},
        {"already at the back", {1}, &FigureEditService::sendBackward, {1, 3, 4, 6}, 0},
        {"two to the back as a block", {4, 6}, &FigureEditService::sendBack, {4, 6, 1, 3}, 1},
        {"two forward as a block", {1, 3}, &FigureEditService::bringForward, {4, 1, 3, 6}, 1},
        {"to the front", {3}, &FigureEditService::bringFront, {1, 4, 6, 3}, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        // The fixture already holds 1 and 3; appending 4 and 6 completes the starting order.
        key().figures.push_back(makeFigure(4, {{1, -1}}));
        key().figures.push_back(makeFigure(6, {{1, -1}}));
        hub->selection().selectedFigureIds = c.selected;
        (hub->figures().*c.slot)(false);
        EXPECT_EQ(figureOrder(), c.order) << c.name;
        EXPECT_EQ(undo->undoEntries().size(), c.steps) << "a step only when a figure moved: " << c.name;
    }
}

TEST_F(FigureCommandsTest, StackingASegmentAlreadyInFrontRecordsNothing) {
    // With a segment selected, stacking reorders the segments inside the figure instead of the
    // figures. Segment 2 is last in the list and so already in front.
    hub->selection().selectedSegment = 2;
    hub->figures().bringFront();
    EXPECT_TRUE(undo->undoEntries().empty());
    hub->figures().sendBack();
    // Segment 2 now comes before its parent, segment 1: the list order is the stacking order and
    // need not follow the parent links.
    ASSERT_EQ(figure(1).segments.front().id, 2);
    undo->undoIt();
    EXPECT_EQ(figure(1).segments.front().id, 1);
}

TEST_F(FigureCommandsTest, CenterMovesFreeFiguresToTheOrigin) {
    // Moved away from the origin first, so that centring has something to do.
    figure(1).location = QPointF(30.0, 40.0);
    figure(3).attachedFigure = 1;
    hub->selection().selectedFigureIds = {1, 3};
    hub->figures().centerFigure();
    EXPECT_EQ(figure(1).location, QPointF(0.0, 0.0));
    EXPECT_EQ(figure(3).location, QPointF(0.0, 0.0)) << "the attached figure follows its parent";
    undo->undoIt();
    EXPECT_EQ(figure(1).location, QPointF(30.0, 40.0));
}

TEST_F(FigureCommandsTest, TogglesFollowTheFirstTarget) {
    // Set on key 0 only, and not on the first target, segment 1 of figure 1. The toggle inverts
    // that first target, so true is written to both segments on both keys.
    segment(3, 1).isStatic = true;
    hub->selection().selectedSegmentPairs = {{1, 1}, {3, 1}};
    hub->selection().selectedFrames = {0, 5};
    hub->figures().toggleStatic();
    EXPECT_TRUE(segment(1, 1).isStatic);
    EXPECT_TRUE(segment(3, 1, 5).isStatic) << "a mixed selection becomes uniform";
    hub->figures().toggleAnchor();
    EXPECT_TRUE(segment(3, 1).anchor);
    EXPECT_EQ(undo->undoEntries().size(), 2u);

    // Without the pairs the fill command falls back to figure 1 in selectedFigureIds.
    hub->selection().selectedSegmentPairs.clear();
    hub->styles().toggleFillCommand();
    EXPECT_TRUE(figure(1).filled);
    EXPECT_TRUE(figure(1, 5).filled);
    hub->styles().toggleFillCommand();
    EXPECT_FALSE(figure(1).filled);
}

TEST_F(FigureCommandsTest, CapStylesReachEverySegmentOfTheSelectedFigures) {
    // No segment is selected, so both segments of figure 1 get the cap. Once segment 2 is selected
    // below, only that one changes, and segment 1 keeps 2.
    hub->styles().setAllCapsSquare();
    EXPECT_EQ(segment(1, 1).capStyle, 2);
    EXPECT_EQ(segment(1, 2).capStyle, 2);
    EXPECT_EQ(segment(3, 1).capStyle, 0) << "unselected figures keep theirs";
    hub->selection().selectedSegment = 2;
    hub->styles().setAllCapsBlock();
    EXPECT_EQ(segment(1, 1).capStyle, 2);
    EXPECT_EQ(segment(1, 2).capStyle, 1);
}

TEST_F(FigureCommandsTest, SegmentTypeCurveAndSplit) {
    hub->selection().selectedSegment = 1;
    // A curve is put in first to show that switching the curve type resets it to 0.
    segment(1, 1).curve = 30.0;
    hub->figures().changeSegmentType();
    hub->figures().changeCurveType();
    EXPECT_EQ(segment(1, 1).type, int(Segment::Ellipse));
    EXPECT_TRUE(segment(1, 1).bendy);
    EXPECT_EQ(segment(1, 1).curve, 0.0);

    // The new segment becomes the first half: it gets the next id, 3, goes to the end of the list
    // and takes over parent -1, and segment 1 now hangs from it. Segment 1 remains the second
    // half, so segment 2 needs no new parent.
    hub->figures().splitSegment();
    const Segment& first = figure(1).segments.back();
    EXPECT_EQ(first.id, 3);
    EXPECT_EQ(first.parent, -1);
    EXPECT_EQ(segment(1, 1).parent, 3);
    EXPECT_NEAR(first.length + segment(1, 1).length, 10.0, 1e-9);
    const Utilities& shapes = Utilities::instance();
    EXPECT_NEAR(shapes.segmentPosition(figure(1), segment(1, 1)).x(), 10.0, 1e-9)
        << "the split keeps the end, so the child stays put";
    // One step for each of the three commands: type, curve type and split.
    EXPECT_EQ(undo->undoEntries().size(), 3u);
}

TEST_F(FigureCommandsTest, PhysicsMarkersToggleAtThePlayheadWithUndo) {
    hub->playback().playhead = 5;
    hub->physics().setPhysicsStartMarker();
    hub->physics().setPhysicsEndMarker();
    EXPECT_EQ(hub->propKeyframes.physicsStartMarkers, std::set<int>{5});
    EXPECT_EQ(hub->propKeyframes.physicsEndMarkers, std::set<int>{5});
    // A second call at the same frame removes the marker, and the undo below puts it back.
    hub->physics().setPhysicsStartMarker();
    EXPECT_TRUE(hub->propKeyframes.physicsStartMarkers.empty());
    undo->undoIt();
    EXPECT_EQ(hub->propKeyframes.physicsStartMarkers, std::set<int>{5});
}

TEST_F(FigureCommandsTest, ImageStepsCycleThroughNone) {
    ImageGroup group;
    group.groupId = 7;
    // Two images give the indexes 0 and 1, with -1 for no image.
    group.imageIds = {11, 12};
    hub->imageGroups = {group};
    segment(3, 1).imageGroupId = 7;
    hub->selection().selectedFigureIds = {3};
    hub->selection().selectedSegment = 1;
    std::vector<int> seen;
    for (int step = 0; step < 3; ++step) {
        hub->imageCommands().nextImage();
        seen.push_back(segment(3, 1).imageIndex);
    }
    // From index 0 the steps go to 1, then past the last image to -1, then round to 0. Stepping
    // back from 0 lands on -1 again.
    EXPECT_EQ(seen, (std::vector<int>{1, -1, 0}));
    hub->imageCommands().previousImage();
    EXPECT_EQ(segment(3, 1).imageIndex, -1);

    hub->imageCommands().clearSegmentImages();
    // Clearing unties the segment from its image group, and undo must tie it to group 7 again.
    EXPECT_EQ(segment(3, 1).imageGroupId, -1);
    undo->undoIt();
    EXPECT_EQ(segment(3, 1).imageGroupId, 7);
}

} // namespace
