#include "sound/SoundService.h"

#include "core/Director.h"
#include "sound/TSoundOutputDevice.h"

SoundService::SoundService(Director& director)
    : DirectorService(director) {}

SoundService::~SoundService() = default;
