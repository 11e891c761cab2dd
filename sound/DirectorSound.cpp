#include "core/Director.h"

#include "core/Undo.h"
#include "sound/TSoundOutputDevice.h"
#include "sound/TSoundTrack.h"
#include "timeline/AdvancedTimeline.h"

#include <QMediaPlayer>
#include <QTimer>

#include <algorithm>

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

QString Director::soundPathAt(int frameOrIndex) const {
    const int start = getKeyForFrameOrIndex(frameOrIndex, currentLayer);
    for (const SoundClip& clip : soundClips.clips) {
        if (clip.startFrame == start && !clip.soundFile.isEmpty())
            return clip.soundFile;
    }
    return QString();
}

std::vector<int> Director::soundClipsAtFrame(int frame) const {
    std::vector<int> sounding;
    for (const SoundClip& clip : soundClips.clips) {
        const auto length = soundClipLengths.find(clip.id);
        if (length != soundClipLengths.end() && clip.startFrame <= frame &&
            std::int64_t(frame) < std::int64_t(clip.startFrame) + length->second)
            sounding.push_back(clip.id);
    }
    return sounding;
}

const SoundClip* Director::soundClipById(int clipId) const {
    const auto clip = std::find_if(soundClips.clips.begin(), soundClips.clips.end(),
                                   [clipId](const SoundClip& c) { return c.id == clipId; });
    return clip == soundClips.clips.end() ? nullptr : &*clip;
}

void Director::deleteSoundClip(int clipId) {
    if (!soundClipById(clipId))
        return;
    const SoundClips before = soundClips;
    soundClips.removeById(clipId);
    soundClipLengths.erase(clipId);
    Undo::instance()->addSoundClips(before, soundClips);
    if (timelineSelection.kind == TimelineRowSelection::SoundClip)
        timelineSelection.reset();
    invalidateSoundCache();
    markModified();
    if (advancedTimeline)
        advancedTimeline->refresh();
}
