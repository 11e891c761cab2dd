/*
 * Turns a stored figure or scene effect into the card that edits it. Each public function picks a
 * widget class by switching on the effect's kind, loads the effect into the new card, then asks
 * FxTypeRegistry for the header icon. Figure and scene kinds go through separate switches, since
 * the two families use different widget base classes. A kind that matches no case yields null, and
 * nothing is loaded.
 */
#include "fx/FxCardFactory.h"

#include "fx/BloomFxWidget.h"
#include "fx/BlurFxWidget.h"
#include "fx/ChromaKeyFxWidget.h"
#include "fx/ChromaSceneFxWidget.h"
#include "fx/ColorAdjustSceneFxWidget.h"
#include "fx/ColorizeFxWidget.h"
#include "fx/CrtSceneFxWidget.h"
#include "fx/DirectionalBlurFxWidget.h"
#include "fx/DropShadowFxWidget.h"
#include "fx/FxTypeRegistry.h"
#include "fx/GlowFxWidget.h"
#include "fx/GrainSceneFxWidget.h"
#include "fx/InvertSceneFxWidget.h"
#include "fx/LightHighlightFxWidget.h"
#include "fx/LightSceneFxWidget.h"
#include "fx/NoiseSceneFxWidget.h"
#include "fx/OutlineFxWidget.h"
#include "fx/ParticleSceneFxWidget.h"
#include "fx/PixelateFxWidget.h"
#include "fx/PixelateSceneFxWidget.h"
#include "fx/SegmentAuraFxWidget.h"
#include "fx/TurbulentDisplaceFxWidget.h"
#include "fx/VhsSceneFxWidget.h"
#include "fx/WaveFxWidget.h"

#include <QLabel>

namespace {

// Shared by figure and scene cards, so that the icons in both kinds of header are requested at the
// same size.
const QSize headerIconSize(36, 18);

// The kind is a plain int, so a value that matches no case compiles and lands in the default. A
// new figure kind needs a case here before its effects can get a card.
FxWidget* newFigureCard(int kind, QWidget* parent) {
    switch (kind) {
    case FigureFx::Blur:
        return new BlurFxWidget(parent);
    case FigureFx::Glow:
        return new GlowFxWidget(parent);
    case FigureFx::Outline:
        return new OutlineFxWidget(parent);
    case FigureFx::DropShadow:
        return new DropShadowFxWidget(parent);
    case FigureFx::Colorize:
        return new ColorizeFxWidget(parent);
    case FigureFx::DirectionalBlur:
        return new DirectionalBlurFxWidget(parent);
    case FigureFx::LightHighlight:
        return new LightHighlightFxWidget(parent);
    case FigureFx::ChromaKey:
        return new ChromaKeyFxWidget(parent);
    case FigureFx::TurbulentDisplace:
        return new TurbulentDisplaceFxWidget(parent);
    case FigureFx::Pixelate:
        return new PixelateFxWidget(parent);
    case FigureFx::Bloom:
        return new BloomFxWidget(parent);
    // The names differ here: the Energy kind is edited by the segment aura card.
    case FigureFx::Energy:
        return new SegmentAuraFxWidget(parent);
    case FigureFx::Wave:
        return new WaveFxWidget(parent);
    default:
        return nullptr;
    }
}

SceneFxWidget* newSceneCard(int kind, QWidget* parent) {
    switch (kind) {
    case SceneFx::Invert:
        return new InvertSceneFxWidget(parent);
    case SceneFx::Grain:
        return new GrainSceneFxWidget(parent);
    case SceneFx::Noise:
        return new NoiseSceneFxWidget(parent);
    // Both families have a Pixelate kind, each with its own widget, so a scene kind must never be
    // passed to newFigureCard().
    case SceneFx::Pixelate:
        return new PixelateSceneFxWidget(parent);
    case SceneFx::Crt:
        return new CrtSceneFxWidget(parent);
    case SceneFx::ChromaticAberration:
        return new ChromaSceneFxWidget(parent);
    case SceneFx::Particles:
        return new ParticleSceneFxWidget(parent);
    case SceneFx::Light:
        return new LightSceneFxWidget(parent);
    case SceneFx::Vhs:
        return new VhsSceneFxWidget(parent);
    case SceneFx::ColorAdjust:
        return new ColorAdjustSceneFxWidget(parent);
    default:
        return nullptr;
    }
}

} // namespace

FxWidget* createFigureFxWidget(const FigureFx& fx, QWidget* parent) {
    FxWidget* card = newFigureCard(fx.kind, parent);
    if (!card)
        return nullptr;
    // The card is filled before it is returned and connected by the caller, so the caller can't
    // mistake loading for a user edit.
    card->setFromFigureFx(fx);
    card->iconLabel()->setPixmap(FxTypeRegistry::figureFxTypeIcon(fx.kind, headerIconSize));
    return card;
}

SceneFxWidget* createSceneFxWidget(const SceneFx& fx, QWidget* parent) {
    SceneFxWidget* card = newSceneCard(fx.kind, parent);
    if (!card)
        return nullptr;
    card->setFromSceneFx(fx);
    card->iconLabel()->setPixmap(FxTypeRegistry::sceneFxTypeIcon(fx.kind, headerIconSize));
    return card;
}
