/*
 * Extends the layers with copied keys and records key edits for undo. appendKeysThrough returns
 * the indices of the layers it changed, the same kind of set recordLayerKeyEdits takes along with
 * layer lists from before and after.
 */
#include "core/frames/TimelineGrowth.h"

#include "core/Hub.h"
#include "core/Undo.h"

std::set<int> appendKeysThrough(Hub& hub, int first, int last) {
    std::set<int> grown;
    if (!hub.isValidLayer(hub.currentLayer))
        return grown;
    const Layer& current = hub.layers[std::size_t(hub.currentLayer)];
    // For an empty layer, -1 makes growth start no earlier than frame 0.
    const int currentLast = current.frames.empty() ? -1 : current.frames.rbegin()->first;
    const int tween = hub.defaultInterpolation();
    // With a last key of 9, first 7 and last 12, the keys 10, 11 and 12 are added.
    for (int at = std::max(first, currentLast + 1); at <= last; ++at) {
        for (std::size_t i = 0; i < hub.layers.size(); ++i) {
            Layer& layer = hub.layers[i];
            // Empty layers have nothing to copy, and existing keys must not be overwritten.
            if (layer.frames.empty() || layer.frames.contains(at))
                continue;
            Frame copy = layer.frames.rbegin()->second;
            copy.tweenType = tween;
            layer.frames[at] = std::move(copy);
            grown.insert(int(i));
        }
    }
    return grown;
}

void recordLayerKeyEdits(const std::vector<Layer>& before, const std::vector<Layer>& after,
                         const std::set<int>& changed) {
    Undo* undo = Undo::instance();
    const auto keysOf = [](const Layer& layer, std::vector<int>& keys, std::vector<Frame>& frames) {
        for (const auto& [key, frame] : layer.frames) {
            keys.push_back(key);
            frames.push_back(frame);
        }
    };
    std::size_t n = 0;
    for (const int i : changed) {
        if (i < 0 || std::size_t(i) >= before.size() || std::size_t(i) >= after.size())
            continue;
        std::vector<int> keysBefore, keysAfter;
        std::vector<Frame> framesBefore, framesAfter;
        keysOf(before[std::size_t(i)], keysBefore, framesBefore);
        keysOf(after[std::size_t(i)], keysAfter, framesAfter);
        undo->addTimelineEdit(keysBefore, framesBefore, keysAfter, framesAfter, i, {}, {}, false,
                              {}, {}, {}, {}, {}, {}, false);
        // Three layers get LinkFirst, LinkInside and LinkLast; a single one needs no link.
        if (changed.size() > 1)
            undo->setTopEntryMode(n == 0                    ? LinkFirst
                                  : n + 1 == changed.size() ? LinkLast
                                                            : LinkInside);
        ++n;
    }
}
