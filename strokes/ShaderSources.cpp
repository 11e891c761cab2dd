/*
 * Holds the GLSL text for bending drawing points along a warp spine, cutting the result to a slab,
 * colouring by gradient and placing ink. The fragments have no version line and no main, so they
 * are meant to be built into a larger shader. The group warp is joined from pieces on first use,
 * in a 150 and a 120 variant that differ in how they read the spine texture and convert angles,
 * while the mapping between is shared. The other getters return their constant directly. Uniform
 * names are the contract with the code that sets them.
 */
#include "strokes/ShaderSources.h"

#include <QByteArray>

namespace {

// The taper profile through S at 0, M at 0.5 and E at 1 with zero slope at 0,
// shared by the group warp and the ink placement. Expects s, m, e and u.
#define VEXLORA_TAPER_POLYNOMIAL                                                                   \
    "    float c = 16.0 * m - 11.0 * s - 5.0 * e;\n"                                               \
    "    float b = 14.0 * e + 18.0 * s - 32.0 * m;\n"                                              \
    "    float a = (e - s) - b - c;\n"                                                             \
    "    return ((a * u + b) * u + c) * u * u + s;\n"

// As mapGroupWarpFrame reads them, A holds the source origin and the along axis, and B the across
// axis, the source length and the length used past the spine ends. C holds the across scale, the
// size factor and the first two taper values. D holds the last taper value, the start fraction and
// the across and along flips. E holds the spine offset, the sample count, the placement-only flag
// and the placement flag. The array size 3 has to match that function's loop bound.
constexpr const char* warpDeclarations = R"(
uniform int uWarpActive;
uniform int uWarpLayerCount;
uniform vec4 uWarpLayerA[3];
uniform vec4 uWarpLayerB[3];
uniform vec4 uWarpLayerC[3];
uniform vec4 uWarpLayerD[3];
uniform vec4 uWarpLayerE[3];
uniform vec4 uWarpPlaceA[3];
uniform vec4 uWarpPlaceB[3];
uniform sampler2D uWarpSpineTex;
)";

// Needed by the 120 fetch alone, because texture2D takes coordinates from 0 to 1 instead of texel
// numbers.
constexpr const char* warpTextureSize120 = R"(uniform vec2 uWarpSpineTexSize;
)";

// Spine sample i fills two neighbouring texels of row 0. Texel 2i has the point and tangent, and
// texel 2i + 1 the normal and the sample's fraction along the spine. texelFetch reads them without
// filtering.
constexpr const char* warpSpineFetch150 = R"(
vec4 groupWarpFetchSpineA(int i)
{
    return texelFetch(uWarpSpineTex, ivec2(2 * i, 0), 0);
}

vec4 groupWarpFetchSpineB(int i)
{
    return texelFetch(uWarpSpineTex, ivec2(2 * i + 1, 0), 0);
}
)";

// Same texel layout, addressed at texel centres so that linear filtering would not mix neighbours.
// In a texture 8 wide, sample 1 is read at 2.5 / 8 and 3.5 / 8.
constexpr const char* warpSpineFetch120 = R"(
vec4 groupWarpFetchSpineA(int i)
{
    return texture2D(uWarpSpineTex, vec2((float(2 * i) + 0.5) / uWarpSpineTexSize.x,
                                         0.5 / uWarpSpineTexSize.y));
}

vec4 groupWarpFetchSpineB(int i)
{
    return texture2D(uWarpSpineTex, vec2((float(2 * i) + 1.5) / uWarpSpineTexSize.x,
                                         0.5 / uWarpSpineTexSize.y));
}
)";

// Each layer maps the result of the one before and multiplies its scale into the taper. With
// source length 100 and start fraction 0.2, a point 25 along gets fraction 0.2 + 0.25 * 0.8 = 0.4.
// The spine search halves its range up to 12 times, enough for 4097 samples, and needs fractions
// in ascending order. A layer with fewer than 2 samples or no length leaves the point alone. The
// reported fraction and tangent come from layer 0 only and stay at 0 and (1, 0) if it is skipped
// or merely places.
constexpr const char* warpFunctions = R"(
float groupWarpTaperFactor(float s, float m, float e, float t)
{
    if (s == 1.0 && m == 1.0 && e == 1.0)
        return 1.0;
    float u = clamp(t, 0.0, 1.0);
)" VEXLORA_TAPER_POLYNOMIAL R"(}

vec2 groupWarpNormalizeTangent(vec2 v)
{
    float lengthSquared = dot(v, v);
    if (lengthSquared <= 0.000001)
        return vec2(1.0, 0.0);
    return v / sqrt(lengthSquared);
}

void groupWarpSampleSpineAtFraction(int offset, int count, float targetLength, float f,
                                    out vec2 point, out vec2 tangent, out vec2 normal)
{
    if (f <= 0.0 || f >= 1.0 || count < 2) {
        // Beyond an end the spine continues straight along its end tangent.
        int index = (f >= 1.0 && count >= 2) ? offset + count - 1 : offset;
        float beyond = (f >= 1.0) ? f - 1.0 : min(f, 0.0);
        vec4 a = groupWarpFetchSpineA(index);
        vec4 b = groupWarpFetchSpineB(index);
        point = a.xy + a.zw * (beyond * targetLength);
        tangent = groupWarpNormalizeTangent(a.zw);
        normal = groupWarpNormalizeTangent(b.xy);
        return;
    }
    int lo = 0;
    int hi = count - 1;
    for (int step = 0; step < 12; ++step) {
        if (hi - lo <= 1)
            break;
        int mid = (lo + hi) / 2;
        if (groupWarpFetchSpineB(offset + mid).z < f)
            lo = mid;
        else
            hi = mid;
    }
    int i = offset + hi;
    vec4 a0 = groupWarpFetchSpineA(i - 1);
    vec4 b0 = groupWarpFetchSpineB(i - 1);
    vec4 a1 = groupWarpFetchSpineA(i);
    vec4 b1 = groupWarpFetchSpineB(i);
    float span = b1.z - b0.z;
    float local = span <= 0.000001 ? 1.0 : (f - b0.z) / span;
    point = mix(a0.xy, a1.xy, local);
    tangent = groupWarpNormalizeTangent(mix(a0.zw, a1.zw, local));
    normal = groupWarpNormalizeTangent(mix(b0.xy, b1.xy, local));
}

struct GroupWarpFrame {
    vec2 pos;
    vec2 tangent;
    float taper;
    float fraction;
};

GroupWarpFrame mapGroupWarpFrame(vec2 point)
{
    GroupWarpFrame frame;
    frame.pos = point;
    frame.tangent = vec2(1.0, 0.0);
    frame.taper = 1.0;
    frame.fraction = 0.0;
    if (uWarpActive == 0)
        return frame;
    float scale = 1.0;
    for (int layer = 0; layer < 3; ++layer) {
        if (layer >= uWarpLayerCount)
            break;
        vec4 la = uWarpLayerA[layer];
        vec4 lb = uWarpLayerB[layer];
        vec4 lc = uWarpLayerC[layer];
        vec4 ld = uWarpLayerD[layer];
        vec4 le = uWarpLayerE[layer];
        vec4 placeA = uWarpPlaceA[layer];
        vec4 placeB = uWarpPlaceB[layer];
        vec2 p = frame.pos;
        if (le.w > 0.5)
            p = vec2(placeA.x * p.x + placeA.y * p.y + placeA.z,
                     placeB.x * p.x + placeB.y * p.y + placeB.z);
        if (le.z > 0.5) {
            frame.pos = p;
            scale *= sqrt(abs(placeA.x * placeB.y - placeA.y * placeB.x));
            continue;
        }
        int offset = int(le.x + 0.5);
        int count = int(le.y + 0.5);
        if (count < 2 || lb.z <= 0.000001)
            continue;
        vec2 d = p - la.xy;
        float along = dot(d, la.zw);
        float across = dot(d, lb.xy);
        if (ld.w > 0.5)
            along = lb.z - along;
        if (ld.z > 0.5)
            across = -across;
        float f = ld.y + (along / lb.z) * (1.0 - ld.y);
        vec2 centre;
        vec2 tangent;
        vec2 normal;
        groupWarpSampleSpineAtFraction(offset, count, lb.w, f, centre, tangent, normal);
        float k = groupWarpTaperFactor(lc.z, lc.w, ld.x, f);
        frame.pos = centre + normal * (across * lc.x * k);
        scale *= k * lc.y;
        if (layer == 0) {
            frame.fraction = f;
            frame.tangent = tangent;
        }
    }
    frame.taper = scale;
    return frame;
}
)";

// Finds a stamp's new angle by mapping a second point a short arm ahead and measuring the
// direction between the two results. The arm is 5% of the stamp size but at least 4, so size 200
// gives 10 and size 40 gives 4. The minus signs on the sine and on delta.y belong together: they
// turn angles counterclockwise where y points down. Must come after warpFunctions, whose mapping
// it calls.
constexpr const char* warpBillboard150 = R"(
void warpStampBillboard(inout vec2 position, inout float angle, inout float halfWidth,
                        inout float halfHeight, float stampSize)
{
    if (uWarpActive == 0)
        return;
    float arm = max(4.0, 0.05 * stampSize);
    float a = radians(angle);
    vec2 ahead = position + vec2(cos(a), -sin(a)) * arm;
    GroupWarpFrame frame = mapGroupWarpFrame(position);
    GroupWarpFrame aheadFrame = mapGroupWarpFrame(ahead);
    vec2 delta = aheadFrame.pos - frame.pos;
    position = frame.pos;
    angle = degrees(atan(-delta.y, delta.x));
    halfWidth *= frame.taper;
    halfHeight *= frame.taper;
}
)";

// The two factors are radians per degree and degrees per radian, so the steps match the 150 text.
// A change to one variant has to be repeated in the other.
constexpr const char* warpBillboard120 = R"(
void warpStampBillboard(inout vec2 position, inout float angle, inout float halfWidth,
                        inout float halfHeight, float stampSize)
{
    if (uWarpActive == 0)
        return;
    float arm = max(4.0, 0.05 * stampSize);
    float a = angle * 0.017453292519943295;
    vec2 ahead = position + vec2(cos(a), -sin(a)) * arm;
    GroupWarpFrame frame = mapGroupWarpFrame(position);
    GroupWarpFrame aheadFrame = mapGroupWarpFrame(ahead);
    vec2 delta = aheadFrame.pos - frame.pos;
    position = frame.pos;
    angle = atan(-delta.y, delta.x) * 57.29577951308232;
    halfWidth *= frame.taper;
    halfHeight *= frame.taper;
}
)";

// Fractions exactly on a bound are kept. Because discard exists only in fragment shaders, this
// text cannot go into a vertex shader.
constexpr const char* slabSource = R"(
uniform int uWarpSlabActive;
uniform float uWarpSlabMin;
uniform float uWarpSlabMax;

void groupWarpSlabDiscard(float fraction)
{
    if (uWarpSlabActive != 0 && (fraction < uWarpSlabMin || fraction > uWarpSlabMax))
        discard;
}
)";

// Type 1 is radial and any other type linear. A radius or axis of almost no length gives parameter
// 0. The parameter is not clamped; the colour lookup holds the first and last colours outside the
// stops. Stops must ascend: with stops at 0.2 and 0.6, t = 0.3 mixes in 25% of the second. No
// stops give white, and those past 16 are ignored. Loops run to a constant 16 and break at the
// count, so array indices stay in range.
constexpr const char* gradientSource = R"(
uniform int uGradActive;
uniform int uGradType;
uniform int uGradRadialFlipped;
uniform int uGradStopCount;
uniform vec2 uGradLinearStart;
uniform vec2 uGradLinearEnd;
uniform vec2 uGradRadialCenter;
uniform float uGradRadialRadius;
uniform float uGradStopPos[16];
uniform vec4 uGradStopColor[16];

float gradSampleParam(vec2 p)
{
    if (uGradType == 1) {
        if (uGradRadialRadius <= 0.000001)
            return 0.0;
        float t = distance(p, uGradRadialCenter) / uGradRadialRadius;
        if (uGradRadialFlipped != 0)
            t = 1.0 - t;
        return t;
    }
    vec2 s = uGradLinearEnd - uGradLinearStart;
    float lengthSquared = dot(s, s);
    if (lengthSquared <= 0.000001)
        return 0.0;
    return dot(p - uGradLinearStart, s) / lengthSquared;
}

vec4 gradSampleColor(float t)
{
    int n = uGradStopCount;
    if (n <= 0)
        return vec4(1.0);
    if (n == 1 || t <= uGradStopPos[0])
        return uGradStopColor[0];
    float lastPosition = uGradStopPos[0];
    vec4 lastColor = uGradStopColor[0];
    for (int i = 1; i < 16; ++i) {
        if (i >= n)
            break;
        lastPosition = uGradStopPos[i];
        lastColor = uGradStopColor[i];
    }
    if (t >= lastPosition)
        return lastColor;
    for (int i = 1; i < 16; ++i) {
        if (i >= n)
            break;
        float p1 = uGradStopPos[i];
        if (t <= p1) {
            float p0 = uGradStopPos[i - 1];
            if (p1 - p0 <= 0.000001)
                return uGradStopColor[i];
            return mix(uGradStopColor[i - 1], uGradStopColor[i], (t - p0) / (p1 - p0));
        }
    }
    return lastColor;
}

vec4 gradSampleAt(vec2 p)
{
    return gradSampleColor(gradSampleParam(p));
}
)";

// Splits a point into along and across parts in the source frame and rebuilds it in the target
// frame. Flips come before the taper, so the taper follows the flipped direction: with length 100,
// a point 30 along becomes 70 and is tapered at 0.7. Only the across part takes the cross factor
// and taper. Taper values 1, 2, 1 give the coefficients c = 16, b = -32, a = 16, and so 2 at the
// middle. Without a source length the point is returned unchanged.
constexpr const char* inkPlacementSource = R"(
uniform int uInkPlacementActive;
uniform vec2 uInkSourceRoot;
uniform vec2 uInkSourceTangent;
uniform vec2 uInkSourceNormal;
uniform float uInkSourceLength;
uniform vec2 uInkTargetRoot;
uniform vec2 uInkTargetTangent;
uniform vec2 uInkTargetNormal;
uniform float uInkUniformScale;
uniform float uInkCrossFactor;
uniform int uInkFlipH;
uniform int uInkFlipV;
uniform int uInkTaperActive;
uniform float uInkTaperStart;
uniform float uInkTaperMiddle;
uniform float uInkTaperEnd;

float drawingInkTaperFactor(float t)
{
    if (uInkTaperActive == 0)
        return 1.0;
    float s = uInkTaperStart;
    float m = uInkTaperMiddle;
    float e = uInkTaperEnd;
    float u = clamp(t, 0.0, 1.0);
)" VEXLORA_TAPER_POLYNOMIAL R"(}

vec2 mapDrawingInkPlacement(vec2 q)
{
    if (uInkPlacementActive == 0 || uInkSourceLength <= 0.000001)
        return q;
    vec2 r = q - uInkSourceRoot;
    float along = dot(r, uInkSourceTangent);
    float across = dot(r, uInkSourceNormal);
    if (uInkFlipV != 0)
        along = uInkSourceLength - along;
    if (uInkFlipH != 0)
        across = -across;
    float k = drawingInkTaperFactor(clamp(along / uInkSourceLength, 0.0, 1.0));
    return uInkTargetRoot + uInkTargetTangent * (along * uInkUniformScale) +
           uInkTargetNormal * (across * uInkUniformScale * uInkCrossFactor * k);
}
)";

#undef VEXLORA_TAPER_POLYNOMIAL

} // namespace

// The text is joined once, on the first call, and the static array keeps the returned pointer
// valid afterwards. Wrapping the first piece in a QByteArray makes + join text. The order matters
// because GLSL needs names declared before their use.
const char* groupWarpShaderSource150() {
    static const QByteArray source =
        QByteArray(warpDeclarations) + warpSpineFetch150 + warpFunctions + warpBillboard150;
    return source.constData();
}

// The size uniform has to come before the fetch functions that divide by it. Code using this
// variant must set uWarpSpineTexSize as well as the texture.
const char* groupWarpShaderSource120() {
    static const QByteArray source = QByteArray(warpDeclarations) + warpTextureSize120 +
                                     warpSpineFetch120 + warpFunctions + warpBillboard120;
    return source.constData();
}

// Returns a constant with static lifetime, so the caller must not free it.
const char* groupWarpSlabShaderSource() {
    return slabSource;
}

const char* gradientShaderSource() {
    return gradientSource;
}

// Both ink getters return the same text, so any edit to it has to remain valid in GLSL 1.20 as
// well as 1.50.
const char* inkPlacementShaderSource150() {
    return inkPlacementSource;
}

const char* inkPlacementShaderSource120() {
    return inkPlacementSource;
}
