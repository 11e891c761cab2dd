#pragma once

#include "tools/DragOutTool.h"

// Drags out an ellipse, rectangle, diamond, star or heart.
class ShapeTool : public DragOutTool {
public:
    using DragOutTool::DragOutTool;
};
