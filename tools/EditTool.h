#pragma once

#include "core/Tool.h"

// Picks as the move tool does, and reshapes: bone curve handles, the
// transform box and the points of the selected figure's drawn strokes take a
// press before the pick. Its drags and release are the canvas input's.
class EditTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool picksTweenHandles() const override { return true; }
};
