#pragma once

#include "tools/Tool.h"

// Places and edits text figures.
class TextTool : public Tool {
public:
    using Tool::Tool;
};
