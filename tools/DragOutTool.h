#pragma once

#include "tools/Tool.h"

// Drags out from the press to the pointer, keeping both ends in the
// Director's gesture points for the canvas to preview. Placing a dragged-out
// shape is not built yet; its release says so.
class DragOutTool : public Tool {
public:
    using Tool::Tool;

    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    void deactivate() override;
};
