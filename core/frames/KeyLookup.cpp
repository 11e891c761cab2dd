#include "core/frames/KeyLookup.h"

#include "model/Layer.h"

#include <utility>

KeyPosition findKeyInLayer(const Layer& layer, int totalFrame, bool skipClipOnly) {
    const auto& frames = layer.frames;
    if (frames.empty() || totalFrame > frames.rbegin()->first || frames.begin()->first != 0)
        return {};
    if (totalFrame == 0)
        return {0, 0};
    int candidate = -1;
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        const int key = it->first;
        const auto next = std::next(it);
        const int span = next == frames.end() ? 0 : std::max(next->first - key - 1, 0);
        if (totalFrame >= key && totalFrame <= key + span) {
            if (skipClipOnly && it->second.clipOnlyChange && candidate >= 0)
                return {candidate, totalFrame - candidate};
            return {key, totalFrame - key};
        }
        if (!skipClipOnly || !it->second.clipOnlyChange)
            candidate = key;
    }
    return {};
}

int tweenFrameCount(const Layer& layer, int key) {
    const auto it = layer.frames.find(key);
    if (it == layer.frames.end())
        return 0;
    const auto next = std::next(it);
    return next == layer.frames.end() ? 0 : std::max(next->first - key - 1, 0);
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
