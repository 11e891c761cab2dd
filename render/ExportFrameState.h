#pragma once

#include "core/frames/SceneState.h"

#include <QPointF>

#include <vector>

// What an export render of one frame works from.
struct ExportFrameState {
    int frame = 0;
    bool absolute = true;
    ResolvedSceneState scene;
    QPointF cameraOffset;
    double cameraRotation = 0.0;
    double cameraScale = 1.0;
    // Particle and light scene effects are drawn (thumbnails leave them out
    // while the scene effects are hidden).
    bool generativeIncluded = true;
};
