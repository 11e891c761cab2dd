// What a new scene starts with, as the settings say, and the rectangle it
// covers.
#include "core/Hub.h"

#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "settings/SceneDefaults.h"

int Hub::defaultInterpolation() const {
    return readDefaultInterpolation(frames().settingsStore());
}

GradientData Hub::defaultCanvasBackground() const {
    return readDefaultCanvasBackground(frames().settingsStore());
}

QRectF Hub::getSceneRect() const {
    const double w = sceneWidth;
    const double h = sceneHeight;
    return QRectF(-w / 2.0, -h / 2.0, w, h);
}
