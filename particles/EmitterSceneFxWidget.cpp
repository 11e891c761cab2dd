/*
 * Moves an emitter effect between a SceneFx value and the controls of a card. setFromSceneFx keeps
 * the whole loaded effect, and toSceneFx starts from that copy and overwrites what the card
 * controls. Choosing a preset goes through the same pair: it is combined with the current effect,
 * loaded silently, then announced by a single changed signal.
 */
#include "particles/EmitterSceneFxWidget.h"

#include "core/Director.h"
#include "core/frames/EffectEdits.h"
#include "fx/FxPaintButton.h"
#include "fx/FxService.h"
#include "particles/ParticlePreset.h"
#include "particles/ParticlePresetCombo.h"

#include <QPushButton>

namespace {

constexpr int sceneOwner = 2;

} // namespace

EmitterSceneFxWidget::EmitterSceneFxWidget(int kind, const QString& title, QWidget* parent)
    : SceneFxWidget(title, parent)
    , m_fields(this, [this](const QString& id) { return addSceneKeyBar(this, id); })
    , m_kind(kind) {
    m_storedFx.kind = kind;
    m_storedFx.tweenType = 0;
    setTweenType(0);
    setTweenControlsVisible(false);
    m_presets = new ParticlePresetCombo(
        kind, [this] { return toSceneFx(); }, this);
    m_fields.row(1, tr("Preset:"), m_presets, nullptr);
    connect(m_presets, &ParticlePresetCombo::presetChosen, this,
            &EmitterSceneFxWidget::applyPreset);
    // A hand edit leaves the chosen preset behind.
    connect(this, &FxCard::changed, this, [this] {
        // The flag is up while applyPreset emits changed, so a preset just chosen isn't marked as
        // custom by its own signal.
        if (!m_applyingPreset)
            m_presets->markCustom();
    });
}

SceneFx EmitterSceneFxWidget::toSceneFx() const {
    SceneFx fx = m_storedFx;
    fx.kind = m_kind;
    fx.enabled = isEffectEnabled();
    fx.tweenType = 0;
    fx.particleEmitterId = m_emitterId;
    fx.clipId = -1;
    // Runs last, so a bound field wins over the values set above.
    m_fields.write(fx);
    return fx;
}

void EmitterSceneFxWidget::setFromSceneFx(const SceneFx& fx) {
    // Filling the controls must not emit changed, which would mark the preset as custom. The
    // earlier blocking state is restored, so a caller that had already blocked signals stays
    // blocked.
    const bool wasBlocked = blockSignals(true);
    m_storedFx = fx;
    m_editFrame = emitterEditFrame(*Director::instance());
    m_emitterId = fx.particleEmitterId;
    setEffectEnabled(fx.enabled);
    m_fields.load(fx);
    blockSignals(wasBlocked);
}

void EmitterSceneFxWidget::addPaintRow(int row, const QString& label, int slot,
                                       const QColor& initial, GradientData SceneFx::*gradient,
                                       SwatchLink SceneFx::*link, QColor SceneFx::*colour) {
    // stackIndex() is read on each call, not when the row is built, so the target follows the
    // card's present place in the stack.
    auto* paint = new FxPaintButton(this, initial, [this, slot] {
        Director::instance()->effects().setActiveFxColorTarget({sceneOwner, stackIndex(), slot});
    });
    connect(paint, &FxPaintButton::changed, this, &FxCard::changed);
    m_fields.bind(
        [paint, colour, gradient, link](const SceneFx& fx) {
            const GradientData& shown = fx.*gradient;
            paint->load(shown, fx.*link,
                        colour ? fx.*colour
                               : (shown.stops.empty() ? QColor() : shown.firstColor()));
        },
        [paint, colour, gradient, link](SceneFx& fx) {
            // The paint always writes a colour; the local takes it when the slot has no plain
            // colour member.
            QColor written;
            paint->write(fx.*gradient, fx.*link, written);
            if (colour)
                fx.*colour = written;
        });
    m_fields.row(row, label, paint->button(), nullptr);
}

void EmitterSceneFxWidget::applyPreset(const SceneFx& preset) {
    setFromSceneFx(applyParticlePreset(preset, toSceneFx()));
    m_applyingPreset = true;
    emit changed();
    m_applyingPreset = false;
}
