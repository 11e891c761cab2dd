#pragma once

#include <vector>

// At most this many samples of one warp level go to the GPU.
constexpr int maxWarpSpineSamples = 1024;

// The source indices of a level's uploaded samples: all n up to the limit,
// else the limit spread evenly from the first sample to the last.
std::vector<int> warpSpineSampleIndices(int n);
