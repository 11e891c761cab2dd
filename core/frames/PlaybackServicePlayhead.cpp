// The playhead and the frame selection that follows it: setting the frame,
// stepping by frame and key, selecting ranges, and the play range.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <iterator>

// Derives currentKey and onTweenFrame from the playhead on the current layer. While playing both
// are left alone, so they still hold the state from before the run.
void PlaybackService::syncCurrentKeyFromPlayhead() {
    if (playing)
        return;
    const int total = m_hub.frames().getTotalFrames();
    const KeyPosition position =
        total > 0 && playhead < total
            ? m_hub.frames().findKeyForFrame(playhead, m_hub.currentLayer, true)
            : KeyPosition{};
    int key = position.key;
    // Another layer may show an in-between where the last one had a key, or
    // the other way round: presses then take what the stage draws.
    onTweenFrame = key >= 0 && position.offset > 0 && !scrubbing;
    // No key owns the playhead, so the last key at or before it is taken: with keys on 0 and 8,
    // playhead 30 gives 8. If the first key is on 5, playhead 2 gives 5. A layer without keys, or
    // a bad layer index, gives 0.
    if (key == -1) {
        key = 0;
        if (m_hub.currentLayer >= 0 && m_hub.currentLayer < int(m_hub.layers.size())) {
            const auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
            if (!frames.empty()) {
                const auto after = frames.upper_bound(playhead);
                key = after == frames.begin() ? frames.begin()->first : std::prev(after)->first;
            }
        }
    }
    currentKey = key;
}

bool PlaybackService::prepareFrameContextMenu(int frame, int layerIndex, bool* onKey) {
    if (playing)
        return false;
    if (m_hub.isValidLayer(layerIndex) && layerIndex != m_hub.currentLayer)
        m_hub.layerCommands().switchToLayer(layerIndex);
    const int layer = m_hub.currentLayer;
    // Copied before the playhead moves, because applyPlayheadFrame cuts the selection down to the
    // one key it lands on.
    const std::vector<int> kept = m_hub.selection().selectedFrames;
    m_hub.setPlayheadFrame(frame, true, false);
    // The press counts as on a key only when the frame lies within the layer, is the first of its
    // key's span, and the layer holds a frame there. The range tests come first and so guard the
    // lookups after them.
    const bool pressedOnKey = m_hub.isValidLayer(layer) && m_hub.frames().getMaxKeyCount() > 0 &&
                              frame < m_hub.frames().getTotalFramesInLayer(layer) &&
                              m_hub.frames().findKeyForFrame(frame, layer, true).offset == 0 &&
                              m_hub.layers[std::size_t(layer)].hasFrame(frame);
    if (pressedOnKey) {
        // A selection that is small, or that does not hold the pressed key, gives way to that key
        // alone.
        if (kept.size() < 2 || std::find(kept.begin(), kept.end(), frame) == kept.end()) {
            selectFrameAtIndex(m_hub.frames().keyIndexOf(layer, frame), false);
        } else {
            // The selection stays; the pressed key becomes its current one.
            std::vector<int> keys;
            std::copy_if(kept.begin(), kept.end(), std::back_inserter(keys),
                         [frame](int key) { return key != frame; });
            // The pressed key goes last because setFrameSelection makes the last entry current:
            // pressing 9 in {4, 9, 12} gives {4, 12, 9}.
            keys.push_back(frame);
            setFrameSelection(keys, false);
        }
    }
    setSelectionMode(1);
    if (onKey)
        *onKey = pressedOnKey;
    return true;
}

// Takes a key index, not a frame, and clamps it into the layer's keys. An empty layer list or a
// key count of 0 has to return first, since the clamp would otherwise get an upper bound of -1.
void PlaybackService::setFrame(int index, bool deferOnionSkins) {
    const int count = m_hub.frames().getMaxKeyCount();
    if (playing || m_hub.layers.empty() || count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    // A copy, since the playhead move below may replace the selection with a single key.
    const std::vector<int> kept = m_hub.selection().selectedFrames;
    m_hub.setPlayheadFrame(m_hub.frames().keyForIndex(index, m_hub.currentLayer), true,
                           deferOnionSkins);
    // Only a selection of two or more comes back. A caller that wants a single key must therefore
    // shrink the selection before calling, as firstFrame and nextFrame do.
    if (kept.size() >= 2)
        m_hub.selection().selectedFrames = kept;
    tellShowKey(index);
    if (kept.size() >= 2)
        tellTimelineChanged();
}

// The last entry becomes the current key; an empty list clears the selection but leaves currentKey
// as it was. The playhead does not move, and without refresh the caller has to see to the redraw.
void PlaybackService::setFrameSelection(const std::vector<int>& keys, bool refresh) {
    if (playing)
        return;
    m_hub.selection().selectedFrames = keys;
    if (!keys.empty())
        currentKey = keys.back();
    m_hub.selection().selectionFocus = 1;
    if (!refresh)
        return;
    if (keys.size() >= 2)
        tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    tellTimelineChanged();
}

// Rebuilds the selection from low to high index whichever way round the ends come, so front and
// back are its outer keys. Indices are not clamped here; dragSelectIndexRange does that before it
// calls.
void PlaybackService::selectIndexRange(int from, int to) {
    m_hub.selection().selectedFrames.clear();
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        m_hub.selection().selectedFrames.push_back(
            m_hub.frames().keyAtIndex(m_hub.currentLayer, i));
}

void PlaybackService::selectFrameAtIndex(int index, bool extend) {
    if (playing || index >= m_hub.frames().getMaxKeyCount())
        return;
    // Front and back are taken as the ends of the range to extend. Keys are turned into indices
    // first, because the comparisons below are between positions in the layer.
    if (extend && !m_hub.selection().selectedFrames.empty()) {
        const int first =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.front());
        const int last =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.back());
        const int current = m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey);
        const int lo = std::min(first, last);
        const int hi = std::max(first, last);
        // Inside the range the side of the current key decides which end moves. With 2 to 8
        // selected and 5 current, index 3 gives 3 to 8 and index 7 gives 2 to 7.
        if (index >= lo && index <= hi) {
            // Picking the current key again leaves the whole range as it is.
            if (index == current)
                return;
            if (index < current)
                selectIndexRange(index, hi);
            else
                selectIndexRange(lo, index);
        } else if (index < first) {
            // With 2 to 8 selected in rising order, index 1 gives 1 to 8, and in the branch below
            // index 11 gives 2 to 11.
            selectIndexRange(index, last);
        } else {
            selectIndexRange(first, index);
        }
        setFrame(index, false);
        return;
    }
    // Cut to one key before the move, because setFrame would carry a larger selection across it.
    m_hub.selection().selectedFrames = {m_hub.frames().keyAtIndex(m_hub.currentLayer, index)};
    setFrame(index, false);
}

// Selects between the anchor and the pointer without moving the playhead or currentKey. Both ends
// are clamped, so a drag beyond either end of the strip stops at the first or last key.
void PlaybackService::dragSelectIndexRange(int anchorIndex, int index) {
    const int count = m_hub.frames().getMaxKeyCount();
    if (m_hub.layers.empty() || count < 1 || m_hub.selection().selectedFrames.empty())
        return;
    selectIndexRange(std::clamp(std::min(anchorIndex, index), 0, count - 1),
                     std::clamp(std::max(anchorIndex, index), 0, count - 1));
    tellStripPictureChanged();
}

// Writes the playhead directly and then lets the sync find the key. During playback the sync
// returns at once, so only the playhead changes and the views refresh.
void PlaybackService::placePlayheadAt(int totalFrame) {
    playhead = totalFrame;
    syncCurrentKeyFromPlayhead();
    m_hub.updateProperties();
    m_hub.redrawCanvasAndTimeline();
}

// Stores key indices, not frames, in rising order: 7 and 3 become 3 to 7. playbackRange relies on
// that order and converts the indices when a run starts.
void PlaybackService::setPlayRange(int start, int end) {
    const int count = m_hub.frames().getMaxKeyCount();
    if (m_hub.layers.empty() || count <= 0)
        return;
    start = std::clamp(start, 0, count - 1);
    end = std::clamp(end, 0, count - 1);
    playRangeStart = std::min(start, end);
    playRangeEnd = std::max(start, end);
}

void PlaybackService::clearPlayRange() {
    // A start of -1 is what tells playbackRange that no range is set.
    playRangeStart = playRangeEnd = -1;
    tellSceneChange({SceneChange::TimelinePicture | SceneChange::StripPicture, -1});
}

void PlaybackService::setSelectionMode(int mode) {
    m_hub.selection().selectionFocus = mode;
    // Modes outside 0 to 3 keep the stop-motion path delete target.
    if (mode >= 0 && mode <= 3)
        stopMotionServices().forgetPathDeleteTarget();
}

// The advanced timeline moves by frames and the classic one by key indices of the current layer;
// lastFrame, nextFrame and prevFrame split the same way.
void PlaybackService::firstFrame() {
    if (playing)
        return;
    if (advancedTimelineActive()) {
        m_hub.setPlayheadFrame(0, true, false);
        return;
    }
    m_hub.selection().selectedFrames = {m_hub.frames().keyAtIndex(m_hub.currentLayer, 0)};
    setFrame(0, false);
}

void PlaybackService::lastFrame() {
    if (playing)
        return;
    if (advancedTimelineActive()) {
        // An empty layer has length 0, and the max turns the resulting -1 into frame 0.
        m_hub.setPlayheadFrame(std::max(m_hub.frames().getCurrentLayerLength() - 1, 0), true,
                               false);
        return;
    }
    const int last = m_hub.frames().getMaxKeyCount() - 1;
    m_hub.selection().selectedFrames = {m_hub.frames().keyAtIndex(m_hub.currentLayer, last)};
    setFrame(last, false);
}

// Stop motion is asked first, and when it takes the step nothing else moves. While playing it is
// not even asked, because the test for playing comes first.
void PlaybackService::nextFrame() {
    if (playing || stopMotionServices().stopMotionStepForward())
        return;
    if (advancedTimelineActive()) {
        // No upper bound is applied here, whereas prevFrame holds the playhead at 0.
        m_hub.setPlayheadFrame(playhead + 1, true, true);
        return;
    }
    const int current = m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey);
    if (current >= m_hub.frames().getMaxKeyCount() - 1)
        return;
    // The selection is set to the new key before setFrame, so an earlier multi-key selection is
    // dropped by the step.
    m_hub.selection().selectedFrames = {m_hub.frames().keyAtIndex(m_hub.currentLayer, current + 1)};
    setFrame(current + 1, true);
}

void PlaybackService::prevFrame() {
    if (playing || stopMotionServices().stopMotionStepBack())
        return;
    if (advancedTimelineActive()) {
        m_hub.setPlayheadFrame(std::max(playhead - 1, 0), true, true);
        return;
    }
    const int current = m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey);
    // Also catches a negative index, so the step back cannot ask for a key before the first.
    if (current <= 0)
        return;
    m_hub.selection().selectedFrames = {m_hub.frames().keyAtIndex(m_hub.currentLayer, current - 1)};
    setFrame(current - 1, true);
}

void PlaybackService::nextKeyframe() {
    if (playing || !m_hub.isValidLayer(m_hub.currentLayer) ||
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty())
        return;
    const int key = m_hub.frames().nextFullKeyAfter(m_hub.currentLayer, playhead);
    // Getting the playhead back means there is no other key to go to, so no move and no refresh
    // follow.
    if (key != playhead)
        m_hub.setPlayheadFrame(key, true, true);
}

void PlaybackService::prevKeyframe() {
    if (playing || !m_hub.isValidLayer(m_hub.currentLayer) ||
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty())
        return;
    // The search starts from the playhead rather than from currentKey, so it also works from the
    // middle of a key's span.
    const int key = m_hub.frames().previousFullKeyAt(m_hub.currentLayer, playhead);
    if (key != playhead)
        m_hub.setPlayheadFrame(key, true, true);
}

// Makes the last key current but leaves the playhead where it is, which is why it refreshes the
// views itself and does not go through setFrame.
void PlaybackService::selectAllFrames() {
    if (playing)
        return;
    m_hub.selection().clearPick();
    selectIndexRange(0, m_hub.frames().getMaxKeyCount() - 1);
    if (!m_hub.selection().selectedFrames.empty())
        currentKey = m_hub.selection().selectedFrames.back();
    m_hub.selection().selectionFocus = 1;
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey));
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

// With one key selected and index 4 current the range becomes 0 to 4; with 3 to 6 selected it
// becomes 0 to 6. It spans at least two keys, so setFrame keeps it while moving to the first one.
void PlaybackService::selectFramesToBeginning() {
    if (playing)
        return;
    const int current = m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey);
    if (current == 0)
        return;
    if (m_hub.selection().selectedFrames.size() < 2) {
        selectIndexRange(0, current);
    } else {
        const int first =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.front());
        const int last =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.back());
        selectIndexRange(0, std::max(first, last));
    }
    setFrame(0, false);
}

// The mirror of selectFramesToBeginning: a single selection grows from the current key to the
// last, and a larger one from its lower end.
void PlaybackService::selectFramesToEnd() {
    if (playing)
        return;
    const int end = m_hub.frames().getMaxKeyCount() - 1;
    const int current = m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey);
    if (current >= end)
        return;
    if (m_hub.selection().selectedFrames.size() < 2) {
        selectIndexRange(current, end);
    } else {
        const int first =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.front());
        const int last =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.back());
        selectIndexRange(std::min(first, last), end);
    }
    setFrame(end, false);
}

// Moves the current key one step on and takes the range's end along. With 2 to 6 selected, current
// 6 grows it to 2 to 7, while current 2 shrinks it to 3 to 6.
void PlaybackService::addSelectionForward() {
    if (playing)
        return;
    const int current = m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey);
    if (current >= m_hub.frames().getMaxKeyCount() - 1)
        return;
    const int next = current + 1;
    if (m_hub.selection().selectedFrames.size() >= 2) {
        const int first =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.front());
        const int last =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.back());
        const int lo = std::min(first, last);
        const int hi = std::max(first, last);
        if (current < hi) {
            selectIndexRange(next, hi);
            setFrame(next, false);
            return;
        }
        // Reached only when the current key is at or past the upper end, so the range grows.
        if (current > lo) {
            selectIndexRange(lo, next);
            setFrame(next, false);
            return;
        }
    }
    // Without a range to extend, the current key and the one after it start a new one.
    m_hub.selection().selectedFrames = {currentKey,
                                        m_hub.frames().keyAtIndex(m_hub.currentLayer, next)};
    setFrame(next, false);
}

// The step back works from the same two ends: with 2 to 6 selected, current 6 shrinks the range to
// 2 to 5 and current 2 grows it to 1 to 6. A single selected key becomes the pair of previous and
// current.
void PlaybackService::addSelectionBackward() {
    if (playing)
        return;
    const int current = m_hub.frames().keyIndexOf(m_hub.currentLayer, currentKey);
    if (current == 0)
        return;
    const int previous = current - 1;
    if (!m_hub.selection().selectedFrames.empty()) {
        const int first =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.front());
        const int last =
            m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.selection().selectedFrames.back());
        const int lo = std::min(first, last);
        const int hi = std::max(first, last);
        if (current > lo)
            selectIndexRange(lo, previous);
        else if (current < hi)
            selectIndexRange(previous, hi);
        else
            m_hub.selection().selectedFrames = {
                m_hub.frames().keyAtIndex(m_hub.currentLayer, previous), currentKey};
    }
    // Runs for an empty selection too, where the step is a plain move to the previous key.
    setFrame(previous, false);
}

// Thumbnails are stored under the key's frame, so the index is converted first. A bad index and a
// key without a picture both give a null pixmap.
QPixmap PlaybackService::thumbnailAtIndex(int index) const {
    if (index < 0 || index >= m_hub.frames().getMaxKeyCount())
        return QPixmap();
    const auto thumbnail =
        m_hub.thumbnails.find(m_hub.frames().keyAtIndex(m_hub.currentLayer, index));
    return thumbnail == m_hub.thumbnails.end() ? QPixmap() : thumbnail->second;
}

QString PlaybackService::soundLabelAtIndex(int index) const {
    return index < m_hub.frames().getMaxKeyCount() ? soundServices().soundPathAt(index) : QString();
}

// The frame or index is first resolved to a key of the current layer; a camera key has to sit
// exactly there, with a tween type other than 0.
bool PlaybackService::hasCameraTweenAt(int frameOrIndex) const {
    const auto key = m_hub.propKeyframes.cameraKeys.find(
        m_hub.frames().getKeyForFrameOrIndex(frameOrIndex, m_hub.currentLayer));
    return key != m_hub.propKeyframes.cameraKeys.end() && key->second.tweenType != 0;
}
