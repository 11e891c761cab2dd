#pragma once

#include "motion/TimelineActions.h"

#include <optional>

class QWidget;

// "Save action": the name, the body scope and the loop flag of an action
// saved from timeline frames; none when cancelled.
std::optional<TimelineActions::ActionFromFramesChoice> askActionFromFrames(QWidget* parent);
