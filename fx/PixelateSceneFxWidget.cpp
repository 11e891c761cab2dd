/*
 * Binds a block size slider and a hard alpha check box to members of SceneFx, on rows 1 and 2.
 */
#include "fx/PixelateSceneFxWidget.h"

PixelateSceneFxWidget::PixelateSceneFxWidget(QWidget* parent)
    : FieldSceneFxWidget(SceneFx::Pixelate, tr("Pixelate"), parent) {
    m_fields.slider(1, tr("Block Size"), {1, 64, 0.5, 6}, &SceneFx::pixelSize, "pixelSize");
    m_fields.check(2, tr("Hard Alpha"), &SceneFx::pixelateHardAlpha, "pixelateHardAlpha", false,
                   tr("Each block is fully opaque or hidden — no semi-transparent pixels."));
}
