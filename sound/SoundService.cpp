// The sound service is made here, with its life across New and Open.
#include "sound/SoundService.h"

#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"
#include "core/Hub.h"
#include "core/ProjectSections.h"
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

void SoundService::takeLoadedProject(ProjectSections&) {
    // The opened scene's clips are the hub's now.
    reloadSoundTracks();
}

SoundService::~SoundService() {
    // A decode still running tells this service when it ends.
    m_decodePool->waitForDone();
}
