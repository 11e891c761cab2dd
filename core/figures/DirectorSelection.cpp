#include "core/Director.h"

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
