#pragma once

#include "core/Tool.h"

#include <QPointF>

// Drags out an ellipse, rectangle, diamond, star or heart; the release makes
// it one closed drawing stroke in a new figure.
class ShapeTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    // The pointer, made square to the press point with Shift.
    static QPointF constrainedPoint(QPointF press, QPointF point, bool shift);
};
