#include "core/Director.h"

#include "core/Undo.h"

namespace {

const Figure* selectedFigureAtCurrentKey(const Director& director) {
    if (director.selectedFigureIds.size() != 1 || director.currentLayer < 0 ||
        director.currentLayer >= int(director.layers.size()))
        return nullptr;
    const auto& frames = director.layers[std::size_t(director.currentLayer)].frames;
    const auto key = frames.find(director.currentKey);
    return key == frames.end() ? nullptr
                               : key->second.findFigure(director.selectedFigureIds.front());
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
    timelineRowKind = -1;
    emit propTweenStateUpdated(false, 0);
}

bool Director::unlinkSelectedSegment() {
    if (selectedFigureIds.empty() || selectedSegment < 0 || currentLayer < 0 ||
        currentLayer >= int(layers.size()))
        return false;
    auto& frames = layers[std::size_t(currentLayer)].frames;
    const auto key = frames.find(currentKey);
    Figure* figure =
        key == frames.end() ? nullptr : key->second.findFigure(selectedFigureIds.front());
    std::vector<int>* group = figure ? figure->coMoveGroupOf(selectedSegment) : nullptr;
    if (!group)
        return false;
    Undo::instance()->beginFrameEdit(key->second, currentKey, currentLayer);
    std::erase(*group, selectedSegment);
    figure->normalizeCoMoveGroups();
    Undo::instance()->commitFrameEdit(key->second);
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
