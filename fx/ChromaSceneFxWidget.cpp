/*
 * Binds a single slider, 0 to 30 starting at 5, to SceneFx::chromaAmount.
 */
#include "fx/ChromaSceneFxWidget.h"

ChromaSceneFxWidget::ChromaSceneFxWidget(QWidget* parent)
    : FieldSceneFxWidget(SceneFx::ChromaticAberration, tr("Chromatic Aberration"), parent) {
    m_fields.slider(1, tr("Amount"), {0, 30, 1, 5}, &SceneFx::chromaAmount, "chromaAmount");
}
