#pragma once

#include "render/FigureFxResultCache.h"

#include <optional>

class Figure;
class QPaintDevice;
class QPainter;
struct Segment;

// What the renderer's passes ask of the canvas: what it still draws and
// keeps of the scene's pieces, into the current target.
class CanvasDrawing {
public:
    // Targets and exports.
    // Sizes the canvas targets for the widget and the quality in force, and
    // builds the programs still missing; context current.
    virtual void initGL() = 0;
    // The layer-effect device, which a figure pass that ends the export's
    // painter begins it on again; null when none is in use.
    virtual QPaintDevice* layerFxPaintDevice() const = 0;

    // The figure pass.
    // The segment's clip at the frame it shows, placed or bent onto it.
    // singleSegment: the figure draws only this segment (a late or mask pass).
    virtual void drawClipSegment(QPainter& painter, Figure& figure, Segment& segment, bool tintPass,
                                 bool collect, bool useOffscreenLists, bool singleSegment) = 0;
    // The particles of the figure's aura effects.
    virtual void drawFigureAura(QPainter& painter, Figure& figure, bool onion) = 0;
    // What the figure's effect result depends on in this pass; none where
    // results are not kept (exports, clips, offscreen and group passes).
    virtual std::optional<FigureFxResultKey> figureFxResultKey(QPainter& painter,
                                                               Figure& figure) = 0;

protected:
    ~CanvasDrawing() = default;
};
