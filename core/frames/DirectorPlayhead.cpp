/*
 * Moves the playhead and keeps the current key and the key selection in step with it. Positions
 * come in two forms: frame numbers on the time axis, which also identify keys, and indices that
 * count the keys of the current layer; the methods convert between them. Selection commands
 * usually write selectedFrames first and then call setFrame, which moves the playhead and puts a
 * selection of several keys back. The simple step commands move by single frames when the advanced
 * timeline is active and by keys otherwise. Nearly every navigation or selection command is
 * refused during playback.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "stopmotion/StopMotionHost.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <QAction>

#include <algorithm>
#include <iterator>

// Makes the key that covers the playhead current. When the lookup finds none, it falls back to the
// nearest earlier key.
void Director::syncCurrentKeyFromPlayhead() {
    if (playing)
        return;
    const int total = getTotalFrames();
    int key =
        total > 0 && playhead < total ? findKeyForFrame(playhead, currentLayer, true).key : -1;
    if (key == -1) {
        key = 0;
        if (currentLayer >= 0 && currentLayer < int(layers.size())) {
            const auto& frames = layers[std::size_t(currentLayer)].frames;
            if (!frames.empty()) {
                // With keys 0, 5 and 12 and the playhead at 20, upper_bound reaches the end and
                // the key before it, 12, is taken. If the playhead lies before the first key, that
                // first key is used; a layer without keys leaves 0.
                const auto after = frames.upper_bound(playhead);
                key = after == frames.begin() ? frames.begin()->first : std::prev(after)->first;
            }
        }
    }
    currentKey = key;
}


// The action must exist and be checked, and the timeline object must be there too, because the
// step commands choose their unit from this answer.
bool Director::advancedTimelineActive() const {
    const QAction* action = Commands::instance()->find(QStringLiteral("advanced_timeline"));
    return action && action->isChecked() && advancedTimeline;
}

// Selects what a context menu on this frame should act on. It returns false during playback and
// then leaves onKey unwritten. onKey may be null.
bool Director::prepareFrameContextMenu(int frame, int layerIndex, bool* onKey) {
    if (playing)
        return false;
    if (isValidLayer(layerIndex) && layerIndex != currentLayer)
        switchToLayer(layerIndex);
    // Read after the switch, because switchToLayer refuses hidden layers and the old layer then
    // stays in use.
    const int layer = currentLayer;
    // Saved before the playhead moves, so the test below sees the selection as it was when the
    // frame was pressed.
    const std::vector<int> kept = selectedFrames;
    setPlayheadFrame(frame, true, false);
    // True only on the key's own frame, where the offset is 0, and not on the later frames it
    // covers.
    const bool pressedOnKey = isValidLayer(layer) && getMaxKeyCount() > 0 &&
                              frame < getTotalFramesInLayer(layer) &&
                              findKeyForFrame(frame, layer, true).offset == 0 &&
                              layers[std::size_t(layer)].hasFrame(frame);
    if (pressedOnKey) {
        // Pressing a key outside a multiple selection selects that key alone.
        if (kept.size() < 2 || std::find(kept.begin(), kept.end(), frame) == kept.end()) {
            selectFrameAtIndex(keyIndexOf(layer, frame), false);
        } else {
            // The selection stays; the pressed key becomes its current one.
            std::vector<int> keys;
            // setFrameSelection makes the last entry current, so the pressed key is taken out and
            // added at the end: pressing 7 in 3, 7, 9 gives 3, 9, 7.
            std::copy_if(kept.begin(), kept.end(), std::back_inserter(keys),
                         [frame](int key) { return key != frame; });
            keys.push_back(frame);
            setFrameSelection(keys, false);
        }
    }
    setSelectionMode(1);
    if (onKey)
        *onKey = pressedOnKey;
    return true;
}

// Goes to a key by index, clamped to the existing keys. Callers that want several keys selected
// must set selectedFrames before the call.
void Director::setFrame(int index, bool deferOnionSkins) {
    const int count = getMaxKeyCount();
    if (playing || layers.empty() || count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    // The selection is copied because moving the playhead may replace it; two or more keys are put
    // back afterwards, while a single one is left to setPlayheadFrame.
    const std::vector<int> kept = selectedFrames;
    setPlayheadFrame(keyForIndex(index, currentLayer), true, deferOnionSkins);
    if (kept.size() >= 2)
        selectedFrames = kept;
    if (frameViewer) {
        frameViewer->scrollToFrame(index);
        frameViewer->update();
    }
    if (kept.size() >= 2 && advancedTimeline)
        advancedTimeline->refresh();
}

// Replaces the selection and makes its last key current, without moving the playhead. An empty
// list leaves currentKey unchanged. With refresh false the caller has to update the views.
void Director::setFrameSelection(const std::vector<int>& keys, bool refresh) {
    if (playing)
        return;
    selectedFrames = keys;
    if (!keys.empty())
        currentKey = keys.back();
    selectionFocus = 1;
    if (!refresh)
        return;
    if (keys.size() >= 2 && viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    if (advancedTimeline)
        advancedTimeline->refresh();
}

// Both ends are included and may come in either order; the resulting keys run in ascending index
// order. The indices aren't clamped here, so callers pass valid ones.
void Director::selectIndexRange(int from, int to) {
    selectedFrames.clear();
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        selectedFrames.push_back(keyAtIndex(currentLayer, i));
}

// Without extend the key becomes the sole selection. With extend, a press outside the range grows
// it and a press inside cuts it down.
void Director::selectFrameAtIndex(int index, bool extend) {
    if (playing || index >= getMaxKeyCount())
        return;
    if (extend && !selectedFrames.empty()) {
        const int first = keyIndexOf(currentLayer, selectedFrames.front());
        const int last = keyIndexOf(currentLayer, selectedFrames.back());
        const int current = keyIndexOf(currentLayer, currentKey);
        const int lo = std::min(first, last);
        const int hi = std::max(first, last);
        // Inside the range, the current key decides which end stays. With 2 to 6 selected and 2
        // current, pressing 4 leaves 2 to 4; with 6 current it leaves 4 to 6.
        if (index >= lo && index <= hi) {
            if (index == current)
                return;
            if (index < current)
                selectIndexRange(index, hi);
            else
                selectIndexRange(lo, index);
        } else if (index < first) {
            selectIndexRange(index, last);
        } else {
            // Beyond the range the first end stays: with 3 to 5 selected, pressing 8 gives 3 to 8.
            selectIndexRange(first, index);
        }
        setFrame(index, false);
        return;
    }
    selectedFrames = {keyAtIndex(currentLayer, index)};
    setFrame(index, false);
}

// Changes just the selection; the playhead and current key stay put during the drag. With 10 keys,
// dragging from index 8 to 14 selects 8 and 9.
void Director::dragSelectIndexRange(int anchorIndex, int index) {
    const int count = getMaxKeyCount();
    if (layers.empty() || count < 1 || selectedFrames.empty())
        return;
    selectIndexRange(std::clamp(std::min(anchorIndex, index), 0, count - 1),
                     std::clamp(std::max(anchorIndex, index), 0, count - 1));
    if (frameViewer)
        frameViewer->update();
}

// The position isn't clamped; a playhead past the last frame is handled by the fallback in
// syncCurrentKeyFromPlayhead.
void Director::placePlayheadAt(int totalFrame) {
    playhead = totalFrame;
    syncCurrentKeyFromPlayhead();
    updateProperties();
    updateViewer(false);
}

// The ends are key indices, clamped and then put in order, so start never exceeds end. With 10
// keys, a call with 12 and 3 stores 3 and 9.
void Director::setPlayRange(int start, int end) {
    const int count = getMaxKeyCount();
    if (layers.empty() || count <= 0)
        return;
    start = std::clamp(start, 0, count - 1);
    end = std::clamp(end, 0, count - 1);
    playRangeStart = std::min(start, end);
    playRangeEnd = std::max(start, end);
}

void Director::setSelectionMode(int mode) {
    selectionFocus = mode;
    // Modes 0 to 3 also take the delete focus away from stop motion; other values leave it as it
    // is.
    if (mode >= 0 && mode <= 3)
        StopMotionHost::instance()->deleteFocus = StopMotionHost::NoDeleteFocus;
}

void Director::firstFrame() {
    if (playing)
        return;
    if (advancedTimelineActive()) {
        setPlayheadFrame(0, true, false);
        return;
    }
    selectedFrames = {keyAtIndex(currentLayer, 0)};
    setFrame(0, false);
}

void Director::lastFrame() {
    if (playing)
        return;
    if (advancedTimelineActive()) {
        setPlayheadFrame(std::max(getCurrentLayerLength() - 1, 0), true, false);
        return;
    }
    const int last = getMaxKeyCount() - 1;
    selectedFrames = {keyAtIndex(currentLayer, last)};
    setFrame(last, false);
}

void Director::nextFrame() {
    // Stop motion gets the first chance at the step; when it reports true, the playhead isn't
    // moved here. The playing test comes first so that stop motion isn't asked during playback.
    if (playing || stopMotionStepForward())
        return;
    if (advancedTimelineActive()) {
        // Passes true for the last argument, deferring the onion skins, which jumps to the first
        // or last frame don't do.
        setPlayheadFrame(playhead + 1, true, true);
        return;
    }
    const int current = keyIndexOf(currentLayer, currentKey);
    if (current >= getMaxKeyCount() - 1)
        return;
    selectedFrames = {keyAtIndex(currentLayer, current + 1)};
    setFrame(current + 1, true);
}

void Director::prevFrame() {
    if (playing || stopMotionStepBack())
        return;
    if (advancedTimelineActive()) {
        setPlayheadFrame(std::max(playhead - 1, 0), true, true);
        return;
    }
    const int current = keyIndexOf(currentLayer, currentKey);
    if (current <= 0)
        return;
    selectedFrames = {keyAtIndex(currentLayer, current - 1)};
    setFrame(current - 1, true);
}

void Director::nextKeyframe() {
    if (playing || !isValidLayer(currentLayer) || layers[std::size_t(currentLayer)].frames.empty())
        return;
    const int key = nextFullKeyAfter(currentLayer, playhead);
    // Getting the playhead's own position back means there is nowhere to go, so no move is made.
    if (key != playhead)
        setPlayheadFrame(key, true, true);
}

void Director::prevKeyframe() {
    if (playing || !isValidLayer(currentLayer) || layers[std::size_t(currentLayer)].frames.empty())
        return;
    const int key = previousFullKeyAt(currentLayer, playhead);
    if (key != playhead)
        setPlayheadFrame(key, true, true);
}

// Selects the current layer's keys and drops the figure and segment selection, so the focus is on
// frames. The last key becomes current, but the playhead isn't set here.
void Director::selectAllFrames() {
    if (playing)
        return;
    selectedFigureIds.clear();
    selectedSegmentPairs.clear();
    primaryFigureId = -1;
    selectedSegment = -1;
    selectIndexRange(0, getMaxKeyCount() - 1);
    if (!selectedFrames.empty())
        currentKey = selectedFrames.back();
    selectionFocus = 1;
    if (frameViewer)
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, currentKey));
    updateViewer(false);
    updateProperties();
}

// Stretches the selection back to the first key and goes there.
void Director::selectFramesToBeginning() {
    if (playing)
        return;
    const int current = keyIndexOf(currentLayer, currentKey);
    if (current == 0)
        return;
    if (selectedFrames.size() < 2) {
        selectIndexRange(0, current);
    } else {
        const int first = keyIndexOf(currentLayer, selectedFrames.front());
        const int last = keyIndexOf(currentLayer, selectedFrames.back());
        // The far end of an existing range is kept: with 4 to 7 selected and 5 current, the result
        // is 0 to 7.
        selectIndexRange(0, std::max(first, last));
    }
    setFrame(0, false);
}

void Director::selectFramesToEnd() {
    if (playing)
        return;
    const int end = getMaxKeyCount() - 1;
    const int current = keyIndexOf(currentLayer, currentKey);
    if (current >= end)
        return;
    if (selectedFrames.size() < 2) {
        selectIndexRange(current, end);
    } else {
        const int first = keyIndexOf(currentLayer, selectedFrames.front());
        const int last = keyIndexOf(currentLayer, selectedFrames.back());
        // Mirrors selectFramesToBeginning: the near end is kept, so 4 to 7 becomes 4 to the last
        // key.
        selectIndexRange(std::min(first, last), end);
    }
    setFrame(end, false);
}

// Moves the current key one step forward and takes the selection with it, growing or shrinking it
// depending on which end is current.
void Director::addSelectionForward() {
    if (playing)
        return;
    const int current = keyIndexOf(currentLayer, currentKey);
    if (current >= getMaxKeyCount() - 1)
        return;
    const int next = current + 1;
    if (selectedFrames.size() >= 2) {
        const int first = keyIndexOf(currentLayer, selectedFrames.front());
        const int last = keyIndexOf(currentLayer, selectedFrames.back());
        const int lo = std::min(first, last);
        const int hi = std::max(first, last);
        // Below the upper end, the selection shrinks from the front: with 2 to 6 selected and 2
        // current, it becomes 3 to 6.
        if (current < hi) {
            selectIndexRange(next, hi);
            setFrame(next, false);
            return;
        }
        // At the upper end the range grows: with 2 to 6 selected and 6 current, it becomes 2 to 7.
        if (current > lo) {
            selectIndexRange(lo, next);
            setFrame(next, false);
            return;
        }
    }
    selectedFrames = {currentKey, keyAtIndex(currentLayer, next)};
    setFrame(next, false);
}

// The backward counterpart, which stops at the first key. With nothing selected it just steps
// back.
void Director::addSelectionBackward() {
    if (playing)
        return;
    const int current = keyIndexOf(currentLayer, currentKey);
    if (current == 0)
        return;
    const int previous = current - 1;
    if (!selectedFrames.empty()) {
        const int first = keyIndexOf(currentLayer, selectedFrames.front());
        const int last = keyIndexOf(currentLayer, selectedFrames.back());
        const int lo = std::min(first, last);
        const int hi = std::max(first, last);
        // Above the lower end the selection shrinks from the back: 2 to 6 with 6 current becomes 2
        // to 5. At the lower end it grows, so 2 current gives 1 to 6. A single selected key
        // becomes a pair.
        if (current > lo)
            selectIndexRange(lo, previous);
        else if (current < hi)
            selectIndexRange(previous, hi);
        else
            selectedFrames = {keyAtIndex(currentLayer, previous), currentKey};
    }
    setFrame(previous, false);
}

// An index out of range and a key without a stored thumbnail both give a null pixmap, so callers
// need to allow for one.
QPixmap Director::thumbnailAtIndex(int index) const {
    if (index < 0 || index >= getMaxKeyCount())
        return QPixmap();
    const auto thumbnail = thumbnails.find(keyAtIndex(currentLayer, index));
    return thumbnail == thumbnails.end() ? QPixmap() : thumbnail->second;
}

QString Director::soundLabelAtIndex(int index) const {
    return index < getMaxKeyCount() ? soundPathAt(index) : QString();
}

// The camera has its own keys, looked up by the resolved key of the current layer. A camera key
// whose tweenType is 0 doesn't count.
bool Director::hasCameraTweenAt(int frameOrIndex) const {
    const auto key = propKeyframes.cameraKeys.find(getKeyForFrameOrIndex(frameOrIndex, currentLayer));
    return key != propKeyframes.cameraKeys.end() && key->second.tweenType != 0;
}
