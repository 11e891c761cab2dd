#pragma once

#include "model/Frame.h"

#include <cstdint>
#include <vector>

// A layer's keys and copies of their frames in ascending key order, taken
// before a key edit so that one undo step can put the whole layer back.
struct LayerKeysSnapshot {
    std::vector<int> keys;
    std::vector<Frame> frames;
};

// The before-state of a step-amount drag, kept between the calls of one drag.
// It belongs to one layer of one document: a later call on another layer, or
// after a new or opened scene, drops it instead of using a stranger's state.
struct StepDragSnapshot {
    LayerKeysSnapshot before;
    int layerIndex = -1;
    std::uint64_t documentGeneration = 0;
    bool pending = false;
};
