#pragma once

#include <QObject>

class QPainter;

// The camera motion paths drawn over the canvas while the stop-motion
// workspace edits them; no path is drawn yet.
class MotionPathViewport : public QObject {
public:
    explicit MotionPathViewport(QWidget* canvas);

    void draw(QPainter& painter);
};
