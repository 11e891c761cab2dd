/*
 * Turns a press of delete or ripple delete into the one deletion that fits the current state. The
 * selection, timeline, tool and stroke state are gathered into a context, from which a list of
 * steps is made; the steps run in order until one reports that the command is finished. A step
 * that finds nothing to do can pass the command on to the next. Deleting the selected figures or
 * frames is itself one of the steps, and the method behind it brackets the removal of figures as
 * an undoable frame edit and then clears the selection that named them.
 */
#include "core/Director.h"

#include "core/DeleteDispatch.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/StrokeDeletes.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "geometry/Utilities.h"
#include "sound/SoundService.h"
#include "timeline/AdvancedTimeline.h"
#include "tools/PenTool.h"

namespace {

// Reads the state without changing it, apart from filling a local id, so the choice of steps rests
// on one picture of the moment the key was pressed.
DeleteContext deleteContext(const Director& d, bool ripple) {
    DeleteContext c;
    c.ripple = ripple;
    c.cellKind = d.selection().timelineSelection.kind;
    c.sceneRowType = d.selection().timelineSelection.row;
    c.advancedTimeline = d.advancedTimeline;
    c.selectionFocus = d.selection().selectionFocus;
    c.tool = d.tools().activeTool;
    c.figuresSelected = !d.selection().selectedFigureIds.empty();
    const DrawingStrokeEditTarget& target = d.canvasInput().drawingStrokeEditTarget;
    // An index that is still negative, or a part outside 0 to 3, means no complete anchor is
    // picked.
    c.editAnchorComplete = target.segmentId >= 0 && target.strokeIndex >= 0 &&
                           target.anchorIndex >= 0 && target.part >= 0 && target.part <= 3;
    int segmentId = -1;
    // The order of the tests matters: activeDrawingStrokeId fills segmentId, which is checked
    // after it. With no active stroke index the call is not made.
    c.activeDrawingStroke = d.canvasInput().activeDrawingStrokeIndex >= 0 &&
                            !d.tools().activeDrawingStrokeId(&segmentId).isEmpty() &&
                            segmentId >= 0;
    return c;
}

// The selected scene or layer-effect cell's frame becomes the playhead first;
// the cell stays selected, since the step that follows deletes what it names.
void jumpToSelectedCell(Director& d) {
    // A negative frame names no cell, and the playhead stays where it is.
    const int frame = d.selection().timelineSelection.frame;
    if (frame >= 0)
        d.timelineCells().goToTimelineFrame(frame);
}

// Runs one step; true when the command ends with it.
bool runDeleteStep(Director& d, DeleteStep step) {
    // Steps that return a call's result fall through to the next step when that call did nothing;
    // the ones returning a plain true end the command even if there was nothing to delete.
    switch (step) {
    case DeleteStep::MotionPathSelection:
        return d.tools().tryDeleteMotionPathSelection();
    case DeleteStep::LockedPart:
        // Deletes nothing: a locked part ends the command here, which keeps the steps after it
        // from running.
        return d.clips().activeCharacterPartLocked();
    case DeleteStep::SoundClip:
        d.sound().deleteSoundClip(d.selection().timelineSelection.soundClipId);
        return true;
    case DeleteStep::SoundAtPlayhead: {
        // The jump comes first because the lookup below goes by the playhead. If several clips
        // sound at that frame, just the first in the list is deleted.
        jumpToSelectedCell(d);
        const std::vector<int> sounding = d.sound().soundClipsAtFrame(d.playback().playhead);
        if (!sounding.empty())
            d.sound().deleteSoundClip(sounding.front());
        return true;
    }
    case DeleteStep::CameraKey:
        jumpToSelectedCell(d);
        d.sceneKeys().clearCameraFrame(false);
        return true;
    case DeleteStep::BackgroundKey:
        jumpToSelectedCell(d);
        d.sceneKeys().clearBackground();
        return true;
    case DeleteStep::SceneFxKey:
        jumpToSelectedCell(d);
        d.effects().clearFxRowSelection();
        return true;
    case DeleteStep::LayerFxKey:
        jumpToSelectedCell(d);
        d.effects().clearLayerFxFrame();
        return true;
    case DeleteStep::ClipChangeKey:
        d.keyDrags().deleteClipChangeKey(d.selection().timelineSelection.row,
                                         d.selection().timelineSelection.frame);
        return true;
    case DeleteStep::EffectTimelineKeys:
        d.effects().deleteFxTimelineKeys();
        return true;
    case DeleteStep::WindKey:
        d.effects().clearWindFrame();
        return true;
    case DeleteStep::TimelineFrames:
        d.keys().deleteSelectedFrames(false);
        return true;
    case DeleteStep::LastFillPoint:
        d.canvasInput().deleteLastFillPoint(false);
        return true;
    case DeleteStep::LastPenPoint: {
        // The cast gives null when there is no such tool object or it is of another class. Then,
        // as when the pen has no point to remove, the next step gets its turn.
        auto* pen = dynamic_cast<PenTool*>(d.tools().toolObject(17));
        if (!pen || !pen->removeLastPoint())
            return false;
        d.updateViewer(false);
        return true;
    }
    case DeleteStep::StrokeEditAnchor:
        return deleteDrawingStrokeEditAnchor(d);
    case DeleteStep::ActiveDrawingStroke:
        return deleteActiveDrawingStroke(d);
    case DeleteStep::Selection:
        d.figures().deleteSelection(false);
        return true;
    }
    // Reached only by a value that matches no case; it ends the command.
    return true;
}

void runDeleteSteps(Director& d, bool ripple) {
    for (DeleteStep step : deleteSteps(deleteContext(d, ripple))) {
        if (runDeleteStep(d, step))
            return;
    }
}

} // namespace

void FigureEditService::deletePressed(bool) {
    runDeleteSteps(m_director, false);
}

// Differs from a plain delete only in the ripple flag of the context from which the steps are
// chosen.
void FigureEditService::rippleDeletePressed(bool) {
    runDeleteSteps(m_director, true);
}

void FigureEditService::deleteSelection(bool) {
    // With the focus on selected frames this branch returns in every case, so figures that are
    // also selected are not deleted. In the plain timeline nothing is removed during playback.
    if (m_director.selection().selectionFocus == 1 &&
        !m_director.selection().selectedFrames.empty()) {
        if (m_director.advancedTimeline)
            m_director.keys().deleteSelectedFrames(false);
        else if (!m_director.playback().playing)
            m_director.keys().deleteSelectedKeys();
        return;
    }
    if (m_director.selection().selectedFigureIds.empty())
        return;
    // On a tween frame the command is refused with a warning before the key is looked up.
    if (m_director.playback().onTweenFrame) {
        m_director.warnTweenActionBlocked();
        return;
    }
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    if (!key)
        return;
    // Must come before the removal and be matched by the commit after it, so that the edit spans
    // the frame with and without the figures.
    Undo::instance()->beginFrameEdit(*key, m_director.playback().currentKey,
                                     m_director.currentLayer);
    m_director.utilities->removeFigures(*key, m_director.selection().selectedFigureIds);
    Undo::instance()->commitFrameEdit(*key);
    // The ids and pairs would otherwise go on naming figures that are gone; -1 stands for no
    // selection in the single fields.
    m_director.selection().selectedFigureIds.clear();
    m_director.selection().selectedSegmentPairs.clear();
    m_director.selection().primaryFigureId = -1;
    m_director.selection().selectedSegment = -1;
    m_director.selection().selectedPolyfill = -1;
    m_director.refreshAfterEdit(m_director.playback().currentKey);
}
