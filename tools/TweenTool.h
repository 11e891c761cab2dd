#pragma once

#include "core/Tool.h"
#include "core/ToolEditStep.h"

// Re-poses the figure the press picked by dragging sideways: right pulls it
// toward its pose in the next key, left toward the previous one, fully after
// 200 units. The drag state lives with the canvas input, which the press fills.
class TweenTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    // A drag cut short by another tool keeps its blend as one step.
    void deactivate() override;
    // The signed blend amount of a horizontal travel: dx / 200, within -1..1.
    static double amountFor(double dx);

private:
    ToolEditStep blendStep;
};
