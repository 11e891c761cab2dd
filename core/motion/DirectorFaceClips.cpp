#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/motion/MotionService.h"

namespace {

// The face clips are built on a selected segment of the current key.
bool hasSelectedSegment(const Hub& director) {
    if (director.selection().selectedFigureIds.empty() || director.selection().selectedSegment < 0)
        return false;
    const Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(director.selection().selectedFigureIds.front()) : nullptr;
    return figure && figure->segmentIndex(director.selection().selectedSegment) >= 0;
}

} // namespace

void MotionService::createMouth(bool) {
    if (!hasSelectedSegment(m_director)) {
        m_director.showTransientStatus(
            tr("Select the segment that should carry the mouth."), 4000);
        return;
    }
    m_director.showTransientStatus(
        tr("Mouth clips come with the lip-sync tools, which this version does not include yet."),
        6000);
}

void MotionService::createEyes(bool) {
    if (!hasSelectedSegment(m_director)) {
        m_director.showTransientStatus(tr("Select the segment that should carry the eyes."),
                                               4000);
        return;
    }
    m_director.showTransientStatus(
        tr("Eye clips come with the face tools, which this version does not include yet."), 6000);
}
