#pragma once

#include "model/GradientData.h"

#include <QString>

#include <functional>

class Figure;
struct FigureFx;
struct SceneFx;
struct SwatchLink;

// The linkable colours of the scene's records: effect colour slots with their
// links, and the walk that bakes a departing swatch into everything linked
// to it.
namespace LinkedColorScene {

// Effect colour slots: 0..5 belong to figure effects, 6..10 to scene effects.
enum FxColorSlot {
    GlowSlot = 0,
    OutlineSlot,
    ShadowSlot,
    ColorizeSlot,
    LightSlot,
    BloomSlot,
    ParticleColorSlot,
    ParticleEndColorSlot,
    ParticleOutlineSlot,
    LightCoreSlot,
    LightGlowSlot
};

// The colour a slot shows while its paint is empty; red outside 0..10.
GradientData defaultFxSlotPaint(int slot);
// The figure effect kind's slot (glow, outline, shadow, colorize, light,
// bloom); -1 for kinds without a linkable colour.
int figureFxKindSlot(int kind);

// The slot's link and paint, writable; null for a slot outside the owner's range.
SwatchLink* figureFxSlotLink(FigureFx& effect, int slot);
SwatchLink* sceneFxSlotLink(SceneFx& effect, int slot);
const SwatchLink* figureFxSlotLink(const FigureFx& effect, int slot);
const SwatchLink* sceneFxSlotLink(const SceneFx& effect, int slot);

// The slot's paint with its link resolved; an empty paint stands for the
// slot's default.
GradientData resolvedFigureFxSlotPaint(const FigureFx& effect, int slot);
GradientData resolvedSceneFxSlotPaint(const SceneFx& effect, int slot);

// The slot follows the swatch; the paint (the default when empty) is kept,
// normalised, with the plain colour field it mirrors.
void linkFigureFxSlot(FigureFx& effect, int slot, const QString& swatchId,
                      const GradientData& paint);
void linkSceneFxSlot(SceneFx& effect, int slot, const QString& swatchId, const GradientData& paint);
// The same with the link switched off.
void setFigureFxSlotPaint(FigureFx& effect, int slot, const GradientData& paint);
void setSceneFxSlotPaint(SceneFx& effect, int slot, const GradientData& paint);

// Bakes the paint into a slot linked to the swatch.
void materializeFigureFxSlot(FigureFx& effect, int slot, const QString& swatchId,
                             const GradientData& paint);
void materializeSceneFxSlot(SceneFx& effect, int slot, const QString& swatchId,
                            const GradientData& paint);
// Every colour of the figure (its own, its segments', strokes', polyfills'
// and effects') linked to the swatch gets the paint and loses the link.
void visitFigure(Figure& figure, const QString& swatchId, const GradientData& paint);
// Whether any colour of the figure links to the swatch.
bool figureUsesSwatch(const Figure& figure, const QString& swatchId);

} // namespace LinkedColorScene
