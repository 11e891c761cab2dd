#pragma once

#include "model/StrokeBrushSettings.h"

#include <QWidget>

class StrokeBrushPanelWidget;

// The colour picker popup. For now it carries its stroke-brush page: the
// brush panel, whose edits it keeps and passes on, and whose width it follows.
// Dialogs and menus opened from inside hold the popup open while they are up.
class ColorPickerPopup : public QWidget {
    Q_OBJECT

public:
    // An embedded picker sits inside another panel and never closes by itself.
    explicit ColorPickerPopup(QWidget* parent = nullptr, bool embedded = false);

    bool isEmbedded() const { return m_embedded; }
    // One hold per open dialog or menu; the popup does not close on its own
    // while any is held. No effect on an embedded picker.
    void beginCloseHold();
    void endCloseHold();
    int closeHoldCount() const { return m_closeHolds; }

    // The settings edited in the popup, shown by its brush panel.
    void setStrokeBrushSettings(const StrokeBrushSettings& settings);
    StrokeBrushSettings strokeBrushSettings() const { return m_strokeBrush; }
    StrokeBrushPanelWidget* strokeBrushPanel() const { return m_brushPanel; }

signals:
    void strokeBrushChanged(const StrokeBrushSettings& settings, bool dragging);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fitStrokeBrushPage();

    bool m_embedded = false;
    int m_closeHolds = 0;
    StrokeBrushSettings m_strokeBrush;
    QWidget* m_strokeBrushPage = nullptr;
    StrokeBrushPanelWidget* m_brushPanel = nullptr;
};
