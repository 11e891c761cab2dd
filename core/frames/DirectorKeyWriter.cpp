/*
 * Writes runs of frames into the current layer as keys, for pasting, adding blank frames and
 * storing tween frames. Each writer computes one destination key per frame, takes a snapshot,
 * makes sure of the start key and, where needed, shifts later keys out of the way.
 * storeWrittenKeys then fills the layer, and finishKeyWrite selects the result, pushes the undo
 * step and refreshes the views.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <algorithm>
#include <iterator>

namespace {

// Where each written frame lands: the source spacing kept, the first on dest;
// consecutive frames when the source keys do not match the frames.
std::vector<int> destinationKeys(std::size_t count, const std::vector<int>& sourceAbsKeys,
                                 int dest) {
    std::vector<int> keys;
    for (std::size_t i = 0; i < count; ++i) {
        // Source keys 10, 13, 15 written to 4 land on 4, 7, 9; with a differing number of source
        // keys, three frames land on 4, 5, 6.
        const bool spaced = sourceAbsKeys.size() == count;
        keys.push_back(spaced ? dest + sourceAbsKeys[i] - sourceAbsKeys.front() : dest + int(i));
    }
    return keys;
}

} // namespace

int Director::keyBefore(int layerIndex, int frame) const {
    if (!isValidLayer(layerIndex))
        return -1;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    // lower_bound finds the first key at or after the frame, so the one before it is strictly
    // earlier: with keys 0 and 5, frame 5 gives 0 and frame 0 gives -1.
    const auto it = frames.lower_bound(frame);
    return it == frames.begin() ? -1 : std::prev(it)->first;
}

// The classic strip works from the current key, the advanced timeline from the playhead or from a
// clicked frame past the layer's end.
int Director::pasteTargetFrame(bool after) const {
    if (!advancedTimelineActive()) {
        if (!after)
            return currentKey;
        return currentKey + getTweenFrameCount(currentKey, currentLayer) + 1;
    }
    int base = playhead;
    const int length = getTotalFramesInLayer(currentLayer);
    const int clicked = advancedTimeline->clickedFrame();
    if (length > 0 && playhead < clicked && clicked >= length)
        base = clicked;
    if (!after)
        return base;
    const KeyPosition owner = findKeyForFrame(base, currentLayer, true);
    // For base 5 inside the tween of a key on 4 with two in-betweens, the target is 7, just behind
    // that tween.
    return owner.key >= 0 ? owner.key + getTweenFrameCount(owner.key, currentLayer) + 1
                          : base + 1;
}

namespace {

// Stores the frames at their keys; each takes the preset of the key before
// it while it lies inside the layer, else the default preset.
void storeWrittenKeys(Director& director, std::vector<Frame>& frames,
                      const std::vector<int>& keys, int dest) {
    const int L = director.currentLayer;
    int previous = director.keyBefore(L, dest);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Layer& layer = director.layers[std::size_t(L)];
        // Read again for each frame because the layer grows as keys are stored. With a last key on
        // 10, frames written to 9 and 10 inherit their preset and 11 gets the default.
        const int last = layer.frames.empty() ? -1 : layer.frames.rbegin()->first;
        Frame frame = std::move(frames[i]);
        frame.tweenType = previous >= 0 && keys[i] <= last
                              ? layer.frames.at(previous).tweenType
                              : director.defaultInterpolation();
        layer.frames[keys[i]] = std::move(frame);
        director.updateThumbnail(keys[i]);
        // The key just written becomes the next one's source, so one preset is handed along the
        // run.
        previous = keys[i];
    }
}

} // namespace

// Keys already on a destination frame are replaced; all others stay where they are.
void Director::pasteFramesAtTotalFrame(std::vector<Frame> frames, std::vector<int> sourceAbsKeys,
                                       int destTotalFrame) {
    if (frames.empty() || playing || !isValidLayer(currentLayer))
        return;
    const int dest = std::max(destTotalFrame, 0);
    const std::vector<int> keys = destinationKeys(frames.size(), sourceAbsKeys, dest);
    const LayerKeysSnapshot before = snapshotLayerKeys(currentLayer);
    if (!layers[std::size_t(currentLayer)].frames.empty())
        ensureLayerStartKey(currentLayer);
    storeWrittenKeys(*this, frames, keys, dest);
    finishKeyWrite(keys, before);
}

void Director::pasteInsertFramesAtTotalFrame(std::vector<Frame> frames,
                                             std::vector<int> sourceAbsKeys, int destTotalFrame) {
    if (frames.empty() || playing || !isValidLayer(currentLayer))
        return;
    const int dest = std::max(destTotalFrame, 0);
    const std::vector<int> keys = destinationKeys(frames.size(), sourceAbsKeys, dest);
    // Counts from dest to the last written key: for keys 4, 7, 9 it is 6, so an old key on 4 moves
    // to 10. A last key before dest gives no width, and nothing is pasted.
    const int width = keys.back() - dest + 1;
    if (width <= 0)
        return;
    const LayerKeysSnapshot before = snapshotLayerKeys(currentLayer);
    ensureLayerStartKey(currentLayer);
    if (!layers[std::size_t(currentLayer)].frames.empty()) {
        shiftLayerKeys(currentLayer, dest, width);
        shiftFrameThumbnails(dest, width);
    }
    storeWrittenKeys(*this, frames, keys, dest);
    finishKeyWrite(keys, before);
}

void Director::finishKeyWrite(const std::vector<int>& keys, const LayerKeysSnapshot& before) {
    // A layer that was empty before the write gets its start key only now, ahead of the undo entry
    // so that it belongs to the same step.
    ensureLayerStartKey(currentLayer);
    selectedFrames = keys;
    currentKey = keys.back();
    pushLayerKeysUndo(currentLayer, before);
    invalidateCaches();
    invalidateSoundCache();
    if (frameViewer)
        frameViewer->updateStripWidth();
    if (viewer)
        viewer->invalidateOnionSkins();
    // The playhead goes to the first written key, although currentKey was set to the last.
    setPlayheadFrame(keys.front(), true, false);
    updateViewer(false);
    markModified();
    setSelectionMode(1);
}

void Director::addBlankFrames(bool) {
    FrameRangeRequest request;
    request.title = tr("Add Blank Frames");
    request.firstLabel = tr("Quantity:");
    request.firstLow = 1;
    request.firstHigh = 500;
    request.firstValue = 1;
    request.secondShown = false;
    const std::optional<FrameRangeChoice> choice = frameDialogs().frameRange(request);
    if (!choice || choice->from <= 0 || playing)
        return;
    std::vector<Frame> blanks(std::size_t(choice->from));
    std::vector<int> sources;
    // Consecutive source keys make the blanks land side by side.
    for (int i = 0; i < choice->from; ++i)
        sources.push_back(i);
    const int t = pasteTargetFrame(false);
    const int length = getTotalFramesInLayer(currentLayer);
    // Inside the layer the blanks push later keys on; at or past its end there is nothing to push,
    // so they are written directly.
    if (length <= 0 || t < length)
        pasteInsertFramesAtTotalFrame(std::move(blanks), std::move(sources), t);
    else
        pasteFramesAtTotalFrame(std::move(blanks), std::move(sources), t);
}

void Director::writeTweenFrames(std::vector<Frame> frames, int dest) {
    if (frames.empty() || playing || !isValidLayer(currentLayer))
        return;
    std::vector<int> keys;
    for (std::size_t i = 0; i < frames.size(); ++i)
        keys.push_back(dest + int(i));
    const LayerKeysSnapshot before = snapshotLayerKeys(currentLayer);
    ensureLayerStartKey(currentLayer);
    // Frames that would land on a key push it and the later keys on, so
    // no key is ever replaced by a blend.
    const auto& layerFrames = layers[std::size_t(currentLayer)].frames;
    const auto next = layerFrames.lower_bound(dest);
    // Only a real collision shifts keys. Four frames from 5 cover 5 to 8, so a key on 7 moves by 2
    // to 9, while a next key on 9 would stay.
    if (next != layerFrames.end() && next->first <= keys.back()) {
        const int from = next->first;
        const int overflow = keys.back() - from + 1;
        shiftLayerKeys(currentLayer, from, overflow);
        shiftFrameThumbnails(from, overflow);
    }
    storeWrittenKeys(*this, frames, keys, dest);
    finishKeyWrite(keys, before);
}
