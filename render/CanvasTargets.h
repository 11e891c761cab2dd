#pragma once

#include "render/EffectTargets.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QSize>

#include <array>
#include <memory>

class CanvasDrawing;
class QPainter;
class QSurfaceFormat;

// The canvas's own render targets, in device pixels (the figure targets
// padded on every side). fit sizes them; each is made when a scene first
// draws with it, at that size.
class CanvasTargets {
public:
    using FramebufferPtr = std::unique_ptr<QOpenGLFramebufferObject>;

    explicit CanvasTargets(CanvasDrawing& canvas);
    ~CanvasTargets();

    // The samples the widget's own target asks for, and the onion renders.
    static constexpr int canvasSamples = 8;
    // The default format with the depth, stencil and samples frames are
    // drawn with, on screen and offscreen alike.
    static QSurfaceFormat surfaceFormat();

    // Sizes the targets for that core, ratio and quality, making only the
    // low-quality canvas; targets that already fit are kept. True when the
    // old ones were released. Context current.
    bool fit(const QSize& core, double ratio, bool highQuality);
    // Asks the canvas to size the targets when they have no size yet; false
    // when they still have none.
    bool canvasTargetsSized();
    FramebufferPtr makeFigurePassTarget(const char* name);
    std::unique_ptr<QPainter> openPaddedPainter(std::unique_ptr<QOpenGLPaintDevice>& device);
    // The figure pass, the group pass, the layer composite and the onion
    // skins, at the size the last fit set. Context current.
    void ensureFigureTargets();
    void ensureGroupTargets();
    void ensureLayerCompositeTarget();
    // True when it made the onion composite, which holds no picture yet.
    bool ensureOnionTargets();
    // The scratch targets an onion render draws one layer frame into;
    // intoCanvasTarget: the render draws into the widget's own target.
    void ensureOnionScratchTargets(bool intoCanvasTarget);
    // Whether the widget's target (its framebuffer, at that core and ratio)
    // can take an onion render: multisampled as an onion scratch would be,
    // at the composites' size. Context current.
    bool servesOnion(GLuint widgetFramebuffer, const QSize& widgetCore, double ratio) const;
    // Every target but the low-quality canvas goes; the size stays.
    void releaseCanvasTargets();

    int pad = 256;
    int figurePassSamples = 0;
    FramebufferPtr mainFbo, groupFbo, mainResolveFbo, groupResolveFbo, layerCompositeFbo;
    // Onion skins: one neighbour frame (multisampled, then resolved), the layers
    // and skins under the current layer, and the layers over it.
    FramebufferPtr onionScratchFbo, onionScratchMsaaFbo, onionFbo, onionFrontFbo;
    FramebufferPtr lowQualityCanvasFbo;
    QOpenGLPaintDevice* lowQualityCanvasDevice = nullptr;
    std::unique_ptr<QOpenGLPaintDevice> mainPaintDevice, groupPaintDevice;
    std::unique_ptr<QPainter> mainPainter, groupPainter;

    // What the last fit sized the targets for; no size before it.
    QSize canvasCoreSize;
    double canvasRatio = 1.0;
    bool canvasHighQuality = false;

private:
    CanvasDrawing& canvas;
};
