#include "sound/SoundService.h"

#include "core/Hub.h"
#include "sound/TSoundOutputDevice.h"
#include "sound/TSoundTrack.h"

SoundService::SoundService(Hub& director)
    : DirectorService(director) {}

SoundService::~SoundService() = default;
