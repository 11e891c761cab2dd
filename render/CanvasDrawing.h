#pragma once

#include "render/FigureFxResultCache.h"

#include <optional>

class Figure;
class QPainter;
class QRect;
struct LayerFxResolved;

// What the renderer's passes ask of the canvas: its targets and the effect
// results it keeps.
class CanvasDrawing {
public:
    // Targets and exports.
    // Sizes the canvas targets for the widget and the quality in force, and
    // builds the programs still missing; context current.
    virtual void initGL() = 0;

    // What the figure's effect result depends on in this pass; none where
    // results are not kept (exports, clips, offscreen and group passes).
    virtual std::optional<FigureFxResultKey> figureFxResultKey(QPainter& painter,
                                                               Figure& figure) = 0;
    // Layer composites: the key of the canvas's kept result of the layer,
    // with where it can show; none where the canvas keeps none.
    virtual std::optional<FigureFxResultKey> keptLayerResultKey(QPainter& painter, int frame,
                                                                int layerIndex,
                                                                const LayerFxResolved& state,
                                                                QRect& reach) = 0;

protected:
    ~CanvasDrawing() = default;
};
