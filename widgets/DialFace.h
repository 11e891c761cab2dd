#pragma once

#include <QColor>

class QWidget;

// The face and rim colours of the round controls (the angle dial, the XY
// pad): the parent's background a little lighter, and a rim that stands out
// from it.
struct DialFace {
    QColor face;
    QColor rim;
};

DialFace dialFace(const QWidget& widget);
