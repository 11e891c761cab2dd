#pragma once

#include <QObject>

class QMouseEvent;
class QPainter;

// The camera motion paths drawn over the canvas while the stop-motion
// workspace edits them; no path is drawn yet.
class MotionPathViewport : public QObject {
public:
    explicit MotionPathViewport(QWidget* canvas);

    void draw(QPainter& painter);
    // Path edits with the canvas's mouse; true when the event was consumed.
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);
};
