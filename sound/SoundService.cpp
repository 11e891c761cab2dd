#include "sound/SoundService.h"

#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"

#include <QThreadPool>

SoundService::SoundService(Hub& hub, SoundProjectFiles& projectFiles)
    : HubService(hub)
    , m_projectFiles(projectFiles)
    , m_decodePool(std::make_unique<QThreadPool>()) {
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                if (change.parts & SceneChange::SoundClips)
                    invalidateSoundCache();
            });
}

void SoundService::clearSceneState() {
    // No clip is left, so this lets go of every decoded sound.
    reloadSoundTracks();
}

SoundService::~SoundService() {
    // A decode still running tells this service when it ends.
    m_decodePool->waitForDone();
}
