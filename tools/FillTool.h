#pragma once

#include "core/Tool.h"

// Builds polyfills by clicking segments of a figure one after the other:
// clicking the first again closes it; with a polyfill selected, clicks add
// its further corners.
class FillTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
};
