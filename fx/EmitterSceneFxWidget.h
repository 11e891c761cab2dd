#pragma once

#include "fx/FxCardFields.h"
#include "fx/PanelRowBuilder.h"
#include "fx/SceneFxWidget.h"
#include "widgets/NumericLineEdit.h"

#include <QPointF>

class EmitterMotionRow;
class ParticlePresetCombo;

// What the particle and light cards share: a preset list at the top, the
// emitter id, the keyed tracks of the emitter's location (and the particle
// size and area), and an effect value written over the one last loaded, so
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
    int editFrame() const { return m_editFrame; }

    // A track an emitter row animates.
    enum KeyTrack { LocationTrack, AreaTrack, SizeTrack };

protected:
    void setEmitterId(int id) { m_emitterId = id; }
    // The effect last loaded.
    const SceneFx& storedFx() const { return m_storedFx; }
    // The rows below the preset row, in the card's own grid.
    PanelRowBuilder rows() { return {this, grid(), 2}; }
    // A paint of a colour slot of the emitter (6 particle colour … 10 light glow).
    QPushButton* makePaintButton(int slot, const QColor& initial, GradientData SceneFx::*gradient,
                                 SwatchLink SceneFx::*link, QColor SceneFx::*colour = nullptr);
    // The start point (and, for a light, the end point) on location pads.
    void bindLocation(XYPadWidget* start, XYPadWidget* end);
    // Fills the row's callbacks for one track and shows its keys on every load.
    void wireKeyRow(EmitterMotionRow* row, KeyTrack track);
    // A canvas point (scene pixels from the centre) as a pad value, y up.
    QPointF padValueOfCanvasPoint(QPointF canvasPos) const;

    template <typename M> void bindValue(SliderEdit* edit, M SceneFx::*field) {
        m_fields.bind([edit, field](const SceneFx& fx) { edit->setValue(double(fx.*field)); },
                      [edit, field](SceneFx& fx) { fx.*field = storedAs<M>(edit->editValue()); });
    }
    template <typename M> void bindValue(NumericLineEdit* edit, M SceneFx::*field) {
        m_fields.bind([edit, field](const SceneFx& fx) { edit->setValue(double(fx.*field)); },
                      [edit, field](SceneFx& fx) { fx.*field = storedAs<M>(edit->value()); });
    }
    void bindValue(QCheckBox* box, bool SceneFx::*field);
    // A stored index outside the items shows the nearest one.
    void bindValue(QComboBox* box, int SceneFx::*field);
    template <typename Edit, typename M>
    PanelRow valueRow(PanelRowBuilder& at, const QString& label, Edit* edit, M SceneFx::*field,
                      const QString& tooltip = QString()) {
        bindValue(edit, field);
        return addRow(at, label, edit, tooltip);
    }
    // "Render:" and "Layer #:", stored as the layer below the number shown;
    // the layer row shows only when drawing on a layer.
    DrawOrderRows drawOrderRows(PanelRowBuilder& at);
    // "Frames:" first and last, a last of -1 running forever.
    void frameSpanRow(PanelRowBuilder& at, const QString& lastTip);
    // A check box across the row, stored in the field, that turns the rows
    // depending on it on and off.
    QCheckBox* switchRow(PanelRowBuilder& at, const QString& text, bool SceneFx::*field);
    // Shows and enables the rows that depend on other controls' values.
    virtual void updateRows() {}
    static void enableAll(const std::vector<QWidget*>& controls, bool enabled);

    FxCardFields<SceneFx> m_fields;

private:
    template <typename M> static M storedAs(double value) {
        if constexpr (std::is_integral_v<M>)
            return M(std::trunc(value));
        else
            return M(value);
    }
    void applyPreset(const SceneFx& preset);

    int m_kind;
    SceneFx m_storedFx;
    bool m_applyingPreset = false;
    int m_emitterId = 0;
    int m_editFrame = 0;
    ParticlePresetCombo* m_presets = nullptr;
};
