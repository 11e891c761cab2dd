#pragma once

// GLSL the effect and scene-effect fragments both use, written once: the luma
// weights, the hashes behind dithering, grain and noise, and the texture
// coordinate of a pixelated picture.
namespace RenderShaders {

inline constexpr const char* fragmentHelpers = R"(
const vec3 LUMA = vec3(0.299, 0.587, 0.114);
float sineHash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}
float noiseHash3(vec3 p)
{
    p = fract(p * 0.1031);
    p += dot(p, p.yzx + 33.33);
    return fract((p.x + p.y) * p.z);
}
// The centre of the cell of size texels that holds u; u itself for a size
// up to 1.
vec2 pixelateCoord(vec2 u, float size, vec2 texel)
{
    if (size > 1.001) {
        vec2 cell = max(size, 1.0) * texel;
        return clamp((floor(u / cell) + 0.5) * cell, 0.0, 1.0);
    }
    return u;
}
)";

} // namespace RenderShaders
