/*
 * Fills the light card with its rows: two paint rows for the stroke colours, then sliders tied by
 * member pointer to the SceneFx fields they edit.
 */
#include "particles/LightSceneFxWidget.h"

namespace {

constexpr int lightCoreSlot = 9;
constexpr int lightGlowSlot = 10;

} // namespace

LightSceneFxWidget::LightSceneFxWidget(QWidget* parent)
    : EmitterSceneFxWidget(SceneFx::Light, tr("Light Effects"), parent) {
    addPaintRow(2, tr("Core:"), lightCoreSlot, QColor(255, 255, 255), &SceneFx::lightCoreGradient,
                &SceneFx::lightCoreLink);
    addPaintRow(3, tr("Glow:"), lightGlowSlot, QColor(120, 170, 255), &SceneFx::lightGlowGradient,
                &SceneFx::lightGlowLink);
    // Row numbers carry on from the two paint rows, so a row put in between means renumbering
    // these four.
    m_fields.slider(4, tr("Core Width:"), {0.5, 40, 0.1, 3}, &SceneFx::lightCoreWidth, nullptr);
    m_fields.slider(5, tr("Glow Width:"), {1, 200, 0.5, 22}, &SceneFx::lightGlowWidth, nullptr);
    m_fields.slider(6, tr("Intensity:"), {0, 3, 0.01, 1}, &SceneFx::lightIntensity, nullptr);
    m_fields.slider(7, tr("Flicker:"), {0, 1, 0.01, 0.5}, &SceneFx::lightFlicker, nullptr);
}
