/*
 * Fills the glow card with a paint row for colour or gradient, then sliders for radius and
 * strength, bound to FigureFx fields.
 */
#include "fx/GlowFxWidget.h"

GlowFxWidget::GlowFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Glow, tr("Glow"), parent) {
    addPaintRow(tr("Color"), 0, QColor(255, 0, 0), &FigureFx::glowColor, &FigureFx::glowGradient,
                &FigureFx::glowLink, "glowColor");
    m_fields.slider(1, tr("Radius"), {0, 128, 1, 70}, &FigureFx::glowBlurRadius, "glowBlurRadius");
    m_fields.slider(2, tr("Strength"), {0, 4, 0.01, 1}, &FigureFx::glowStrength, "glowStrength");
}
