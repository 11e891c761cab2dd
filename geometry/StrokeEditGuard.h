#pragma once

#include <functional>

// The process-wide guard installed while a movie-clip group is edited: stroke
// edits that would change the clip's anchors ask it first. GUI thread only.
void setStrokeEditGuard(std::function<bool()> guard);
// The guard's answer; false when none is installed.
bool strokeEditGuardActive();

// Asked before an anchor is inserted into a piece while the guard is active;
// may move t.
using AnchorInsertHook = std::function<bool(int figureId, int segmentId, int strokeIndex,
                                            int contourIndex, int pieceIndex, double& t)>;
void setAnchorInsertHook(AnchorInsertHook hook);
// The hook's answer; false when none is installed.
bool callAnchorInsertHook(int figureId, int segmentId, int strokeIndex, int contourIndex,
                          int pieceIndex, double& t);

// Asked before an anchor (joint) is removed from a piece chain while the
// guard is active, so that whatever keeps shapes of the chain loses the same
// joint; false refuses the removal.
using AnchorRemoveHook =
    std::function<bool(int figureId, int segmentId, int strokeIndex, int contourIndex, int joint)>;
void setAnchorRemoveHook(AnchorRemoveHook hook);
// The hook's answer; true when none is installed.
bool callAnchorRemoveHook(int figureId, int segmentId, int strokeIndex, int contourIndex,
                          int joint);
