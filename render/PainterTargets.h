#pragma once

#include <QSize>
#include <qopengl.h>

class CanvasDrawing;
class CanvasRenderer;
class FrameSurface;
class QOpenGLFramebufferObject;
class QOpenGLPaintDevice;
class QPaintDevice;
class QPainter;

// The framebuffer a painter draws into, with its size in device pixels.
struct PainterTarget {
    GLuint framebuffer = 0;
    int width = 1;
    int height = 1;
};

// Where the canvas's painters draw: which of the canvas, export, clip, layer
// effect, onion and offscreen targets a painter belongs to, set by the passes
// while they draw, and the texture composites onto them.
class PainterTargets {
public:
    PainterTargets(CanvasRenderer& renderer, FrameSurface& surface, CanvasDrawing& canvas);

    PainterTarget painterTargetFramebuffer(QPainter& painter);
    // Binds the target with its viewport and the stencil clip that applies.
    void bindPainterTarget(const PainterTarget& target, QPainter& painter);
    // Whether the painter's device takes native GL drawing.
    bool canUseGL(QPainter& painter) const;
    double targetDevicePixelRatio(QPainter& painter, const PainterTarget& target) const;
    // Where an effect composite lands for this painter, with its size in
    // device pixels; null for the widget's own framebuffer.
    QOpenGLFramebufferObject* compositeTargetFor(QPainter& painter, QSize& size);
    // Composites a premultiplied texture over the painter's current target.
    void drawTexture(QPainter& painter, GLuint texture, float alpha);
    // The same, cropped from a picture of the source size (the target's when empty).
    void drawSourceTexture(QPainter& painter, GLuint texture, float alpha, QSize source);

    // An onion render is drawing: into onionTargetFbo, or while that is null,
    // into the widget's own target.
    bool onionTargetSet() const { return onionTargetFbo || onionIntoCanvasTarget; }

    // Targets that other passes set while they draw.
    QOpenGLFramebufferObject* layerFxTargetFbo = nullptr;
    QOpenGLFramebufferObject* layerFxSourceFbo = nullptr;
    QOpenGLPaintDevice* layerFxSourceDevice = nullptr;
    QOpenGLFramebufferObject* onionTargetFbo = nullptr;
    // Onion renders draw into the widget's own multisampled target: set while
    // the composite is brought up to date before a paint draws on the widget.
    bool onionIntoCanvasTarget = false;
    // A render through the renderer's offscreen target is drawing.
    bool offscreenRendering = false;
    QOpenGLFramebufferObject* exportPaintTarget = nullptr;
    QOpenGLFramebufferObject* exportFxTarget = nullptr;
    int exportFigureDepth = 0;
    // The source size drawTexture crops from; 0 or less means the target size.
    int textureSourceWidth = 0;
    int textureSourceHeight = 0;
    // Figure effect scope: depth and the device whose target carries the
    // margin, which the view transform adds the canvas pad for.
    int figureFxDepth = 0;
    QPaintDevice* figureFxDevice = nullptr;
    // The export scene's painter device while an export frame draws.
    QOpenGLPaintDevice* exportScenePaintDevice = nullptr;
    // The layer-effect painter's device while a layer composite runs.
    QPaintDevice* layerFxDevice = nullptr;

private:
    QOpenGLFramebufferObject* exportFigureTarget() const;
    QOpenGLFramebufferObject* drawTextureTarget(QPainter& painter, QSize& size);

    CanvasRenderer& renderer;
    FrameSurface& surface;
    CanvasDrawing& canvas;
};
