#pragma once

#include <QGenericMatrix>
#include <QPointF>
#include <QTransform>

#include <vector>

struct ResolvedSceneState;

// Some effect of the state is enabled, active and changes the picture.
bool hasVisibleSceneFx(const ResolvedSceneState& state);

// Texture coordinates of a widget picture (v upwards) to canvas coordinates
// 0..1 across the camera rectangle whose corners are given in device pixels
// (top-left, top-right, bottom-right, bottom-left); the identity when no
// such mapping exists.
QTransform sceneFxUvToCanvas(const std::vector<QPointF>& corners, float width, float height);

// The transform as a column-major matrix that maps (u, v, 1) as the
// transform maps points.
QMatrix3x3 toMatrix3x3(const QTransform& transform);
