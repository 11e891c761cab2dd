#pragma once

#include "model/FigureFx.h"

#include <vector>

// The effect stack a layer shows at eased progress t between the stack of
// its earlier effect key and the later one: effects paired by kind and order
// of appearance, the result in a's order. A stack that starts or ends at a
// key shows whole through the tween.
std::vector<FigureFx> blendFxStacks(const std::vector<FigureFx>& a,
                                    const std::vector<FigureFx>& b, double t);
// One effect of a moved toward its partner b; unchanged when the kinds differ.
FigureFx blendFx(const FigureFx& a, const FigureFx& b, double t);

// How an effect's paints and angles mix. An effect stack between layer keys
// mixes gradients and turns angles the shorter way; a keyed figure's effect
// makes each paint the solid mixed colour and folds angle turns once.
enum class FxMix { EffectStack, KeyedFigure };
// Moves every animatable parameter of r (a copy of a) toward b; a and b are
// of one kind. Flags and choices switch past the middle.
void mixFxParameters(FigureFx& r, const FigureFx& a, const FigureFx& b, double t, FxMix rules);
// Pairs a's effects with b's by kind and order of appearance (the first blur
// with the first blur, ...) and mixes each pair; unpaired effects stay as in a.
std::vector<FigureFx> mixPairedFx(const std::vector<FigureFx>& a, const std::vector<FigureFx>& b,
                                  double t, FxMix rules);
