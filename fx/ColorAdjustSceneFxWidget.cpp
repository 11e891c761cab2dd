/*
 * Drives a frame's colour grade from two tables: one describes the fourteen sliders, the other the
 * presets as thirteen values in the same order. Choosing a preset writes the sliders, while moving
 * a slider or loading an effect compares the values with every preset until one matches and sets
 * the combo accordingly. The m_updating flag keeps these two directions from triggering each other
 * during bulk writes.
 */
#include "fx/ColorAdjustSceneFxWidget.h"

#include <QComboBox>

#include <cmath>

namespace {

// Names are only marked for translation here and go through tr() when the combo is filled, so the
// context string must stay equal to the class name.
struct GradePreset {
    const char* name;
    std::array<double, 13> values;
};

// Exposure, brightness, contrast, gamma, shadows, highlights, temperature,
// tint, hue, saturation, vibrance, fade, split tone; strength is always 1.
const GradePreset gradePresets[] = {
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Neutral"),
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Sepia"),
     {0.02, 0.04, 0.12, 0.06, 0.04, -0.02, 0.85, 0.22, 0, -1, 0, 0.06, 0.12}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Vintage"),
     {-0.04, 0.03, -0.16, 0.12, 0.26, -0.14, 0.34, 0.06, -6, -0.3, -0.06, 0.4, 0.2}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Black & White"),
     {0, 0, 0.16, 0, -0.06, 0.04, 0, 0, 0, -1, 0, 0, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Warm"),
     {0, 0.02, 0.04, 0, 0, 0, 0.48, 0.08, 0, 0.08, 0.06, 0, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Cool"),
     {0, 0, 0.04, 0, 0, 0, -0.48, -0.06, 0, 0.04, 0, 0, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Vivid"),
     {0.04, 0, 0.12, 0, 0, 0.04, 0, 0, 0, 0.3, 0.48, 0, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "High Contrast"),
     {0.04, 0, 0.55, -0.04, -0.2, 0.08, 0, 0, 0, 0.14, 0, 0, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Faded"),
     {0, 0.05, -0.28, 0.06, 0.14, -0.06, 0.08, 0, 0, -0.16, 0, 0.52, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Bleach"),
     {0, 0, 0.4, 0, -0.1, 0.12, 0.08, 0, 0, -0.58, 0, 0, 0}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Cinematic"),
     {0, 0, 0.22, 0, -0.08, 0, 0.1, 0, 0, -0.08, 0.06, 0.1, 0.72}},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Night"),
     {-0.72, -0.04, 0.26, -0.08, -0.16, -0.04, -0.4, 0.1, 0, -0.22, 0, 0, 0}},
};
// Taken from the table, so a new preset needs no other change to be listed, matched and applied.
constexpr int presetCount = int(std::size(gradePresets));

// Everything needed to build one slider; the member pointer also lets syncPresetCombo() read the
// same field back from a SceneFx.
struct GradeRow {
    const char* label;
    const char* id;
    double SceneFx::*field;
    double minimum, maximum, step, initial;
    const char* tip;
};

// The first thirteen rows must keep the order of GradePreset::values, since both are walked with
// one index. Strength has to stay last, at index 13, because presets don't store it.
const GradeRow gradeRows[14] = {
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Exposure"), "colorExposure",
     &SceneFx::colorExposure, -2, 2, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Brightness in photographic stops.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Brightness"), "colorBrightness",
     &SceneFx::colorBrightness, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Lifts or lowers the whole picture.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Contrast"), "colorContrast",
     &SceneFx::colorContrast, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Spreads the picture away from middle gray.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Gamma"), "colorGamma", &SceneFx::colorGamma, -1,
     1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Brightens or darkens the midtones.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Shadows"), "colorShadows",
     &SceneFx::colorShadows, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Lifts or crushes the dark parts.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Highlights"), "colorHighlights",
     &SceneFx::colorHighlights, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Lifts or pulls down the bright parts.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Temperature"), "colorTemperature",
     &SceneFx::colorTemperature, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Warmer toward yellow, cooler toward blue.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Tint"), "colorTint", &SceneFx::colorTint, -1, 1,
     0.01, 0, QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Shifts between green and magenta.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Hue"), "colorHue", &SceneFx::colorHue, -180,
     180, 1, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget",
                       "Rotates every color around the wheel, in degrees.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Saturation"), "colorSaturation",
     &SceneFx::colorSaturation, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget",
                       "Color intensity. All the way down is black and white.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Vibrance"), "colorVibrance",
     &SceneFx::colorVibrance, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget",
                       "Boosts the quieter colors and leaves the ones that are already strong.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Fade"), "colorFade", &SceneFx::colorFade, 0, 1,
     0.01, 0,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Lifts the blacks toward a washed film gray.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Split Tone"), "colorSplit",
     &SceneFx::colorSplit, -1, 1, 0.01, 0,
     QT_TRANSLATE_NOOP(
         "ColorAdjustSceneFxWidget",
         "Warms the highlights and cools the shadows. The other direction swaps that.")},
    {QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget", "Strength"), "colorStrength",
     &SceneFx::colorStrength, 0, 1, 0.01, 1,
     QT_TRANSLATE_NOOP("ColorAdjustSceneFxWidget",
                       "How strongly the grade is mixed over the frame.")},
};

} // namespace

ColorAdjustSceneFxWidget::ColorAdjustSceneFxWidget(QWidget* parent)
    : FieldSceneFxWidget(SceneFx::ColorAdjust, tr("Color Adjust"), parent) {
    // Held until all sliders exist, because the handlers use the whole m_sliders array.
    m_updating = true;
    m_presetCombo = new QComboBox(this);
    // Custom takes index 0, so preset p sits at combo index p + 1: Sepia is entry 1 of the table
    // and item 2 of the combo.
    m_presetCombo->addItem(tr("Custom"));
    for (const GradePreset& preset : gradePresets)
        m_presetCombo->addItem(tr(preset.name));
    m_presetCombo->setToolTip(tr("A starting grade. The sliders stay editable."));
    // No id is given: the preset is not a SceneFx field but is worked out from the slider values.
    m_fields.row(1, tr("Preset"), m_presetCombo, nullptr);
    // Connected after filling, as adding the first item to an empty combo box already changes its
    // current index.
    connect(m_presetCombo, &QComboBox::currentIndexChanged, this,
            &ColorAdjustSceneFxWidget::applyPreset);
    for (int i = 0; i < 14; ++i) {
        const GradeRow& row = gradeRows[i];
        // Rows 2 to 15 of the card; the preset combo has row 1.
        m_sliders[std::size_t(i)] =
            m_fields.slider(i + 2, tr(row.label), {row.minimum, row.maximum, row.step, row.initial},
                            row.field, row.id, tr(row.tip));
        // The fields' own connection emits changed(); the combo follows first.
        disconnect(m_sliders[std::size_t(i)], &SliderEdit::valueChanged, this, &FxCard::changed);
        connect(m_sliders[std::size_t(i)], &SliderEdit::valueChanged, this, [this] {
            // During a load or a preset the values are half old and half new, so matching or
            // reporting them now would be wrong.
            if (m_updating)
                return;
            syncPresetCombo();
            emit changed();
        });
    }
    m_updating = false;
    syncPresetCombo();
}

// The base class writes the sliders one by one; with the flag raised they stay silent, and the
// combo is matched once when all values are in.
void ColorAdjustSceneFxWidget::setFromSceneFx(const SceneFx& fx) {
    m_updating = true;
    FieldSceneFxWidget::setFromSceneFx(fx);
    m_updating = false;
    syncPresetCombo();
}

// Finds the first preset equal to the current grade. With Sepia's values and full strength, p = 1
// matches and the combo goes to 2; moving Contrast from 0.12 to 0.13 differs by 0.01, so it falls
// back to 0, Custom.
void ColorAdjustSceneFxWidget::syncPresetCombo() {
    const SceneFx fx = toSceneFx();
    int match = 0;
    // Applying a preset sets strength to 1, so at 0.99 the grade counts as Custom whatever the
    // other values are. The tolerance absorbs rounding yet stays far below the finest slider step,
    // 0.01.
    if (std::abs(fx.colorStrength - 1.0) < 0.0005) {
        // A match is at least 1, so a non-zero value ends the search.
        for (int p = 0; p < presetCount && !match; ++p) {
            bool same = true;
            for (int v = 0; v < 13 && same; ++v)
                same = std::abs(fx.*gradeRows[v].field - gradePresets[p].values[std::size_t(v)]) <
                       0.0005;
            if (same)
                match = p + 1;
        }
    }
    // Without the blocker, showing the match would call applyPreset() and overwrite the sliders
    // with the preset's exact values.
    const QSignalBlocker blocker(m_presetCombo);
    m_presetCombo->setCurrentIndex(match);
}

// Runs when the combo's index changes, and turns up to fourteen slider changes into a single
// changed().
void ColorAdjustSceneFxWidget::applyPreset(int index) {
    // Index 0 is Custom and holds no values, so the sliders stay as they are; -1, a combo box with
    // no selection, is ignored too.
    if (m_updating || index < 1 || index > presetCount)
        return;
    m_updating = true;
    // The combo index is one ahead of the table because of Custom, hence index - 1.
    for (int v = 0; v < 13; ++v)
        m_sliders[std::size_t(v)]->setValue(gradePresets[index - 1].values[std::size_t(v)]);
    // Written as well, since syncPresetCombo() recognises a preset only at full strength.
    m_sliders[13]->setValue(1.0);
    m_updating = false;
    // Sent by hand because the slider handlers were muted; the combo already shows the chosen
    // preset and needs no sync.
    emit changed();
}
