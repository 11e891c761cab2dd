/*
 * Cuts the trimmed part of a sound clip into a WAV file for the speech recognizer, and lists the
 * clips that can be lip-synced from a frame on. The sound file is decoded once into the sound
 * service's cache; the trim bounds, the cut and the format change all start from that cached
 * track. A failing step reports a translated message and returns false, and nothing is written to
 * the path before the converted track is ready.
 */
#include "core/Hub.h"

#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackWriterWav.h"
#include "lipsync/LipSyncService.h"
#include "sound/SoundService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Lip-sync messages are the Director's, as the dialog that shows them expects.
QString directorTr(const char* text) {
    return QCoreApplication::translate("Director", text);
}

} // namespace

bool LipSyncService::writeLipSyncWav(int soundClipId, const QString& path, QString* error) {
    // The caller may pass no error string; the result is false either way.
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    SoundService& sound = m_hub.sound();
    const SoundClip* clip = sound.soundClipById(soundClipId);
    if (!clip || clip->soundFile.isEmpty())
        return fail(directorTr("Selected sound clip is missing."));
    const QString soundFile = clip->soundFile;
    // The trim bounds are measured against the cached track, so it is cached
    // first; later runs on the clip decode nothing.
    if (!sound.cachedSoundTrack(soundFile)) {
        std::unique_ptr<TSoundTrack> loaded = sound.loadSoundTrack(soundFile);
        if (!loaded)
            return fail(directorTr("Could not load the selected sound."));
        sound.cacheSoundTrack(soundFile, std::move(loaded));
    }
    const TSoundTrack* source = sound.cachedSoundTrack(soundFile);
    const int t0 = sound.soundClipTrimStartMs(soundClipId);
    const int t1 = sound.soundClipTrimEndMs(soundClipId);
    if (!source || t1 <= t0)
        return fail(directorTr("Selected sound has an empty trim range."));
    // The bounds are in milliseconds and the cut takes seconds, so 1500 becomes 1.5; an integer
    // division would lose the half second.
    const std::unique_ptr<TSoundTrack> part = source->extractSeconds(t0 / 1000.0, t1 / 1000.0);
    if (!part || part->sampleCount() <= 0)
        return fail(directorTr("Failed to extract the trimmed audio range."));
    const TSoundFormat target{44100, 16, 1, true, 1};
    std::unique_ptr<TSoundTrack> converted;
    if (part->format() != target)
        converted = convertSoundTrack(*part, target);
    // Points into one of the two tracks above, so both must live until the save is done. A track
    // already in the target format is written as it is.
    const TSoundTrack* written = part->format() == target ? part.get() : converted.get();
    if (!written)
        return fail(directorTr("Failed to convert audio for Rhubarb."));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!TSoundTrackWriterWav(path).save(*written))
        return fail(directorTr("Failed to write temporary WAV for Rhubarb."));
    return true;
}

std::vector<int> LipSyncService::lipSyncSoundClipIds(int frame) const {
    const int from = std::max(frame, 0);
    std::vector<int> ids = m_hub.sound().soundClipsAtFrame(from);
    // Clips already found at the frame keep their place at the front; a clip starting exactly on
    // the frame would otherwise be listed twice.
    for (const SoundClip& clip : m_hub.soundClips.clips) {
        if (!clip.soundFile.isEmpty() && clip.startFrame >= from &&
            std::find(ids.begin(), ids.end(), clip.id) == ids.end())
            ids.push_back(clip.id);
    }
    return ids;
}
