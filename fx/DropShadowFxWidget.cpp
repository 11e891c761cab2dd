/*
 * Ties the rows of a shadow card to the drop fields of a figure effect.
 */
#include "fx/DropShadowFxWidget.h"

DropShadowFxWidget::DropShadowFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::DropShadow, tr("Shadow"), parent) {
    // The 2 is the colour slot announced for this paint, not a row: addPaintRow always uses row 0.
    addPaintRow(tr("Color"), 2, QColor(Qt::darkGray), &FigureFx::dropColor, &FigureFx::dropGradient,
                &FigureFx::dropLink, "dropColor");
    m_fields.slider(1, tr("X Offset"), {-255, 255, 1, 10}, &FigureFx::dropXOffset, "dropXOffset");
    m_fields.slider(2, tr("Y Offset"), {-255, 255, 1, 10}, &FigureFx::dropYOffset, "dropYOffset");
    m_fields.slider(3, tr("Softness"), {0, 128, 1, 0}, &FigureFx::dropBlurRadius, "dropBlurRadius");
    m_fields.slider(4, tr("Spread"), {0, 128, 1, 0}, &FigureFx::dropSpread, "dropSpread");
    m_fields.combo(5, tr("Style"), {{tr("Outer"), 0}, {tr("Inner"), 1}}, &FigureFx::dropInner);
}
