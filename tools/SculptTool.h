#pragma once

#include "core/Tool.h"

// The sculpt brush: pushes the drawn strokes under it along the pointer.
class SculptTool : public Tool {
public:
    SculptTool(Hub* hub, int toolId);
    explicit SculptTool(Hub* hub);
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;

protected:
    void sculptAt(QPointF point, double pressure, const ToolPointerEvent& event);

private:
    const int toolId;
};
