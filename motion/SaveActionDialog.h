#pragma once

#include "motion/MotionService.h"

#include <optional>

class QWidget;

// "Save action": the name, the body scope and the loop flag of an action
// saved from timeline frames; none when cancelled.
std::optional<MotionService::ActionFromFramesChoice> askActionFromFrames(QWidget* parent);
