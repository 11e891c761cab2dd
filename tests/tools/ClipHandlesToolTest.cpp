/*
 * Drives the tool that places a clip's two handles inside the character workspace, through
 * presses, drags and its context menu. Handles are stored as fractions of the clip from 0 to 1,
 * while the pointer works in scene units, so most expectations convert between the two. A plain
 * drag moves one handle, and Shift turns it into moving the part or previewing a rotation. The
 * cases also check that the handles keep a gap of 0.04 and that a gesture leaves no more than one
 * undo step.
 */
#include "ToolTestSupport.h"

#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "tools/ClipHandlesTool.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

void expectPoint(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// A character of one part showing clip 5 (100 by 100 units) at (200, 100);
// its handles start at the clip's top middle and end at its bottom middle.
class ClipHandlesToolTest : public ToolTest {
protected:
    // The clip, the character and the active part must be in place before the workspace is
    // entered, and the tool is activated after that, when there is a part for it to work on.
    void SetUp() override {
        ToolTest::SetUp();
        Group clip;
        clip.id = 5;
        clip.width = clip.length = 100;
        hub->groups = {clip};
        Character character;
        character.id = 1;
        CharacterPart part;
        part.clipId = 5;
        part.offset = QPointF(200, 100);
        character.parts = {part};
        hub->characters = {character};
        hub->activeCharacterId = 1;
        hub->activeCharacterPart = 0;
        hub->characterCommands().enterCharacterWorkspace();
        hub->tools().setActiveTool(ToolId::ClipHandles);
        tool = dynamic_cast<ClipHandlesTool*>(hub->tools().activeToolObject);
    }
    // The static menu runner is reset first, as it may refer to a local of the finished test. The
    // workspace is left while the character and clip still exist.
    void TearDown() override {
        ClipHandlesTool::setMenuRunner(nullptr);
        hub->characterCommands().leaveCharacterWorkspace();
        hub->characters.clear();
        hub->groups.clear();
        ToolTest::TearDown();
    }
    const Group& clip() { return hub->groups.front(); }
    ClipHandlesTool* tool = nullptr;
};

// The radius is 12 / zoom but at least 8: zoom 4 would give 3 and is raised to 8, zoom 0.5 gives
// 24.
TEST_F(ClipHandlesToolTest, HandleRadiusFollowsTheZoom) {
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    // zoom -> radius in scene units
    for (const auto& [zoom, radius] : {std::pair{0.5, 24.0}, {4.0, 8.0}, {1.0, 12.0}}) {
        viewer.frameView.zoom = zoom;
        EXPECT_DOUBLE_EQ(tool->hitRadius(), radius) << zoom;
    }
    hub->viewer = nullptr;
    EXPECT_DOUBLE_EQ(tool->hitRadius(), 12.0);
}

TEST_F(ClipHandlesToolTest, DraggingAHandleIsOneUndoStepAndStaysApart) {
    const auto handles = tool->activePartHandles();
    ASSERT_TRUE(handles);
    // The start handle is stored as (0.5, 0), and the part's offset is the clip's centre: 200 +
    // (0.5 - 0.5) * 100 = 200 and 100 + (0 - 0.5) * 100 = 50.
    expectPoint(handles->start, {200, 50});
    expectPoint(handles->end, {200, 150});
    press({203, 52});
    EXPECT_EQ(tool->dragHandle, 1);
    // As fractions this is (2.5, -0.3), clamped to (1, 0). The handle goes to the pointer itself;
    // the 3 by 2 units by which the press missed it are not carried along.
    drag({400, 20}); // beyond the clip: the border
    expectPoint(clip().handleStart, {1, 0});
    drag({200, 150}); // onto the end handle: kept 0.04 above it
    expectPoint(clip().handleStart, {0.5, 0.96});
    release({200, 150});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    expectPoint(clip().handleStart, {0.5, 0});
}

// keepHandlesApart changes moving in place and returns the distance that results. In the third
// case the handles are 0.01 apart along x, so moving is pushed on in that direction to 0.5 + 0.04.
TEST_F(ClipHandlesToolTest, KeepingApartAtABorder) {
    // moving, fixed -> moving afterwards
    const struct {
        QPointF moving, fixed, expected;
    } cases[] = {
        {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.54}},  // coincident: straight down
        {{0.5, 1.0}, {0.5, 1.0}, {0.5, 0.96}},  // at the bottom: up instead
        {{0.51, 0.2}, {0.5, 0.2}, {0.54, 0.2}}, // along the direction apart
        {{0.2, 0.2}, {0.5, 0.5}, {0.2, 0.2}},   // far enough: unchanged
    };
    for (const auto& c : cases) {
        QPointF moving = c.moving;
        const double d = keepHandlesApart(moving, c.fixed);
        expectPoint(moving, c.expected);
        EXPECT_GE(d, 0.04 - 1e-12);
    }
}

TEST_F(ClipHandlesToolTest, AHandleDraggedNearTheOtherEndsAtLeastTheGapAway) {
    // The end handle over a grid of places, borders and corners included;
    // the start handle dragged onto it, or to points a little off it.
    const QPointF offset(200, 100); // the part's position; the clip is 100 wide
    const auto scene = [&offset](QPointF p) { return offset + (p - QPointF(0.5, 0.5)) * 100.0; };
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) {
            const QPointF fixed(i / 16.0 + (i % 3) * 0.0013, j / 16.0 - (j % 5) * 0.0007);
            // The small shifts above take the grid off round fractions and can leave the clip: i =
            // 16 gives x = 1.0013, which is clamped back to 1.
            const QPointF end(std::clamp(fixed.x(), 0.0, 1.0), std::clamp(fixed.y(), 0.0, 1.0));
            std::vector<QPointF> targets{end}; // onto it
            // Each distance is below the gap of 0.04, so every target forces a correction. With
            // eight directions each and the end itself that makes 25 targets per place.
            for (const double d : {0.005, 0.02, 0.0399})
                for (int a = 0; a < 8; ++a)
                    targets.push_back(
                        end + d * QPointF(std::cos(a * 0.785 + 0.1), std::sin(a * 0.785 + 0.1)));
            for (const QPointF target : targets) {
                // Starts at least 0.3, or 30 units, from the end handle on both axes, so the press
                // cannot catch the wrong handle within its radius of 12.
                const QPointF start(end.x() < 0.5 ? 0.8 : 0.2, end.y() < 0.5 ? 0.8 : 0.2);
                hub->groups.front().handleStart = start;
                hub->groups.front().handleEnd = end;
                press(scene(start));
                ASSERT_EQ(tool->dragHandle, 1);
                drag(scene(target));
                release(scene(target));
                const QPointF placed = clip().handleStart;
                const double apart = std::hypot(placed.x() - end.x(), placed.y() - end.y());
                // No tolerance here on purpose of the lower bound: rounding on the way from scene
                // units to fractions must not leave the handles closer than the gap.
                EXPECT_GE(apart, 0.04)
                    << end.x() << "," << end.y() << " onto " << target.x() << "," << target.y();
                EXPECT_LT(apart, 0.04 + 1e-9) << "kept no further than the gap";
                EXPECT_TRUE(placed.x() >= 0 && placed.x() <= 1 && placed.y() >= 0 &&
                            placed.y() <= 1);
            }
        }
    }
}

TEST_F(ClipHandlesToolTest, PresetsFromTheContextMenu) {
    QString pick;
    ClipHandlesTool::setMenuRunner([&pick](QMenu& menu, QPoint) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text() == pick)
                return action;
        return nullptr;
    });
    ToolPointerEvent request;
    request.contextRequest = true;
    // preset -> start, end
    const struct {
        // The cases run in order on one clip and build on each other: Flip swaps the ends that
        // Horizontal has just set, and the last one expects what Vertical left.
        const char* name;
        QPointF start, end;
    } cases[] = {{"Horizontal", {0, 0.5}, {1, 0.5}},
                 {"Flip", {1, 0.5}, {0, 0.5}},
                 {"Vertical", {0.5, 0}, {0.5, 1}},
                 {"", {0.5, 0}, {0.5, 1}}};
    for (const auto& c : cases) {
        pick = QString::fromLatin1(c.name);
        // The tool reports the request as handled even when no preset is chosen, which keeps the
        // canvas menu from opening on top.
        EXPECT_TRUE(tool->contextMenu(request));
        expectPoint(clip().handleStart, c.start);
        expectPoint(clip().handleEnd, c.end);
    }
    EXPECT_EQ(undo->undoEntries().size(), 3u) << "a dismissed menu changes nothing";
    hub->characterCommands().leaveCharacterWorkspace();
    EXPECT_FALSE(tool->contextMenu(request)) << "outside the workspace: the canvas menu";
}

TEST_F(ClipHandlesToolTest, ASwitchMidDragKeepsTheDragAsOneStep) {
    press({200, 150});
    EXPECT_EQ(tool->dragHandle, 2);
    drag({250, 150});
    // Switching tools ends the drag as a release would: the handle stays at (250, 150), which is
    // (1, 1) in the clip, and no handle is held any more.
    hub->tools().setActiveTool(ToolId::Move);
    expectPoint(clip().handleEnd, {1, 1});
    EXPECT_EQ(undo->undoEntries().size(), 1u);
    EXPECT_EQ(tool->dragHandle, 0);
}

} // namespace

namespace {

// The part view's figure: one segment hanging 40 px down from (200, 60).
Figure boardFigure() {
    Figure figure = makeFigure(9, {{1, -1}});
    figure.location = QPointF(200, 60);
    // dx, dy and length describe the same segment and have to be changed together.
    figure.segments[0].dx = 0;
    figure.segments[0].dy = 40;
    figure.segments[0].length = 40;
    return figure;
}

} // namespace

TEST_F(ClipHandlesToolTest, ShiftOnTheStartHandleMovesThePartAsOneStep) {
    key().figures = {boardFigure()};
    ToolKeys shift;
    shift.shift = true;
    press({200, 50}, shift);
    EXPECT_EQ(tool->dragMode, 1);
    drag({215, 55}, shift);
    drag({230, 60}, shift); // each move starts again from the press
    // The offset follows the whole way from the press, (30, 10). Adding up the two moves instead
    // would give (245, 115).
    expectPoint(hub->characters[0].parts[0].offset, {230, 110});
    expectPoint(key().figures[0].location, {230, 70});
    release({230, 60}, shift);
    // Part and figure moved by the same amount, so the figure stored relative to the part is
    // unchanged: (230, 70) - (230, 110) = (0, -40).
    expectPoint(hub->groups[0].clipLayers[0].frames.at(0).figures[0].location, {0, -40});
    ASSERT_EQ(undo->undoEntries().size(), 1u);
    undo->undoIt();
    expectPoint(hub->characters[0].parts[0].offset, {200, 100});
    expectPoint(key().figures[0].location, {200, 60});
}

TEST_F(ClipHandlesToolTest, ShiftOnTheEndHandleOnlyPreviewsARotation) {
    key().figures = {boardFigure()};
    ToolKeys shift;
    shift.shift = true;
    press({200, 150}, shift);
    EXPECT_EQ(tool->dragMode, 2);
    // A quarter turn about the start handle (200, 50).
    drag({100, 50}, shift);
    // The end handle swings from below the start handle to its left, and the segment turns with it
    // from (0, 40) to (-40, 0).
    EXPECT_NEAR(key().figures[0].segments[0].dx, -40, 1e-9);
    EXPECT_NEAR(key().figures[0].segments[0].dy, 0, 1e-9);
    expectPoint(clip().handleEnd, {-0.5, 0}); // unclamped: beyond the clip
    release({100, 50}, shift);
    // The release puts back the segment, the figure and the handle, so the preview leaves nothing
    // to undo.
    EXPECT_NEAR(key().figures[0].segments[0].dy, 40, 1e-9);
    expectPoint(key().figures[0].location, {200, 60});
    expectPoint(clip().handleEnd, {0.5, 1});
    EXPECT_TRUE(undo->undoEntries().empty());
}
