#include "stopmotion/MotionPathViewport.h"

#include <QWidget>

MotionPathViewport::MotionPathViewport(QWidget* canvas)
    : QObject(canvas) {}

void MotionPathViewport::draw(QPainter&) {}

// No path tool edits the paths yet: the canvas keeps every event.
bool MotionPathViewport::mousePress(QMouseEvent*) {
    return false;
}

bool MotionPathViewport::mouseMove(QMouseEvent*) {
    return false;
}

bool MotionPathViewport::mouseRelease(QMouseEvent*) {
    return false;
}
