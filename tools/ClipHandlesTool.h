#pragma once

#include "tools/Tool.h"

// Moves the start and end handles of a clip segment.
class ClipHandlesTool : public Tool {
public:
    using Tool::Tool;
};
