/*
 * Plays a single clip through the output device and reports its position by signals until it ends.
 * A request starts at once when the sound is ready; otherwise the clip id waits in
 * m_startingPreviewClip until startWaitingPreview finds the decoding done. While a preview plays,
 * m_previewTrack and m_previewPlaying are set and a timer polls the device. stopFrameSoundPreview
 * resets all of this, both at the natural end and on request.
 */
#include "sound/SoundClipPreview.h"

#include "audio/ProjectSoundAssets.h"
#include "audio/SoundClipEffects.h"
#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"
#include "core/Hub.h"
#include "sound/SoundService.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int previewTickMs = 20;

qint64 lengthMs(const TSoundTrack& track) {
    if (track.sampleRate() <= 0 || track.sampleCount() <= 0)
        return 0;
    return std::llround(track.sampleCount() * 1000.0 / track.sampleRate());
}

} // namespace

QString soundClipDisplayName(const Hub& hub, int clipId) {
    const SoundClip* clip = hub.sound().soundClipById(clipId);
    if (!clip)
        return QString();
    if (!clip->displayName.isEmpty())
        return clip->displayName;
    // A reference to a project asset holds a key and no file name, so a fixed name is shown.
    if (isProjectAssetRef(clip->soundFile))
        return QStringLiteral("audio.wav");
    return QFileInfo(clip->soundFile).fileName();
}

void SoundService::previewSoundClip(int clipId) {
    const SoundClip* clip = soundClipById(clipId);
    if (!clip || clip->soundFile.isEmpty())
        return;
    bool tooLong = false;
    if (!decodedSound(clip->soundFile) && !decodeSound(clip->soundFile, &tooLong))
        return;
    if (!soundStillDecoding(clip->soundFile)) {
        startPreview(clipId);
        return;
    }
    // The views show it at its start until the decode is taken in.
    stopAllSounds();
    // A newer request simply replaces the clip that was waiting.
    m_startingPreviewClip = clipId;
    emit previewPositionChanged(0);
}

void SoundService::startWaitingPreview() {
    if (m_startingPreviewClip < 0)
        return;
    const SoundClip* clip = soundClipById(m_startingPreviewClip);
    if (clip && soundStillDecoding(clip->soundFile))
        return;
    // The id is taken out before the start, so one request is not started twice; -1 means that
    // nothing waits.
    const int clipId = std::exchange(m_startingPreviewClip, -1);
    // Position 0 was already announced for this clip, so the end must be announced too if it has
    // been deleted or cannot start.
    if (!clip || !startPreview(clipId))
        emit previewEnded();
}

bool SoundService::startPreview(int clipId) {
    if (!processedSoundTrack(clipId))
        return false;
    const SoundClip* clip = soundClipById(clipId);
    std::shared_ptr<const TSoundTrack> track = m_processed[clipId].track;
    // A clip louder than 100 is raised in its samples (saturating): the
    // device's volume stops at full level.
    const double gain = volumeToGain(clip->volume);
    // Volume 120 has a gain of about 2. The raised samples go into a new track, leaving the shared
    // processed one unchanged; if that fails, the original plays at full volume.
    if (gain > 1.0) {
        auto louder = TSoundTrack::create(track->format(), track->sampleCount());
        if (louder && TSoundTrack::mixInto(*louder, *track, 0, gain))
            track = std::move(louder);
    }

    stopAllSounds();
    m_previewTrack = std::move(track);
    const qint64 ms = lengthMs(*m_previewTrack);
    // A track shorter than half a millisecond rounds to 0 ms, so its length is then computed from
    // the samples.
    const double seconds =
        ms > 0 ? ms / 1000.0 : double(m_previewTrack->sampleCount()) / m_previewTrack->sampleRate();
    m_soundOutput->setVolume(std::min(gain, 1.0));
    if (!m_soundOutput->play(*m_previewTrack, 0.0, seconds, false)) {
        m_previewTrack.reset();
        reportMissingOutput();
        return false;
    }
    m_previewPlaying = true;
    emit previewPositionChanged(0);
    soundPreviewTimer->start(previewTickMs);
    return true;
}

void SoundService::updateSoundPreviewPosition() {
    if (!m_previewPlaying || !m_previewTrack) {
        soundPreviewTimer->stop();
        return;
    }
    // The device counts microseconds. The clamp keeps the reported position within the track's
    // length.
    qint64 position = m_soundOutput->processedUSecs() / 1000;
    if (const qint64 ms = lengthMs(*m_previewTrack); ms > 0)
        position = std::clamp<qint64>(position, 0, ms);
    emit previewPositionChanged(int(position));
    // Checked after the position is sent, so the last position reaches listeners before
    // previewEnded.
    if (!m_soundOutput->isPlaying())
        stopFrameSoundPreview();
}

void SoundService::stopFrameSoundPreview() {
    // A clip still waiting for its decode is cancelled too. previewEnded is sent even if nothing
    // was playing, whereas the output is stopped only when a preview was using it.
    m_startingPreviewClip = -1;
    soundPreviewTimer->stop();
    if (m_previewPlaying)
        m_soundOutput->stop();
    m_previewTrack.reset();
    m_previewPlaying = false;
    emit previewEnded();
}

bool SoundService::isFrameSoundPreviewPlaying() const {
    return m_previewPlaying && m_soundOutput->isPlaying();
}
