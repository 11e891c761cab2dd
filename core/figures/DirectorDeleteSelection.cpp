#include "core/Director.h"

#include "core/Undo.h"
#include "timeline/AdvancedTimeline.h"
#include "geometry/Utilities.h"

void Director::deletePressed(bool) {
    if (tryDeleteMotionPathSelection() || activeCharacterPartLocked())
        return;
    if (advancedTimeline && selectionFocus == 1) {
        deleteSelectedFrames(false);
        return;
    }
    deleteSelection(false);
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
