#include "core/Director.h"

#include "core/DeleteDispatch.h"
#include "core/Undo.h"
#include "core/canvasedit/StrokeDeletes.h"
#include "core/frames/EffectKeyDeletes.h"
#include "geometry/Utilities.h"
#include "timeline/AdvancedTimeline.h"
#include "tools/PenTool.h"

namespace {

DeleteContext deleteContext(const Director& d, bool ripple) {
    DeleteContext c;
    c.ripple = ripple;
    c.cellKind = d.timelineSelection.kind;
    c.sceneRowType = d.timelineSelection.row;
    c.advancedTimeline = d.advancedTimeline;
    c.selectionFocus = d.selectionFocus;
    c.tool = d.activeTool;
    c.figuresSelected = !d.selectedFigureIds.empty();
    const DrawingStrokeEditTarget& target = d.drawingStrokeEditTarget;
    c.editAnchorComplete = target.segmentId >= 0 && target.strokeIndex >= 0 &&
                           target.anchorIndex >= 0 && target.part >= 0 && target.part <= 3;
    int segmentId = -1;
    c.activeDrawingStroke = d.activeDrawingStrokeIndex >= 0 &&
                            !d.activeDrawingStrokeId(&segmentId).isEmpty() && segmentId >= 0;
    return c;
}

// The selected scene or layer-effect cell's frame becomes the playhead first.
void jumpToSelectedCell(Director& d) {
    const int frame = d.timelineSelection.frame;
    if (frame >= 0)
        d.setPlayheadFrame(frame, true, false);
}

// Runs one step; true when the command ends with it.
bool runDeleteStep(Director& d, DeleteStep step) {
    switch (step) {
    case DeleteStep::MotionPathSelection:
        return d.tryDeleteMotionPathSelection();
    case DeleteStep::LockedPart:
        return d.activeCharacterPartLocked();
    case DeleteStep::SoundClip:
        d.deleteSoundClip(d.timelineSelection.soundClipId);
        return true;
    case DeleteStep::SoundAtPlayhead: {
        jumpToSelectedCell(d);
        const std::vector<int> sounding = d.soundClipsAtFrame(d.playhead);
        if (!sounding.empty())
            d.deleteSoundClip(sounding.front());
        return true;
    }
    case DeleteStep::CameraKey:
        jumpToSelectedCell(d);
        d.clearCameraFrame(false);
        return true;
    case DeleteStep::BackgroundKey:
        jumpToSelectedCell(d);
        d.clearBackground();
        return true;
    case DeleteStep::SceneFxKey:
        jumpToSelectedCell(d);
        clearFxRowSelection(d);
        return true;
    case DeleteStep::LayerFxKey:
        jumpToSelectedCell(d);
        clearLayerFxFrame(d);
        return true;
    case DeleteStep::ClipChangeKey:
        d.deleteClipChangeKey(d.timelineSelection.row, d.timelineSelection.frame);
        return true;
    case DeleteStep::EffectTimelineKeys:
        deleteFxTimelineKeys(d);
        return true;
    case DeleteStep::WindKey:
        clearWindFrame(d);
        return true;
    case DeleteStep::TimelineFrames:
        d.deleteSelectedFrames(false);
        return true;
    case DeleteStep::LastFillPoint:
        d.deleteLastFillPoint(false);
        return true;
    case DeleteStep::LastPenPoint: {
        auto* pen = dynamic_cast<PenTool*>(d.toolObject(17));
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
        d.deleteSelection(false);
        return true;
    }
    return true;
}

void runDeleteSteps(Director& d, bool ripple) {
    for (DeleteStep step : deleteSteps(deleteContext(d, ripple))) {
        if (runDeleteStep(d, step))
            return;
    }
}

} // namespace

void Director::deletePressed(bool) {
    runDeleteSteps(*this, false);
}

void Director::rippleDeletePressed(bool) {
    runDeleteSteps(*this, true);
}

void Director::deleteSelection(bool) {
    if (selectionFocus == 1 && !selectedFrames.empty()) {
        if (advancedTimeline)
            deleteSelectedFrames(false);
        else if (!playing)
            deleteSelectedKeys();
        return;
    }
    if (selectedFigureIds.empty())
        return;
    if (onTweenFrame) {
        warnTweenActionBlocked();
        return;
    }
    Frame* key = keyAt(layers, currentLayer, currentKey);
    if (!key)
        return;
    Undo::instance()->beginFrameEdit(*key, currentKey, currentLayer);
    Utilities::removeFigures(*key, selectedFigureIds);
    Undo::instance()->commitFrameEdit(*key);
    selectedFigureIds.clear();
    selectedSegmentPairs.clear();
    primaryFigureId = -1;
    selectedSegment = -1;
    selectedPolyfill = -1;
    refreshAfterEdit(currentKey);
}
