#include "core/Director.h"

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
    if (mediaPlayer->playbackState() != QMediaPlayer::PlayingState)
        soundPreviewTimer->stop();
}

void Director::invalidateSoundCache() {
    soundtrackStale = true;
}

void Director::stopAllSounds() {
    mediaPlayer->stop();
    soundPreviewTimer->stop();
}
