#pragma once

#include "render/CanvasDrawing.h"

#include <QOpenGLFramebufferObject>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector2D>

#include <memory>
#include <vector>

class CanvasRenderer;
class FrameSurface;
class QPainter;
struct FxChainCounters;
struct ResolvedSceneState;

// The scene effects: one full-screen pass of the scene-effect program per
// visible effect over the camera picture, on the canvas and in export.
class SceneFxPasses {
public:
    SceneFxPasses(FrameSurface& surface, CanvasRenderer& renderer, CanvasDrawing& canvas,
                  FxChainCounters& counters);

    // The scene effects over a picture; returns the framebuffer holding the result.
    QOpenGLFramebufferObject*
    runSceneFxPasses(QOpenGLFramebufferObject* source, QOpenGLFramebufferObject* work,
                     QOpenGLFramebufferObject* destination, int width, int height,
                     const ResolvedSceneState& state, int frame, double scale,
                     const QTransform& uvToCanvas, const QTransform& canvasToUv,
                     QVector2D canvasPixels);
    // Processes the widget's framebuffer inside the camera rectangle, whose
    // corners (top-left, top-right, bottom-right, bottom-left) are given in
    // device pixels, at the frame drawn. The widget painter ends for the pass
    // and begins again.
    void drawSceneFxPass(const ResolvedSceneState& state, QPainter& widgetPainter,
                         QRectF sceneRectDevice, const std::vector<QPointF>& corners, int frame);
    // The widget-sized ping and pong targets go; context current.
    void releaseTargets();

private:
    FrameSurface& surface;
    CanvasRenderer& renderer;
    CanvasDrawing& canvas;
    FxChainCounters& counters;
    std::unique_ptr<QOpenGLFramebufferObject> sceneFxPingFbo, sceneFxPongFbo;
};
