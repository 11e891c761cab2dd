#pragma once

#include "tools/Tool.h"

// Poses a chain of segments by inverse kinematics; held apart from the tool registry.
class IKTool : public Tool {
public:
    using Tool::Tool;
};
