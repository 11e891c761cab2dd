// Fragment text of the scene-effect pass: one program whose uniforms pick the
// branch (VHS, CRT, colour grading, else the basic pass). Colour changes work
// on straight colour and multiply the alpha back, so a transparent export
// never holds more colour than alpha.
#include "render/RenderShaders.h"

#include "render/FragmentHelpers.h"

namespace RenderShaders {

namespace {

// One branch of main writes OUT, tested in the order VHS, CRT, grading, basic, and a strength
// counts from above 0.001. With uVhsStrength 0.5 and uColorStrength 1.0 the pass does VHS and no
// grading, so stacking two looks takes two passes. Invert, grain, noise, pixelation, channel shift
// and hard alpha live in basic() and have no effect while one of the three strengths is on. main
// keeps the texel size at 0.000001 or more before dividing by it, so a zero size cannot divide by
// zero.
constexpr const char* sceneFxBody = R"(
VARY vec2 vTexCoord;
uniform sampler2D uTexture;
uniform vec2 uInvTexSize;
uniform float uInvert;
uniform float uGrainStrength;
uniform float uGrainSeed;
uniform float uNoiseStrength;
uniform float uNoiseSize;
uniform float uNoiseColor;
uniform float uNoisePhase;
uniform float uPixelateSize;
uniform float uHardAlpha;
uniform float uChromaAmount;
uniform float uCrtStrength;
uniform float uCrtScanlines;
uniform float uCrtLineSpacing;
uniform float uCrtCurvature;
uniform float uCrtRgbFringe;
uniform float uCrtPhase;
uniform vec3 uCrtLineColor;
uniform mat3 uCrtUvToCanvas;
uniform mat3 uCrtCanvasToUv;
uniform vec2 uCrtCanvasPixels;
uniform float uVhsStrength;
uniform float uVhsTrackingPx;
uniform float uVhsStaggerPx;
uniform float uVhsBandPx;
uniform float uVhsChromaPx;
uniform float uVhsNoise;
uniform float uVhsDropouts;
uniform float uVhsFade;
uniform float uVhsTime;
uniform float uVhsRoll;
uniform float uColorStrength;
uniform float uColorExposure;
uniform float uColorBrightness;
uniform float uColorContrast;
uniform float uColorGamma;
uniform float uColorShadows;
uniform float uColorHighlights;
uniform float uColorTemperature;
uniform float uColorTint;
uniform float uColorHue;
uniform float uColorSaturation;
uniform float uColorVibrance;
uniform float uColorFade;
uniform float uColorSplit;

vec4 readAt(vec2 p)
{
    return TEX(uTexture, clamp(p, 0.0, 1.0));
}
vec3 straightColor(vec4 c)
{
    return c.a > 0.00001 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
}
// Colour mixed in from outside the picture (snow, scanline colour, fringes)
// is limited by the alpha it lands on.
vec4 validPremultiplied(vec4 c)
{
    return vec4(min(c.rgb, vec3(c.a)), c.a);
}
float noiseValue3(vec3 p)
{
    vec3 i = floor(p);
    vec3 f = fract(p);
    vec3 u = f * f * (3.0 - 2.0 * f);
    float x00 = mix(noiseHash3(i), noiseHash3(i + vec3(1.0, 0.0, 0.0)), u.x);
    float x10 = mix(noiseHash3(i + vec3(0.0, 1.0, 0.0)), noiseHash3(i + vec3(1.0, 1.0, 0.0)), u.x);
    float x01 = mix(noiseHash3(i + vec3(0.0, 0.0, 1.0)), noiseHash3(i + vec3(1.0, 0.0, 1.0)), u.x);
    float x11 = mix(noiseHash3(i + vec3(0.0, 1.0, 1.0)), noiseHash3(i + vec3(1.0, 1.0, 1.0)), u.x);
    return mix(mix(x00, x10, u.y), mix(x01, x11, u.y), u.z);
}
float vhsHash(float n)
{
    return noiseHash3(vec3(n, n * 1.37, 4.17));
}

vec4 vhs(vec2 v, vec2 texel, vec2 px, float frameH)
{
    vec4 orig = readAt(v);
    float sectionPx = max(uVhsBandPx, 8.0);
    float bandId = floor((px.y + uVhsTime * 36.0) / sectionPx);
    float sectionHash = vhsHash(bandId);
    float sectionHash2 = vhsHash(bandId + 19.7);
    float shift = (sectionHash - 0.5) * 2.0 * uVhsStaggerPx;
    if (sectionHash2 >= 0.84)
        shift += (sectionHash2 - 0.5) * uVhsStaggerPx * 2.2;
    vec2 u = clamp(v + vec2(shift * texel.x, 0.0), 0.0, 1.0);

    float bleed = uVhsChromaPx * texel.x;
    vec4 s0 = readAt(u);
    vec4 sL = readAt(u - vec2(bleed, 0.0));
    vec4 sR = readAt(u + vec2(bleed, 0.0));
    vec3 rgb = mix(vec3(sR.r, s0.g, sL.b), (s0.rgb + sL.rgb + sR.rgb) / 3.0, 0.4);
    rgb += (noiseHash3(vec3(floor(px.x), floor(px.y), floor(uVhsTime * 24.0))) - 0.5) * uVhsNoise;

    float barCenter = fract(uVhsTime * uVhsRoll) * frameH;
    float dy = px.y - barCenter;
    dy -= frameH * floor(dy / frameH + 0.5);
    float edge = max(sectionPx * 0.16, 2.0);
    float bar = 1.0 - smoothstep(sectionPx * 0.5 - edge, sectionPx * 0.5, abs(dy));
    float track = clamp(uVhsTrackingPx / 18.0, 0.0, 1.0);
    float snowA = noiseHash3(vec3(floor(px.x * 0.45), floor(px.y), floor(uVhsTime * 28.0)));
    float snowB = noiseHash3(vec3(floor(px.x * 0.2) + 4.0, floor(px.y * 0.5),
                                  floor(uVhsTime * 13.0) + 3.0));
    vec3 snow = vec3(snowA * 0.75 + 0.12);
    snow.r += (snowB - 0.5) * 0.45;
    snow.b += (vhsHash(floor(px.x * 0.3) + floor(px.y)) - 0.5) * 0.35;
    float tear = (vhsHash(floor(barCenter * 0.01) + floor(uVhsTime * 8.0)) - 0.5) * uVhsTrackingPx;
    vec3 torn = readAt(u + vec2(tear * texel.x, 0.0)).rgb;
    rgb = mix(rgb, mix(torn, clamp(snow, 0.0, 1.0), 0.82), bar * track);

    float tick = floor(uVhsTime * 7.0);
    float dropBandPx = max(frameH, 1.0) / 480.0;
    float band = floor(px.y / dropBandPx);
    float appear = vhsHash(band * 1.13 + tick * 19.0) >= mix(1.0, 0.975, clamp(uVhsDropouts, 0.0, 1.0))
                       ? 1.0 : 0.0;
    vec3 dropColor = vhsHash(band + tick + 6.0) >= 0.85 ? vec3(0.03) : vec3(0.97, 0.97, 0.95);
    float lineCore = 1.0 - smoothstep(0.5, 1.0, abs(mod(px.y, dropBandPx) - dropBandPx * 0.5));
    rgb = mix(rgb, dropColor, appear * lineCore);

    float luma = dot(rgb, LUMA);
    vec3 washed = mix(vec3(0.46, 0.26, 0.36), vec3(luma * 0.85 + 0.08), 0.62);
    washed = mix(washed, rgb, 0.28);
    rgb = clamp(mix(rgb, washed, clamp(uVhsFade, 0.0, 1.0)), 0.0, 1.0);
    return validPremultiplied(mix(orig, vec4(rgb, s0.a), clamp(uVhsStrength, 0.0, 1.0)));
}

vec2 canvasToUv(vec2 p)
{
    return (uCrtCanvasToUv * vec3(p, 1.0)).xy;
}

vec4 crt(vec2 v)
{
    vec2 canvas = (uCrtUvToCanvas * vec3(v, 1.0)).xy;
    vec4 orig = readAt(v);
    if (any(lessThan(canvas, vec2(-0.0001))) || any(greaterThan(canvas, vec2(1.0001))))
        return orig; // outside the camera's frame
    float strength = clamp(uCrtStrength, 0.0, 1.0);
    vec2 p = canvas * 2.0 - 1.0;
    p *= 1.0 + uCrtCurvature * dot(p, p);
    vec2 warped = p * 0.5 + 0.5;
    if (any(lessThan(warped, vec2(0.0))) || any(greaterThan(warped, vec2(1.0))))
        return mix(orig, vec4(0.0, 0.0, 0.0, orig.a), strength);
    vec4 g = readAt(canvasToUv(warped));
    float r = readAt(canvasToUv(warped + vec2(uCrtRgbFringe, 0.0))).r;
    float b = readAt(canvasToUv(warped - vec2(uCrtRgbFringe, 0.0))).b;
    vec3 rgb = vec3(r, g.g, b);
    float y = warped.y * max(uCrtCanvasPixels.y, 1.0) + uCrtPhase;
    float scan = 0.5 + 0.5 * cos((y + 0.5) * 6.28318530718 / max(uCrtLineSpacing, 1.0));
    rgb = mix(rgb, uCrtLineColor, (1.0 - scan) * uCrtScanlines);
    rgb *= mix(1.0, 0.93, clamp(uCrtScanlines, 0.0, 1.0));
    return validPremultiplied(mix(orig, vec4(rgb, g.a), strength));
}

vec4 grade(vec2 v)
{
    vec4 src = readAt(v);
    vec3 straight = straightColor(src);
    vec3 rgb = straight * exp2(uColorExposure);
    rgb += uColorBrightness;
    rgb = (rgb - 0.5) * (1.0 + uColorContrast) + 0.5;
    rgb = pow(max(rgb, 0.0), vec3(exp2(-uColorGamma)));
    float luma = dot(max(rgb, 0.0), LUMA);
    rgb += uColorShadows * 0.45 * (1.0 - smoothstep(0.0, 0.6, luma));
    rgb += uColorHighlights * 0.35 * smoothstep(0.4, 1.0, luma);
    float fade = clamp(uColorFade, 0.0, 1.0);
    rgb = mix(rgb, rgb * (1.0 - 0.35 * fade) + 0.42 * fade, fade);
    float chroma = max(rgb.r, max(rgb.g, rgb.b)) - min(rgb.r, min(rgb.g, rgb.b));
    float satScale = max(0.0, 1.0 + uColorSaturation + uColorVibrance * (1.0 - clamp(chroma, 0.0, 1.0)));
    float Y = dot(rgb, LUMA);
    float I = dot(rgb, vec3(0.595716, -0.274453, -0.321263));
    float Q = dot(rgb, vec3(0.211456, -0.522591, 0.311135));
    float hue = radians(uColorHue);
    float I2 = I * cos(hue) - Q * sin(hue);
    float Q2 = I * sin(hue) + Q * cos(hue);
    vec3 rotated = vec3(Y + 0.9563 * I2 + 0.6210 * Q2, Y - 0.2721 * I2 - 0.6474 * Q2,
                        Y - 1.1070 * I2 + 1.7046 * Q2);
    rgb = mix(vec3(Y), rotated, satScale);
    rgb.r *= 1.0 + 0.30 * uColorTemperature;
    rgb.g *= 1.0 + 0.05 * uColorTemperature;
    rgb.b *= 1.0 - 0.30 * uColorTemperature;
    rgb.g *= 1.0 - 0.24 * uColorTint;
    rgb.r *= 1.0 + 0.08 * uColorTint;
    rgb.b *= 1.0 + 0.10 * uColorTint;
    float l2 = dot(max(rgb, 0.0), LUMA);
    float sh = 1.0 - smoothstep(0.0, 0.55, l2);
    float hi = smoothstep(0.45, 1.0, l2);
    rgb.r += uColorSplit * (0.10 * hi - 0.07 * sh);
    rgb.b += uColorSplit * (0.10 * sh - 0.08 * hi);
    rgb.g += uColorSplit * (0.03 * hi - 0.02 * sh);
    vec3 graded = clamp(rgb, 0.0, 1.0);
    return vec4(mix(straight, graded, clamp(uColorStrength, 0.0, 1.0)) * src.a, src.a);
}

vec4 basic(vec2 v, vec2 texel)
{
    vec2 u = pixelateCoord(v, uPixelateSize, texel);
    vec4 c = readAt(u);
    c.r = readAt(u + vec2(uChromaAmount, 0.0)).r;
    c.b = readAt(u - vec2(uChromaAmount, 0.0)).b;
    vec3 rgb = straightColor(c);
    if (uInvert > 0.5)
        rgb = 1.0 - rgb;
    if (uGrainStrength > 0.001) {
        float n = sineHash(u + uGrainSeed * 0.001);
        rgb = clamp(rgb + (n - 0.5) * uGrainStrength, 0.0, 1.0);
    }
    if (uNoiseStrength > 0.001) {
        vec2 q = (u / max(texel, vec2(0.000001))) / max(uNoiseSize, 1.0);
        vec3 p = vec3(q, uNoisePhase);
        float n = noiseValue3(p);
        vec3 coloured = vec3(n, noiseValue3(p + vec3(17.3, 9.1, 0.0)), noiseValue3(p + vec3(3.7, 21.4, 0.0)));
        vec3 mixed = mix(vec3(n), coloured, clamp(uNoiseColor, 0.0, 1.0));
        rgb = clamp(rgb + (mixed - 0.5) * uNoiseStrength, 0.0, 1.0);
    }
    if (uHardAlpha > 0.5)
        return c.a < 0.5 ? vec4(0.0) : vec4(rgb, 1.0);
    return vec4(rgb * c.a, c.a);
}

void main()
{
    vec2 v = vTexCoord;
    vec2 texel = uInvTexSize;
    vec2 px = v / max(texel, vec2(0.000001));
    float frameH = 1.0 / max(texel.y, 0.000001);
    if (uVhsStrength > 0.001)
        OUT = vhs(v, texel, px, frameH);
    else if (uCrtStrength > 0.001)
        OUT = crt(v);
    else if (uColorStrength > 0.001)
        OUT = grade(v);
    else
        OUT = basic(v, texel);
}
)";

} // namespace

// The helpers have to stand before the body: GLSL wants a function declared before its use, and
// the body uses noiseHash3, sineHash, pixelateCoord and LUMA without declaring them. Wrapping the
// helpers in a QByteArray makes the + a joining of text, since sceneFxBody is a bare pointer.
QByteArray sceneFxFragment(Glsl glsl) {
    return fragmentWithHeader(glsl, QByteArray(fragmentHelpers) + sceneFxBody);
}

} // namespace RenderShaders
