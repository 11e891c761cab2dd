#pragma once

// The view an effect pass scales, turns and times its effects by.
struct EffectView {
    // Drawing into the export targets, and framing the camera at the
    // export scale (set for offscreen renders too).
    bool exporting = false;
    bool exportRendering = false;
    bool playingSnapshot = false;
    bool cameraPreviewShown = false;
    bool previewFrameShown = false;
    bool thumbnailMode = false;
    double zoom = 1.0;
    double exportScale = 1.0;
    double cameraZoom = 1.0;
    double cameraRotation = 0.0;
    double viewRotation = 0.0;
    // The widget's ratio with high quality on, else 1.
    double renderRatio = 1.0;
    // The scale of the clip being drawn (1 outside a clip).
    double clipScale = 1.0;
    // The frame drawn, with the offset of the clip it is drawn in.
    int frame = 0;
    double fps = 12.0;
    // The margin of the padded figure targets, each side.
    int pad = 0;

    // The camera framing applies to the effects.
    bool framing() const {
        return exportRendering || playingSnapshot || cameraPreviewShown || previewFrameShown;
    }
    // The view's own rotation applies to the effects.
    bool plainView() const {
        return !playingSnapshot && !cameraPreviewShown && !previewFrameShown && !exportRendering &&
               !thumbnailMode;
    }
};
