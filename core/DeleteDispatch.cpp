/*
 * Turns a snapshot of the selection, tool and timeline state into an ordered list of delete steps,
 * and deletes nothing itself. A special timeline cell decides first, then selected frames, then
 * the active tool, and the general selection comes last. A return closes the list where a step
 * ends the command, so nothing behind it can be tried.
 */
#include "core/DeleteDispatch.h"

namespace {

// The special timeline rows, which Ripple Delete treats as Delete does.
// Nothing when no such cell is selected, or a scene row of another type.
bool addCellStep(const DeleteContext& c, std::vector<DeleteStep>& steps) {
    switch (c.cellKind) {
    case 7:
        steps.push_back(DeleteStep::SoundClip);
        return true;
    case 2:
        switch (c.sceneRowType) {
        case 1:
            steps.push_back(DeleteStep::CameraKey);
            return true;
        case 2:
            steps.push_back(DeleteStep::SoundAtPlayhead);
            return true;
        case 3:
            steps.push_back(DeleteStep::BackgroundKey);
            return true;
        case 4:
            steps.push_back(DeleteStep::SceneFxKey);
            return true;
        // With false the caller goes on to the frame and tool tests, as if no special cell were
        // selected.
        default:
            return false;
        }
    case 3:
        steps.push_back(DeleteStep::LayerFxKey);
        return true;
    case 4:
        steps.push_back(DeleteStep::ClipChangeKey);
        return true;
    case 5:
        steps.push_back(DeleteStep::EffectTimelineKeys);
        return true;
    case 6:
        steps.push_back(DeleteStep::WindKey);
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<DeleteStep> deleteSteps(const DeleteContext& c) {
    std::vector<DeleteStep> steps;
    if (!c.ripple)
        steps.push_back(DeleteStep::MotionPathSelection);
    steps.push_back(DeleteStep::LockedPart);
    // A plain Delete on a background cell (cellKind 2, sceneRowType 3) gives MotionPathSelection,
    // LockedPart, BackgroundKey and stops here.
    if (addCellStep(c, steps))
        return steps;
    if (!c.ripple && c.timelineShown && c.selectionFocus == 1) {
        steps.push_back(DeleteStep::TimelineFrames);
        return steps;
    }
    if (c.tool == ToolId::Fill) {
        steps.push_back(DeleteStep::LastFillPoint);
        return steps;
    }
    // No return here: when there is no pen point to remove, the command still has to reach
    // Selection.
    if (c.tool == ToolId::Pen)
        steps.push_back(DeleteStep::LastPenPoint);
    if (c.tool == ToolId::Edit && c.figuresSelected) {
        // A piece of a stroke is no anchor: the whole stroke goes instead.
        if (c.editAnchorComplete)
            steps.push_back(DeleteStep::StrokeEditAnchor);
        else if (c.activeDrawingStroke)
            steps.push_back(DeleteStep::ActiveDrawingStroke);
    }
    steps.push_back(DeleteStep::Selection);
    return steps;
}
