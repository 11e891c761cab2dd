#pragma once

#include "tools/DragOutTool.h"

// Drags out a line or circle segment; the line and circle tools are two objects.
class LineCircleTool : public DragOutTool {
public:
    using DragOutTool::DragOutTool;
};
