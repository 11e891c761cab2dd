#pragma once

#include "model/Figure.h"

#include <QMatrix4x4>

// Where meshes stored without the figure position go: back to that position.
// A figure's rotation turns only its text; its segments, fills and drawings
// are laid out without it, so meshes built from them are not turned again.
inline QMatrix4x4 figureModelMatrix(const Figure& figure) {
    QMatrix4x4 model;
    model.translate(float(figure.location.x()), float(figure.location.y()));
    return model;
}
