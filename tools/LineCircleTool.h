#pragma once

#include "tools/DragOutTool.h"

// Drags out a line or circle segment; the line and circle tools are two objects.
// The first drag makes a figure of one segment; with one figure selected, each
// drag grows it by a segment from the end of the selected one.
class LineCircleTool : public DragOutTool {
public:
    using DragOutTool::DragOutTool;

    bool release(const ToolPointerEvent& event) override;
};
