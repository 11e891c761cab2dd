/*
 * Finds the key that owns a frame, or the one exactly on it, by ordered search in a layer's key
 * map, and answers bad indices and missing keys with an empty result.
 */
#include "core/frames/KeyLookup.h"

#include "model/Layer.h"

#include <iterator>
#include <utility>

KeyPosition findKeyInLayer(const Layer& layer, int totalFrame, bool skipClipOnly) {
    const auto& frames = layer.frames;
    if (frames.empty() || totalFrame < 0 || totalFrame > frames.rbegin()->first ||
        frames.begin()->first != 0)
        return {};
    // The first key is 0, so some key is at or before the frame.
    const auto owner = std::prev(frames.upper_bound(totalFrame));
    if (skipClipOnly && owner->second.clipOnlyChange) {
        // The reverse walk starts one key before the owner. With full keys 0, 4 and 10 and a
        // clip-only key 7, frame 8 gives key 4 and offset 4. If no full key is found, the owner
        // itself is returned.
        for (auto it = std::make_reverse_iterator(owner); it != frames.rend(); ++it) {
            if (!it->second.clipOnlyChange)
                return {it->first, totalFrame - it->first};
        }
    }
    return {owner->first, totalFrame - owner->first};
}

const Frame* keyAt(const std::vector<Layer>& layers, int layerIndex, int frame) {
    if (layerIndex < 0 || layerIndex >= int(layers.size()))
        return nullptr;
    const auto& frames = layers[std::size_t(layerIndex)].frames;
    const auto key = frames.find(frame);
    return key == frames.end() ? nullptr : &key->second;
}

Frame* keyAt(std::vector<Layer>& layers, int layerIndex, int frame) {
    return const_cast<Frame*>(keyAt(std::as_const(layers), layerIndex, frame));
}
