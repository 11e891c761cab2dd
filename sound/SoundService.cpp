#include "sound/SoundService.h"

#include "core/Hub.h"
#include "sound/TSoundOutputDevice.h"
#include "sound/TSoundTrack.h"

SoundService::SoundService(Hub& director, SoundProjectFiles& projectFiles)
    : DirectorService(director)
    , m_projectFiles(projectFiles) {}

SoundService::~SoundService() = default;
