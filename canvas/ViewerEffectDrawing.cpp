// What the effect passes ask of the canvas: the view they scale, turn and
// time their effects by.
#include "canvas/Viewer.h"

#include "core/Hub.h"

#include <algorithm>

// Gathers the values into one struct returned by value, so a pass works from the state at the time
// of the call and must ask again after the frame, zoom or export flags change.
CanvasDrawing::EffectView Viewer::effectView() const {
    EffectView view;
    view.exporting = renderer.exporting;
    view.exportRendering = frameView.exportRendering;
    view.playingSnapshot = frameView.playingSnapshot;
    view.cameraPreviewShown = frameView.cameraPreviewShown;
    view.previewFrameShown = frameView.previewFrameShown;
    view.thumbnailMode = thumbnailMode;
    view.zoom = frameView.zoom;
    view.exportScale = frameView.exportScale;
    view.cameraZoom = frameView.cameraZoom;
    view.cameraRotation = frameView.cameraRotation;
    view.viewRotation = frameView.viewRotation;
    view.renderRatio = renderDevicePixelRatio();
    view.clipScale = renderer.clipContextScale();
    view.frame = drawnFrame + drawnFrameOffset;
    // Kept at 1 or more, so a time worked out as frame divided by fps cannot divide by zero: an
    // fps of 0 becomes 1. A canvas without a hub uses 12.
    view.fps = hub ? std::max(hub->fps, 1) : 12;
    view.pad = renderer.canvasTargets.pad;
    return view;
}
