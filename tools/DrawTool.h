#pragma once

#include "tools/InkStrokeTool.h"

// The draw tool: a freehand ink stroke whose ends snap onto other strokes and
// which closes when it ends on its own start.
class DrawTool : public InkStrokeTool {
public:
    explicit DrawTool(Hub* hub);

    // Whether the snapping applies with these keys held.
    bool snapActive(Qt::KeyboardModifiers modifiers) const;

    // What the brush outline marks while the stroke is drawn: the stroke an
    // end snapped onto, and the stroke's start while the pointer is there.
    bool startSnapped = false;
    QPointF snappedStrokePoint;
    bool endSnapped = false;
    QPointF endSnapPoint;

protected:
    QPointF strokeStartAt(QPointF point, const ToolPointerEvent& event) override;
    QPointF samplePoint(QPointF point, bool straightLine, const ToolPointerEvent& event) override;
    QPointF endPoint(QPointF point, bool& closed, const ToolPointerEvent& event) override;
    QPointF lineStart() const override { return strokeStart; }
    bool lineEndPlaced(const ToolPointerEvent& event) const override;
    QPointF closingStart() const override { return strokeStart; }
    bool endsOnStroke() const override { return startSnapped; }
    void strokeEnded() override;

private:
    double snapRadius() const;
    // Marks the end as on the start when it lies within the snap radius.
    void updateEndSnap(QPointF point, Qt::KeyboardModifiers modifiers);

    bool strokeStartRecorded = false;
    QPointF strokeStart;
};
