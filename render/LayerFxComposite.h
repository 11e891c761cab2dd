#pragma once

#include <functional>

class CanvasDrawing;
class CanvasRenderer;
class QPainter;
struct LayerFxResolved;

// The layer composite: a layer with effects or an opacity below 1 is drawn
// alone into the layer framebuffer and composited as one picture.
class LayerFxComposite {
public:
    LayerFxComposite(CanvasRenderer& renderer, CanvasDrawing& canvas);

    // Draws a layer through its layer effects or opacity; false when the
    // caller must draw the layer's figures itself.
    bool compositeLayerFx(QPainter& painter, int frame, int layerIndex, bool skip,
                          const std::function<void(QPainter&)>& content,
                          const LayerFxResolved* override = nullptr);

private:
    CanvasRenderer& renderer;
    CanvasDrawing& canvas;
};
