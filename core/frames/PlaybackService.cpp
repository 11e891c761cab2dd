#include "core/frames/PlaybackService.h"

#include "core/Hub.h"
#include "sound/TSoundOutputDevice.h"

PlaybackService::PlaybackService(Hub& director)
    : DirectorService(director) {}

PlaybackService::~PlaybackService() = default;
