/*
 * Builds the Colorize card by binding a paint row and a strength slider, 0 to 1 starting at 0.5,
 * to FigureFx members.
 */
#include "fx/ColorizeFxWidget.h"

ColorizeFxWidget::ColorizeFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Colorize, tr("Colorize"), parent) {
    addPaintRow(tr("Color"), 3, QColor(0, 0, 255), &FigureFx::colorizeColor,
                &FigureFx::colorizeGradient, &FigureFx::colorizeLink, "colorizeColor");
    m_fields.slider(1, tr("Strength"), {0, 1, 0.01, 0.5}, &FigureFx::colorizeStrength,
                    "colorizeStrength");
}
