#pragma once

#include "tools/Tool.h"

// Drags out an ellipse, rectangle, diamond, star or heart.
class ShapeTool : public Tool {
public:
    using Tool::Tool;
};
