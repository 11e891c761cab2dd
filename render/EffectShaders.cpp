// Fragment texts of the figure and layer effect programs. Each body is shared
// by GLSL 1.50 and 1.20 (the header defines VARY, TEX and OUT); every texture
// holds premultiplied colour and every output stays valid premultiplied.
#include "render/RenderShaders.h"

#include "render/FragmentHelpers.h"

namespace RenderShaders {

namespace {

// Reads and helpers every effect body starts with.
constexpr const char* effectCommon = R"(
VARY vec2 vTexCoord;
uniform sampler2D uTexture;

float insideFactor(vec2 p)
{
    return (p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0) ? 1.0 : 0.0;
}
vec4 clampedRead(sampler2D s, vec2 p)
{
    return TEX(s, clamp(p, 0.0, 1.0));
}
// Transparent outside the content, so nothing smears in from its border.
vec4 boundedRead(sampler2D s, vec2 p)
{
    return insideFactor(p) > 0.5 ? TEX(s, p) : vec4(0.0);
}
// The same as a product, so the texture is read everywhere.
vec4 insideRead(vec2 p)
{
    return clampedRead(uTexture, p) * insideFactor(p);
}
float dither()
{
    return sineHash(gl_FragCoord.xy);
}
// Direction i of n spread evenly round the circle.
vec2 ringDirection(int i, int n)
{
    float angle = 6.28318530718 * float(i) / float(n);
    return vec2(cos(angle), sin(angle));
}
vec4 over(vec4 top, vec4 bottom)
{
    return top + bottom * (1.0 - top.a);
}
vec3 straightColor(vec4 c)
{
    return c.a > 0.00001 ? c.rgb / c.a : vec3(0.0);
}
)";

// Blurs along one line only; a round blur takes a second pass at right angles. uDirection is the
// texture-coordinate step between taps. A radius of 3.7 gives n = 3, so seven taps from -3 to 3
// with sigma 1.85. The clamp at 64 needs 129 taps, which is exactly what the loop's bound of 128
// allows, so the two must change together. Below radius 1 only the centre tap is left and the
// picture comes out as it was. Dividing by the weight sum keeps the brightness the same for every
// radius.
constexpr const char* gaussianBlurBody = R"(
uniform vec2 uDirection;
uniform float uRadius;
uniform float uAlphaOnly;
void main()
{
    float radius = clamp(uRadius, 0.0, 64.0);
    if (radius <= 0.001) {
        vec4 c = TEX(uTexture, vTexCoord);
        OUT = uAlphaOnly > 0.5 ? vec4(0.0, 0.0, 0.0, c.a) : c;
        return;
    }
    float sigma = max(radius * 0.5, 0.75);
    vec4 sum = vec4(0.0);
    float weightSum = 0.0;
    // The loop ends past the last tap in the radius: software GL runs
    // every iteration of a loop that only skips.
    int n = int(radius);
    for (int j = 0; j <= 128; ++j) {
        if (j > 2 * n)
            break;
        float i = float(j - n);
        float w = exp(-i * i / (2.0 * sigma * sigma));
        vec4 c = clampedRead(uTexture, vTexCoord + uDirection * i);
        sum += uAlphaOnly > 0.5 ? vec4(0.0, 0.0, 0.0, w * c.a) : w * c;
        weightSum += w;
    }
    OUT = sum / max(weightSum, 0.0001);
}
)";

// Copies uBlurTexture unchanged. The common text still declares uTexture, but nothing here reads
// it, so the linker may drop that uniform.
constexpr const char* blurOutputBody = R"(
uniform sampler2D uBlurTexture;
void main()
{
    OUT = clampedRead(uBlurTexture, vTexCoord);
}
)";

// Averages 32 reads on the way from the pixel toward uCenter; a strength of 0.25 covers the first
// quarter of that way. The weight 4(t - t²) is 0 at both ends and 1 in the middle, so the streak
// has no hard ends. The jitter shifts the reads differently for each pixel, which turns visible
// steps into grain. Reads outside the content add nothing but still count in weightSum, so streaks
// that cross the border fade out.
constexpr const char* zoomBlurBody = R"(
uniform vec2 uCenter;
uniform float uStrength;
void main()
{
    if (uStrength <= 0.0001) {
        OUT = boundedRead(uTexture, vTexCoord);
        return;
    }
    vec2 toCenter = uCenter - vTexCoord;
    float jitter = dither();
    vec4 sum = vec4(0.0);
    float weightSum = 0.0;
    for (int i = 0; i < 32; ++i) {
        float t = (float(i) + jitter) / 32.0;
        float w = 4.0 * (t - t * t);
        sum += w * boundedRead(uTexture, vTexCoord + toCenter * t * uStrength);
        weightSum += w;
    }
    OUT = sum / max(weightSum, 0.00001);
}
)";

constexpr const char* spinBlurBody = R"(
uniform vec2 uCenter;
uniform vec2 uTexelSize;
uniform float uAngle;
void main()
{
    vec2 d = (vTexCoord - uCenter) / max(uTexelSize, vec2(0.000001));
    float dist = length(d);
    if (uAngle <= 0.0001 || dist < 0.5) {
        OUT = boundedRead(uTexture, vTexCoord);
        return;
    }
    float base = atan(d.y, d.x);
    float jitter = dither();
    vec4 sum = vec4(0.0);
    float weightSum = 0.0;
    for (int i = 0; i < 32; ++i) {
        float t = (float(i) + jitter) / 32.0;
        float w = 4.0 * (t - t * t);
        float angle = base + (t - 0.5) * uAngle;
        sum += w * boundedRead(uTexture, uCenter + vec2(cos(angle), sin(angle)) * dist * uTexelSize);
        weightSum += w;
    }
    OUT = sum / max(weightSum, 0.00001);
}
)";

constexpr const char* glowCompositeBody = R"(
uniform sampler2D uGlowTexture;
uniform vec4 uGlowColor;
uniform float uGlowStrength;
void main()
{
    vec2 u = clamp(vTexCoord, 0.0, 1.0);
    vec4 base = TEX(uTexture, u);
    float g = TEX(uGlowTexture, u).a * max(uGlowStrength, 0.0);
    vec4 glow = vec4(uGlowColor.rgb * g * uGlowColor.a, g * uGlowColor.a);
    OUT = over(base, glow);
}
)";

constexpr const char* outlineBody = R"(
uniform vec2 uOutlineStep;
uniform vec4 uOutlineColor;
uniform float uSampleCount;
uniform float uOutlineMode;
void main()
{
    vec2 u = clamp(vTexCoord, 0.0, 1.0);
    vec4 base = TEX(uTexture, u);
    float maxA = base.a;
    float minA = base.a;
    int n = int(clamp(uSampleCount, 1.0, 512.0));
    for (int i = 0; i < 512; ++i) {
        if (i >= n)
            break;
        vec2 direction = ringDirection(i, n);
        float outer = clampedRead(uTexture, u + direction * uOutlineStep).a;
        float inner = clampedRead(uTexture, u + direction * uOutlineStep * 0.5).a;
        maxA = max(maxA, max(outer, inner));
        minA = min(minA, min(outer, inner));
    }
    // Modes: 0 outside, 1 inside, 2 centred on the edge.
    float outside = (uOutlineMode < 0.5 || uOutlineMode >= 1.5) ? clamp(maxA - base.a, 0.0, 1.0) : 0.0;
    float inside = uOutlineMode >= 0.5 ? clamp(base.a - minA, 0.0, 1.0) : 0.0;
    outside *= uOutlineColor.a;
    inside *= uOutlineColor.a;
    vec4 interior = vec4(base.rgb * (1.0 - inside) + uOutlineColor.rgb * inside * base.a, base.a);
    vec4 outline = vec4(uOutlineColor.rgb * outside, outside);
    OUT = over(interior, outline);
}
)";

// The inner shadow mixes toward the shadow colour scaled by the picture's own
// alpha, so a half-transparent picture stays valid premultiplied colour.
constexpr const char* dropShadowBody = R"(
uniform sampler2D uShadowTexture;
uniform vec2 uShadowOffset;
uniform vec4 uShadowColor;
uniform float uInner;
uniform float uInnerChoke;
void main()
{
    vec2 u = clamp(vTexCoord, 0.0, 1.0);
    vec4 base = TEX(uTexture, u);
    vec2 s = u - uShadowOffset;
    float cover = clampedRead(uShadowTexture, s).a;
    if (uInner >= 0.5) {
        float innerCover = cover * insideFactor(s);
        float gap = 1.0 - innerCover;
        float choked = 1.0 - smoothstep(uInnerChoke, 1.0, innerCover);
        float g = uInnerChoke >= 0.001 ? choked : gap;
        float amount = g * uShadowColor.a;
        OUT = vec4(mix(base.rgb, uShadowColor.rgb * base.a, amount), base.a);
    } else {
        float a = cover * uShadowColor.a;
        OUT = over(base, vec4(uShadowColor.rgb * a, a));
    }
}
)";

// Grows the shape by the highest alpha found round the pixel, or shrinks it by the lowest when
// uErode is set. The extra rings at 0.66 and 0.33 of the step catch thin parts that one ring would
// jump over: a step of 9 pixels also reads at about 6 and 3. insideRead gives 0 beyond the
// texture, so eroding also eats in from the border, which a clamped read would not do. The result
// goes into all four channels, which is white premultiplied by the new alpha.
constexpr const char* alphaSpreadBody = R"(
uniform vec2 uSpreadStep;
uniform float uSampleCount;
uniform float uErode;
void main()
{
    vec2 u = clamp(vTexCoord, 0.0, 1.0);
    float a = TEX(uTexture, u).a;
    int n = int(clamp(uSampleCount, 1.0, 512.0));
    for (int i = 0; i < 512; ++i) {
        if (i >= n)
            break;
        vec2 d = ringDirection(i, n);
        float s0 = insideRead(u + d * uSpreadStep).a;
        float s1 = insideRead(u + d * uSpreadStep * 0.66).a;
        float s2 = insideRead(u + d * uSpreadStep * 0.33).a;
        if (uErode >= 0.5)
            a = min(a, min(s0, min(s1, s2)));
        else
            a = max(a, max(s0, max(s1, s2)));
    }
    OUT = vec4(a);
}
)";

// Works on the straight colour and multiplies the alpha back, so a
// half-transparent pixel never gets more colour than its alpha.
constexpr const char* colorizeBody = R"(
uniform float uColorizeStrength;
uniform vec4 uColorizeColor;
void main()
{
    vec4 c = clampedRead(uTexture, vTexCoord);
    vec3 straight = straightColor(c);
    float gray = dot(straight, LUMA);
    vec3 screened = 1.0 - (1.0 - gray) * (1.0 - uColorizeColor.rgb);
    float amount = clamp(uColorizeStrength * uColorizeColor.a, 0.0, 1.0);
    OUT = vec4(mix(straight, screened, amount) * c.a, c.a);
}
)";

// Compares chroma, the colour minus its own brightness, so lighter and darker shades of the key
// are still keyed. The distance is divided by the key's chroma length: the key itself lies at 0
// and a pixel with no chroma at 1. With tolerance 0.3 and softness 0.2, pixels up to 0.3 vanish,
// 0.4 keeps half and 0.5 or more stays whole. A nearly grey key would divide by almost nothing,
// hence its own branch. The minimum softness keeps the two smoothstep edges apart, since equal
// edges are undefined. Scaling all of c keeps it premultiplied.
constexpr const char* chromaKeyBody = R"(
uniform vec4 uKeyColor;
uniform float uTolerance;
uniform float uSoftness;
void main()
{
    vec4 c = clampedRead(uTexture, vTexCoord);
    vec3 rgb = straightColor(c);
    vec3 key = uKeyColor.rgb;
    float y = dot(rgb, LUMA);
    float keyY = dot(key, LUMA);
    vec3 chroma = rgb - y;
    vec3 keyChromaVector = key - keyY;
    float keyChroma = length(keyChromaVector);
    float dist;
    if (keyChroma < 0.04) // a grey key keys by brightness and spares saturated colour
        dist = mix(abs(y - keyY), 1.0, smoothstep(0.04, 0.20, length(chroma)));
    else
        dist = length(chroma - keyChromaVector) / keyChroma;
    OUT = c * smoothstep(uTolerance, uTolerance + max(uSoftness, 0.00001), dist);
}
)";

// Draws the sharp picture over a trail read in steps along uMotionStep, so the trail shows only
// where the picture is not opaque. Weights fall evenly from the first step: five samples weigh 1,
// 0.75, 0.5, 0.25 and 0, and a single sample weighs 1. At most 64 samples are read, but the slope
// still follows the full count, so at 127 the last one read weighs 0.5. A count of 0 leaves the
// trail empty and the picture as it was.
constexpr const char* directionalBlurBody = R"(
uniform vec2 uMotionStep;
uniform float uMotionNumSamples;
void main()
{
    vec4 base = boundedRead(uTexture, vTexCoord);
    vec4 trail = vec4(0.0);
    if (uMotionNumSamples > 0.5) {
        float n = floor(uMotionNumSamples);
        float count = min(n, 64.0);
        vec4 sum = vec4(0.0);
        float weightSum = 0.0;
        for (int i = 0; i < 64; ++i) {
            float fi = float(i);
            if (fi >= count)
                break;
            float t = fi / max(n - 1.0, 1.0);
            float w = 1.0 - t;
            vec4 s = boundedRead(uTexture, vTexCoord + uMotionStep * (fi + 1.0));
            s.rgb *= s.a;
            sum += s * w;
            weightSum += w;
        }
        if (weightSum > 0.0001)
            trail = sum / weightSum;
    }
    OUT = over(base, trail);
}
)";

// Treats alpha as a height map. At an opaque pixel whose right-hand neighbours are empty, dx is
// -0.7, so outward points right and N tilts 45 degrees; inside flat alpha N faces the viewer. The
// wide rim comes from three reads toward the light: the emptier they are, the stronger it is.
// centreMask keeps the fill off the rim, and uCoverage shifts the balance from rim to fill. At a
// distance of falloffRadius the point light is down to a third. Zero-length directions get a
// fallback because normalize would divide by zero. The sum is clamped as straight colour before
// alpha is multiplied back.
constexpr const char* lightBody = R"(
uniform vec2 uTexelSize;
uniform vec2 uLightPos;
uniform float uLightHeight;
uniform vec3 uLightColor;
uniform float uLightIntensity;
uniform float uAmbient;
uniform float uSpecular;
uniform float uBevelRadius;
uniform float uCoverage;
uniform float uLightColorInfluence;
void main()
{
    vec2 v = vTexCoord;
    vec4 src = TEX(uTexture, v);
    if (src.a < 0.001) {
        OUT = src;
        return;
    }
    vec3 base = src.rgb / max(src.a, 0.0001);
    vec2 t = uTexelSize;
    float tl = insideRead(v + vec2(-t.x, t.y)).a;
    float tc = insideRead(v + vec2(0.0, t.y)).a;
    float tr = insideRead(v + vec2(t.x, t.y)).a;
    float l = insideRead(v + vec2(-t.x, 0.0)).a;
    float r = insideRead(v + vec2(t.x, 0.0)).a;
    float bl = insideRead(v + vec2(-t.x, -t.y)).a;
    float bc = insideRead(v + vec2(0.0, -t.y)).a;
    float br = insideRead(v + vec2(t.x, -t.y)).a;
    float dx = ((tr + 2.0 * r + br) - (tl + 2.0 * l + bl)) * 0.175;
    float dy = ((tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br)) * 0.175;
    float m = length(vec2(dx, dy));
    vec2 outward = m > 0.0001 ? normalize(-vec2(dx, dy)) : vec2(0.0);
    vec3 N = normalize(vec3(outward * smoothstep(0.001, 0.35, m), 1.0));

    vec2 L2 = uLightPos - 0.5;
    L2 = length(L2) < 0.00001 ? vec2(-1.0, 0.0) : normalize(L2);
    vec3 L = normalize(vec3(L2, uLightHeight));
    vec2 toLight = uLightPos - v;
    vec2 L2p = length(toLight) < 0.00001 ? L2 : normalize(toLight);
    vec3 Lp = normalize(vec3(toLight, uLightHeight));
    vec3 V = vec3(0.0, 0.0, 1.0);
    vec3 H = normalize(L + V);
    vec3 Hp = normalize(Lp + V);

    float diffuse = max(dot(N, Lp), 0.0);
    float spec = pow(max(dot(N, H), 0.0), 12.0);
    float specPoint = pow(max(dot(N, Hp), 0.0), 12.0);

    float width = clamp((uBevelRadius - 0.5) / 15.5, 0.0, 1.0);
    float thinEdge = smoothstep(mix(0.006, 0.0015, width), mix(0.06, 0.018, width), m);
    vec2 rimStep = uTexelSize * max(uBevelRadius, 0.5) * 2.2;
    float nearest = min(insideRead(v + L2p * rimStep * 0.5).a,
                        min(insideRead(v + L2p * rimStep).a, insideRead(v + L2p * rimStep * 1.5).a));
    float wideEdge = smoothstep(0.02, 0.85, 1.0 - nearest);
    float directional = max(dot(outward, L2p), 0.0);
    float wideFacing = smoothstep(0.02, 0.85, wideEdge);
    float edge = max(thinEdge, wideEdge);

    float coverage = clamp(uCoverage, 0.0, 1.0);
    float rimFacing = smoothstep(0.1, 1.0, directional);
    float rim = max(thinEdge * rimFacing, wideEdge * wideFacing);
    float centreMask = pow(clamp(1.0 - edge, 0.0, 1.0), mix(2.4, 0.55, coverage));

    float dist = length(uLightPos - v);
    float falloffRadius = max(uLightHeight, 0.2);
    float pointFalloff = 1.0 / (1.0 + 2.0 * dist * dist / (falloffRadius * falloffRadius));
    float centreFill = diffuse * pointFalloff * centreMask;

    float heightT = clamp((uLightHeight - 0.1) / 4.9, 0.0, 1.0);
    float ambientGain = mix(0.45, 1.55, heightT);
    float rimBoost = mix(6.0, 2.1, coverage);
    float centreBoost = mix(0.18, 1.35, coverage);

    vec3 ambient = base * uAmbient * ambientGain;
    float influence = clamp(uLightColorInfluence, 0.0, 1.0);
    vec3 tint = mix(base * uLightColor, uLightColor, influence);
    vec3 centre = tint * centreFill * centreBoost * uLightIntensity;
    vec3 rimLit = tint * rim * rimBoost * uLightIntensity;
    float shine = mix(spec * rim, max(spec * rim, specPoint * centreMask * pointFalloff),
                      coverage * 0.85);
    vec3 rimShine = uSpecular * shine * uLightIntensity * uLightColor;
    float rimStrength = clamp((rim * rimBoost + uSpecular * shine) * uLightIntensity, 0.0, 1.0);
    vec3 rimFinal = mix(rimLit + rimShine, tint * rimStrength, influence);

    vec3 lit = base + ambient + centre + rimFinal;
    OUT = vec4(clamp(lit, 0.0, 1.0) * src.a, src.a);
}
)";

constexpr const char* turbulentDisplaceBody = R"(
uniform vec2 uTexelSize;
uniform float uAmountPx;
uniform float uSize;
uniform vec2 uOffsetPx;
uniform vec2 uSpeedPx;
uniform float uOctaves;
uniform float uEvolution;
uniform float uEvolutionSpeed;
uniform float uTimeSec;
uniform float uType;
uniform float uPinEdges;
uniform float uSeed;
float valueNoise(vec3 p)
{
    vec3 i = floor(p);
    vec3 f = fract(p);
    vec3 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    float x00 = mix(noiseHash3(i), noiseHash3(i + vec3(1.0, 0.0, 0.0)), u.x);
    float x10 = mix(noiseHash3(i + vec3(0.0, 1.0, 0.0)), noiseHash3(i + vec3(1.0, 1.0, 0.0)), u.x);
    float x01 = mix(noiseHash3(i + vec3(0.0, 0.0, 1.0)), noiseHash3(i + vec3(1.0, 0.0, 1.0)), u.x);
    float x11 = mix(noiseHash3(i + vec3(0.0, 1.0, 1.0)), noiseHash3(i + vec3(1.0, 1.0, 1.0)), u.x);
    return mix(mix(x00, x10, u.y), mix(x01, x11, u.y), u.z);
}
float fbm(vec3 p)
{
    float octaves = clamp(uOctaves, 1.0, 6.0);
    float amplitude = 0.5;
    float frequency = 1.0;
    float sum = valueNoise(p) * amplitude;
    float amplitudeSum = amplitude;
    for (int k = 2; k <= 6; ++k) {
        if (octaves <= float(k) - 0.5)
            break;
        amplitude *= 0.5;
        frequency *= 2.0;
        sum += valueNoise(p * frequency) * amplitude;
        amplitudeSum += amplitude;
    }
    return sum / max(amplitudeSum, 0.00001);
}
void main()
{
    vec2 v = vTexCoord;
    vec2 texSize = 1.0 / max(uTexelSize, vec2(0.000001));
    vec3 p = vec3((v * texSize - uOffsetPx - uSpeedPx * uTimeSec) / max(uSize, 1.0),
                  uEvolution / 360.0 + uEvolutionSpeed * uTimeSec)
             + vec3(uSeed * 17.13, uSeed * 31.7, uSeed * 13.11);
    vec2 field = vec2(fbm(p), fbm(p + vec3(19.19, 47.53, 7.7))) * 2.0 - 1.0;
    vec2 d = v - 0.5;
    bool centred = length(d) > 0.00001;
    vec2 displacement;
    if (uType < 0.5)
        displacement = field;
    else if (uType < 1.5)
        displacement = vec2(field.x, 0.0);
    else if (uType < 2.5)
        displacement = vec2(0.0, field.y);
    else if (uType < 3.5)
        displacement = centred ? field.x * normalize(vec2(-d.y, d.x)) : vec2(0.0);
    else
        displacement = centred ? field.x * normalize(d) : vec2(0.0);
    float pin = 1.0;
    if (uPinEdges > 0.5) {
        vec2 edge = smoothstep(0.0, 0.08, v) * smoothstep(0.0, 0.08, 1.0 - v);
        pin = edge.x * edge.y;
    }
    OUT = insideRead(v + displacement * uAmountPx * pin * uTexelSize);
}
)";

// Reads one texel at the coordinate pixelateCoord picks. Hard alpha then leaves no partly
// transparent pixels: below 0.5 they become empty, otherwise opaque in their straight colour.
// Premultiplied red 0.3 at alpha 0.6 becomes red 0.5 at alpha 1; without the division by alpha it
// would come out too dark.
constexpr const char* pixelateBody = R"(
uniform vec2 uTexelSize;
uniform float uPixelateSize;
uniform float uHardAlpha;
void main()
{
    vec4 src = TEX(uTexture, pixelateCoord(vTexCoord, uPixelateSize, uTexelSize));
    if (uHardAlpha > 0.5)
        src = src.a < 0.5 ? vec4(0.0) : vec4(straightColor(src), 1.0);
    OUT = src;
}
)";

// Adds bloom in two parts: a screen blend inside the picture, scaled by its alpha, and a halo
// beneath it that shows where the picture is transparent. uLimitOverflow leaves the halo out, so
// the alpha stays that of the source. Brightness is measured on the straight bloom colour, so a
// faint rim of something bright still passes the threshold. At threshold 0.8 the knee is 0.2 and a
// brightness of 0.9 contributes half. Both blend inputs are clamped because a strength above 1
// could push the screen formula out of range.
constexpr const char* bloomCompositeBody = R"(
uniform sampler2D uBloomTexture;
uniform vec4 uBloomColor;
uniform float uBloomStrength;
uniform float uBloomThreshold;
uniform float uLimitOverflow;
void main()
{
    vec2 u = clamp(vTexCoord, 0.0, 1.0);
    vec4 src = TEX(uTexture, u);
    vec4 b = TEX(uBloomTexture, u);
    vec3 bloomRgb = b.rgb / max(b.a, 0.00001);
    float lum = dot(bloomRgb, vec3(0.2126, 0.7152, 0.0722));
    float threshold = clamp(uBloomThreshold, 0.0, 1.0);
    float knee = max(0.08, threshold * 0.25);
    float contribution = smoothstep(threshold, min(1.0, threshold + knee), lum);
    float amount = contribution * max(uBloomStrength, 0.0) * uBloomColor.a;
    vec3 tinted = bloomRgb * uBloomColor.rgb;
    float haloAlpha = clamp(b.a * amount, 0.0, 1.0);
    vec3 halo = tinted * haloAlpha;
    vec3 srcRgb = src.rgb / max(src.a, 0.00001);
    vec3 wash = tinted * amount * b.a;
    vec3 screened = 1.0 - (1.0 - clamp(srcRgb, 0.0, 1.0)) * (1.0 - clamp(wash, 0.0, 1.0));
    vec4 interior = vec4(screened * src.a, src.a);
    OUT = uLimitOverflow > 0.5 ? interior : over(interior, vec4(halo, haloAlpha));
}
)";

// Shifts the picture along uPerp by a sine that runs along uAlong. Both must be unit vectors for
// the height and width to be true pixels. With width 100 and phase 0, a point 25 pixels along has
// sine 1 and reads uHeightPx back against uPerp, so the picture there appears moved forward by
// that much. Whatever is pulled in from beyond the border is transparent.
constexpr const char* waveBody = R"(
uniform vec2 uTexelSize;
uniform float uHeightPx;
uniform float uWidthPx;
uniform float uPhaseRad;
uniform vec2 uAlong;
uniform vec2 uPerp;
void main()
{
    vec2 pix = vTexCoord / max(uTexelSize, vec2(0.000001));
    float along = dot(pix, uAlong);
    float disp = sin(along * 6.28318530718 / max(uWidthPx, 1.0) + uPhaseRad) * uHeightPx;
    OUT = insideRead((pix - uPerp * disp) * uTexelSize);
}
)";

const char* effectBody(EffectShader shader) {
    // There is no default case, so a compiler can warn when a new effect is added to the enum
    // without a body.
    switch (shader) {
    case EffectShader::BlurOutput:
        return blurOutputBody;
    case EffectShader::GlowComposite:
        return glowCompositeBody;
    case EffectShader::BloomComposite:
        return bloomCompositeBody;
    case EffectShader::Outline:
        return outlineBody;
    case EffectShader::DropShadow:
        return dropShadowBody;
    case EffectShader::AlphaSpread:
        return alphaSpreadBody;
    case EffectShader::Colorize:
        return colorizeBody;
    case EffectShader::ChromaKey:
        return chromaKeyBody;
    case EffectShader::DirectionalBlur:
        return directionalBlurBody;
    case EffectShader::ZoomBlur:
        return zoomBlurBody;
    case EffectShader::SpinBlur:
        return spinBlurBody;
    case EffectShader::Light:
        return lightBody;
    case EffectShader::TurbulentDisplace:
        return turbulentDisplaceBody;
    case EffectShader::Wave:
        return waveBody;
    case EffectShader::Pixelate:
        return pixelateBody;
    case EffectShader::GaussianBlur:
        return gaussianBlurBody;
    // Has no body here; effectFragment takes its text from sceneFxFragment before it gets this
    // far.
    case EffectShader::SceneFx:
        break;
    }
    // Null is no usable text, so a caller must not ask for the scene effect here.
    return nullptr;
}

// Shared by the whole process and read without a lock each time a text is asked for.
bool effectsRejected = false;

} // namespace

QByteArray effectFragment(EffectShader shader, Glsl glsl) {
    // The #error line makes the compile fail in either GLSL version, so the fallback text cannot
    // succeed. Being tested first, it refuses the scene effect as well.
    if (effectsRejected)
        return QByteArrayLiteral("#error effect shaders refused\n");
    if (shader == EffectShader::SceneFx)
        return sceneFxFragment(glsl);
    // The order matters, as GLSL needs a function declared before its call: dither() in the common
    // text calls sineHash, and the bodies call functions of the common text. The first piece is
    // wrapped in a QByteArray because two plain char pointers cannot be added.
    return fragmentWithHeader(glsl,
                              QByteArray(fragmentHelpers) + effectCommon + effectBody(shader));
}

// Affects only texts requested from now on. Programs that EffectPrograms has already built stay in
// use, and those that failed stay failed, until its release() is called; a test has to call that
// after switching either way.
void setEffectShadersRejected(bool rejected) {
    effectsRejected = rejected;
}

} // namespace RenderShaders
