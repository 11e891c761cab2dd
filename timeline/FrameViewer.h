#pragma once

#include <QRect>
#include <QWidget>

class QScrollArea;

// The classic frame strip: one cell per key of the current layer, each with
// the key's thumbnail, its number, its marker, its sound and camera marks and,
// in the gap after it, a handle for the number of in-betweens that follow it;
// a header band above carries the play range and takes scrubbing clicks. In
// the Stop Motion workspace, while live view runs on the stop-motion layer, a
// live cell shows where the next capture goes.
class FrameViewer : public QWidget {
    Q_OBJECT

public:
    // The parent is the scroll area that holds the strip (none in tests).
    explicit FrameViewer(QScrollArea* scrollArea = nullptr);

    // Scrolls the strip so that the cell of that key index is shown.
    virtual void scrollToFrame(int keyIndex);
    // Recomputes the cell width and the strip's width after the number of
    // keys or the thumbnails changed; never narrower than the viewport.
    virtual void updateStripWidth();
    void ensureCellVisible(int displayIndex);

    // The key index under a strip x, clamped to the keys; -1 without keys.
    int keyIndexAtX(int x) const;
    // The index where the live cell is shown; -1 when there is none.
    int liveCellIndex() const;
    // Left edge of the range's first cell and right edge of its last; -1 unset.
    int rangeStartX() const;
    int rangeEndX() const;
    bool isOverRangeStartHandle(QPoint point) const;
    bool isOverRangeEndHandle(QPoint point) const;
    // A click on the live cell moves the playhead to the capture frame.
    bool selectLiveCell(int displayIndex);
    void scrubToX(int x);

    int cellWidth() const { return m_cellWidth; }
    int pitch() const { return m_cellWidth + gap; }
    int dropIndex() const { return m_dropIndex; }
    int tweenDragHeight() const { return m_tweenDragHeight; }

    static constexpr int gap = 10;
    static constexpr int headerHeight = 22;
    static constexpr int stripHeight = 112;
    static constexpr int marksY = 96;
    static constexpr int minimumCellWidth = 64;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onLiveViewChanged();
    // The strip x of a move: the event's, scrolled along near the viewport's
    // edges while the left button drags (not for a tween handle).
    int dragStripX(QMouseEvent* event);
    // The display cell of a key index, by the live cell's placement.
    int displayIndexOf(int keyIndex) const;
    // The key index a press at the cell lands on; -1 for none.
    int pressedKeyIndex(int x) const;
    int rangeIndex(int frameOrIndex) const;
    bool marksHidden() const;
    void paintCell(QPainter& painter, int index, int display, const QPixmap& first,
                   bool marksHidden);
    void dropFrames(int x);
    void resetDrags();
    // A scrub lets the live view run again; a release, a hidden strip or a
    // release the strip never saw ends it.
    void endScrub();

    QScrollArea* m_scrollArea = nullptr;
    int m_thumbnailWidth = minimumCellWidth;
    int m_cellWidth = minimumCellWidth;
    int m_pressIndex = -1;
    int m_tweenDragKey = -1;
    bool m_movingFrames = false;
    bool m_draggingSound = false;
    bool m_draggingCamera = false;
    bool m_draggingTween = false;
    bool m_scrubbing = false;
    bool m_draggingRangeStart = false;
    bool m_draggingRangeEnd = false;
    bool m_rightDraggingRange = false;
    int m_rangeAnchor = -1;
    int m_tweenDragHeight = -1;
    int m_dropIndex = -1;
    QRect m_exposed;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
};
