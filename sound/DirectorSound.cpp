#include "core/Director.h"

#include "sound/TSoundOutputDevice.h"
#include "sound/TSoundTrack.h"

#include <QMediaPlayer>
#include <QTimer>

void Director::scrubFrameSound(int frame) {
    if (frame < 0 || fps <= 0 || soundClips.isEmpty())
        return;
    // The mixed soundtrack and its scrub slice come with the sound engine;
    // until then a scrub only silences what plays.
    stopAllSounds();
}

void Director::soundPreviewTick() {
    if (!mediaPlayer || mediaPlayer->playbackState() != QMediaPlayer::PlayingState)
        soundPreviewTimer->stop();
}

void Director::invalidateSoundCache() {
    soundtrackStale = true;
}

void Director::stopAllSounds() {
    if (mediaPlayer)
        mediaPlayer->stop();
    soundPreviewTimer->stop();
    m_soundOutput->stop();
}

void Director::rebuildSceneSoundtrack() {
    // Sound clips join the mix once their files can be decoded; until then
    // the scene has no soundtrack and playback is timed by the clock.
    sceneSoundtrack.reset();
    soundtrackStale = false;
}

void Director::setSoundOutput(std::unique_ptr<TSoundOutputDevice> device) {
    if (m_soundOutput)
        m_soundOutput->stop();
    m_soundOutput = device ? std::move(device) : std::make_unique<TSoundOutputDevice>();
}
