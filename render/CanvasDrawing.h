#pragma once

#include <QSize>
#include <qopengl.h>

#include <functional>
#include <vector>

class Figure;
class Image;
class QPainter;
struct Segment;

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

protected:
    ~CanvasDrawing() = default;
};
