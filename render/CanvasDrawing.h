#pragma once

#include <qopengl.h>

#include <functional>

class Figure;
class Image;
class QPainter;
class QPaintDevice;
class QSize;
struct ClipDrawContext;
struct GroupTargets;
struct PainterTarget;
struct Segment;

// What the renderer's passes ask of the canvas: drawing the scene's pieces
// into the current target, and the view state they are drawn with.
class CanvasDrawing {
public:
    // Clip masks and groups.
    virtual void drawFigure(QPainter& painter, Figure& figure, bool tintPass, bool collectHandles,
                            bool outlinePass, bool useOffscreenLists, int onlySegmentId) = 0;
    virtual void applyViewTransform(QPainter& painter, bool viewOnly) const = 0;
    // Runs mask passes: what they add to the handle lists is dropped and the
    // figure pen is put back.
    virtual void drawMaskPasses(const std::function<void()>& passes) = 0;
    // The project image an image segment shows at the drawn frame; null for none.
    virtual Image* shownImage(const Figure& figure, const Segment& segment) const = 0;
    // Where the drawing stands in the clips it draws.
    virtual ClipDrawContext clipDrawContext() const = 0;
    virtual void setClipDrawContext(ClipDrawContext context) = 0;
    virtual void initGL() = 0;
    virtual bool highQualityEnabled() const = 0;
    // An export render is drawing.
    virtual bool exportsFrame() const = 0;
    virtual double targetDevicePixelRatio(QPainter& painter, const PainterTarget& target) const = 0;
    virtual void applyStencilForTarget(GLuint framebuffer) = 0;
    // Composites a premultiplied texture over the painter's current target,
    // cropped as from a source of that size (the target's when empty).
    virtual void drawTextureFrom(QPainter& painter, GLuint texture, const QSize& source,
                                 float alpha) = 0;
    // Whether the painter is the group target's own.
    virtual bool drawsIntoGroupTarget(const QPainter& painter) const = 0;
    // The group targets, made under the painter when missing; null members
    // when they cannot be made.
    virtual GroupTargets groupTargetsUnder(QPainter& painter) = 0;
    // Runs draw with the device registered as the padded target, the view
    // transform adding the canvas pad for it.
    virtual void drawPadded(QPaintDevice* device, const std::function<void()>& draw) = 0;
    // The figure's effects over a picture of that size, composited.
    virtual void compositeFigureFx(QPainter& painter, GLuint texture, const QSize& content,
                                   float opacity, Figure& figure) = 0;

protected:
    ~CanvasDrawing() = default;
};
