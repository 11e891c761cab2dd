#pragma once

#include "panels/DockablePanel.h"

// The frame picker: the keys of the current layer as thumbnails to pick from.
class KeyframeCaddyPanel : public DockablePanel {
    Q_OBJECT

public:
    explicit KeyframeCaddyPanel(QWidget* parent = nullptr);

    int thumbnailSize() const { return m_thumbnailSize; }
    // Clamped to 48..200; emits thumbnailSizeChanged when it changes.
    void setThumbnailSize(int pixels);

signals:
    void thumbnailSizeChanged(int pixels);

private:
    int m_thumbnailSize = 96;
};
