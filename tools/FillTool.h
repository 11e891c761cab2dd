#pragma once

#include "tools/Tool.h"

// Collects the corners of a new polyfill.
class FillTool : public Tool {
public:
    using Tool::Tool;
};
