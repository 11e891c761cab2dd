#pragma once

#include <QByteArray>

// GLSL texts of the canvas renderer's programs. Every program has a GLSL 1.50
// text and a GLSL 1.20 one tried when the first fails; the coverage pass
// exists in GLSL 4.00 only and the stamp anchor program in 1.50 only (1.20 has
// no integer bit operations for its hash).
namespace RenderShaders {

enum class Glsl { V150, V120 };

// Makes every 1.50 and 4.00 text fail to compile, as on a driver that offers
// only GLSL 1.20.
void setModernGlslRejected(bool rejected);

QByteArray sharedVertex(Glsl glsl);
QByteArray textureCompositeFragment(Glsl glsl);
QByteArray solidMaskVertex(Glsl glsl);
QByteArray solidMaskFragment(Glsl glsl);
QByteArray alphaToGrayFragment(Glsl glsl);
QByteArray screenCopyFragment(Glsl glsl);
QByteArray maskThresholdFragment(Glsl glsl);
QByteArray coverageVertex400();
QByteArray coverageFragment400();
QByteArray stampInstancedVertex(Glsl glsl);
QByteArray stampLegacyVertex(Glsl glsl);
QByteArray stampFragment(Glsl glsl);
QByteArray stampAnchorVertex150();
QByteArray stampAnchorFragment150();
QByteArray inkVertex(Glsl glsl);
QByteArray inkFragment(Glsl glsl);
// The ink program for plain colours given per vertex (GLSL 150 only).
QByteArray inkPlainVertex();
QByteArray inkPlainFragment();
// The same for draws without placement or warp (GLSL 150 only).
QByteArray inkPlainDirectVertex();
QByteArray inkPlainDirectFragment();

// The particle renderer's programs: the instanced sprite program and the
// full-screen merge and passthrough program over its offscreen target.
QByteArray particleSpriteVertex(Glsl glsl);
QByteArray particleSpriteFragment(Glsl glsl);
QByteArray particleMergeVertex(Glsl glsl);
QByteArray particleMergeFragmentSource(Glsl glsl);
// Makes every particle program text fail in both versions, as on a driver
// that builds none of them.
void setParticleShadersRejected(bool rejected);

// The version header of a full-screen fragment text (VARY, TEX and OUT
// defined for the version) followed by the body.
QByteArray fragmentWithHeader(Glsl glsl, const QByteArray& body);

// The fragment programs of the figure and layer effects and of the scene-effect
// pass; all run on the shared vertex stage over premultiplied textures.
enum class EffectShader {
    BlurOutput,
    GlowComposite,
    BloomComposite,
    Outline,
    DropShadow,
    AlphaSpread,
    Colorize,
    ChromaKey,
    DirectionalBlur,
    ZoomBlur,
    SpinBlur,
    Light,
    TurbulentDisplace,
    Wave,
    Pixelate,
    GaussianBlur,
    SceneFx,
};
QByteArray effectFragment(EffectShader shader, Glsl glsl);
// Makes every effect text fail in both versions, as on a driver that builds
// none of them.
void setEffectShadersRejected(bool rejected);
QByteArray sceneFxFragment(Glsl glsl);

} // namespace RenderShaders
