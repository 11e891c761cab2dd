/*
 * Stops sounds, marks the soundtrack as stale, and finds or deletes the clips on the director's
 * timeline. Clips live in the director's list, while their lengths in frames sit in
 * soundClipLengths, keyed by clip id. Deleting a clip touches both, records undo, and marks the
 * soundtrack stale before the timeline is refreshed.
 */
#include "core/Director.h"

#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "sound/SoundService.h"
#include "sound/TSoundOutputDevice.h"
#include "sound/TSoundTrack.h"
#include "timeline/AdvancedTimeline.h"

#include <QMediaPlayer>
#include <QTimer>

#include <algorithm>

void SoundService::scrubFrameSound(int frame) {
    if (frame < 0 || m_director.fps <= 0 || m_director.soundClips.isEmpty())
        return;
    // The mixed soundtrack and its scrub slice come with the sound engine;
    // until then a scrub only silences what plays.
    stopAllSounds();
}

void SoundService::soundPreviewTick() {
    // The timer ends itself at the first tick that finds no player or one that is not playing.
    if (!mediaPlayer || mediaPlayer->playbackState() != QMediaPlayer::PlayingState)
        soundPreviewTimer->stop();
}

void SoundService::invalidateSoundCache() {
    soundtrackStale = true;
}

void SoundService::stopAllSounds() {
    if (mediaPlayer)
        mediaPlayer->stop();
    soundPreviewTimer->stop();
    m_soundOutput->stop();
}

void SoundService::rebuildSceneSoundtrack() {
    // Sound clips join the mix once their files can be decoded; until then
    // the scene has no soundtrack and playback is timed by the clock.
    sceneSoundtrack.reset();
    soundtrackStale = false;
}

void SoundService::setSoundOutput(std::unique_ptr<TSoundOutputDevice> device) {
    if (m_soundOutput)
        m_soundOutput->stop();
    // A null device is replaced by a default one, so m_soundOutput is never left null here and
    // stopAllSounds can use it without a check.
    m_soundOutput = device ? std::move(device) : std::make_unique<TSoundOutputDevice>();
}

QString SoundService::soundPathAt(int frameOrIndex) const {
    // Only a clip that starts exactly on the frame found here matches; one that merely sounds at
    // that frame does not.
    const int start =
        m_director.frames().getKeyForFrameOrIndex(frameOrIndex, m_director.currentLayer);
    for (const SoundClip& clip : m_director.soundClips.clips) {
        if (clip.startFrame == start && !clip.soundFile.isEmpty())
            return clip.soundFile;
    }
    return QString();
}

std::vector<int> SoundService::soundClipsAtFrame(int frame) const {
    std::vector<int> sounding;
    for (const SoundClip& clip : m_director.soundClips.clips) {
        // A clip without a known length is left out. The range is half open: a start of 10 and a
        // length of 5 cover frames 10 to 14. The sum is 64-bit so that a late start plus a long
        // length cannot overflow.
        const auto length = soundClipLengths.find(clip.id);
        if (length != soundClipLengths.end() && clip.startFrame <= frame &&
            std::int64_t(frame) < std::int64_t(clip.startFrame) + length->second)
            sounding.push_back(clip.id);
    }
    return sounding;
}

const SoundClip* SoundService::soundClipById(int clipId) const {
    const auto clip =
        std::find_if(m_director.soundClips.clips.begin(), m_director.soundClips.clips.end(),
                     [clipId](const SoundClip& c) { return c.id == clipId; });
    // The pointer leads into the clip list itself, so do not keep it across a change to that list.
    return clip == m_director.soundClips.clips.end() ? nullptr : &*clip;
}

void SoundService::deleteSoundClip(int clipId) {
    if (!soundClipById(clipId))
        return;
    // Undo takes the list before and after the change, so it is copied before the removal.
    const SoundClips before = m_director.soundClips;
    m_director.soundClips.removeById(clipId);
    soundClipLengths.erase(clipId);
    Undo::instance()->addSoundClips(before, m_director.soundClips);
    // A sound clip selection is dropped whichever clip it refers to.
    if (m_director.selection().timelineSelection.kind == TimelineRowSelection::SoundClip)
        m_director.selection().timelineSelection.reset();
    invalidateSoundCache();
    m_director.markModified();
    if (m_director.advancedTimeline)
        m_director.advancedTimeline->refresh();
}
