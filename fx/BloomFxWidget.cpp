/*
 * Builds the Bloom card by handing FigureFx member pointers to a paint row and four field
 * controls, so the card needs no load or save code.
 */
#include "fx/BloomFxWidget.h"

BloomFxWidget::BloomFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Bloom, tr("Bloom"), parent) {
    addPaintRow(tr("Color"), 5, QColor(255, 255, 255), &FigureFx::bloomColor,
                &FigureFx::bloomGradient, &FigureFx::bloomLink, "bloomColor");
    // The braces give minimum, maximum, step and initial value: 0 to 128 by 1, starting at 32.
    m_fields.slider(1, tr("Radius"), {0, 128, 1, 32}, &FigureFx::bloomRadius, "bloomRadius");
    m_fields.slider(2, tr("Strength"), {0, 4, 0.01, 1}, &FigureFx::bloomStrength, "bloomStrength");
    m_fields.slider(3, tr("Threshold"), {0, 1, 0.01, 0}, &FigureFx::bloomThreshold,
                    "bloomThreshold");
    m_fields.check(4, tr("Limit overflow"), &FigureFx::bloomLimitOverflow, "bloomLimitOverflow",
                   false,
                   tr("Keep the bloom inside the figure instead of spreading past the edge."));
}
