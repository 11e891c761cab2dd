/*
 * Builds the GLSL source text for compositing, masks, brush stamps, ink and particles. Many bodies
 * are written once with the macros ATTR, VARY, TEX and OUT, and the header joined in front defines
 * these for GLSL 1.50 or 1.20; others are written for 1.50 or 4.00 alone. Three file-wide flags
 * make the getters they govern return text that cannot compile. The flags are read while the text
 * is built, so a setter has to run before the text is requested and does not change text already
 * handed out.
 */
#include "render/RenderShaders.h"

#include "render/CompositeShaderRefusal.h"

#include "strokes/ShaderSources.h"

namespace RenderShaders {

namespace {

// Refuses the 1.50 and 4.00 texts, while the 1.20 ones stay available.
bool modernRejected = false;
// Refuses the composite fragment text in both versions.
bool compositeRejected = false;

// The #error directive stops compilation, so a refusal shows up as a failed compile and not as a
// separate result to check.
QByteArray rejectedText() {
    return QByteArrayLiteral("#version 150\n#error GLSL 1.50 is not offered\n");
}

// VARY becomes out here and in in the fragment header, so one declaration names both ends of a
// varying. GLSL 1.20 uses the varying keyword in both stages.
QByteArray vertexHeader(Glsl glsl) {
    return glsl == Glsl::V150
               ? QByteArrayLiteral("#version 150\n#define ATTR in\n#define VARY out\n")
               : QByteArrayLiteral("#version 120\n#define ATTR attribute\n#define VARY varying\n");
}

// The core profile of 1.50 has no gl_FragColor, so this header declares its own output and OUT
// points to it. A body that uses this header must not declare fragColor again.
QByteArray fragmentHeader(Glsl glsl) {
    return glsl == Glsl::V150
               ? QByteArrayLiteral("#version 150\n#define VARY in\nout vec4 fragColor;\n"
                                   "#define TEX texture\n#define OUT fragColor\n")
               : QByteArrayLiteral("#version 120\n#define VARY varying\n#define TEX texture2D\n"
                                   "#define OUT gl_FragColor\n");
}

// The header of the version followed by the body, or a text that fails when
// that version is refused.
QByteArray vertexText(Glsl glsl, const QByteArray& body) {
    if (glsl == Glsl::V150 && modernRejected)
        return rejectedText();
    return vertexHeader(glsl) + body;
}

// GLSL wants #version ahead of all other code, so extra defines and helper functions go at the
// start of the body, never in front of the returned text.
QByteArray fragmentText(Glsl glsl, const QByteArray& body) {
    if (glsl == Glsl::V150 && modernRejected)
        return rejectedText();
    return fragmentHeader(glsl) + body;
}

// A vector turned counter-clockwise by an angle in radians: billboards,
// sprites and the ink's tile and texture lookups turn the same way.
constexpr const char* turnedFunction = R"(
vec2 turned(vec2 v, float angle)
{
    float c = cos(angle);
    float s = sin(angle);
    return vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}
)";

// Applies no matrix: the positions must already be in normalised device coordinates.
constexpr const char* sharedVertexBody = R"(
ATTR vec2 aPosition;
ATTR vec2 aTexCoord;
VARY vec2 vTexCoord;
void main()
{
    vTexCoord = aTexCoord;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The crop maps the quad's 0 to 1 coordinates onto part of the texture: an origin of 0.25 with a
// scale of 0.5 reads from 0.25 to 0.75. uUseMask is 1 for a mask texture and 2 for the multisample
// mask.
constexpr const char* compositeUniforms = R"(
VARY vec2 vTexCoord;
uniform sampler2D uTexture;
uniform float uAlpha;
uniform vec2 uTexCropOrigin;
uniform vec2 uTexCropScale;
uniform sampler2D uMaskTexture;
uniform int uUseMask;
uniform vec2 uViewport;
)";

// Mode 2 averages the coverage samples that reach 1/255.
constexpr const char* compositeSampleMask150 = R"(
uniform sampler2DMS uSampleMask;
uniform int uSampleCount;

float sampleMaskCoverage()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    float sum = 0.0;
    int count = 0;
    for (int i = 0; i < uSampleCount; ++i) {
        float a = texelFetch(uSampleMask, p, i).a;
        if (a >= 1.0 / 255.0) {
            sum += a;
            ++count;
        }
    }
    return count > 0 ? sum / float(count) : 0.0;
}
)";

// Takes the alpha out of the premultiplied colour, scales the alpha, then multiplies it back in. A
// texel of colour 0.2 and alpha 0.4 drawn at uAlpha 0.5 has a straight colour of 0.5 and an alpha
// of 0.2, so it writes 0.1. The small threshold avoids dividing by zero on empty texels. The mask
// is looked up by window position, so it has to line up with the viewport. Without SAMPLE_MASK,
// mode 2 leaves the alpha unmasked.
constexpr const char* compositeMain = R"(
void main()
{
    vec4 c = TEX(uTexture, uTexCropOrigin + vTexCoord * uTexCropScale);
    vec3 straight = c.a > 0.00001 ? c.rgb / c.a : c.rgb;
    float outA = c.a * uAlpha;
    if (uUseMask == 1)
        outA *= TEX(uMaskTexture, gl_FragCoord.xy / uViewport).a;
#ifdef SAMPLE_MASK
    else if (uUseMask == 2 && outA > 0.0)
        outA *= sampleMaskCoverage();
#endif
    OUT = vec4(straight * outA, outA);
}
)";

constexpr const char* solidMaskVertexBody = R"(
ATTR vec2 aPos;
uniform mat4 uSceneToNdc;
void main()
{
    gl_Position = uSceneToNdc * vec4(aPos, 0.0, 1.0);
}
)";

// Writes 1 to all four channels, so a pass that reads the mask's alpha finds full coverage
// wherever the geometry landed.
constexpr const char* solidMaskFragmentBody = R"(
void main()
{
    OUT = vec4(1.0);
}
)";

// Copies the alpha into all four channels, so the result reads the same through any of them.
constexpr const char* alphaToGrayBody = R"(
VARY vec2 vTexCoord;
uniform sampler2D uTexture;
void main()
{
    OUT = vec4(TEX(uTexture, vTexCoord).a);
}
)";

// Each fragment reads the texel at its own window position.
constexpr const char* screenCopyBody = R"(
uniform sampler2D uSrc;
uniform vec2 uViewport;
void main()
{
    OUT = TEX(uSrc, gl_FragCoord.xy / uViewport);
}
)";

// Fragments the mask does not reach are dropped; the rest write the stencil.
constexpr const char* maskThresholdBody = R"(
uniform sampler2D uMask;
uniform vec2 uViewport;
uniform float uThreshold;
void main()
{
    if (TEX(uMask, gl_FragCoord.xy / uViewport).a < uThreshold)
        discard;
    OUT = vec4(1.0);
}
)";

// The two coverage texts carry their own #version 400 line and do not use the macros, so they must
// not go through vertexText or fragmentText.
constexpr const char* coverageVertex = R"(#version 400
layout(location = 0) in vec2 aPos;
void main()
{
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// Mode 0 keeps the accumulated samples the gate covers; otherwise every
// sample whose accumulated alpha reaches 1/255 enters the mask.
constexpr const char* coverageFragment = R"(#version 400
uniform sampler2DMS uAccum;
uniform sampler2DMS uGate;
uniform int uMode;
uniform int uSampleCount;
out vec4 fragColor;
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    int mask = 0;
    for (int i = 0; i < uSampleCount && i < 32; ++i) {
        bool covered = texelFetch(uAccum, p, i).a >= 1.0 / 255.0;
        if (uMode == 0)
            covered = covered && texelFetch(uGate, p, i).a >= 1.0 / 255.0;
        if (covered)
            mask |= 1 << i;
    }
    gl_SampleMask[0] = mask;
    fragColor = vec4(1.0);
}
)";

// Billboards mirror the tip image for the flip flags and pick a variant strip.
constexpr const char* stampInstancedBody = R"(
ATTR vec2 aCorner;
ATTR vec2 aCornerUV;
ATTR vec4 aInst0;
ATTR vec4 aInst1;
ATTR vec4 aInstColor;
uniform mat4 uSceneToNdc;
uniform int uShapeVariantCount;
VARY vec2 vUV;
VARY vec4 vColor;
void main()
{
    vec2 uv = aCornerUV;
    if (aInst1.y > 0.5)
        uv.x = 1.0 - uv.x;
    if (aInst1.z > 0.5)
        uv.y = 1.0 - uv.y;
    if (uShapeVariantCount > 1)
        uv.x = (uv.x + aInst1.w) / float(uShapeVariantCount);
    vec2 local = turned(aCorner * aInst0.zw, aInst1.x);
    gl_Position = uSceneToNdc * vec4(aInst0.xy + local, 0.0, 1.0);
    vUV = uv;
    vColor = aInstColor;
}
)";

// Does no turning, flipping or variant choice, so each vertex must arrive with its final scene
// position and texture coordinates.
constexpr const char* stampLegacyBody = R"(
ATTR vec2 aPos;
ATTR vec2 aUV;
ATTR vec4 aColor;
uniform mat4 uSceneToNdc;
VARY vec2 vUV;
VARY vec4 vColor;
void main()
{
    gl_Position = uSceneToNdc * vec4(aPos, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";

// Reads just the alpha of the tip image; the colour comes from the stamp. The output is
// premultiplied: colour 0.8 at alpha 0.5 under a tip alpha of 0.5 gives alpha 0.25 and colour 0.2.
constexpr const char* stampFragmentBody = R"(
VARY vec2 vUV;
VARY vec4 vColor;
uniform sampler2D uTipTex;
void main()
{
    float a = vColor.a * TEX(uTipTex, vUV).a;
    OUT = vec4(vColor.rgb * a, a);
}
)";

// Places a stamp from its anchor on the GPU. The leaf is gl_InstanceID modulo the leaf count, so
// an anchor's attributes must stay the same over that many instances. Values hashed from s drive
// scatter, size, angle, alpha and flips; values hashed from k drive the spread within a step, the
// colour and the variant. Each salt keeps one choice independent of the others, and changing a
// salt or hash constant breaks the match with the CPU. The arrays hold 64 colours of four floats
// and 32 leaves of six.
constexpr const char* stampAnchorBody = R"(
in vec2 aCorner;
in vec2 aCornerUV;
in vec4 aAnchor0;
in vec4 aAnchor1;
uniform mat4 uSceneToNdc;
uniform int uBrushIndex;
uniform int uFigId;
uniform int uStampRngSeed;
uniform int uLeafCount;
uniform int uCountPerStep;
uniform int uShapeVariantCount;
uniform int uPaletteSize;
uniform int uHueSteps;
uniform int uLitSteps;
uniform int uSatSteps;
uniform int uOrientMode;
uniform int uScatterSym;
uniform int uDoFlipX;
uniform int uDoFlipY;
uniform float uAngJitter;
uniform float uAngOffset;
uniform float uSclJitter;
uniform float uScatterAmt;
uniform float uAlphaJitter;
uniform float uAspectRatio;
uniform float uEndFade;
uniform float uSizeMul;
uniform vec4 uBaseColor;
uniform float uPalette[256];
uniform float uLeafData[192];
out vec2 vUV;
out vec4 vColor;
out float vWarpFraction;

// The brush code's stamp hash: the same numbers as on the CPU.
float stampRandIndex(int index, uint salt)
{
    uint v = (uint(index) * 374761393u) ^ (uint(uFigId) * 1274126177u) ^
             (uint(uBrushIndex) * 2246822519u) ^ salt ^ (uint(uStampRngSeed) * 85152471u);
    v ^= v >> 13u;
    v *= 1274126177u;
    v ^= v >> 16u;
    return float(v & 0xFFFFFFu) / 16777216.0;
}

float stampRand(float value, uint salt)
{
    return stampRandIndex(int(value + 0.5), salt);
}

vec4 palettePick(float rH, float rL, float rS)
{
    int h = clamp(int(rH * float(uHueSteps)), 0, max(uHueSteps - 1, 0));
    int l = clamp(int(rL * float(uLitSteps)), 0, max(uLitSteps - 1, 0));
    int s = clamp(int(rS * float(uSatSteps)), 0, max(uSatSteps - 1, 0));
    int index = clamp(h * uLitSteps * uSatSteps + l * uSatSteps + s, 0, max(uPaletteSize - 1, 0));
    return vec4(uPalette[4 * index], uPalette[4 * index + 1], uPalette[4 * index + 2],
                uPalette[4 * index + 3]);
}

void main()
{
    int leaves = clamp(uLeafCount, 1, 32);
    int leaf = gl_InstanceID % leaves;
    vec2 p = aAnchor0.xy;
    float D = aAnchor0.z;
    float tangent = aAnchor0.w;
    float s = aAnchor1.x;
    float k = aAnchor1.y;
    float f = aAnchor1.z;
    if (uScatterAmt > 0.0) {
        float r = stampRand(s, 0x5CA77E41u);
        float offset = (uScatterSym > 0 ? 2.0 * r - 1.0 : r) * uScatterAmt * D;
        float phi = radians(tangent + 90.0);
        p += vec2(cos(phi), -sin(phi)) * offset;
    }
    float extra = (2.0 * stampRand(s, 0xA1B2C3u) - 1.0) * uAngJitter;
    float scale = (1.0 - uSclJitter * 0.5) + stampRand(s, 0xD4E5F6u) * uSclJitter;
    float size = D * scale * uSizeMul;
    float angle = extra + uAngOffset;
    if (uOrientMode == 1)
        angle = tangent + extra + uAngOffset;
    else if (uOrientMode == 2)
        angle = tangent + uAngOffset;
    float alphaScale = max(0.0, 1.0 - uAlphaJitter * stampRand(s, 0x2B3C4D5Eu));
    bool flipX = uDoFlipX > 0 && stampRand(s, 0x6A09E667u) < 0.5;
    bool flipY = uDoFlipY > 0 && stampRand(s, 0x9E3779B9u) < 0.5;
    float fade = 1.0;
    if (uEndFade > 0.0) {
        float t = min(min(1.0, f / uEndFade), min(1.0, (1.0 - f) / uEndFade));
        fade = t * t * (3.0 - 2.0 * t);
    }
    vec2 q = p;
    if (uCountPerStep > 1)
        q += vec2(2.0 * stampRand(k, 0xAA11BB22u) - 1.0, 2.0 * stampRand(k, 0xCC33DD44u) - 1.0) *
             0.15 * D;
    vec2 centre;
    float hx;
    float hy;
    float finalAngle;
    vec4 colour;
    if (leaves > 1) {
        int b = leaf * 6;
        uint salt = 0xBEEF0000u + uint(leaf) * 0x9E37u;
        int seed = int(k + 0.5) * leaves + leaf;
        vec4 c = palettePick(stampRandIndex(seed, salt), stampRandIndex(seed, salt ^ 0xFF13u),
                             stampRandIndex(seed, salt ^ 0x44A2u));
        float a = radians(angle);
        vec2 offset = vec2(uLeafData[b], uLeafData[b + 1]) * size;
        centre = q + vec2(offset.x * cos(a) - offset.y * sin(a), offset.x * sin(a) + offset.y * cos(a));
        float leafSize = size * 0.36 * uLeafData[b + 4];
        hx = leafSize * 0.5;
        hy = leafSize * 0.5;
        finalAngle = angle + uLeafData[b + 2];
        colour = vec4(c.rgb, c.a * uLeafData[b + 5] * fade);
    } else {
        vec4 c = palettePick(stampRand(k, 0xC7D8E9u), stampRand(k, 0xF0E1D2u),
                             stampRand(k, 0x1A2B3C4Du));
        centre = q;
        hx = size * 0.5 * uAspectRatio;
        hy = size * 0.5;
        finalAngle = angle;
        colour = vec4(c.rgb, c.a * alphaScale * fade);
    }
    vWarpFraction = 0.0;
    if (uWarpActive != 0) {
        vWarpFraction = mapGroupWarpFrame(centre).fraction;
        warpStampBillboard(centre, finalAngle, hx, hy, size);
    }
    vec2 uv = aCornerUV;
    if (flipX)
        uv.x = 1.0 - uv.x;
    if (flipY)
        uv.y = 1.0 - uv.y;
    if (uShapeVariantCount > 1) {
        int variant = int(stampRand(k, 0x5CA7E701u) * float(uShapeVariantCount)) % uShapeVariantCount;
        uv.x = (uv.x + float(variant)) / float(uShapeVariantCount);
    }
    vec2 local = turned(aCorner * vec2(hx, hy), -radians(finalAngle));
    gl_Position = uSceneToNdc * vec4(centre + local, 0.0, 1.0);
    vUV = uv;
    vColor = colour;
}
)";

// Uses in, out and texture directly and declares fragColor itself, so it takes a bare version line
// in place of fragmentHeader, which would declare that output twice.
constexpr const char* stampAnchorFragmentBody = R"(
in vec2 vUV;
in vec4 vColor;
in float vWarpFraction;
out vec4 fragColor;
uniform sampler2D uTipTex;
void main()
{
    groupWarpSlabDiscard(vWarpFraction);
    float a = vColor.a * texture(uTipTex, vUV).a;
    fragColor = vec4(vColor.rgb * a, a);
}
)";

// Picks the world position in a fixed order: ink placement wins over the warp, and the warp over
// the plain matrix. The warp fraction stays 0 outside the warp branch. The untouched position goes
// on as vLocalPos, so tile and fill textures stay fixed to the drawing while it is moved or bent.
// The INK_VERTEX_COLOUR parts use flat, which plain GLSL 1.20 does not have, so the define belongs
// in 1.50 texts.
constexpr const char* inkVertexBody = R"(
ATTR vec2 aPos;
uniform mat4 uSceneToNdc;
uniform mat4 uModelToWorld;
VARY vec2 vLocalPos;
VARY vec2 vWorldPos;
VARY float vWarpFraction;
#ifdef INK_VERTEX_COLOUR
ATTR vec4 aColour;
flat VARY vec4 vColour;
#endif
void main()
{
#ifdef INK_VERTEX_COLOUR
    vColour = aColour;
#endif
    vLocalPos = aPos;
    vWarpFraction = 0.0;
    vec2 world;
    if (uInkPlacementActive != 0) {
        world = mapDrawingInkPlacement(aPos);
    } else if (uWarpActive != 0) {
        GroupWarpFrame frame = mapGroupWarpFrame(aPos);
        world = frame.pos;
        vWarpFraction = frame.fraction;
    } else {
        world = (uModelToWorld * vec4(aPos, 0.0, 1.0)).xy;
    }
    vWorldPos = world;
    gl_Position = uSceneToNdc * vec4(world, 0.0, 1.0);
}
)";

// A gradient first replaces the plain colour, the tile brush then scales the alpha, and the fill
// texture comes last. Contrast works around 0.5: a value of 0.7 at contrast 2 becomes 0.9. Mode 2
// blends towards the texture's colour, while the other modes multiply by it; mode 1 leaves the
// alpha alone, and modes 0, 2 and 3 scale it by the texture's. A strength of 0 changes nothing.
// Lookups turn by the negative angle, which makes the pattern itself appear turned by the positive
// one.
constexpr const char* inkFragmentBody = R"(
VARY vec2 vLocalPos;
VARY vec2 vWorldPos;
VARY float vWarpFraction;
uniform vec4 uColor;
uniform int uGradUseLocalPos;
uniform int uUseTileBrush;
uniform sampler2D uTileBrushTex;
uniform float uTileBrushWorldScale;
uniform float uTileBrushRotation;
uniform int uUseFillTexture;
uniform int uFillTextureColorMode;
uniform sampler2D uFillTextureTex;
uniform vec2 uFillTexWorldScale;
uniform float uFillTexRotation;
uniform vec2 uFillTexPivot;
uniform float uFillTextureBrightness;
uniform float uFillTextureContrast;
uniform float uFillTextureSaturation;
uniform float uFillTextureStrength;

void main()
{
    groupWarpSlabDiscard(vWarpFraction);
    vec4 colour = uColor;
    if (uGradActive != 0)
        colour = gradSampleAt(uGradUseLocalPos != 0 ? vLocalPos : vWorldPos);
    float alpha = colour.a;
    if (uUseTileBrush != 0)
        alpha *= TEX(uTileBrushTex, turned(vLocalPos / uTileBrushWorldScale, -uTileBrushRotation)).a;
    if (uUseFillTexture != 0) {
        vec4 s = TEX(uFillTextureTex, turned((vLocalPos - uFillTexPivot) / uFillTexWorldScale,
                                             -uFillTexRotation));
        vec3 rgb = s.rgb * uFillTextureBrightness;
        rgb = (rgb - 0.5) * uFillTextureContrast + 0.5;
        float luma = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
        rgb = clamp(mix(vec3(luma), rgb, uFillTextureSaturation), 0.0, 1.0);
        if (uFillTextureColorMode == 2) {
            colour.rgb = mix(colour.rgb, rgb, uFillTextureStrength);
            alpha *= mix(1.0, s.a, uFillTextureStrength);
        } else {
            colour.rgb = mix(colour.rgb, colour.rgb * rgb, uFillTextureStrength);
            if (uFillTextureColorMode == 0 || uFillTextureColorMode == 3)
                alpha *= mix(1.0, s.a, uFillTextureStrength);
        }
    }
    OUT = vec4(colour.rgb * alpha, alpha);
}
)";

// A plain colour per vertex (flat, so never interpolated): the ink program's
// colour arithmetic without its gradient, tile and texture work, which a
// software rasteriser would pay for on every pixel.
constexpr const char* inkPlainFragmentBody = R"(
VARY float vWarpFraction;
flat VARY vec4 vColour;
void main()
{
    groupWarpSlabDiscard(vWarpFraction);
    OUT = vec4(vColour.rgb * vColour.a, vColour.a);
}
)";

// The plain program for draws neither placed on a drawing's anchors nor
// warped: no placement, warp or slab code, which a software rasteriser would
// run on every vertex whatever its uniforms say. The same arithmetic as the
// full program's unplaced branch, so the same pixels.
constexpr const char* inkPlainDirectVertexBody = R"(
ATTR vec2 aPos;
ATTR vec4 aColour;
uniform mat4 uSceneToNdc;
uniform mat4 uModelToWorld;
flat VARY vec4 vColour;
void main()
{
    vColour = aColour;
    vec2 world = (uModelToWorld * vec4(aPos, 0.0, 1.0)).xy;
    gl_Position = uSceneToNdc * vec4(world, 0.0, 1.0);
}
)";

constexpr const char* inkPlainDirectFragmentBody = R"(
flat VARY vec4 vColour;
void main()
{
    OUT = vec4(vColour.rgb * vColour.a, vColour.a);
}
)";

} // namespace

namespace {

// Kept apart from the other flags, so the particle programs can be refused while stamps and ink
// still compile.
bool particleRejected = false;

// Replaces the whole text, header included, so a refusal covers both stages and both GLSL
// versions.
QByteArray particleText(QByteArray text) {
    return particleRejected ? QByteArrayLiteral("#error particle shaders refused\n") : text;
}

// Rounds the frame number, clamps it to the frames there are and finds its cell row by row. In a
// grid of 4 by 2, a value of 4.6 rounds to frame 5, which is column 1 of row 1, so its cell starts
// at (0.25, 0.5). The two clip rows map the scene position to camera coordinates, where the
// visible area runs from 0 to 1 on both axes.
constexpr const char* particleSpriteVertexBody = R"(
ATTR vec2 aCorner;
ATTR vec2 aCornerUV;
ATTR vec4 aInst0;
ATTR vec4 aInst1;
ATTR vec4 aInstColor;
uniform mat4 uSceneToNdc;
uniform vec2 uGrid;
uniform float uFrameCount;
uniform vec3 uClipRow0;
uniform vec3 uClipRow1;
VARY vec2 vUV;
VARY vec4 vColor;
VARY vec2 vCamera;
void main() {
    vec2 p = aInst0.xy + turned(aCorner * aInst0.zw, aInst1.x);
    gl_Position = uSceneToNdc * vec4(p, 0.0, 1.0);
    float f = clamp(floor(aInst1.y + 0.5), 0.0, uFrameCount - 1.0);
    float column = mod(f, uGrid.x);
    float row = floor(f / uGrid.x);
    vUV = (vec2(column, row) + aCornerUV) / uGrid;
    vColor = aInstColor;
    vCamera = vec2(dot(uClipRow0, vec3(p, 1.0)), dot(uClipRow1, vec3(p, 1.0)));
}
)";

// The tint mode is a float compared at half steps: 0 paints the tint colour through the sprite's
// alpha, 1 multiplies tint and sprite colour, and 2 keeps the sprite's own colour. The instance's
// alpha applies in all three.
constexpr const char* particleSpriteFragmentBody = R"(
uniform sampler2D uTex;
uniform float uTintMode;
uniform float uClipEnabled;
VARY vec2 vUV;
VARY vec4 vColor;
VARY vec2 vCamera;
void main() {
    if (uClipEnabled > 0.5 &&
        (vCamera.x < 0.0 || vCamera.x > 1.0 || vCamera.y < 0.0 || vCamera.y > 1.0))
        discard;
    vec4 t = TEX(uTex, vUV);
    float a = t.a * vColor.a;
    vec3 base = t.a > 0.0001 ? t.rgb / t.a : vec3(0.0);
    vec3 rgb = uTintMode < 0.5 ? vColor.rgb : (uTintMode < 1.5 ? vColor.rgb * base : base);
    OUT = vec4(rgb * a, a);
}
)";

// The corners run from -1 to 1 and double as texture coordinates: -1 becomes 0 and 1 stays 1.
constexpr const char* particleMergeVertexBody = R"(
ATTR vec2 aCorner;
VARY vec2 vUV;
void main() {
    vUV = aCorner * 0.5 + 0.5;
    gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";

// The accumulated alpha becomes a blob edge through smoothstep: with threshold 0.5 and softness
// 0.1, coverage rises from 0 at 0.4 to 1 at about 0.6. The added 0.0001 keeps the two edges apart
// when the softness is 0, where smoothstep would be undefined. The outline takes the highest
// coverage found on a ring of 12 points at full radius and one of 8 at half radius, whose points
// catch small blobs the outer ring steps over. It is then laid under the fill by the factor 1 -
// fill.
constexpr const char* particleMergeFragmentBody = R"(
uniform sampler2D uTex;
uniform float uPassthrough;
uniform vec2 uTexel;
uniform float uThreshold;
uniform float uSoftness;
uniform float uOutline;
uniform float uShade;
uniform vec2 uShadeOffset;
uniform vec4 uOutlineColor;
VARY vec2 vUV;
float cover(vec2 q) {
    return smoothstep(uThreshold - uSoftness, uThreshold + uSoftness + 0.0001, TEX(uTex, q).a);
}
void main() {
    vec2 uv = vUV;
    vec4 t = TEX(uTex, uv);
    if (uPassthrough > 0.5) {
        OUT = t;
        return;
    }
    float fill = cover(uv);
    vec3 col = t.a > 0.0001 ? t.rgb / t.a : vec3(0.0);
    if (uShade > 0.0) {
        float lit = cover(uv + uShadeOffset * uTexel);
        col *= 1.0 - uShade * (1.0 - lit);
    }
    float outline = 0.0;
    if (uOutline > 0.0) {
        float m = fill;
        for (int i = 0; i < 12; ++i) {
            float a = 6.2831853 * float(i) / 12.0;
            m = max(m, cover(uv + vec2(cos(a), sin(a)) * uOutline * uTexel));
        }
        for (int i = 0; i < 8; ++i) {
            float a = 6.2831853 * (float(i) + 0.5) / 8.0;
            m = max(m, cover(uv + vec2(cos(a), sin(a)) * uOutline * 0.5 * uTexel));
        }
        outline = m;
    }
    OUT = vec4(col, 1.0) * fill +
          vec4(uOutlineColor.rgb * uOutlineColor.a, uOutlineColor.a) * outline * (1.0 - fill);
}
)";

} // namespace

// The body calls turned, and GLSL needs a function declared before its use, so the helper is
// joined in front.
QByteArray particleSpriteVertex(Glsl glsl) {
    return particleText(vertexText(glsl, QByteArray(turnedFunction) + particleSpriteVertexBody));
}

QByteArray particleSpriteFragment(Glsl glsl) {
    return particleText(fragmentText(glsl, particleSpriteFragmentBody));
}

QByteArray particleMergeVertex(Glsl glsl) {
    return particleText(vertexText(glsl, particleMergeVertexBody));
}

QByteArray particleMergeFragmentSource(Glsl glsl) {
    return particleText(fragmentText(glsl, particleMergeFragmentBody));
}

void setParticleShadersRejected(bool rejected) {
    particleRejected = rejected;
}

void setModernGlslRejected(bool rejected) {
    modernRejected = rejected;
}

void setCompositeRejected(bool rejected) {
    compositeRejected = rejected;
}

// Lets a body from elsewhere use the same macros and the same refusal; the body must not bring a
// #version line of its own.
QByteArray fragmentWithHeader(Glsl glsl, const QByteArray& body) {
    return fragmentText(glsl, body);
}

QByteArray sharedVertex(Glsl glsl) {
    return vertexText(glsl, sharedVertexBody);
}

QByteArray textureCompositeFragment(Glsl glsl) {
    // Tested ahead of the version, so the 1.20 text is refused as well.
    if (compositeRejected)
        return QByteArrayLiteral("#error composite refused\n");
    // Multisample samplers arrived with GLSL 1.50, so just this text can read the sample mask. The
    // define and sampleMaskCoverage must both stand before compositeMain, which tests the one and
    // calls the other.
    if (glsl == Glsl::V150)
        return fragmentText(glsl, QByteArray("#define SAMPLE_MASK\n") + compositeUniforms +
                                      compositeSampleMask150 + compositeMain);
    return fragmentText(glsl, QByteArray(compositeUniforms) + compositeMain);
}

QByteArray solidMaskVertex(Glsl glsl) {
    return vertexText(glsl, solidMaskVertexBody);
}

QByteArray solidMaskFragment(Glsl glsl) {
    return fragmentText(glsl, solidMaskFragmentBody);
}

QByteArray alphaToGrayFragment(Glsl glsl) {
    return fragmentText(glsl, alphaToGrayBody);
}

QByteArray screenCopyFragment(Glsl glsl) {
    return fragmentText(glsl, screenCopyBody);
}

QByteArray maskThresholdFragment(Glsl glsl) {
    return fragmentText(glsl, maskThresholdBody);
}

QByteArray coverageVertex400() {
    return modernRejected ? rejectedText() : QByteArray(coverageVertex);
}

// Turns per-sample coverage into bits of gl_SampleMask: with samples 0 and 2 covered the mask is 1
// + 4 = 5, and with none covered the fragment writes nothing. The loop stops at 32 because one
// mask word has 32 bits.
QByteArray coverageFragment400() {
    return modernRejected ? rejectedText() : QByteArray(coverageFragment);
}

QByteArray stampInstancedVertex(Glsl glsl) {
    return vertexText(glsl, QByteArray(turnedFunction) + stampInstancedBody);
}

QByteArray stampLegacyVertex(Glsl glsl) {
    return vertexText(glsl, stampLegacyBody);
}

QByteArray stampFragment(Glsl glsl) {
    return fragmentText(glsl, stampFragmentBody);
}

// The end fade is a smooth ramp over the share uEndFade of the stroke at both ends: with 0.2, a
// stamp at fraction 0.05 gets t = 0.25 and a fade of about 0.16. Palette colours are ordered by
// hue, then lightness, then saturation: with 3 lightness and 2 saturation steps, picks 1, 2 and 1
// give index 6 + 4 + 1 = 11.
QByteArray stampAnchorVertex150() {
    if (modernRejected)
        return rejectedText();
    // The warp text and turned go before the body that calls them.
    return QByteArray("#version 150\n") + groupWarpShaderSource150() + turnedFunction +
           stampAnchorBody;
}

QByteArray stampAnchorFragment150() {
    if (modernRejected)
        return rejectedText();
    return QByteArray("#version 150\n") + groupWarpSlabShaderSource() + stampAnchorFragmentBody;
}

QByteArray inkVertex(Glsl glsl) {
    // Warp and placement text come in one form per GLSL version, and both choices must agree with
    // the header that vertexText adds.
    const char* warp = glsl == Glsl::V150 ? groupWarpShaderSource150() : groupWarpShaderSource120();
    const char* placement =
        glsl == Glsl::V150 ? inkPlacementShaderSource150() : inkPlacementShaderSource120();
    return vertexText(glsl, QByteArray(warp) + placement + inkVertexBody);
}

// Shares the full ink vertex body, so placement and warp move the plain ink exactly as they move
// the textured ink; the define adds the colour attribute.
QByteArray inkPlainVertex() {
    return vertexText(Glsl::V150, QByteArray("#define INK_VERTEX_COLOUR\n") +
                                      groupWarpShaderSource150() + inkPlacementShaderSource150() +
                                      inkVertexBody);
}

QByteArray inkPlainFragment() {
    return fragmentText(Glsl::V150, QByteArray(groupWarpSlabShaderSource()) + inkPlainFragmentBody);
}

// Pairs with inkPlainDirectFragment. It writes no vWarpFraction, which inkPlainFragment reads, so
// the two plain pairs cannot be mixed.
QByteArray inkPlainDirectVertex() {
    return vertexText(Glsl::V150, inkPlainDirectVertexBody);
}

QByteArray inkPlainDirectFragment() {
    return fragmentText(Glsl::V150, inkPlainDirectFragmentBody);
}

// The slab, gradient and turning functions stand before the body because it calls all three.
QByteArray inkFragment(Glsl glsl) {
    return fragmentText(glsl, QByteArray(groupWarpSlabShaderSource()) + gradientShaderSource() +
                                  turnedFunction + inkFragmentBody);
}

} // namespace RenderShaders
