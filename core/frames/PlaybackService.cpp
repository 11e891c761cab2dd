#include "core/frames/PlaybackService.h"

#include "audio/TSoundOutputDevice.h"
#include "core/Hub.h"

PlaybackService::PlaybackService(Hub& director)
    : DirectorService(director) {}

PlaybackService::~PlaybackService() = default;
