#pragma once

#include "tools/Tool.h"

// Drags the tween path of the selected figure between keys.
class TweenTool : public Tool {
public:
    using Tool::Tool;
};
