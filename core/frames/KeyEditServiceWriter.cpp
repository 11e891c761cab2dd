// Writing keys into a layer at a frame, as paste and insert do, with the
// undo and refresh every such write ends with.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/TimelineView.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <iterator>

namespace {

// Where each written frame lands: the source spacing kept, the first on dest;
// consecutive frames when the source keys do not match the frames.
std::vector<int> destinationKeys(std::size_t count, const std::vector<int>& sourceAbsKeys,
                                 int dest) {
    // The first source key is the zero point, so only the gaps count: sources 4, 7, 9 with dest 20
    // give 20, 23, 25. Three frames with a source list of any other length give 20, 21, 22.
    std::vector<int> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const bool spaced = sourceAbsKeys.size() == count;
        keys.push_back(spaced ? dest + sourceAbsKeys[i] - sourceAbsKeys.front() : dest + int(i));
    }
    return keys;
}

} // namespace

// Looks strictly before the frame: lower_bound finds the first key at or after it, and the one in
// front of that is the answer. With keys 0, 5 and 9, frame 5 gives 0, frame 6 gives 5 and frame 0
// gives -1.
int KeyEditService::keyBefore(int layerIndex, int frame) const {
    if (!m_hub.isValidLayer(layerIndex))
        return -1;
    const auto& frames = m_hub.layers[std::size_t(layerIndex)].frames;
    const auto it = frames.lower_bound(frame);
    return it == frames.begin() ? -1 : std::prev(it)->first;
}

int KeyEditService::pasteTargetFrame(bool after) const {
    if (!m_hub.playback().advancedTimelineActive()) {
        if (!after)
            return m_hub.playback().currentKey;
        // One past the key and its tween frames: key 10 with 4 tween frames gives 15.
        return m_hub.playback().currentKey +
               m_hub.frames().getTweenFrameCount(m_hub.playback().currentKey, m_hub.currentLayer) +
               1;
    }
    int base = m_hub.playback().playhead;
    const int length = m_hub.frames().getTotalFramesInLayer(m_hub.currentLayer);
    const int clicked = timelineClickedFrame();
    // A clicked frame replaces the playhead only in the empty stretch past the layer's end: with
    // length 12 and the playhead on 11, a click on 20 gives 20, while a click on 5 is ignored.
    if (length > 0 && m_hub.playback().playhead < clicked && clicked >= length)
        base = clicked;
    if (!after)
        return base;
    // After means behind the whole tween that holds the base frame, not in the middle of it. Where
    // no key owns the base, as past the last key, the next frame is taken.
    const KeyPosition owner = m_hub.frames().findKeyForFrame(base, m_hub.currentLayer, true);
    return owner.key >= 0
               ? owner.key + m_hub.frames().getTweenFrameCount(owner.key, m_hub.currentLayer) + 1
               : base + 1;
}

namespace {

// Stores the frames at their keys; each takes the preset of the key before
// it while it lies inside the layer, else the default preset.
void storeWrittenKeys(Hub& hub, std::vector<Frame>& frames, const std::vector<int>& keys,
                      int dest) {
    const int L = hub.currentLayer;
    // Looked up strictly before dest, so a key that is about to be replaced at dest does not lend
    // its preset.
    int previous = hub.keys().keyBefore(L, dest);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Layer& layer = hub.layers[std::size_t(L)];
        // Read again for each frame, because the frames stored in earlier rounds may have
        // lengthened the layer. With keys 0 and 10, a frame written at 8 takes the preset of key
        // 0, while one at 12 lies past 10 and takes the default.
        const int last = layer.frames.empty() ? -1 : layer.frames.rbegin()->first;
        Frame frame = std::move(frames[i]);
        frame.tweenType = previous >= 0 && keys[i] <= last ? layer.frames.at(previous).tweenType
                                                           : hub.defaultInterpolation();
        layer.frames[keys[i]] = std::move(frame);
        hub.updateThumbnail(keys[i]);
        // The frame just stored lends its preset to the next, so a run written inside the layer
        // carries on the preset of the key in front of it. The at() above relies on this key being
        // present.
        previous = keys[i];
    }
}

} // namespace

void KeyEditService::pasteFramesAtTotalFrame(std::vector<Frame> frames,
                                             std::vector<int> sourceAbsKeys, int destTotalFrame) {
    if (frames.empty() || m_hub.playback().playing || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int dest = std::max(destTotalFrame, 0);
    const std::vector<int> keys = destinationKeys(frames.size(), sourceAbsKeys, dest);
    // Taken before the start key is seen to, so that the undo step also covers what that changes.
    const LayerKeysSnapshot before = snapshotLayerKeys(m_hub.currentLayer);
    // For an empty layer this waits until finishKeyWrite, after the frames are stored.
    if (!m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty())
        ensureLayerStartKey(m_hub.currentLayer);
    storeWrittenKeys(m_hub, frames, keys, dest);
    finishKeyWrite(keys, before);
}

void KeyEditService::pasteInsertFramesAtTotalFrame(std::vector<Frame> frames,
                                                   std::vector<int> sourceAbsKeys,
                                                   int destTotalFrame) {
    if (frames.empty() || m_hub.playback().playing || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int dest = std::max(destTotalFrame, 0);
    const std::vector<int> keys = destinationKeys(frames.size(), sourceAbsKeys, dest);
    // The room needed runs from dest to the last written key, gaps included: keys 20, 23 and 25
    // need 6 frames. A last source key lower than the first makes it zero or less, and the paste
    // ends before anything has changed.
    const int width = keys.back() - dest + 1;
    if (width <= 0)
        return;
    const LayerKeysSnapshot before = snapshotLayerKeys(m_hub.currentLayer);
    ensureLayerStartKey(m_hub.currentLayer);
    if (!m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty()) {
        // The old keys must move before the new ones are stored, or the new ones would be shifted
        // along with them. The thumbnails go by the same amount to stay with their keys.
        m_hub.frames().shiftLayerKeys(m_hub.currentLayer, dest, width);
        m_hub.frames().shiftFrameThumbnails(dest, width);
    }
    storeWrittenKeys(m_hub, frames, keys, dest);
    finishKeyWrite(keys, before);
}

// Expects at least one key, which the callers ensure by returning early on empty frames. The undo
// step is pushed only once the start key and the written keys are in place, and the notices follow
// it.
void KeyEditService::finishKeyWrite(const std::vector<int>& keys, const LayerKeysSnapshot& before) {
    ensureLayerStartKey(m_hub.currentLayer);
    m_hub.selection().selectedFrames = keys;
    m_hub.playback().currentKey = keys.back();
    pushLayerKeysUndo(m_hub.currentLayer, before);
    tellLayerFramesChanged(m_hub.currentLayer);
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    m_hub.setPlayheadFrame(keys.front(), true, false);
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
    m_hub.playback().setSelectionMode(1);
}

void KeyEditService::addBlankFrames(bool) {
    FrameRangeRequest request;
    request.title = tr("Add Blank Frames");
    request.firstLabel = tr("Quantity:");
    request.firstLow = 1;
    request.firstHigh = 500;
    request.firstValue = 1;
    request.secondShown = false;
    const std::optional<FrameRangeChoice> choice = frameDialogs().frameRange(request);
    if (!choice || choice->from <= 0 || m_hub.playback().playing)
        return;
    // The sources 0, 1, 2 and so on match the blanks in number and have no gaps, so the blanks
    // land on consecutive frames.
    std::vector<Frame> blanks(std::size_t(choice->from));
    std::vector<int> sources;
    for (int i = 0; i < choice->from; ++i)
        sources.push_back(i);
    const int t = pasteTargetFrame(false);
    const int length = m_hub.frames().getTotalFramesInLayer(m_hub.currentLayer);
    // Inside the layer the blanks make room for themselves: 3 blanks at frame 5 take 5 to 7, and a
    // key on 5 goes to 8. At or past the end there is nothing to push, so a plain paste does.
    if (length <= 0 || t < length)
        pasteInsertFramesAtTotalFrame(std::move(blanks), std::move(sources), t);
    else
        pasteFramesAtTotalFrame(std::move(blanks), std::move(sources), t);
}

void KeyEditService::writeTweenFrames(std::vector<Frame> frames, int dest) {
    if (frames.empty() || m_hub.playback().playing || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    std::vector<int> keys;
    for (std::size_t i = 0; i < frames.size(); ++i)
        keys.push_back(dest + int(i));
    const LayerKeysSnapshot before = snapshotLayerKeys(m_hub.currentLayer);
    ensureLayerStartKey(m_hub.currentLayer);
    // Frames that would land on a key push it and the later keys on, so
    // no key is ever replaced by a blend.
    const auto& layerFrames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
    const auto next = layerFrames.lower_bound(dest);
    if (next != layerFrames.end() && next->first <= keys.back()) {
        // Copied out of the iterator first, since the shift rearranges the map it points into.
        // Four frames at 5 take 5 to 8; with the next key on 7 the overflow is 2, so that key goes
        // to 9 and later ones move by 2 as well.
        const int from = next->first;
        const int overflow = keys.back() - from + 1;
        m_hub.frames().shiftLayerKeys(m_hub.currentLayer, from, overflow);
        m_hub.frames().shiftFrameThumbnails(from, overflow);
    }
    storeWrittenKeys(m_hub, frames, keys, dest);
    finishKeyWrite(keys, before);
}
