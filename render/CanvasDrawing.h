#pragma once

#include <QSize>
#include <qopengl.h>

#include <vector>

class QOpenGLFramebufferObject;
class QPainter;
struct ParticleBatch;

// What the renderer's passes ask of the canvas: drawing the scene's pieces
// into the current target, and the view state they are drawn with.
class CanvasDrawing {
public:
    // Figure effects.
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
            return !playingSnapshot && !cameraPreviewShown && !previewFrameShown &&
                   !exportRendering && !thumbnailMode;
        }
    };
    virtual EffectView effectView() const = 0;
    // Where an effect composite lands for this painter, with its size in
    // device pixels; null for the widget's own framebuffer.
    virtual QOpenGLFramebufferObject* compositeTargetFor(QPainter& painter, QSize& size) = 0;
    // Draws particle batches into the target with the view transform.
    virtual void drawEffectParticles(QOpenGLFramebufferObject& target,
                                     const std::vector<ParticleBatch>& batches) = 0;
    // Composites a premultiplied texture over the painter's current target,
    // cropped from a picture of the source size.
    virtual void drawSourceTexture(QPainter& painter, GLuint texture, float alpha,
                                   QSize source) = 0;

    // Targets and exports.
    // Sizes the canvas targets for the widget and the quality in force, and
    // builds the programs still missing; context current.
    virtual void initGL() = 0;
    // A new onion composite holds no picture yet.
    virtual void invalidateOnionSkins() = 0;

protected:
    ~CanvasDrawing() = default;
};
