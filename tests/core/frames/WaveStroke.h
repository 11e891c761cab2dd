#pragma once

#include "model/DrawingStroke.h"

#include <QPointF>
#include <QString>

// A stroke of `pieces` cubics along a wave in row `row`, shifted by `offset`,
// with pressures rising along it.
inline DrawingStroke wave(int row, int pieces, QPointF offset, double bend, const QString& id) {
    DrawingStroke stroke;
    stroke.strokeId = id;
    for (int i = 0; i < pieces; ++i) {
        const double x = i * 12.0;
        ThickCubic cubic;
        cubic.p0 = offset + QPointF(x, row * 6.0);
        cubic.cp1 = offset + QPointF(x + 4.0, row * 6.0 + bend);
        cubic.cp2 = offset + QPointF(x + 8.0, row * 6.0 - bend);
        cubic.p3 = offset + QPointF(x + 12.0, row * 6.0);
        cubic.pressure0 = 0.4 + 0.1 * i;
        cubic.pressure1 = 0.5 + 0.1 * i;
        stroke.cubics.push_back(cubic);
    }
    return stroke;
}
