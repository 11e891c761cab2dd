/*
 * Checks, as a table, which steps deleteSteps() lists for a given state and in which order;
 * nothing is actually deleted. Small helpers build the states, cases() pairs them with the
 * expected steps, and one test runs through them all. The plain Delete cases start with the motion
 * path and locked part steps, while the ripple cases start with the locked part alone.
 */
#include "core/DeleteDispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = DeleteStep;

struct DeleteCase {
    std::string name;
    DeleteContext context;
    std::vector<DeleteStep> steps;
};

// The row type matters for cell kind 2, the scene rows: 1 is the camera, 2 sound, 3 background and
// 4 effects. Other fields keep their defaults.
DeleteContext with(int cellKind, int sceneRowType = 0) {
    DeleteContext c;
    c.cellKind = cellKind;
    c.sceneRowType = sceneRowType;
    return c;
}

// Figures count as selected unless stated otherwise, because the stroke steps depend on it.
DeleteContext tool(int toolId, bool figures = true) {
    DeleteContext c;
    c.tool = toolId;
    c.figuresSelected = figures;
    return c;
}

// Works on its own copy, so the same context can serve a plain and a ripple case.
DeleteContext ripple(DeleteContext c) {
    c.ripple = true;
    return c;
}

std::vector<DeleteCase> cases() {
    DeleteContext framesFocused;
    framesFocused.timelineShown = true;
    framesFocused.selectionFocus = 1;
    // Differs from the context above only in the hidden timeline, which is enough to turn the
    // frames step into the ordinary selection step.
    DeleteContext framesWithoutTimeline = framesFocused;
    framesWithoutTimeline.timelineShown = false;
    DeleteContext anchor = tool(ToolId::Edit);
    // Both an anchor and an active stroke are set, to show that the anchor wins: the expected list
    // has no step for the stroke.
    anchor.editAnchorComplete = true;
    anchor.activeDrawingStroke = true;
    DeleteContext pieceWithStroke = tool(ToolId::Edit);
    pieceWithStroke.activeDrawingStroke = true;
    DeleteContext strokeNoFigures = pieceWithStroke;
    strokeNoFigures.figuresSelected = false;
    // A sound cell together with selected figures: the clip must be chosen and the selection left
    // out.
    DeleteContext soundOverFigures = with(7);
    soundOverFigures.figuresSelected = true;
    // Also meets the conditions for deleting timeline frames, so the case shows that the cell is
    // looked at first.
    DeleteContext cellOverFrames = with(3);
    cellOverFrames.timelineShown = true;
    cellOverFrames.selectionFocus = 1;

    const std::vector<S> head{S::MotionPathSelection, S::LockedPart};
    // Puts the common steps in front: after({S::Selection}) gives the motion path, the locked part
    // and then the selection. The ripple cases spell out their lists because they lack the first
    // step.
    const auto after = [&head](std::vector<S> tail) {
        std::vector<S> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // A list that ends in Selection after a more specific step lets the deletion fall through to
    // the selection. One that ends in the specific step does not: the fill tool stops at its last
    // point, the pen tool goes on.
    return {
        {"nothing special deletes the selection", DeleteContext(), after({S::Selection})},
        {"a sound clip goes, not the figures", soundOverFigures, after({S::SoundClip})},
        {"camera row", with(2, 1), after({S::CameraKey})},
        {"sound row", with(2, 2), after({S::SoundAtPlayhead})},
        {"background row", with(2, 3), after({S::BackgroundKey})},
        {"effects row", with(2, 4), after({S::SceneFxKey})},
        {"another scene row falls through", with(2, 9), after({S::Selection})},
        {"layer effect cell beats selected frames", cellOverFrames, after({S::LayerFxKey})},
        {"clip-change key", with(4), after({S::ClipChangeKey})},
        {"effect timeline keys", with(5), after({S::EffectTimelineKeys})},
        {"wind key", with(6), after({S::WindKey})},
        {"a key cell is no special row", with(1), after({S::Selection})},
        {"frames of the advanced timeline", framesFocused, after({S::TimelineFrames})},
        {"focused frames without a timeline", framesWithoutTimeline, after({S::Selection})},
        {"fill tool takes the last point only", tool(ToolId::Fill), after({S::LastFillPoint})},
        {"pen tool without points falls through", tool(ToolId::Pen),
         after({S::LastPenPoint, S::Selection})},
        {"edit tool on an anchor", anchor, after({S::StrokeEditAnchor, S::Selection})},
        {"a piece of a stroke takes the stroke", pieceWithStroke,
         after({S::ActiveDrawingStroke, S::Selection})},
        {"stroke steps need selected figures", strokeNoFigures, after({S::Selection})},
        {"ripple: no path overlay, frames go to the selection",
         ripple(framesFocused),
         {S::LockedPart, S::Selection}},
        {"ripple: special rows as Delete", ripple(with(2, 1)), {S::LockedPart, S::CameraKey}},
        {"ripple: a piece takes the stroke as Delete does",
         ripple(pieceWithStroke),
         {S::LockedPart, S::ActiveDrawingStroke, S::Selection}},
    };
}

TEST(DeleteDispatch, StepsFollowTheStateInOrder) {
    // The case name is printed with a mismatch, as one test covers the whole table and carries on
    // after a failure.
    for (const DeleteCase& c : cases())
        EXPECT_EQ(deleteSteps(c.context), c.steps) << c.name;
}

} // namespace
