#pragma once

#include "core/Tool.h"

#include <QString>

class ToolCanvas;

// The tools that draw a freehand stroke (draw, blob, pencil): the capture
// while the button or pen is down, Shift's straight line and Control's angle
// steps; the finished capture goes to the canvas-input service, which shapes
// and commits it.
class InkStrokeTool : public Tool {
public:
    InkStrokeTool(Hub* hub, int toolId)
        : Tool(hub), toolId(toolId) {}
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;

protected:
    // Before the stroke begins: the pencil picks the stroke it replaces.
    virtual void pickTarget(QPointF) {}
    // The press point after the tool's own adjustment (the draw tool snaps it).
    virtual QPointF strokeStartAt(QPointF point, const ToolPointerEvent& event);
    // A sample on the way, freehand or the end of a straight line.
    virtual QPointF samplePoint(QPointF point, bool straightLine, const ToolPointerEvent& event);
    // The release point; `closed` when the stroke closes on its start.
    virtual QPointF endPoint(QPointF point, bool& closed, const ToolPointerEvent& event);
    // The start of a straight line.
    virtual QPointF lineStart() const { return pressPoint; }
    // Whether a straight line's end stays as endPoint placed it.
    virtual bool lineEndPlaced(const ToolPointerEvent&) const { return false; }
    // What the committed stroke learns of the snapping.
    virtual QPointF closingStart() const { return QPointF(); }
    virtual bool endsOnStroke() const { return false; }
    virtual void strokeEnded() {}
    virtual int stabilization() const;

    const int toolId;
    // The stroke's id and, for a stamp brush, the figure its dabs belong to
    // (-1 otherwise): the preview shows them and the committed stroke keeps them.
    QString strokeId;
    int strokeFigureId = -1;
    QPointF pressPoint;
    double maxPressure = 1.0;
};
