#pragma once

#include "core/Tool.h"

// Fills the region under a click; Alt alone chooses the drawing later
// strokes join instead.
class BucketTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
};
