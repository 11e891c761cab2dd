#pragma once

#include "core/Tool.h"

// Drags the view: the canvas moves by the widget pixels the pointer moved.
class PanTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    bool worksOnView() const override { return true; }

private:
    bool dragging = false;
    QPointF lastWidgetPoint;
};
