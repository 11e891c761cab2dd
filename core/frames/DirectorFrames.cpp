/*
 * Finds the key frame a layer shows at a given frame and keeps a cache of those answers per frame
 * and layer, limited by a byte budget. A cached frame is a copy of the full key that owns it, a
 * full key being one without clipOnlyChange. Because entries are copies, an edited key stays
 * invisible to cached reads until one of the invalidate methods drops them. The remaining methods
 * measure layers, reorder selected keys and keep the current key, playhead and timeline widgets in
 * step.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <QAction>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace {

// The cost of a cached frame: its records, not what they point to.
std::int64_t frameCacheCost(const Frame& frame) {
    std::int64_t cost = sizeof(Frame);
    for (const Figure& figure : frame.figures)
        cost += std::int64_t(sizeof(Figure) + figure.segments.size() * sizeof(Segment) +
                             figure.polyfills.size() * sizeof(Polyfill));
    return cost;
}

// The full key a frame of a layer shows; null when no key owns the frame.
const Frame* owningFullKey(const std::vector<Layer>& layers, int layerIndex, int frame) {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return nullptr;
    const Layer& layer = layers[std::size_t(layerIndex)];
    // Searching the map again turns any key the layer does not hold into null. The pointer leads
    // into the layer's own map, so it lasts only as long as that key.
    const auto key = layer.frames.find(findKeyInLayer(layer, frame, true).key);
    return key == layer.frames.end() ? nullptr : &key->second;
}

} // namespace

void Director::setMainWindow(DirectorWindow* window) {
    // The window is stored first because the default background is read from the settings reached
    // through it.
    mainWindow = window;
    if (propKeyframes.backgroundKeys.empty())
        ensureInitialBackgroundKey();
}

SettingsStore* Director::settingsStore() const {
    return mainWindow ? &mainWindow->settings() : nullptr;
}

void Director::ensureInitialBackgroundKey() {
    if (propKeyframes.hasBackgroundKey(0))
        return;
    propKeyframes.backgroundKeyAt(0).paint = readDefaultCanvasBackground(settingsStore());
}

KeyPosition Director::findKeyForFrame(int totalFrame, int layerIndex, bool skipClipOnly) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return {};
    return findKeyInLayer(layers[std::size_t(layerIndex)], totalFrame, skipClipOnly);
}

// Takes a position among the layer's sorted keys and clamps it at both ends: with keys 0, 5 and
// 12, index 1 gives 5, index -1 gives 0 and index 7 gives 12.
int Director::keyAtIndex(int layerIndex, int index) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return 0;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    if (frames.empty())
        return 0;
    if (index < 0)
        return frames.begin()->first;
    if (index >= int(frames.size()))
        return frames.rbegin()->first;
    return std::next(frames.begin(), index)->first;
}

int Director::keyIndexOf(int layerIndex, int key) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return 0;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    const auto it = frames.find(key);
    return it == frames.end() ? 0 : int(std::distance(frames.begin(), it));
}

// An existing key wins over an index. With keys 0, 2 and 12, argument 2 returns key 2, although
// index 2 is key 12. Numbers that are neither a key nor a valid index return the first key, even
// when too large, where keyAtIndex returns the last.
int Director::getKeyForFrameOrIndex(int frameOrIndex, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return 0;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    if (frames.empty())
        return 0;
    if (frames.contains(frameOrIndex))
        return frameOrIndex;
    if (frameOrIndex < 0 || frameOrIndex >= int(frames.size()))
        return frames.begin()->first;
    return std::next(frames.begin(), frameOrIndex)->first;
}

int Director::getTweenFrameCount(int key, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return 0;
    return tweenFrameCount(layers[std::size_t(layerIndex)], key);
}

int Director::getKeyTweenType(int key, int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return 0;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    const auto it = frames.find(key);
    return it == frames.end() ? 0 : it->second.tweenType;
}

int Director::getTotalFramesInLayer(int layerIndex) const {
    if (layers.empty())
        return 0;
    const auto& frames =
        layers[std::size_t(std::clamp(layerIndex, 0, int(layers.size()) - 1))].frames;
    return frames.empty() ? 0 : frames.rbegin()->first + 1;
}

// Measures from a layer's first key to its last, both included, and takes the longest: keys 3 and
// 10 give 8 here. getMaxFrameCount counts from frame 0 and gives 11 for the same keys.
int Director::getTotalFrames() const {
    int total = 0;
    for (const Layer& layer : layers) {
        if (!layer.frames.empty())
            total = std::max(total, layer.frames.rbegin()->first - layer.frames.begin()->first + 1);
    }
    return total;
}

int Director::getMaxFrameCount() const {
    int total = 0;
    for (int i = 0; i < int(layers.size()); ++i)
        total = std::max(total, getTotalFramesInLayer(i));
    return total;
}

// Looks strictly before totalFrame, since a reverse iterator made from lower_bound starts at the
// element in front of it. With full keys 0 and 9 and a clip-only key 5, frame 9 gives 0. If there
// is no earlier full key, totalFrame itself comes back.
int Director::previousFullKeyAt(int layerIndex, int totalFrame) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return totalFrame;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    for (auto it = std::make_reverse_iterator(frames.lower_bound(totalFrame)); it != frames.rend();
         ++it) {
        if (!it->second.clipOnlyChange)
            return it->first;
    }
    return totalFrame;
}

// Looks strictly after totalFrame and returns totalFrame itself when no full key follows;
// invalidateFrameCaches depends on that when it tests next > key.
int Director::nextFullKeyAfter(int layerIndex, int totalFrame) const {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return totalFrame;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    for (auto it = frames.upper_bound(totalFrame); it != frames.end(); ++it) {
        if (!it->second.clipOnlyChange)
            return it->first;
    }
    return totalFrame;
}

void Director::syncCurrentKeyFromPlayhead() {
    if (playing)
        return;
    const int total = getTotalFrames();
    int key =
        total > 0 && playhead < total ? findKeyForFrame(playhead, currentLayer, true).key : -1;
    // Without an owning key, the last key at or before the playhead is taken, clip-only ones
    // included, or else the first key. With keys 4 and 10, playhead 2 gives 4 and playhead 12
    // gives 10.
    if (key == -1) {
        key = 0;
        if (currentLayer >= 0 && currentLayer < int(layers.size())) {
            const auto& frames = layers[std::size_t(currentLayer)].frames;
            if (!frames.empty()) {
                const auto after = frames.upper_bound(playhead);
                key = after == frames.begin() ? frames.begin()->first : std::prev(after)->first;
            }
        }
    }
    currentKey = key;
}

// Returns a copy, so later cache changes do not affect the result. Baking skips the cached copy
// and stores the key's present content instead, if the budget allows. A canvas drag neither reads
// nor writes the cache, so it sees the key as it is at that moment.
Frame Director::getFrameAt(int frame, int layerIndex, bool baking) {
    if (!canvasDragActive && !baking) {
        const Frame* cached = ensureInBetween(frame, layerIndex);
        return cached ? *cached : Frame();
    }
    const Frame* key = owningFullKey(layers, layerIndex, frame);
    if (!key)
        return Frame();
    if (!canvasDragActive)
        storeInBetween(frame, layerIndex, *key);
    return *key;
}

// The pointer leads into the cache, or to the layer's own key when the budget refused the copy. Do
// not hold it across an invalidation or a change to the layer's keys.
const Frame* Director::ensureInBetween(int frame, int layerIndex) {
    auto cached = inBetweenCache.find({frame, layerIndex});
    if (cached != inBetweenCache.end())
        return &cached->second;
    const Frame* key = owningFullKey(layers, layerIndex, frame);
    if (!key)
        return nullptr;
    // In-betweens hold their key until the tween engine blends them.
    storeInBetween(frame, layerIndex, *key);
    cached = inBetweenCache.find({frame, layerIndex});
    return cached == inBetweenCache.end() ? key : &cached->second;
}

void Director::prebuildInBetweens(int first, int last) {
    // A canvas drag bypasses the cache, so there is nothing to build.
    if (canvasDragActive || layers.empty() || layers.front().frames.empty())
        return;
    const int total = getTotalFrames();
    if (total == 0)
        return;
    last = std::min(last, total - 1);
    first = std::max(first, 0);
    for (int layer = 0; layer < int(layers.size()); ++layer) {
        for (int frame = first; frame <= last; ++frame)
            ensureInBetween(frame, layer);
    }
}

void Director::storeInBetween(int totalFrame, int layerIndex, const Frame& frame) {
    const std::int64_t cost = frameCacheCost(frame);
    if (inBetweenCacheBytes + cost > inBetweenCacheBudget)
        return;
    const auto [entry, inserted] = inBetweenCache.try_emplace({totalFrame, layerIndex}, frame);
    // try_emplace leaves an existing entry as it was, so its cost comes off before the overwrite:
    // replacing 100 bytes with 130 raises the total by 30.
    if (!inserted) {
        inBetweenCacheBytes -= frameCacheCost(entry->second);
        entry->second = frame;
    }
    inBetweenCacheBytes += cost;
}

void Director::dropFrameCacheEntry(int totalFrame, int layerIndex) {
    const auto it = inBetweenCache.find({totalFrame, layerIndex});
    if (it != inBetweenCache.end()) {
        inBetweenCacheBytes =
            std::max<std::int64_t>(0, inBetweenCacheBytes - frameCacheCost(it->second));
        inBetweenCache.erase(it);
    }
    // Paths are sorted by frame, layer and a third number; starting at the smallest int finds the
    // first path of this frame and layer.
    auto path =
        outlinePathCache.lower_bound({totalFrame, layerIndex, std::numeric_limits<int>::min()});
    while (path != outlinePathCache.end() && std::get<0>(path->first) == totalFrame &&
           std::get<1>(path->first) == layerIndex)
        path = outlinePathCache.erase(path);
}

void Director::invalidateCaches() {
    // The byte count is reset together with the map, or storeInBetween would go on refusing frames
    // while the cache is empty.
    inBetweenCache.clear();
    inBetweenCacheBytes = 0;
    outlinePathCache.clear();
    figurePixmapCache.clear();
    groupFrameCache.clear();
    ++renderGeneration;
}

void Director::invalidateFrameCaches(int totalFrame) {
    if (layers.empty())
        return;
    groupFrameCache.clear();
    for (int i = 0; i < int(layers.size()); ++i) {
        const Layer& layer = layers[std::size_t(i)];
        const int key = findKeyInLayer(layer, totalFrame, true).key;
        if (key < 0)
            continue;
        // Every frame up to the next full key is cached as a copy of this key,
        // clip-only keys between included.
        const int next = nextFullKeyAfter(i, key);
        // With full keys 0 and 10 and a clip-only key 5, a change at frame 7 drops frames 0 to 9.
        // Behind the last full key, the range runs to the layer's last key, which may be
        // clip-only.
        const int last = next > key ? next - 1 : layer.frames.rbegin()->first;
        for (int frame = key; frame <= last; ++frame)
            dropFrameCacheEntry(frame, i);
    }
}

void Director::invalidateFramesCaches(const std::vector<int>& frames) {
    groupFrameCache.clear();
    for (const int frame : frames)
        invalidateFrameCaches(frame);
}

void Director::moveSelectedKeysTo(int targetIndex, bool record) {
    if (currentLayer < 0 || currentLayer >= int(layers.size()))
        return;
    auto& frames = layers[std::size_t(currentLayer)].frames;

    // The layer's keys stay where they are; their frames change places as in
    // the frame strip: the selected cells move as one block so that they start
    // at the target index, and the cells between shift over.
    std::vector<int> keys;
    std::vector<int> order;
    std::vector<int> block;
    for (const auto& [key, frame] : frames) {
        const bool selected =
            std::find(selectedFrames.begin(), selectedFrames.end(), key) != selectedFrames.end();
        (selected ? block : order).push_back(int(keys.size()));
        keys.push_back(key);
    }
    if (block.empty())
        return;
    const int source = block.front();
    const int count = int(block.size());
    const int target = std::clamp(targetIndex, 0, int(keys.size()));
    // The target counts positions before the move, so block members in front of it are subtracted.
    // With keys 0, 4, 8 and 12, the first two selected and target 3, before is 2, the block goes
    // in at position 1 and order becomes 2, 0, 1, 3.
    const int before =
        int(std::count_if(block.begin(), block.end(), [target](int i) { return i < target; }));
    order.insert(order.begin() + (target - before), block.begin(), block.end());

    // Everything is copied before anything is written back, since the same keys serve as sources
    // and destinations.
    std::vector<Frame> moved;
    std::vector<std::optional<QPixmap>> movedThumbnails;
    for (const int index : order) {
        moved.push_back(frames.at(keys[std::size_t(index)]));
        const auto thumbnail = thumbnails.find(keys[std::size_t(index)]);
        movedThumbnails.push_back(thumbnail == thumbnails.end()
                                      ? std::nullopt
                                      : std::optional<QPixmap>(thumbnail->second));
    }
    selectedFrames.clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int key = keys[i];
        frames[key] = std::move(moved[i]);
        // A frame without a thumbnail must erase the one at its new key, or the former frame's
        // picture would stay there.
        if (movedThumbnails[i])
            thumbnails[key] = *movedThumbnails[i];
        else
            thumbnails.erase(key);
        if (std::find(block.begin(), block.end(), order[i]) != block.end())
            selectedFrames.push_back(key);
    }
    invalidateCaches();
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);

    if (record) {
        Undo::instance()->addKeyMove(source, target, count, currentLayer);
        markModified();
        updateProperties();
    }
}

// Serves the first three layers. Action names count from 0 and icon files from 1, so action layer0
// shows layer1.png, or layer1disabled.png while its layer is hidden.
void Director::updateLayerButtons() {
    for (int i = 0; i < 3; ++i) {
        QAction* action = Commands::instance()->find(QStringLiteral("layer%1").arg(i));
        if (!action)
            continue;
        const bool exists = i < int(layers.size());
        if (exists) {
            const bool visible = layers[std::size_t(i)].visible;
            action->setIcon(
                QIcon(visible ? QStringLiteral(":/Resources/layer%1.png").arg(i + 1)
                              : QStringLiteral(":/Resources/layer%1disabled.png").arg(i + 1)));
        }
        action->setEnabled(exists);
        action->setVisible(exists);
    }
}

// Takes a key index, not a frame number. Scrolling uses the index of the key reached, because
// keyAtIndex may have clamped the argument: with keys 0, 5 and 12, index 9 scrolls to 2.
void Director::setFrame(int keyIndex, bool settled) {
    if (currentLayer < 0 || currentLayer >= int(layers.size()) ||
        layers[std::size_t(currentLayer)].frames.empty())
        return;
    const int key = keyAtIndex(currentLayer, keyIndex);
    currentKey = key;
    setPlayheadFrame(key, settled, false);
    if (frameViewer) {
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, key));
        frameViewer->update();
    }
    if (advancedTimeline)
        advancedTimeline->refresh();
}

void Director::setPlayRange(int start, int end) {
    playRangeStart = start;
    playRangeEnd = end;
}
