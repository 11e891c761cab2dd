#include "panels/KeyframeCaddyPanel.h"

#include <algorithm>

KeyframeCaddyPanel::KeyframeCaddyPanel(QWidget* parent)
    : DockablePanel(tr("Frame Picker"), parent) {
    setObjectName(QStringLiteral("KeyframeCaddyPanel"));
    setMinimumWidth(160);
}

void KeyframeCaddyPanel::setThumbnailSize(int pixels) {
    pixels = std::clamp(pixels, 48, 200);
    if (pixels == m_thumbnailSize)
        return;
    m_thumbnailSize = pixels;
    emit thumbnailSizeChanged(pixels);
    updateGeometry();
}
