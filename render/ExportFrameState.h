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
};
