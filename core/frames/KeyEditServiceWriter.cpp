#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/SoundServices.h"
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
    std::vector<int> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const bool spaced = sourceAbsKeys.size() == count;
        keys.push_back(spaced ? dest + sourceAbsKeys[i] - sourceAbsKeys.front() : dest + int(i));
    }
    return keys;
}

} // namespace

int KeyEditService::keyBefore(int layerIndex, int frame) const {
    if (!m_director.isValidLayer(layerIndex))
        return -1;
    const auto& frames = m_director.layers[std::size_t(layerIndex)].frames;
    const auto it = frames.lower_bound(frame);
    return it == frames.begin() ? -1 : std::prev(it)->first;
}

int KeyEditService::pasteTargetFrame(bool after) const {
    if (!m_director.playback().advancedTimelineActive()) {
        if (!after)
            return m_director.playback().currentKey;
        return m_director.playback().currentKey +
               m_director.frames().getTweenFrameCount(m_director.playback().currentKey,
                                                      m_director.currentLayer) +
               1;
    }
    int base = m_director.playback().playhead;
    const int length = m_director.frames().getTotalFramesInLayer(m_director.currentLayer);
    const int clicked = timelineClickedFrame();
    if (length > 0 && m_director.playback().playhead < clicked && clicked >= length)
        base = clicked;
    if (!after)
        return base;
    const KeyPosition owner =
        m_director.frames().findKeyForFrame(base, m_director.currentLayer, true);
    return owner.key >= 0
               ? owner.key +
                     m_director.frames().getTweenFrameCount(owner.key, m_director.currentLayer) + 1
               : base + 1;
}

namespace {

// Stores the frames at their keys; each takes the preset of the key before
// it while it lies inside the layer, else the default preset.
void storeWrittenKeys(Hub& director, std::vector<Frame>& frames, const std::vector<int>& keys,
                      int dest) {
    const int L = director.currentLayer;
    int previous = director.keys().keyBefore(L, dest);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Layer& layer = director.layers[std::size_t(L)];
        const int last = layer.frames.empty() ? -1 : layer.frames.rbegin()->first;
        Frame frame = std::move(frames[i]);
        frame.tweenType = previous >= 0 && keys[i] <= last ? layer.frames.at(previous).tweenType
                                                           : director.defaultInterpolation();
        layer.frames[keys[i]] = std::move(frame);
        director.updateThumbnail(keys[i]);
        previous = keys[i];
    }
}

} // namespace

void KeyEditService::pasteFramesAtTotalFrame(std::vector<Frame> frames,
                                             std::vector<int> sourceAbsKeys, int destTotalFrame) {
    if (frames.empty() || m_director.playback().playing ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    const int dest = std::max(destTotalFrame, 0);
    const std::vector<int> keys = destinationKeys(frames.size(), sourceAbsKeys, dest);
    const LayerKeysSnapshot before = snapshotLayerKeys(m_director.currentLayer);
    if (!m_director.layers[std::size_t(m_director.currentLayer)].frames.empty())
        ensureLayerStartKey(m_director.currentLayer);
    storeWrittenKeys(m_director, frames, keys, dest);
    finishKeyWrite(keys, before);
}

void KeyEditService::pasteInsertFramesAtTotalFrame(std::vector<Frame> frames,
                                                   std::vector<int> sourceAbsKeys,
                                                   int destTotalFrame) {
    if (frames.empty() || m_director.playback().playing ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    const int dest = std::max(destTotalFrame, 0);
    const std::vector<int> keys = destinationKeys(frames.size(), sourceAbsKeys, dest);
    const int width = keys.back() - dest + 1;
    if (width <= 0)
        return;
    const LayerKeysSnapshot before = snapshotLayerKeys(m_director.currentLayer);
    ensureLayerStartKey(m_director.currentLayer);
    if (!m_director.layers[std::size_t(m_director.currentLayer)].frames.empty()) {
        m_director.frames().shiftLayerKeys(m_director.currentLayer, dest, width);
        m_director.frames().shiftFrameThumbnails(dest, width);
    }
    storeWrittenKeys(m_director, frames, keys, dest);
    finishKeyWrite(keys, before);
}

void KeyEditService::finishKeyWrite(const std::vector<int>& keys, const LayerKeysSnapshot& before) {
    ensureLayerStartKey(m_director.currentLayer);
    m_director.selection().selectedFrames = keys;
    m_director.playback().currentKey = keys.back();
    pushLayerKeysUndo(m_director.currentLayer, before);
    m_director.frames().invalidateCaches();
    soundServices().invalidateSoundCache();
    tellKeyCountChanged();
    tellOnionSkinsChanged();
    m_director.setPlayheadFrame(keys.front(), true, false);
    m_director.updateViewer(false);
    m_director.markModified();
    m_director.playback().setSelectionMode(1);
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
    if (!choice || choice->from <= 0 || m_director.playback().playing)
        return;
    std::vector<Frame> blanks(std::size_t(choice->from));
    std::vector<int> sources;
    for (int i = 0; i < choice->from; ++i)
        sources.push_back(i);
    const int t = pasteTargetFrame(false);
    const int length = m_director.frames().getTotalFramesInLayer(m_director.currentLayer);
    if (length <= 0 || t < length)
        pasteInsertFramesAtTotalFrame(std::move(blanks), std::move(sources), t);
    else
        pasteFramesAtTotalFrame(std::move(blanks), std::move(sources), t);
}

void KeyEditService::writeTweenFrames(std::vector<Frame> frames, int dest) {
    if (frames.empty() || m_director.playback().playing ||
        !m_director.isValidLayer(m_director.currentLayer))
        return;
    std::vector<int> keys;
    for (std::size_t i = 0; i < frames.size(); ++i)
        keys.push_back(dest + int(i));
    const LayerKeysSnapshot before = snapshotLayerKeys(m_director.currentLayer);
    ensureLayerStartKey(m_director.currentLayer);
    // Frames that would land on a key push it and the later keys on, so
    // no key is ever replaced by a blend.
    const auto& layerFrames = m_director.layers[std::size_t(m_director.currentLayer)].frames;
    const auto next = layerFrames.lower_bound(dest);
    if (next != layerFrames.end() && next->first <= keys.back()) {
        const int from = next->first;
        const int overflow = keys.back() - from + 1;
        m_director.frames().shiftLayerKeys(m_director.currentLayer, from, overflow);
        m_director.frames().shiftFrameThumbnails(from, overflow);
    }
    storeWrittenKeys(m_director, frames, keys, dest);
    finishKeyWrite(keys, before);
}
