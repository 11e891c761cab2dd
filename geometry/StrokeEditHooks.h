#pragma once

#include <functional>

// Process-wide hooks that movie-clip editing installs while a clip's strokes
// are being edited. Each holds at most one callable; an empty one removes it.
// GUI thread only.

// While the guard answers true, rest bounds are not rebased and filled strokes
// are not repaired, so the clip's edit keeps the coordinates it started with.
using StrokeEditGuard = std::function<bool()>;
void setStrokeEditGuard(StrokeEditGuard guard);
// The guard's answer; false when none is installed.
bool strokeEditGuardActive();

// Asked before an anchor is inserted into a chain while the guard is active;
// it may change t.
using GuardedAnchorInsertHook = std::function<bool(int figureId, int segmentId, int strokeIndex,
                                                   int contourIndex, int cubicIndex, double& t)>;
void setGuardedAnchorInsertHook(GuardedAnchorInsertHook hook);
// The hook's answer; false when none is installed.
bool guardedAnchorInsertAllowed(int figureId, int segmentId, int strokeIndex, int contourIndex,
                                int cubicIndex, double& t);
