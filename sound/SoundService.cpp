#include "sound/SoundService.h"

#include "core/Director.h"
#include "sound/TSoundOutputDevice.h"
#include "sound/TSoundTrack.h"

SoundService::SoundService(Director& director)
    : DirectorService(director) {}

SoundService::~SoundService() = default;
