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
QByteArray coverageVertex400();
QByteArray coverageFragment400();
QByteArray stampInstancedVertex(Glsl glsl);
QByteArray stampLegacyVertex(Glsl glsl);
QByteArray stampFragment(Glsl glsl);
QByteArray stampAnchorVertex150();
QByteArray stampAnchorFragment150();
QByteArray inkVertex(Glsl glsl);
QByteArray inkFragment(Glsl glsl);

} // namespace RenderShaders
