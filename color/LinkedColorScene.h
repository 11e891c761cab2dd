#pragma once

#include "model/GradientData.h"

struct FigureFx;

// Colours of effect records with their swatch links resolved against the
// project palette.
namespace LinkedColorScene {

enum FigureFxSlot { GlowSlot = 0, OutlineSlot, ShadowSlot, ColorizeSlot, LightSlot, BloomSlot };

// The slot's paint with its link resolved; a paint without stops becomes the
// slot's default colour as a solid paint.
GradientData figureFxSlotPaint(const FigureFx& effect, int slot);

} // namespace LinkedColorScene
