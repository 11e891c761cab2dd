#pragma once

#include <QPoint>
#include <QWidget>

class Hub;

// The frame ruler above the track area: frame numbers, the play range with
// its two handles, the markers, the stop-motion camera frame and the
// playhead. Dragging scrubs the playhead or moves an end of the play range; a
// right-button drag selects a new range; a double click clears it; a right
// click opens the frame commands.
class ATScrubBar : public QWidget {
    Q_OBJECT

public:
    enum Mode { Idle = 0, Scrubbing = 1, DraggingStart = 2, DraggingEnd = 3, SelectingRange = 4 };

    explicit ATScrubBar(QWidget* parent = nullptr);
    ~ATScrubBar() override;

    // The key frame of the current layer owning the column at a content x;
    // the last key index past the layer's end; 0 without keys.
    int frameAtX(int x) const;
    // The play range value for a content x: the index of that key.
    int rangeIndexAtX(int x) const;
    bool isNearRangeStart(const QPoint& pos) const;
    bool isNearRangeEnd(const QPoint& pos) const;

    // The track area's horizontal scroll value; the ruler shows the same frames.
    int scrollX = 0;
    int mode() const { return m_mode; }

signals:
    // A left-button scrub ended.
    void scrubEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool rangeValid() const;
    // The content x of the range's start edge and of its end edge.
    int rangeStartX() const;
    int rangeEndX() const;
    void paintCameraFrame(QPainter& painter);
    void showFrameMenu(const QPoint& pos, const QPoint& globalPos);
    void payOwedPropertiesRefresh();
    // Settles the playhead where the scrub left it, as a release does.
    void endScrub();

    Hub* hub = nullptr;
    int m_mode = Idle;
    int rightPressFrame = -1;
    bool rightPressPending = false;
    QPoint pressPos;
};
