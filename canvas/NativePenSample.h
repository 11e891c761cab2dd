#pragma once

#include <QPointF>
#include <QtGlobal>

// One sample of the platform's pen router: phase 0 down, 1 move, 2 up,
// 3 cancel; the position is on the screen, the time stamp in microseconds.
struct NativePenSample {
    int phase = 1;
    bool tipDown = false;
    bool barrel = false;
    bool secondButton = false;
    double pressure = 1.0;
    QPointF screenPos;
    quint64 timestamp = 0;
};
