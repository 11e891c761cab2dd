/*
 * Builds the noise card from five sliders, each bound to a SceneFx field and given a tooltip.
 * Evolution sets the phase of the pattern and Evolution Speed its rate of change, so the pattern
 * stands still when the speed is 0 and the phase is left alone.
 */
#include "fx/NoiseSceneFxWidget.h"

NoiseSceneFxWidget::NoiseSceneFxWidget(QWidget* parent)
    : FieldSceneFxWidget(SceneFx::Noise, tr("Noise"), parent) {
    m_fields.slider(1, tr("Strength"), {0, 1, 0.01, 0.4}, &SceneFx::noiseStrength, "noiseStrength",
                    tr("How strongly the noise is mixed into the frame."));
    m_fields.slider(
        2, tr("Size"), {2, 64, 0.5, 10}, &SceneFx::noiseSize, "noiseSize",
        tr("How large the noise blobs are. Grain is always one pixel; this can be much bigger."));
    m_fields.slider(
        3, tr("Color"), {0, 1, 0.01, 0.7}, &SceneFx::noiseColor, "noiseColor",
        tr("0 keeps the noise monochrome. 1 gives independent red, green, and blue noise."));
    // The range spans ten full turns either way: 3600 / 360 = 10.
    m_fields.slider(4, tr("Evolution"), {-3600, 3600, 1, 0}, &SceneFx::noiseEvolution,
                    "noiseEvolution",
                    tr("Phase of the noise pattern, in degrees. Leave at 0 for a still pattern."));
    m_fields.slider(5, tr("Evolution Speed"), {-8, 8, 0.01, 0}, &SceneFx::noiseEvolutionSpeed,
                    "noiseEvolutionSpeed",
                    tr("How fast the pattern morphs, in cycles per second. 0 stays still."));
}
