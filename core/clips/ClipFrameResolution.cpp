// Which clip frame a clip segment, or which image an image segment, shows
// at a layer's frame.
#include "core/clips/ClipFrameResolution.h"

#include "core/Hub.h"
#include "core/MotionServices.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <iterator>

namespace {

// Works out which clip frame or image a segment shows from the key that decides it and, where that
// key keeps playing, by counting back through the layer's earlier keys. getGroupFrameIndex and
// resolveImageIndexAt ask the live motion drive first, then share resolveShown, telling it through
// Shown and a counting function which kind is meant. getGroupFrameBlend falls back on
// getGroupFrameIndex and can return a fraction between two fixed frames. The layers are only read;
// playback fills the hub's memo of clip frames.
const Segment* segmentIn(const Frame& frame, int figureId, int segmentId) {
    const Figure* figure = frame.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    return index < 0 ? nullptr : &figure->segments[std::size_t(index)];
}

// What a kind of segment shows: a clip or an image group.
struct Shown {
    bool image = false;
    // A source of -1 means the segment shows nothing of this kind; playedOn compares sources to
    // see where the segment switched clip or image group.
    int sourceOf(const Segment& segment) const {
        return image ? segment.imageGroupId : segment.segGroupId;
    }
    // A clip-only-change entry's value, NotRecorded when it leaves it alone.
    int entryValue(const ClipChange& change) const {
        return image ? change.imageIndex : change.groupFrame;
    }
    int segmentValue(const Segment& segment) const {
        return image ? segment.imageIndex : segment.segGroupFrame;
    }
};

// The value a key stores for the segment; -1 (keep playing) without one.
int storedValue(const Frame& key, int figureId, int segmentId, Shown shown) {
    // A clip-only key is read through its change entries; a missing entry and NotRecorded both
    // come out as -1, so playing runs on across such a key.
    if (key.clipOnlyChange) {
        const ClipChange* change = key.clipChangeFor(figureId, segmentId);
        const int value = change ? shown.entryValue(*change) : ClipChange::NotRecorded;
        return value == ClipChange::NotRecorded ? -1 : value;
    }
    const Segment* segment = segmentIn(key, figureId, segmentId);
    return segment ? shown.segmentValue(*segment) : -1;
}

// Counts back from a keep-playing key to where the clip started: a key
// holding a fixed value, the key after one where the segment showed
// something else, or the layer's first key.
int playedOn(const Layer& layer, int key, int offset, int figureId, int segmentId, int source,
             int count, Shown shown) {
    int elapsed = offset;
    int start = 0;
    const auto at = layer.frames.find(key);
    // The reverse iterator starts at the key before this one. With 8 frames, key 10 holding 3, key
    // 20 playing on and offset 4, elapsed is 4 + 10 = 14 and (3 + 14) % 8 gives frame 1.
    for (auto it = std::make_reverse_iterator(at); it != layer.frames.rend(); ++it) {
        const Frame& earlier = it->second;
        // Clip-only keys skip this test, as the source is read from full keys. Breaking before the
        // gap is added makes the count start at the key after the one that differs.
        if (!earlier.clipOnlyChange) {
            const Segment* segment = segmentIn(earlier, figureId, segmentId);
            if (!segment || shown.sourceOf(*segment) != source)
                break;
        }
        elapsed += it.base()->first - it->first;
        const int value = storedValue(earlier, figureId, segmentId, shown);
        if (value < 0)
            continue;
        start = value < count ? value : 0;
        break;
    }
    // Adding count before the second remainder keeps the result within 0 to count - 1 even for a
    // negative sum: -3 with 8 frames gives 5.
    return ((start + elapsed) % count + count) % count;
}

// The shared steps of the clip and image answers after the live override.
// count gives the number of clip frames or images of a source (<= 0: none).
template <typename Count>
int resolveShown(const Hub& hub, int key, int offset, int layerIndex, int figureId, int segmentId,
                 Shown shown, Count countOf) {
    if (!hub.isValidLayer(layerIndex))
        return -1;
    const Layer& layer = hub.layers[std::size_t(layerIndex)];
    const auto at = layer.frames.find(key);
    if (at == layer.frames.end())
        return -1;
    const int decider =
        hub.clipChanges().seekClipChangeFrame(key, layerIndex, figureId, segmentId, shown.image);
    if (decider < 0)
        return -1;
    // The frame asked for stays the same when the work moves to the deciding key: key 20 with
    // offset 3 and decider 12 becomes key 12 with offset 11, still frame 23.
    if (decider != key)
        return resolveShown(hub, decider, key + offset - decider, layerIndex, figureId, segmentId,
                            shown, countOf);
    // The source comes from a full key, while the stored value below still comes from the key
    // itself.
    const int full =
        at->second.clipOnlyChange ? hub.frames().previousFullKeyAt(layerIndex, key) : key;
    const auto fullKey = layer.frames.find(full);
    const Segment* segment =
        fullKey == layer.frames.end() ? nullptr : segmentIn(fullKey->second, figureId, segmentId);
    if (!segment || shown.sourceOf(*segment) == -1)
        return -1;
    const int source = shown.sourceOf(*segment);
    const int count = countOf(source);
    if (count <= 0)
        return -1;
    if (count == 1)
        return 0;
    const GroupFrameCache::MemoKey memoKey{key, offset, layerIndex, figureId, segmentId};
    // The memo key does not say whether a clip or an image is meant, so only clip frames go in;
    // sharing it would mix the two answers.
    const bool memoised = !shown.image && hub.playback().playing;
    if (memoised) {
        if (const auto known = hub.groupFrameCache.memoised(memoKey))
            return *known;
    }
    const int value = storedValue(at->second, figureId, segmentId, shown);
    int result = 0;
    // A value past the end reads as 0, -1 counts on from earlier keys, and other negative values
    // give no answer.
    if (value >= 0)
        result = value < count ? value : 0;
    else if (value != -1)
        return -1;
    else
        result = playedOn(layer, key, offset, figureId, segmentId, source, count, shown);
    if (memoised)
        hub.groupFrameCache.memoise(memoKey, result);
    return result;
}

// 0 for a missing clip, which resolveShown turns into -1.
int clipFrameCount(const Hub& hub, int clipId) {
    const int index = hub.clips().getGroupIndex(clipId);
    return index < 0 ? 0 : hub.groups[std::size_t(index)].frameCount();
}

} // namespace

int getGroupFrameIndex(const Hub& hub, int key, int offset, int layerIndex, int figureId,
                       int segmentId, int liveFrame) {
    int live = 0;
    if (liveFrame >= 0 &&
        motionServices().liveImageIndexFor(layerIndex, liveFrame, figureId, segmentId, live))
        return live;
    return resolveShown(hub, key, offset, layerIndex, figureId, segmentId, Shown{false},
                        [&hub](int clipId) { return clipFrameCount(hub, clipId); });
}

int resolveImageIndexAt(const Hub& hub, int key, int offset, int layerIndex, int figureId,
                        int segmentId, int liveFrame) {
    int live = 0;
    if (liveFrame >= 0 &&
        motionServices().liveImageIndexFor(layerIndex, liveFrame, figureId, segmentId, live))
        return live;
    // The drive is asked again at the frame itself, so a live index wins here even when the caller
    // passed no liveFrame.
    if (motionServices().liveImageIndexFor(layerIndex, key + offset, figureId, segmentId, live))
        return live;
    return resolveShown(hub, key, offset, layerIndex, figureId, segmentId, Shown{true},
                        [&hub](int groupId) {
                            const ImageGroup* group = findImageGroup(hub.imageGroups, groupId);
                            return group ? int(group->imageIds.size()) : 0;
                        });
}

double getGroupFrameBlend(const Hub& hub, int key, int offset, int layerIndex, int figureId,
                          int segmentId) {
    const int at = key + offset;
    int live = 0;
    if (motionServices().liveImageIndexFor(layerIndex, at, figureId, segmentId, live))
        return live;
    const int fixed = getGroupFrameIndex(hub, key, offset, layerIndex, figureId, segmentId);
    if (!hub.isValidLayer(layerIndex))
        return fixed;
    const auto& frames = hub.layers[std::size_t(layerIndex)].frames;
    const auto owner = frames.find(key);
    if (owner == frames.end())
        return fixed;
    const int full =
        owner->second.clipOnlyChange ? hub.frames().previousFullKeyAt(layerIndex, key) : key;
    const auto fullKey = frames.find(full);
    if (fullKey == frames.end() || fullKey->second.clipOnlyChange)
        return fixed;
    const Segment* segment = segmentIn(fullKey->second, figureId, segmentId);
    if (!segment || !segment->blendGroupFrames)
        return fixed;

    // The last key at or before the frame and the first after it that hold
    // a fixed clip frame.
    int previousKey = -1, previousValue = -1, nextKey = -1, nextValue = -1;
    for (const auto& [frame, content] : frames) {
        const int value = storedValue(content, figureId, segmentId, Shown{false});
        if (value < 0)
            continue;
        // Keys run in ascending order, so the previous key is overwritten up to the last one at or
        // before the frame, and the first one after it ends the search.
        if (frame <= at) {
            previousKey = frame;
            previousValue = value;
        } else {
            nextKey = frame;
            nextValue = value;
            break;
        }
    }
    // Blending needs a fixed value on both sides; on the previous key itself its own value stands.
    if (previousKey < 0 || nextKey < 0 || previousKey == at)
        return fixed;
    const int governing = frames.at(previousKey).clipOnlyChange
                              ? hub.frames().previousFullKeyAt(layerIndex, previousKey)
                              : previousKey;
    int type = 0;
    int step = 1;
    if (const auto g = frames.find(governing); g != frames.end() && !g->second.clipOnlyChange) {
        type = g->second.tweenType;
        step = g->second.tweenStepAmount;
    }
    // The key gap stands where a tween's in-between count stands, so the
    // progress divides by gap + 1: stored scenes have always played so.
    const double progress =
        FrameService::getTweenProgress(nextKey - previousKey, at - previousKey, type, step);
    // At least 1, so that the upper bound of the clamp below cannot fall under 0.
    const int count = std::max(clipFrameCount(hub, segment->segGroupId), 1);
    // Going from 2 to 6 at progress 0.5 gives 4.0; a clip of 4 frames holds that at 3.0.
    return std::clamp(previousValue + progress * (nextValue - previousValue), 0.0,
                      double(count - 1));
}
