#pragma once

#include <QWidget>

// The classic frame strip: one cell per key of the current layer, each with
// the key's thumbnail, its number and, in the gap after it, the number of
// in-betweens that follow it; a header band above, the playhead across.
class FrameViewer : public QWidget {
    Q_OBJECT

public:
    explicit FrameViewer(QWidget* parent = nullptr);

    // Scrolls the strip so that the cell of that key index is shown.
    virtual void scrollToFrame(int keyIndex);
    // Recomputes the cell width after the number of keys or the thumbnails changed.
    virtual void updateStripWidth();

    int scrolledKeyIndex() const { return m_scrolledKeyIndex; }
    // Cell width and the gap between cells; the first cell starts one gap in.
    int cellWidth() const { return m_cellWidth; }
    static constexpr int gap = 10;
    static constexpr int headerHeight = 22;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Leftward shift of the cells that keeps the scrolled cell in view.
    int scrollOffset() const;

    int m_scrolledKeyIndex = 0;
    int m_cellWidth = 64;
};
