#pragma once

#include "model/GradientData.h"

struct FigureFx;
struct SceneFx;

// Colours of effect records with their swatch links resolved against the
// project palette.
namespace LinkedColorScene {

enum FigureFxSlot { GlowSlot = 0, OutlineSlot, ShadowSlot, ColorizeSlot, LightSlot, BloomSlot };

// The slot's paint with its link resolved; a paint without stops becomes the
// slot's default colour as a solid paint.
GradientData figureFxSlotPaint(const FigureFx& effect, int slot);

enum SceneFxSlot {
    ParticleColorSlot = 6,
    ParticleEndColorSlot,
    ParticleOutlineSlot,
    LightCoreSlot,
    LightGlowSlot
};

// The same for the particle and light colours of a scene effect (slots 6..10).
GradientData sceneFxSlotPaint(const SceneFx& effect, int slot);

} // namespace LinkedColorScene
