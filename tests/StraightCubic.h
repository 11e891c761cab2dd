#pragma once

#include "model/ThickCubic.h"

#include <QPointF>

// A straight cubic from a to b with its handles at the thirds.
inline ThickCubic straightCubic(QPointF a, QPointF b) {
    ThickCubic c;
    c.p0 = a;
    c.cp1 = a + (b - a) / 3.0;
    c.cp2 = a + (b - a) * 2.0 / 3.0;
    c.p3 = b;
    return c;
}
