#include "core/Director.h"

namespace {

// The face clips are built on a selected segment of the current key.
bool hasSelectedSegment(const Director& director) {
    if (director.selectedFigureIds.empty() || director.selectedSegment < 0)
        return false;
    const Frame* key = keyAt(director.layers, director.currentLayer, director.currentKey);
    const Figure* figure = key ? key->findFigure(director.selectedFigureIds.front()) : nullptr;
    return figure && figure->segmentIndex(director.selectedSegment) >= 0;
}

} // namespace

void Director::createMouth(bool) {
    if (!hasSelectedSegment(*this)) {
        emit transientStatusMessage(tr("Select the segment that should carry the mouth."), 4000);
        return;
    }
    emit transientStatusMessage(
        tr("Mouth clips come with the lip-sync tools, which this version does not include yet."),
        6000);
}

void Director::createEyes(bool) {
    if (!hasSelectedSegment(*this)) {
        emit transientStatusMessage(tr("Select the segment that should carry the eyes."), 4000);
        return;
    }
    emit transientStatusMessage(
        tr("Eye clips come with the face tools, which this version does not include yet."), 6000);
}
