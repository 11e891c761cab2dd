#pragma once

#include <vector>

class Frame;
class Layer;

// The key that owns a total frame and the frame's offset into its tween;
// both -1 when no key owns the frame.
struct KeyPosition {
    int key = -1;
    int offset = -1;

    friend bool operator==(const KeyPosition&, const KeyPosition&) = default;
};

// The owning key of a total frame in one layer. A layer is addressable only
// while its first key is 0, and a frame after the last key belongs to no key.
// With skipClipOnly, clip-only-change keys never own a frame: it goes to the
// last full key before them.
KeyPosition findKeyInLayer(const Layer& layer, int totalFrame, bool skipClipOnly);

// The key exactly at a frame of a layer; null when the layer or the key is
// missing.
const Frame* keyAt(const std::vector<Layer>& layers, int layerIndex, int frame);
Frame* keyAt(std::vector<Layer>& layers, int layerIndex, int frame);
