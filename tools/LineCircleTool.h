#pragma once

#include "tools/Tool.h"

// Drags out a line or circle segment; the line and circle tools are two objects.
class LineCircleTool : public Tool {
public:
    using Tool::Tool;
};
