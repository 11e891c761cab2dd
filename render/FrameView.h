#pragma once

#include "particles/ParticleBatch.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

// Which frame is drawn and where it lands: the scene's size, the view's
// zoom, turn and centre, the camera framing, the export scale and the kind of
// render under way. The canvas keeps its view here and the renderer places every
// drawing by it.
struct FrameView {
    // Scene pixels, centred on the origin.
    int sceneWidth = 1920;
    int sceneHeight = 1080;
    double zoom = 1.0;
    // The zoom that puts whole widget pixels across the scene.
    double effectiveZoom = 1.0;
    double viewRotation = 0.0;
    // The scene's origin in widget pixels.
    QPointF viewCenter;
    // Where the target being drawn starts, in the view's pixels.
    QPointF targetOrigin;
    double exportScale = 1.0;

    QPointF cameraOffset;
    double cameraZoom = 1.0;
    double cameraRotation = 0.0;
    bool previewFrameShown = false;
    bool cameraPreviewShown = false;
    // The scene's effects are shown in the view, not only in renders.
    bool fxPreviewShown = true;
    bool playingSnapshot = false;
    // Set for the length of an export or offscreen render: the view frames
    // the camera at the export scale.
    bool exportRendering = false;
    // Figures are being rendered onto an image (renders, thumbnails).
    bool figureImageRendering = false;
    // The scale of a render of figures onto an image (1 elsewhere).
    double previewScale = 1.0;
    // Set by the Director around a thumbnail render.
    bool thumbnailMode = false;
    // The frame being drawn, and the offset of the clip it is drawn in.
    int drawnFrame = 0;
    int drawnFrameOffset = 0;
    // The layer being drawn.
    int drawnLayer = 0;
    // The layers above a between-layers scene effect are being drawn again
    // over it: without their layer composites and figure particles.
    bool drawingSceneFxLayerPass = false;

    // The canvas as its paint under way found it; all false outside a paint,
    // so renders made between paints are not drawn as for a held pointer.
    // A drag of the canvas's pointer takes coarser warp steps.
    bool pointerHeld = false;
    // A pen stroke under way on the canvas: pictures take quicker meshes.
    bool penStrokeHeld = false;
    // The canvas painting itself on screen, where a picture's background
    // clear runs on a worker and the picture shows once it arrives.
    bool viewPainting = false;
    // The canvas's size at its last paint: it keys the pictures' GPU meshes.
    QSize viewSize;

    // The scene is framed by the camera: in a render, in playback or in a preview.
    bool cameraFramed() const {
        return exportRendering || playingSnapshot || cameraPreviewShown || previewFrameShown;
    }
    // The camera framing applies (camera preview or preview frame shown).
    bool cameraFramingInForce() const { return cameraPreviewShown || previewFrameShown; }
    // The view's own turn, none where the camera framing or a render places the scene.
    double effectiveViewRotation() const;
    // The size of the picture an export draws; the scene's elsewhere.
    int outputWidth() const;
    int outputHeight() const;
    // The scene the camera frames.
    QRectF cameraRect() const;
    // The camera rectangle as the unit square of the particle renderer; off
    // unless enabled.
    CameraSpaceMapping cameraSpace(bool enabled) const;
    // The zoom a keyed camera scale gives.
    static double cameraZoomForScale(double scale);
    // The stop-motion workspace mirrors the view.
    static bool flipped();
};
