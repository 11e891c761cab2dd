#pragma once

#include "render/FigureFxResultCache.h"

#include <functional>
#include <optional>

class Figure;
class QPainter;
struct LayerFxResolved;

// What the renderer's passes ask of the canvas: drawing the scene's pieces
// into the current target.
class CanvasDrawing {
public:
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

    // Figure passes, as clip content draws them.
    virtual void prepareDrawFigure(QPainter& painter, Figure& figure, bool onion, int layerIndex,
                                   bool notOnLayer, bool previewFlag) = 0;
    virtual bool runFigureGLPass(QPainter& painter, Figure& figure, int alpha, bool effectsApply,
                                 const std::function<void(QPainter&)>& drawContent = {}) = 0;

    // Layer composites: the key of the canvas's kept result of the layer,
    // with where it can show; none where the canvas keeps none.
    virtual std::optional<FigureFxResultKey> keptLayerResultKey(QPainter& painter, int frame,
                                                                int layerIndex,
                                                                const LayerFxResolved& state,
                                                                QRect& reach) = 0;
    // Records an export failure for the export's message (the last one wins).
    virtual void reportExportError(const QString& message) = 0;

protected:
    ~CanvasDrawing() = default;
};
