#pragma once

#include "model/Figure.h"
#include "render/GroupWarp.h"

#include <array>
#include <cstdint>
#include <vector>

class Group;

// The mask in force when a clip scope opened, restored when it closes.
struct ClipMaskState {
    bool maskActive = false;
    unsigned int maskTexture = 0;
    int maskSerial = 0;
};

// A figure of a clip's content that waits for its clip instance's place in the
// outer figure's drawing order.
struct DeferredGroupFigure {
    Figure figure;
    GroupWarpData warp;
    bool placementFlag = false;
    bool previewFlag = false;
    bool secondFlag = false;
    bool fillOnlyMask = false;
    std::int64_t key = -1;
    double opacity = 255.0;
    std::array<double, 7> placementNumbers{};
    std::vector<std::array<double, 7>> placementRecords;
    // The clips being drawn when deferred: a clip that shows itself stops there.
    std::vector<int> clipChain;
    // The clip whose content the figure belongs to, at the frame it showed:
    // nested clip segments of the figure find their frames from it.
    const Group* clip = nullptr;
    int clipFrame = 0;
    int clipKeyOffset = 0;
    bool clipWarpActive = false;
};
