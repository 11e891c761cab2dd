#pragma once

#include "lipsync/MouthLook.h"

#include <array>

// How one figure follows live motion. A fresh binding belongs to no figure
// and holds the preset look of every mouth style.
struct MotionBinding {
    MotionBinding();

    int figureId = -1;
    // Entry s: the look of mouth style s.
    std::array<MouthLook, 11> mouthLooks;
};
