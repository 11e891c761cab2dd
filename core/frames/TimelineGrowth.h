#pragma once

#include "model/Layer.h"

#include <set>
#include <vector>

class Hub;

// Content placed on keys past the current layer's last key gets them: every
// frame of first .. last beyond that key becomes a key of every layer that
// holds keys, a copy of the layer's last key with the default tween. The
// layers that received keys.
std::set<int> appendKeysThrough(Hub& hub, int first, int last);

// One undo step that puts every listed layer back to its keys in `before`:
// one timeline edit per layer, linked into a group.
void recordLayerKeyEdits(const std::vector<Layer>& before, const std::vector<Layer>& after,
                         const std::set<int>& changed);
