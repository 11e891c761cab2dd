#pragma once

// GLSL pieces that the canvas renderer pastes into its programs after its own
// #version line. The group-warp and ink-placement texts belong in vertex shaders
// (or wherever points are mapped); the slab text uses discard and so belongs in
// fragment shaders; the gradient text works in either.
const char* groupWarpShaderSource150();
const char* groupWarpShaderSource120();
const char* groupWarpSlabShaderSource();
const char* gradientShaderSource();
const char* inkPlacementShaderSource150();
const char* inkPlacementShaderSource120();
