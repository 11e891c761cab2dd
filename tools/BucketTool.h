#pragma once

#include "tools/Tool.h"

// Fills a closed region of the canvas with the bucket slot's paint.
class BucketTool : public Tool {
public:
    using Tool::Tool;
};
