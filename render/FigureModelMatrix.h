#pragma once

#include "model/Figure.h"

#include <QMatrix4x4>

// Where meshes kept about a point of their own go: back to that point.
inline QMatrix4x4 placedAt(const QPointF& origin) {
    QMatrix4x4 model;
    model.translate(float(origin.x()), float(origin.y()));
    return model;
}

// Where meshes stored without the figure position go: back to that position.
// A figure's rotation turns only its text; its segments, fills and drawings
// are laid out without it, so meshes built from them are not turned again.
inline QMatrix4x4 figureModelMatrix(const Figure& figure) {
    return placedAt(figure.location);
}
