/*
 * Edits the scene's keyframe tracks: five maps from frame to key and two sets of marker frames.
 * Overloaded helpers treat maps and sets alike, so an operation on a whole frame is the same step
 * repeated per track, and a new track has to be added to each of these lists. Effect stacks need
 * more care, because they hold absolute frames of their own that must move along with their key.
 * The effect clips belong to no track and take part just in the emptiness test, clearing and
 * shifting.
 */
#include "model/PropKeyframes.h"

#include "model/CanvasDefaults.h"
#include "model/GlobalConstants.h"
#include "model/KeyFrameRemap.h"

#include <algorithm>

// The paint comes from the canvas fallback, so a key that `backgroundKeyAt` creates on access
// already has a background to show.
BackgroundKey::BackgroundKey()
    : paint(fallbackCanvasBackground()) {}

namespace {

template <typename Key>
void setOrErase(std::map<int, Key>& track, int frame, const std::optional<Key>& key) {
    // A missing key erases the old one instead of leaving it, which lets `setKeysAt` restore a
    // frame that had no key. An empty effect stack is still a value and is stored.
    if (key)
        track[frame] = *key;
    else
        track.erase(frame);
}

void setOrErase(std::set<int>& markers, int frame, bool on) {
    if (on)
        markers.insert(frame);
    else
        markers.erase(frame);
}

template <typename Key> std::optional<Key> keyAt(const std::map<int, Key>& track, int frame) {
    auto it = track.find(frame);
    return it == track.end() ? std::nullopt : std::optional<Key>(it->second);
}

template <typename Key> void copyKey(std::map<int, Key>& track, int from, int to) {
    auto it = track.find(from);
    // Without a source key the target keeps what it has; copying is not a way to clear a frame.
    if (it != track.end() && from != to)
        track[to] = it->second;
}

// The frame a key at `frame` moves to, or nullopt when it would go below 0.
std::optional<int> movedFrame(int frame, int fromFrame, int delta) {
    if (frame < fromFrame)
        return frame;
    // Added in 64 bits, so a large delta cannot overflow before the range test. A key beyond
    // `maxTotalFrame` is dropped as well; one exactly on it stays.
    const std::int64_t moved = std::int64_t(frame) + delta;
    return moved < 0 || moved > maxTotalFrame ? std::nullopt : std::optional<int>(int(moved));
}

// Keys are walked in ascending order, so every key before `fromFrame` is
// placed before any moved key can land on it and be replaced.
template <typename Key> void shiftTrack(std::map<int, Key>& track, int fromFrame, int delta) {
    if (delta == 0)
        return;
    std::map<int, Key> rebuilt;
    for (auto& [frame, key] : track) {
        // With keys at 2, 5 and 9, `fromFrame` 5 and delta -3, the key from 5 replaces the one at
        // 2 and the key from 9 lands on 6.
        if (const std::optional<int> to = movedFrame(frame, fromFrame, delta))
            rebuilt.insert_or_assign(*to, std::move(key));
    }
    track.swap(rebuilt);
}

void shiftTrack(std::set<int>& markers, int fromFrame, int delta) {
    if (delta == 0)
        return;
    std::set<int> rebuilt;
    for (int frame : markers) {
        // Markers carry no data, so two that meet on one frame simply become one.
        if (const std::optional<int> to = movedFrame(frame, fromFrame, delta))
            rebuilt.insert(*to);
    }
    markers.swap(rebuilt);
}

int shiftedAtLeastZero(int frame, int delta) {
    // Clamps where `movedFrame` drops: an emitter frame 5 moved by -8 becomes 0, since the effect
    // itself must survive.
    return int(std::clamp<std::int64_t>(std::int64_t(frame) + delta, 0, maxTotalFrame));
}

template <typename EmitterKey> void shiftEmitterKeys(std::vector<EmitterKey>& keys, int delta) {
    remapKeyFrames(keys, [delta](int frame) { return shiftedAtLeastZero(frame, delta); });
}

} // namespace

// Effect clips are not looked at, so a frame in the middle of a clip can still count as having no
// key.
bool PropKeyframes::hasAnyKeyAt(int frame) const {
    return cameraKeys.count(frame) || soundKeys.count(frame) || backgroundKeys.count(frame) ||
           sceneFxKeys.count(frame) || windKeys.count(frame) || physicsStartMarkers.count(frame) ||
           physicsEndMarkers.count(frame);
}

void PropKeyframes::removeKeysAt(int frame) {
    cameraKeys.erase(frame);
    soundKeys.erase(frame);
    backgroundKeys.erase(frame);
    sceneFxKeys.erase(frame);
    windKeys.erase(frame);
    physicsStartMarkers.erase(frame);
    physicsEndMarkers.erase(frame);
}

PropKeyframeFrameSnapshot PropKeyframes::keysAt(int frame) const {
    PropKeyframeFrameSnapshot snapshot;
    snapshot.camera = keyAt(cameraKeys, frame);
    snapshot.sound = keyAt(soundKeys, frame);
    snapshot.background = keyAt(backgroundKeys, frame);
    snapshot.sceneFx = keyAt(sceneFxKeys, frame);
    snapshot.wind = keyAt(windKeys, frame);
    snapshot.physicsStart = physicsStartMarkers.count(frame) > 0;
    snapshot.physicsEnd = physicsEndMarkers.count(frame) > 0;
    return snapshot;
}

void PropKeyframes::setKeysAt(int frame, const PropKeyframeFrameSnapshot& snapshot) {
    setOrErase(cameraKeys, frame, snapshot.camera);
    setOrErase(soundKeys, frame, snapshot.sound);
    setOrErase(backgroundKeys, frame, snapshot.background);
    setOrErase(sceneFxKeys, frame, snapshot.sceneFx);
    setOrErase(windKeys, frame, snapshot.wind);
    setOrErase(physicsStartMarkers, frame, snapshot.physicsStart);
    setOrErase(physicsEndMarkers, frame, snapshot.physicsEnd);
}

void PropKeyframes::copyCameraKey(int from, int to) {
    copyKey(cameraKeys, from, to);
}

void PropKeyframes::copyBackgroundKey(int from, int to) {
    copyKey(backgroundKeys, from, to);
}

void PropKeyframes::copyWindKey(int from, int to) {
    copyKey(windKeys, from, to);
}

void PropKeyframes::copyFxKey(int from, int to) {
    auto it = sceneFxKeys.find(from);
    if (it == sceneFxKeys.end())
        return;
    // Works on a copy, so the source key keeps its timing. For a key copied from 10 to 25, an
    // emitter that starts at 12 starts at 27 in the copy.
    std::vector<SceneFx> stack = it->second;
    shiftSceneFxTiming(stack, to - from);
    sceneFxKeys[to] = std::move(stack);
}

std::set<int> PropKeyframes::keyedFrames() const {
    std::set<int> frames(physicsStartMarkers);
    frames.insert(physicsEndMarkers.begin(), physicsEndMarkers.end());
    auto addKeys = [&frames](const auto& track) {
        for (const auto& entry : track)
            frames.insert(entry.first);
    };
    addKeys(cameraKeys);
    addKeys(soundKeys);
    addKeys(backgroundKeys);
    addKeys(sceneFxKeys);
    addKeys(windKeys);
    return frames;
}

// Clips count here although `keyedFrames` leaves them out: a scene with nothing but clips has no
// keyed frames, yet is not empty.
bool PropKeyframes::isEmpty() const {
    return cameraKeys.empty() && soundKeys.empty() && backgroundKeys.empty() &&
           sceneFxKeys.empty() && windKeys.empty() && physicsStartMarkers.empty() &&
           physicsEndMarkers.empty() && sceneFxClips.empty();
}

void PropKeyframes::clear() {
    cameraKeys.clear();
    soundKeys.clear();
    backgroundKeys.clear();
    sceneFxKeys.clear();
    windKeys.clear();
    physicsStartMarkers.clear();
    physicsEndMarkers.clear();
    sceneFxClips.clear();
    // Ids can start over because no clip is left that could share one.
    nextSceneFxClipId = 1;
}

void PropKeyframes::shiftFrames(int fromFrame, int delta) {
    shiftTrack(cameraKeys, fromFrame, delta);
    shiftTrack(soundKeys, fromFrame, delta);
    shiftTrack(backgroundKeys, fromFrame, delta);
    if (delta != 0) {
        // The stacks' inner timing must move before the track does, while the keys still sit on
        // their old frames. With `fromFrame` 15 and delta -10, a key at 20 ends up at 10, where
        // `lower_bound(15)` would no longer find it.
        for (auto it = sceneFxKeys.lower_bound(fromFrame); it != sceneFxKeys.end(); ++it)
            shiftSceneFxTiming(it->second, delta);
    }
    shiftTrack(sceneFxKeys, fromFrame, delta);
    shiftTrack(windKeys, fromFrame, delta);
    shiftTrack(physicsStartMarkers, fromFrame, delta);
    shiftTrack(physicsEndMarkers, fromFrame, delta);
    for (FxClip& clip : sceneFxClips)
        clip.shiftFrames(fromFrame, delta);
}

void shiftSceneFxTiming(std::vector<SceneFx>& stack, int delta) {
    if (delta == 0)
        return;
    for (SceneFx& fx : stack) {
        if (!isEmitterFx(fx))
            continue;
        // Both old values are read first, because the test for an open end below needs the start
        // as it was before the shift.
        const int start = fx.particleStartFrame;
        const int end = fx.particleEndFrame;
        // Start 5 and end 20 moved by -10 become 0 and 10; start 2 and end 6 both become 0, as the
        // end is held at the new start.
        fx.particleStartFrame = shiftedAtLeastZero(start, delta);
        // An end before the start (such as -1) means open-ended and stays.
        if (end >= start)
            fx.particleEndFrame = std::max(end + delta, fx.particleStartFrame);
        shiftEmitterKeys(fx.emitterMotion, delta);
        shiftEmitterKeys(fx.emitterSize, delta);
        shiftEmitterKeys(fx.emitterArea, delta);
    }
}
