/*
 * Edits strokes on the canvas with simulated presses, drags and clicks, and checks the resulting
 * cubics, the edit target and the undo list. The fixture's chain() gives live access to the
 * two-piece stroke that most gestures work on, so a state to compare with has to be copied first.
 * Other tests cover the top bar's anchor buttons, morph stops that must follow an inserted anchor,
 * the deletion of a last stroke, and the reach and strength of the sculpt brush.
 */
#include "../../tools/ToolTestSupport.h"
#include "StraightCubic.h"

#include "core/ToolSettingsService.h"
#include "core/canvasedit/SculptStroke.h"
#include "core/canvasedit/StrokeDeletes.h"
#include "core/clips/ClipService.h"
#include "model/Figure.h"
#include "morphs/MorphService.h"
#include "panels/TopBar.h"
#include "strokes/SculptBrush.h"

#include <QAbstractButton>
#include <QSignalSpy>

namespace {

// Figure 1: segment 1 holds one stroke of two straight pieces along y = 30,
// (0, 30) to (60, 30) to (120, 30), smooth at the middle joint; segment 2
// holds one stroke. The edit tool is on with figure 1 selected.
class StrokeEditingTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
        DrawingStroke stroke;
        // The joint at (60, 30) is stored twice, as the end of the first piece and the start of
        // the second. An edit that moves only one of them tears the stroke.
        stroke.cubics = {piece({0, 30}, {60, 30}), piece({60, 30}, {120, 30})};
        figure.segments[0].drawingStrokes = {stroke};
        DrawingStroke other;
        other.cubics = {piece({0, -40}, {60, -40})};
        figure.segments[1].drawingStrokes = {other};
        key().figures = {figure};
        hub->buildFigure(key(), 0, 1);
        hub->tools().setActiveTool(ToolId::Edit);
        hub->selection().selectedFigureIds = {1};
    }

    static ThickCubic piece(QPointF from, QPointF to) { return straightCubic(from, to); }
    // The pointer moves 15 units down before the release, so a press that wrongly began a drag
    // would shift the joint and be noticed.
    void doubleClick(QPointF p) {
        hub->canvasInput().canvasMousePress(p, false, false, false, false, false, false, false,
                                            false, true);
        drag(p + QPointF(0, 15));
        release(p + QPointF(0, 15));
    }
    // Returns the cubics inside the key, not a copy. Call it again after an undo or any edit that
    // may replace the figure or its strokes.
    std::vector<ThickCubic>& chain() {
        return key().figures.front().segments[0].drawingStrokes[0].cubics;
    }
};

TEST_F(StrokeEditingTest, DraggingAJointMovesBothPiecesAsOneUndoStep) {
    gesture({60, 30}, {60, 45});
    ASSERT_EQ(chain().size(), 2u);
    EXPECT_EQ(chain()[0].p3, QPointF(60, 45));
    EXPECT_EQ(chain()[1].p0, QPointF(60, 45));
    // Only the shared joint moves; the far end of the second piece stays.
    EXPECT_EQ(chain()[1].p3, QPointF(120, 30));
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_TRUE(hub->canvasInput().strokeBox.active) << "the grabbed stroke gets the box";

    undo->undoIt();
    EXPECT_EQ(chain()[0].p3, QPointF(60, 30));
}

TEST_F(StrokeEditingTest, APieceDragReshapesFromThePressSnapshotEachStep) {
    CanvasInputService& input = hub->canvasInput();
    // This has to be a copy, since chain() itself changes with the drag.
    const std::vector<ThickCubic> pressed = chain();
    press({30, 30});
    ASSERT_EQ(input.drawingStrokeEditTarget.part, Piece);
    ASSERT_EQ(input.strokeDragSnapshot.size(), 1u);
    drag({30, 60});
    EXPECT_NE(chain(), pressed);
    EXPECT_EQ(input.strokeDragSnapshot.front().cubics, pressed) << "the snapshot stays";
    drag({30, 40});
    EXPECT_EQ(input.strokeDragSnapshot.front().cubics, pressed);
    release({30, 40});

    // A joint keeps no snapshot; an incomplete target or a figure the key
    // lacks empties it.
    press({60, 30});
    EXPECT_TRUE(input.strokeDragSnapshot.empty());
    release({60, 30});
    const Figure figure = key().figures.front();
    // A complete target fills the snapshot first, so that the emptying by the next call can be
    // seen.
    input.captureStrokeDragSnapshot(figure, {1, 0, -1, 0, Piece});
    EXPECT_EQ(input.strokeDragSnapshot.size(), 1u);
    // The -1 in the second place makes the target incomplete.
    input.captureStrokeDragSnapshot(figure, {1, -1, -1, 0, Piece});
    EXPECT_TRUE(input.strokeDragSnapshot.empty());
    Figure stranger = figure;
    stranger.id = 9;
    input.captureStrokeDragSnapshot(stranger, {1, 0, -1, 0, Piece});
    EXPECT_TRUE(input.strokeDragSnapshot.empty());
}

TEST_F(StrokeEditingTest, DoubleClickTogglesTheJointAndDragsNothing) {
    doubleClick({60, 30});
    ASSERT_EQ(chain().size(), 2u);
    // The joint began smooth. The corner flag may sit on either of the two pieces that meet there.
    EXPECT_TRUE(chain()[0].cornerP3 || chain()[1].cornerP0);
    EXPECT_EQ(chain()[0].p3, QPointF(60, 30)) << "the press's drag moved the joint";
    // The one entry is the toggle; the movement before the release adds none.
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_FALSE(hub->canvasInput().canvasGestureActive);
}

TEST_F(StrokeEditingTest, AltClickOnAPieceInsertsAnAnchor) {
    // Press and release at the same point make a click. It splits the first piece in the middle,
    // giving pieces from 0 to 30, 30 to 60 and 60 to 120 along x.
    gesture({30, 30}, {30, 30}, {.alt = true});
    ASSERT_EQ(chain().size(), 3u);
    EXPECT_NEAR(chain()[0].p3.x(), 30.0, 1e-6);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    const DrawingStrokeEditTarget& target = hub->canvasInput().drawingStrokeEditTarget;
    // The new anchor becomes the target. Anchor 0 is the start of the stroke, so the one between
    // the first two pieces is 1.
    EXPECT_EQ(target.anchorIndex, 1);
    EXPECT_EQ(target.part, Anchor);
}

// In a clip with a morph that bends the middle joint down by 20, the
// inserted anchor splits the stop's changes with the stroke: at full weight
// the pieces still meet.
TEST_F(StrokeEditingTest, AltClickInAMorphedStrokeSplitsTheStopsToo) {
    Segment& segment = key().figures.front().segments[0];
    // The stroke and its morph state are matched by this id, so both have to carry the same one.
    segment.drawingStrokes[0].strokeId = QStringLiteral("s1");
    MorphStrokeState bent;
    bent.id = QStringLiteral("s1");
    // The state holds one change for each piece of the stroke, and n has to agree with that
    // number: 2 now, 3 after the split.
    bent.n = 2;
    bent.cubics.resize(2);
    // Both copies of the joint get the same 20. With only one of them the blended stroke would be
    // torn before the anchor is even inserted.
    bent.cubics[0].v[MorphCubicChange::P3Y] = 20;
    bent.cubics[1].v[MorphCubicChange::P0Y] = 20;
    MorphSegmentState segmentState;
    segmentState.id = 1;
    segmentState.strokes = {bent};
    MorphFigureState figureState;
    figureState.id = 1;
    figureState.segments = {segmentState};
    MorphChannel channel;
    channel.name = QStringLiteral("Bend");
    channel.stops.push_back({1.0, {{figureState}, {}}});
    key().morphChannels = {channel};
    hub->clips().clipEditActive = true;
    hub->morphs().installStrokeHooks();

    gesture({30, 30}, {30, 30}, {.alt = true});
    // The hooks and the clip mode are taken back before the first ASSERT, because a failing one
    // leaves the test at once and would skip them.
    hub->morphs().clearStrokeHooks();
    hub->clips().clipEditActive = false;
    ASSERT_EQ(chain().size(), 3u);
    const MorphStrokeState& split = key()
                                        .morphChannels.front()
                                        .stops.front()
                                        .changes.figures.front()
                                        .segments.front()
                                        .strokes.front();
    EXPECT_EQ(split.n, 3);
    EXPECT_EQ(split.cubics.size(), 3u);
    // The blend is applied to a copy, so the key keeps its unblended strokes.
    Frame blended = key();
    ASSERT_TRUE(blended.applyMorphBlend({{QStringLiteral("Bend"), 1.0}}));
    const std::vector<ThickCubic>& shown =
        blended.figures.front().segments[0].drawingStrokes[0].cubics;
    ASSERT_EQ(shown.size(), 3u);
    // Written as i + 1 < size, so that the unsigned index cannot wrap on an empty list.
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_EQ(shown[i].p3, shown[i + 1].p0) << "torn after piece " << i;
    // After the insertion the old middle joint is the end of piece 1, at 30 + 20 = 50.
    EXPECT_NEAR(shown[1].p3.y(), 50, 1e-6) << "the bend keeps its depth";
}

TEST_F(StrokeEditingTest, TheBarsAnchorButtonsChangeTheSelectedJoint) {
    TopBar bar;
    gesture({60, 30}, {60, 30}); // selects the joint, moves nothing
    EXPECT_TRUE(undo->undoEntries().empty());
    const std::vector<ThickCubic> smooth = chain();

    bar.button(5)->click(); // Make sharp
    EXPECT_NE(chain(), smooth);
    EXPECT_EQ(undo->undoEntries().size(), 1u);

    // Not the edit tool: the buttons do nothing.
    hub->tools().activeTool = ToolId::Move;
    const std::vector<ThickCubic> sharp = chain();
    bar.button(6)->click();
    EXPECT_EQ(chain(), sharp);
    EXPECT_EQ(undo->undoEntries().size(), 1u);
}

TEST_F(StrokeEditingTest, TheLastStrokeOfOneOfSeveralSegmentsStaysAndSaysWhy) {
    CanvasInputService& input = hub->canvasInput();
    // The segment is given by its id and the stroke by its index: id 2 is segments[1], which holds
    // a single stroke.
    input.activeDrawingStrokeSegment = 2;
    input.activeDrawingStrokeIndex = 0;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    // The call returns true although the stroke stays, so true does not mean that something was
    // deleted. The one status message tells the user about it.
    EXPECT_TRUE(deleteActiveDrawingStroke(*hub));
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(key().figures.front().segments[1].drawingStrokes.size(), 1u);
    EXPECT_TRUE(undo->undoEntries().empty());
}

// The first three values go in; radius and force are the expected results.
struct SculptBrushCase {
    double pressure;
    double thickness;
    double strength;
    double radius;
    double force;
};

// Half the pressed diameter, at least half a unit; strength scaled by 0.12,
// at least 0.5.
TEST(SculptBrush, RadiusAndStrengthFollowThePressure) {
    // Pressure scales both results before the lower limits apply. At pressure 0.5, diameter 40
    // gives 0.5 * 40 / 2 = 10, and strength 8 gives 0.5 * 8 * 0.12 = 0.48, raised to 0.5. At 0.01
    // the radius would be 0.2 and is raised to 0.5 too.
    for (const SculptBrushCase& c :
         {SculptBrushCase{1.0, 40, 8, 20, 0.96}, SculptBrushCase{0.5, 40, 8, 10, 0.5},
          SculptBrushCase{0.01, 40, 100, 0.5, 0.5}, SculptBrushCase{0.0, 1500, 8, 0.5, 0.5},
          SculptBrushCase{1.0, 1500, 100, 750, 12}}) {
        SCOPED_TRACE(testing::Message() << c.pressure << " " << c.thickness << " " << c.strength);
        EXPECT_DOUBLE_EQ(sculptBrushRadius(c.pressure, c.thickness), c.radius);
        EXPECT_DOUBLE_EQ(sculptBrushStrength(c.pressure, c.strength), c.force);
    }
}

// The width tool looks at least 24 and at most 80 units around the pointer.
TEST(SculptBrush, TheWidthToolsReachStaysBetween24And80) {
    // Sizes -5 and 1 are raised to 24, 40 passes unchanged and 1500 is cut to 80.
    for (const auto& [size, reach] : {std::pair{-5.0, 24.0}, std::pair{1.0, 24.0},
                                      std::pair{40.0, 40.0}, std::pair{1500.0, 80.0}})
        EXPECT_DOUBLE_EQ(widthSearchRadius(size), reach) << size;
}

// A push 15 units off the stroke reaches it only when pressed hard enough
// for the brush (diameter 40 at full pressure) to cover that far.
TEST_F(StrokeEditingTest, ASculptPushReachesHalfThePressedDiameter) {
    ToolSettingsService& settings = hub->toolSettings();
    // The fixture does not set these two values itself, so the test keeps them and puts them back
    // at the end.
    const double thickness = settings.sculptThickness;
    const int mode = settings.sculptMode;
    settings.sculptThickness = 40;
    settings.sculptMode = SculptPush;
    hub->tools().activeTool = ToolId::Sculpt;
    CanvasInputService& input = hub->canvasInput();
    // The stroke lies at y = 30 and the brush at y = 45, 15 units away. Pressure 0.5 gives a
    // radius of 10, which falls short; pressure 1.0 gives 20, which reaches it.
    for (const auto& [pressure, reaches] : {std::pair{0.5, false}, std::pair{1.0, true}}) {
        SCOPED_TRACE(pressure);
        // Copied in each pass, so that every push is compared with the stroke as it was just
        // before.
        const std::vector<ThickCubic> drawn = chain();
        input.startSculptStroke();
        input.sculptDrawingStrokes({60, 45}, pressure);
        input.finishSculptStroke();
        EXPECT_EQ(chain() != drawn, reaches);
    }
    settings.sculptThickness = thickness;
    settings.sculptMode = mode;
}

} // namespace
