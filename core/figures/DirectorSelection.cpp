#include "core/Director.h"

#include "core/Undo.h"

namespace {

const Figure* selectedFigureAtCurrentKey(const Director& director) {
    if (director.selectedFigureIds.size() != 1)
        return nullptr;
    const Frame* key = keyAt(director.layers, director.currentLayer, director.currentKey);
    return key ? key->findFigure(director.selectedFigureIds.front()) : nullptr;
}

} // namespace

int Director::selectedSegmentId() const {
    if (selectedFigureIds.size() != 1)
        return -1;
    if (selectedSegment >= 0)
        return selectedSegment;
    const Figure* figure = selectedFigureAtCurrentKey(*this);
    return figure && figure->segments.size() == 1 ? figure->segments.front().id : -1;
}

bool Director::selectionFitsKey(const Frame* key) const {
    if (!key)
        return false;
    for (std::size_t i = 0; i < selectedFigureIds.size(); ++i) {
        const Figure* figure = key->findFigure(selectedFigureIds[i]);
        if (!figure ||
            (i == 0 && selectedSegment >= 0 && figure->segmentIndex(selectedSegment) < 0))
            return false;
    }
    return true;
}

bool Director::canRipOffSelectedSegment() const {
    const Figure* figure = selectedFigureAtCurrentKey(*this);
    if (!figure || selectedSegment < 0 || figure->segments.size() < 2)
        return false;
    const int index = figure->segmentIndex(selectedSegment);
    if (index < 0)
        return false;
    // A segment can stand alone unless it is the figure's only root.
    return figure->segments[std::size_t(index)].parent != -1 ||
           !segmentIsSoleRoot(*figure, selectedSegment);
}

void Director::deselectTimelineRow() {
    if (timelineSelection.kind >= TimelineRowSelection::ScenePropertyKey)
        timelineSelection.reset();
    timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    emit propTweenStateUpdated(false, 0);
}

bool Director::unlinkSelectedSegment() {
    if (selectedFigureIds.empty() || selectedSegment < 0)
        return false;
    Frame* key = keyAt(layers, currentLayer, currentKey);
    Figure* figure = key ? key->findFigure(selectedFigureIds.front()) : nullptr;
    std::vector<int>* group = figure ? figure->coMoveGroupOf(selectedSegment) : nullptr;
    if (!group)
        return false;
    Undo::instance()->beginFrameEdit(*key, currentKey, currentLayer);
    std::erase(*group, selectedSegment);
    figure->normalizeCoMoveGroups();
    Undo::instance()->commitFrameEdit(*key);
    markModified();
    return true;
}

void Director::topBarAttachFigureModeChanged(bool active) {
    attachFigureModeActive = active;
    updateTopBar();
}

void Director::topBarJoinFiguresModeChanged(bool active) {
    joinFiguresModeActive = active;
    updateTopBar();
}
