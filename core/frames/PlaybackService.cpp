// The playback service is made here; the playhead lives in
// PlaybackServicePlayhead.cpp and playing in PlaybackServiceRuns.cpp.
#include "core/frames/PlaybackService.h"

#include "audio/TSoundOutputDevice.h"
#include "core/Hub.h"

PlaybackService::PlaybackService(Hub& hub)
    : HubService(hub) {}

PlaybackService::~PlaybackService() = default;

void PlaybackService::clearSceneState() {
    currentKey = 0;
    playhead = 0;
    displayedFrame = 0;
    onTweenFrame = false;
    playRangeStart = -1;
    playRangeEnd = -1;
}
