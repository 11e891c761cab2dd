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

// Where the canvas's drawing stands in the clips it draws: the placements of
// the clip content being drawn (seven doubles each), the ids of the clips
// around it, outermost first, and the clip whose content it is, at the frame
// it shows; null at the top level.
struct ClipDrawContext {
    bool insideClip = false;
    bool clipWarpActive = false;
    std::array<double, 7> clipTransform{};
    std::vector<std::array<double, 7>> parentClipTransforms;
    std::vector<int> nestedClipIds;
    const Group* clip = nullptr;
    int clipFrame = 0;
    int clipKeyOffset = 0;
};

// A figure of a clip's content that waits for its clip instance's place in the
// outer figure's drawing order.
struct DeferredGroupFigure {
    Figure figure;
    GroupWarpData warp;
    bool previewFlag = false;
    bool secondFlag = false;
    bool fillOnlyMask = false;
    std::int64_t key = -1;
    double opacity = 255.0;
    // The clips being drawn when deferred (a clip that shows itself stops
    // there), and the clip whose content the figure belongs to: nested clip
    // segments of the figure find their frames from it.
    ClipDrawContext context;
};
