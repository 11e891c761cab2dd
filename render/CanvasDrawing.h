#pragma once

#include <QSize>
#include <qopengl.h>

#include <functional>
#include <vector>

class Figure;
class Image;
class QOpenGLFramebufferObject;
class QPainter;
class QPaintDevice;
struct PainterTarget;
struct ParticleBatch;
struct Segment;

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

    // Targets and exports.
    // Sizes the canvas targets for the widget and the quality in force, and
    // builds the programs still missing; context current.
    virtual void initGL() = 0;

    // Clip masks and groups.
    virtual void drawFigure(QPainter& painter, Figure& figure, bool tintPass, bool collectHandles,
                            bool outlinePass, bool useOffscreenLists, int onlySegmentId) = 0;
    // Runs mask passes: what they add to the handle lists is dropped and the
    // figure pen is put back.
    virtual void drawMaskPasses(const std::function<void()>& passes) = 0;
    // The project image an image segment shows at the drawn frame; null for none.
    virtual Image* shownImage(const Figure& figure, const Segment& segment) const = 0;
    virtual bool highQualityEnabled() const = 0;

protected:
    ~CanvasDrawing() = default;
};
