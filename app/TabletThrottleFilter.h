#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Thins pen-tablet moves aimed at anything but the canvas to one per 12 ms,
// and turns the pen into a mouse for a widget outside the canvas that holds
// the mouse grab (a slider dragged with the pen), so a high-rate pen never
// floods the panels' event queue.
class TabletThrottleFilter : public QObject {
public:
    // The clock answers monotonic milliseconds.
    TabletThrottleFilter(QWidget* canvas, std::function<qint64()> clock, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a move may pass now; restarts the interval when it may.
    bool takeMoveSlot();
    bool isCanvasWidget(const QWidget* widget) const;

    QPointer<QWidget> m_canvas;
    std::function<qint64()> m_clock;
    qint64 m_lastMoveMs = -1;
};
