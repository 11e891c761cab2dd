#pragma once

#include "core/figures/ClipSelectionContext.h"
#include "widgets/DockablePanel.h"

#include <QHash>
#include <QPixmap>

#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class SliderEdit;

// The Frame Picker: one thumbnail button per frame of the clip (or image of
// the image group) that the selected segment shows, and "Next"; a click
// sets that frame for the segment at the playhead.
class KeyframeCaddyPanel : public DockablePanel {
    Q_OBJECT

public:
    explicit KeyframeCaddyPanel(QWidget* parent = nullptr);

    // The size asked for; the size in use may be smaller in a narrow panel.
    int thumbnailSize() const { return m_requestedSize; }
    int shownThumbnailSize() const { return m_thumbnailSize; }
    // Clamped to 48..200; emits thumbnailSizeChanged when it changes.
    void setThumbnailSize(int pixels);
    // Takes the selection context again: new buttons when it names another
    // clip or group, else only the highlight follows.
    void refresh();

    const std::vector<QToolButton*>& frameButtons() const { return m_buttons; }
    int columnCount() const { return m_columns; }
    SliderEdit* sizeSlider() const { return m_sizeSlider; }
    QToolButton* regenerateButton() const { return m_regenerateButton; }

signals:
    void thumbnailSizeChanged(int pixels);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void relayoutGrid();
    void updateHighlight();
    void applyThumbnailSize();
    QPixmap thumbnailFor(int index);
    QPixmap makeNextPixmap() const;
    QToolButton* makeFrameButton(int index, const QPixmap& picture, const QString& text);

    SliderEdit* m_sizeSlider = nullptr;
    QToolButton* m_regenerateButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_placeholder = nullptr;
    std::vector<QToolButton*> m_buttons;
    QHash<int, QPixmap> m_thumbnails;
    ClipSelectionContext m_context;
    bool m_hasContext = false;
    int m_thumbnailSize = 96;
    int m_requestedSize = 96;
    int m_columns = 1;
};
