#pragma once

#include "tools/Tool.h"

// Binds images and clips to bones.
class BindTool : public Tool {
public:
    using Tool::Tool;
};
