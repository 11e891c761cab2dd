#include "stopmotion/MotionPathViewport.h"

#include <QWidget>

MotionPathViewport::MotionPathViewport(QWidget* canvas)
    : QObject(canvas) {}

void MotionPathViewport::draw(QPainter&) {}
