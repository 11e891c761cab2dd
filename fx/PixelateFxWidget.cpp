/*
 * Binds a block size slider and a hard alpha check box to members of FigureFx, each with its
 * property name.
 */
#include "fx/PixelateFxWidget.h"

PixelateFxWidget::PixelateFxWidget(QWidget* parent)
    : FieldFxWidget(FigureFx::Pixelate, tr("Pixelate"), parent) {
    m_fields.slider(0, tr("Block Size"), {1, 64, 0.5, 6}, &FigureFx::pixelateSize, "pixelateSize");
    m_fields.check(1, tr("Hard Alpha"), &FigureFx::pixelateHardAlpha, "pixelateHardAlpha", false,
                   tr("Each block is fully opaque or hidden — no semi-transparent pixels."));
}
