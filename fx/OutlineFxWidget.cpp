/*
 * Fills the outline card with a paint row, a width slider from 0 to 64 and a position choice whose
 * labels carry the numbers 0 to 2.
 */
#include "fx/OutlineFxWidget.h"

OutlineFxWidget::OutlineFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Outline, tr("Outline"), parent) {
    addPaintRow(tr("Color"), 1, QColor(0, 0, 0), &FigureFx::outlineColor,
                &FigureFx::outlineGradient, &FigureFx::outlineLink, "outlineColor");
    m_fields.slider(1, tr("Width"), {0, 64, 1, 12}, &FigureFx::outlineWidth, "outlineWidth");
    m_fields.combo(2, tr("Position"), {{tr("Outside"), 0}, {tr("Inside"), 1}, {tr("Center"), 2}},
                   &FigureFx::outlinePosition);
}
