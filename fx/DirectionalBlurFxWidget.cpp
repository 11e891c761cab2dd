/*
 * Builds a card whose length slider and angle control are tied to the figure effect's motion blur
 * fields.
 */
#include "fx/DirectionalBlurFxWidget.h"

DirectionalBlurFxWidget::DirectionalBlurFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::DirectionalBlur, tr("Directional Blur"), parent) {
    m_fields.slider(0, tr("Length"), {0, 200, 1, 30}, &FigureFx::motionBlurLength,
                    "motionBlurLength");
    m_fields.angle(1, tr("Angle"), 180, &FigureFx::motionBlurAngle, "motionBlurAngle");
}
