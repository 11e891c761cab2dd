#pragma once

#include <functional>

// The process-wide guard installed while a movie-clip group is edited: stroke
// edits that would change the clip's anchors ask it first. GUI thread only.
void setStrokeEditGuard(std::function<bool()> guard);
// The guard's answer; false when none is installed.
bool strokeEditGuardActive();

// Asked before a piece is split while the guard is active; may move t.
using StrokeSplitHook = std::function<bool(int figureId, int segmentId, int strokeIndex,
                                           int contourIndex, int pieceIndex, double& t)>;
void setStrokeSplitHook(StrokeSplitHook hook);
// The hook's answer; false when none is installed.
bool strokeSplitHook(int figureId, int segmentId, int strokeIndex, int contourIndex, int pieceIndex,
                     double& t);
