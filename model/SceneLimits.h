#pragma once

// The sides a scene may have: what the renderer can allocate, and the range
// the scene-size dialog offers.
namespace SceneLimits {
constexpr int minSide = 1;
constexpr int maxSide = 8192;
} // namespace SceneLimits
