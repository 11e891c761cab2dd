#pragma once

#include <QPointF>

// The edit tool's transform box around the selection, in scene units.
struct TransformBox {
    bool active = false;
    QPointF centre;
    double angle = 0.0; // radians
    double halfWidth = 0.0;
    double halfHeight = 0.0;
};
