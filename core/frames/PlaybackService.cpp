#include "core/frames/PlaybackService.h"

#include "core/Director.h"
#include "sound/TSoundOutputDevice.h"

PlaybackService::PlaybackService(Director& director)
    : DirectorService(director) {}

PlaybackService::~PlaybackService() = default;
