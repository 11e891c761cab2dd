#pragma once

#include <QWidget>

// The classic frame strip: one cell per key of the current layer.
class FrameViewer : public QWidget {
    Q_OBJECT

public:
    explicit FrameViewer(QWidget* parent = nullptr);

    // Scrolls the strip so that the cell of that key index is shown.
    virtual void scrollToFrame(int keyIndex);
    // Recomputes the strip's width after the number of keys changed.
    virtual void updateStripWidth();

    int scrolledKeyIndex() const { return m_scrolledKeyIndex; }

private:
    int m_scrolledKeyIndex = 0;
};
