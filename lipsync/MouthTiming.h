#pragma once

#include "model/MouthLook.h"

#include <utility>
#include <vector>

// The mouth shown on each frame of [start, end) of a generated lip sync,
// from the timed poses (frame, pose) in frame order, the first at or before
// start. Timing 1 gives each change of shape one halfway frame; timing 2 or
// 3 holds every shown shape that many frames, showing a recent shape late
// rather than dropping it and skipping one already over. Timing is held to 1..3.
std::vector<CartoonMouth> mouthPosesByFrame(const std::vector<std::pair<int, CartoonMouth>>& timed,
                                            int start, int end, int timing);
