#include "sound/SoundService.h"

#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"

#include <QThreadPool>

SoundService::SoundService(Hub& director, SoundProjectFiles& projectFiles)
    : DirectorService(director)
    , m_projectFiles(projectFiles)
    , m_decodePool(std::make_unique<QThreadPool>()) {
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                if (change.parts & SceneChange::SoundClips)
                    invalidateSoundCache();
            });
}

SoundService::~SoundService() {
    // A decode still running tells this service when it ends.
    m_decodePool->waitForDone();
}
