#pragma once

#include <functional>

// The process-wide guard installed while a movie-clip group is edited: stroke
// edits that would change the clip's anchors ask it first. GUI thread only.
void setStrokeEditGuard(std::function<bool()> guard);
// The guard's answer; false when none is installed.
bool strokeEditGuardActive();
