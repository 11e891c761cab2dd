// Editing the current sound clip: its sound, volume, effects, fades and place.
#include "core/Hub.h"

#include "audio/ProjectSoundAssets.h"
#include "audio/TSoundTrack.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "sound/SoundClipSelection.h"
#include "sound/SoundProjectFiles.h"
#include "sound/SoundService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Gives the clip selected in the timeline if there is one, otherwise the clip findAtStart returns
// for the playhead, and -1 when neither exists. The setters below work on this clip, so moving the
// playhead with nothing selected can change which clip they edit.
int SoundService::currentSoundClipId() const {
    const int selected = selectedSoundClipId(m_hub);
    if (selected >= 0)
        return selected;
    const SoundClip* clip = m_hub.soundClips.findAtStart(m_hub.playback().playhead);
    return clip ? clip->id : -1;
}

// Common end of an edit. It must run after the clips have changed, with before holding a copy from
// ahead of the first change, because the undo entry is built from that copy and the live clips.
// The cache is dropped before the properties and timeline are refreshed, so nothing they ask for
// comes from audio cached for the old settings.
void SoundService::finishClipEdit(const SoundClips& before) {
    Undo::instance()->addSoundClips(before, m_hub.soundClips);
    invalidateSoundCache();
    m_hub.markModified();
    m_hub.updateProperties();
    tellTimelineChanged();
}

// Runs edit on the current clip in place and records the result as one undo entry. Without a
// current clip the edit is not run at all.
template <class Edit> void SoundService::editCurrentClip(Edit edit) {
    SoundClip* clip = m_hub.soundClips.findById(currentSoundClipId());
    if (!clip)
        return;
    const SoundClips before = m_hub.soundClips;
    edit(*clip);
    // Compares all clips with the copy, so an edit that ends on the same values adds no undo entry
    // and leaves the project unmodified. For example, volume 150 on a clip already at 120 is
    // clamped to 120 and stops here.
    if (m_hub.soundClips == before)
        return;
    finishClipEdit(before);
}

// Adds a clip at the playhead for path, which may be a project asset reference, a library path or
// a local file. The sound has to decode before any clip is added, so a failed call leaves the
// clips as they were. True means that a clip was added and selected; an empty path deletes the
// current clip and returns false.
bool SoundService::setSound(const QString& path) {
    if (path.isEmpty()) {
        deleteSoundClip(currentSoundClipId());
        return false;
    }
    // ref is what the clip will store. It stays equal to path for assets and library sounds, and
    // also for a local file whose bytes cannot be read; only a file copied into the project
    // replaces it with an asset reference.
    QString ref = path;
    QString name;
    QString newAsset;
    if (!isProjectAssetRef(path)) {
        const bool library =
            path.startsWith(QLatin1String("qrc")) || path.startsWith(QLatin1String("CUSTOM"));
        const QString resolved = resolveSoundPath(path);
        if (resolved.isEmpty()) {
            invalidateSoundCache();
            return false;
        }
        if (!library) {
            // A local file is kept inside the project, once however often
            // it is added.
            QFile file(resolved);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (!bytes.isEmpty()) {
                bool added = false;
                const QString key = keepSoundAsset(m_hub.soundAssets, bytes, &added);
                // Remembered only if this call added the asset. Bytes that were already kept may
                // belong to other clips, so the clean-up after a failed decode must not erase
                // them.
                if (added)
                    newAsset = key;
                ref = projectAssetRef(key);
                name = QFileInfo(resolved).fileName();
            }
        }
    }
    // A sound that is already decoded skips decoding and its error reporting.
    if (!decodedSound(ref)) {
        bool tooLong = false;
        if (!decodeSound(ref, &tooLong)) {
            // Nothing of an unreadable sound stays behind.
            if (!newAsset.isEmpty())
                m_hub.soundAssets.erase(newAsset);
            // Said in a box: the status bar is for a device that is missing.
            ProjectPrompt prompt;
            prompt.kind = ProjectPrompt::Warning;
            prompt.title = tr("Sound");
            // Name for the message: the local file's name, a fixed name for an asset reference,
            // which would mean nothing to the user, or else the path as given.
            const QString shown = !name.isEmpty()           ? name
                                  : isProjectAssetRef(path) ? QStringLiteral("audio.wav")
                                                            : QDir::toNativeSeparators(path);
            prompt.text = tooLong
                              ? tr("The sound is longer than %1 minutes and cannot be used:\n%2")
                                    .arg(kMaxSoundSeconds / 60)
                                    .arg(shown)
                              : tr("The sound could not be read:\n%1").arg(shown);
            m_projectFiles.runProjectPrompt(prompt);
            invalidateSoundCache();
            return false;
        }
    }
    // A local file keeps its own name, because ref is by now an asset key. A library path gives
    // its last part, so "qrc:/sounds/door.wav" shows as "door.wav". A path that was already an
    // asset reference leaves the display name empty.
    SoundKey settings;
    settings.soundFile = ref;
    settings.displayName =
        name.isEmpty() && !isProjectAssetRef(ref) ? QFileInfo(ref).fileName() : name;
    const SoundClips before = m_hub.soundClips;
    const int id = m_hub.soundClips.addClip(m_hub.playback().playhead, settings);
    finishClipEdit(before);
    m_hub.timelineCells().selectSoundClip(id);
    return true;
}

// Removes the clip as one undoable edit; an id without a clip changes nothing.
void SoundService::deleteSoundClip(int clipId) {
    if (!soundClipById(clipId))
        return;
    const SoundClips before = m_hub.soundClips;
    m_hub.soundClips.removeById(clipId);
    // Drops any sound clip selection, whichever clip it names. This comes before finishClipEdit,
    // so the property refresh there does not meet a selection of the removed clip.
    if (m_hub.selection().timelineSelection.kind == TimelineRowSelection::SoundClip)
        m_hub.selection().timelineSelection.reset();
    finishClipEdit(before);
}

// Clamping inside the edit lets editCurrentClip compare the value really stored. The range reaches
// past 100, up to 120.
void SoundService::setVolume(int volume) {
    editCurrentClip([&](SoundClip& clip) { clip.volume = std::clamp(volume, 0, 120); });
}

void SoundService::setSoundPitch(int semitones) {
    editCurrentClip([&](SoundClip& clip) { clip.pitch = std::clamp(semitones, -12, 12); });
}

void SoundService::setSoundTone(int decibels) {
    editCurrentClip([&](SoundClip& clip) { clip.tone = std::clamp(decibels, -12, 12); });
}

// All three values are set in one edit, so a single undo step restores them together.
void SoundService::setSoundDelay(int milliseconds, int feedbackPercent, int mixPercent) {
    editCurrentClip([&](SoundClip& clip) {
        clip.delay = std::clamp(milliseconds, 0, 1500);
        clip.delayFeedback = std::clamp(feedbackPercent, 0, 90);
        clip.delayMix = std::clamp(mixPercent, 0, 100);
    });
}

// The size has a lower bound of 50, not 0: a request for 20 is stored as 50, while mix and decay
// may go down to 0.
void SoundService::setSoundReverb(int mixPercent, int decayPercent, int sizePercent) {
    editCurrentClip([&](SoundClip& clip) {
        clip.reverb = std::clamp(mixPercent, 0, 100);
        clip.reverbDecay = std::clamp(decayPercent, 0, 100);
        clip.reverbSize = std::clamp(sizePercent, 50, 150);
    });
}

// The two ends are clamped independently, so panStart may be greater than, less than or equal to
// panEnd.
void SoundService::setSoundPan(int panStart, int panEnd) {
    editCurrentClip([&](SoundClip& clip) {
        clip.panStart = std::clamp(panStart, -100, 100);
        clip.panEnd = std::clamp(panEnd, -100, 100);
    });
}

// Prefers the length of the processed track and falls back to soundClipDurationMs when there is no
// track or it is empty. For example, 66150 samples at 44100 Hz give 1500 ms.
int SoundService::currentSoundLengthMs() {
    const int id = currentSoundClipId();
    const TSoundTrack* processed = processedSoundTrack(id);
    if (processed && processed->sampleRate() > 0 && processed->sampleCount() > 0)
        return int(std::lround(processed->sampleCount() * 1000.0 / processed->sampleRate()));
    return soundClipDurationMs(id);
}

// Speed is a percentage kept within 50 to 200. The comparison uses the clamped value, so asking
// for 300 on a clip already at 200 does nothing.
void SoundService::setSoundSpeed(int percent) {
    SoundClip* clip = m_hub.soundClips.findById(currentSoundClipId());
    const int speed = std::clamp(percent, 50, 200);
    if (!clip || clip->speed == speed)
        return;
    const SoundClips before = m_hub.soundClips;
    clip->speed = speed;
    // The fades may not outlast the clip at its new speed.
    const int length = currentSoundLengthMs();
    // A length of 0 means it is unknown, and the fades are then left alone instead of being cut to
    // nothing.
    if (length > 0) {
        clip->fadeIn = std::min(clip->fadeIn, length);
        clip->fadeOut = std::min(clip->fadeOut, length);
        // Each ramp is limited by its fade after that fade has been shortened, so the order
        // matters. With a length of 2000, a fade-in of 3000 and a ramp of 2500 both become 2000.
        clip->fadeInRamp = std::min(clip->fadeIn, clip->fadeInRamp);
        clip->fadeOutRamp = std::min(clip->fadeOut, clip->fadeOutRamp);
    }
    finishClipEdit(before);
}

// Keeps every fade within 0 and the clip's length, and each ramp within its own fade. In a 2000 ms
// clip, a fade-in of 2600 with a ramp of 500 is stored as 2000 and 500. If the length is unknown,
// only negative values are corrected.
void SoundService::setSoundFades(int fadeInMs, int fadeOutMs, int fadeInRampMs, int fadeOutRampMs) {
    const int length = currentSoundLengthMs();
    const auto limit = [length](int ms) {
        ms = std::max(ms, 0);
        return length > 0 ? std::min(ms, length) : ms;
    };
    const int in = limit(fadeInMs);
    const int out = limit(fadeOutMs);
    editCurrentClip([&](SoundClip& clip) {
        clip.fadeIn = in;
        clip.fadeOut = out;
        clip.fadeInRamp = in == 0 ? 0 : std::min(in, std::max(fadeInRampMs, 0));
        clip.fadeOutRamp = out == 0 ? 0 : std::min(out, std::max(fadeOutRampMs, 0));
    });
}

// Sets the volume of a given clip, either at once or as part of a drag. A drag calls this
// repeatedly with dragging true and must end with one call with dragging false, which closes the
// undo entry.
void SoundService::setSoundClipVolume(int clipId, int volume, bool dragging) {
    SoundClip* clip = m_hub.soundClips.findById(clipId);
    if (!clip)
        return;
    const int v = std::clamp(volume, 0, 120);
    Undo* undo = Undo::instance();
    // No drag is open, so this is a complete edit of its own. The release of a drag also has
    // dragging false, but finds the entry pending and goes on below.
    if (!dragging && !undo->isPending()) {
        if (clip->volume == v)
            return;
        const SoundClips before = m_hub.soundClips;
        clip->volume = v;
        finishClipEdit(before);
        return;
    }
    // A drag opens one entry on its first move and closes it on release.
    if (dragging && !undo->isPending())
        undo->beginSoundClipsEdit(m_hub.soundClips);
    // Set before the commit, so the entry ends with the final volume. Dragging from 80 over 90 to
    // 100 gives one undo step from 80 to 100.
    clip->volume = v;
    if (!dragging)
        undo->commitSoundClipsEdit(m_hub.soundClips);
    invalidateSoundCache();
    m_hub.markModified();
    // While dragging only the canvas is redrawn; the timeline follows on release.
    if (dragging)
        m_hub.redrawCanvas();
    else
        m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

// Replaces a clip's settings and start frame without adding an undo entry. Invalid input returns
// false before anything is written.
bool SoundService::setSoundClipPlacement(int clipId, int start, const SoundKey& settings) {
    SoundClip* clip = m_hub.soundClips.findById(clipId);
    if (!clip || settings.soundFile.isEmpty() || start < 0)
        return false;
    // Assigns only the SoundKey part, so what SoundClip adds to it, such as the id, is kept.
    static_cast<SoundKey&>(*clip) = settings;
    clip->startFrame = start;
    invalidateSoundCache();
    m_hub.markModified();
    return true;
}

// Moves the clip that starts at the source key to the destination key; both are turned into frames
// on the current layer. A source key without a clip is ignored.
void SoundService::moveSoundClipToKey(int sourceKey, int destinationKey) {
    const int layer = m_hub.currentLayer;
    SoundClip* clip =
        m_hub.soundClips.findAtStart(m_hub.frames().getKeyForFrameOrIndex(sourceKey, layer));
    if (!clip)
        return;
    const SoundClips before = m_hub.soundClips;
    // A negative frame for the destination becomes 0, so a clip never starts before the scene.
    clip->startFrame = std::max(0, m_hub.frames().getKeyForFrameOrIndex(destinationKey, layer));
    const int id = clip->id;
    stopAllSounds();
    finishClipEdit(before);
    m_hub.timelineCells().selectSoundClip(id);
}
