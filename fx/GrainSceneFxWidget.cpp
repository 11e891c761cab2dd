/*
 * Fills the grain card with one strength slider, from 0 to 1.
 */
#include "fx/GrainSceneFxWidget.h"

GrainSceneFxWidget::GrainSceneFxWidget(QWidget* parent)
    : FieldSceneFxWidget(SceneFx::Grain, tr("Grain"), parent) {
    m_fields.slider(1, tr("Strength"), {0, 1, 0.01, 0.3}, &SceneFx::grainStrength, "grainStrength");
}
