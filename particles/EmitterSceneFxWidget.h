#pragma once

#include "fx/FxCardFields.h"
#include "fx/SceneFxWidget.h"

class ParticlePresetCombo;

// What the particle and light cards share: a preset list at the top, the
// emitter id, and an effect value written over the one last loaded, so
// settings without a control on the card pass through unchanged. Emitters
// are never tweened: the tween row stays hidden.
class EmitterSceneFxWidget : public SceneFxWidget {
    Q_OBJECT

public:
    EmitterSceneFxWidget(int kind, const QString& title, QWidget* parent = nullptr);

    SceneFx toSceneFx() const override;
    void setFromSceneFx(const SceneFx& fx) override;

    ParticlePresetCombo* presetCombo() const { return m_presets; }
    int emitterId() const { return m_emitterId; }

protected:
    void setEmitterId(int id) { m_emitterId = id; }
    // The effect last loaded and the frame its emitter edits address.
    const SceneFx& storedFx() const { return m_storedFx; }
    int editFrame() const { return m_editFrame; }
    // A paint of a colour slot of the emitter (6 particle colour … 10 light glow).
    void addPaintRow(int row, const QString& label, int slot, const QColor& initial,
                     GradientData SceneFx::*gradient, SwatchLink SceneFx::*link,
                     QColor SceneFx::*colour = nullptr);

    FxCardFields<SceneFx> m_fields;

private:
    void applyPreset(const SceneFx& preset);

    int m_kind;
    SceneFx m_storedFx;
    bool m_applyingPreset = false;
    int m_emitterId = 0;
    int m_editFrame = 0;
    ParticlePresetCombo* m_presets = nullptr;
};
