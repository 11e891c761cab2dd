#pragma once

#include "fx/FieldSceneFxWidget.h"

#include <array>

class QComboBox;

// A colour grade of the whole frame. The preset combo names the grade the
// sliders hold, "Custom" when none; choosing a preset writes its values.
class ColorAdjustSceneFxWidget : public FieldSceneFxWidget {
    Q_OBJECT

public:
    explicit ColorAdjustSceneFxWidget(QWidget* parent = nullptr);

    void setFromSceneFx(const SceneFx& fx) override;
    QComboBox* presetCombo() const { return m_presetCombo; }

private:
    void syncPresetCombo();
    void applyPreset(int index);

    QComboBox* m_presetCombo = nullptr;
    bool m_updating = false;
    // The thirteen grade sliders in preset order, then Strength.
    std::array<SliderEdit*, 14> m_sliders{};
};
