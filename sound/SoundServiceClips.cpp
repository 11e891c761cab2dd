// Sound clips and their decoded tracks: lookups, timing, decoding and the
// cache of processed sounds.
#include "core/Hub.h"

#include "audio/ProjectSoundAssets.h"
#include "audio/SceneSoundtrack.h"
#include "audio/SoundClipEffects.h"
#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"
#include "core/DirectorWindow.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "model/HashCombine.h"
#include "sound/SoundProjectFiles.h"
#include "sound/SoundService.h"
#include "widgets/ProjectPrompt.h"

#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// Takes ownership and passes null through, so callers can hand over a failed read unchecked. A
// track already in the working format comes back as the same object, without a copy.
std::unique_ptr<TSoundTrack> toWorkingFormat(std::unique_ptr<TSoundTrack> track) {
    const TSoundFormat working;
    if (!track || track->format() == working)
        return track;
    return convertSoundTrack(*track, working);
}

// Rounds to the nearest millisecond: 22050 samples at 44100 Hz give 500. A rate or count of zero
// or less gives 0, which the callers treat as no sound.
int lengthMs(int sampleRate, double sampleCount) {
    if (sampleRate <= 0 || sampleCount <= 0)
        return 0;
    return int(std::lround(sampleCount * 1000.0 / sampleRate));
}

int lengthMs(const TSoundTrack& track) {
    return lengthMs(track.sampleRate(), track.sampleCount());
}

} // namespace

// The preview is ended first, through its own path, and only then is whatever the device still
// plays discarded. The signal goes out even when nothing was playing here, as other views may have
// previews of their own.
void SoundService::stopAllSounds() {
    stopFrameSoundPreview();
    if (m_soundOutput->isPlaying())
        m_soundOutput->discardQueue();
    emit allSoundsStopped();
}

// A null device is replaced by a plain TSoundOutputDevice, so once this has run m_soundOutput is
// set; stopAllSounds and scrubSoundAtFrame use it without a check. The preview must end while the
// old device still exists.
void SoundService::setSoundOutput(std::unique_ptr<TSoundOutputDevice> device) {
    if (m_soundOutput) {
        stopFrameSoundPreview();
        m_soundOutput->stop();
    }
    m_soundOutput = device ? std::move(device) : std::make_unique<TSoundOutputDevice>();
    m_missingOutputReported = false;
}

QString SoundService::soundPathAt(int frameOrIndex) const {
    const int start = m_hub.frames().getKeyForFrameOrIndex(frameOrIndex, m_hub.currentLayer);
    const SoundClip* clip = m_hub.soundClips.findAtStart(start);
    return clip ? clip->soundFile : QString();
}

// The pointer leads into the hub's own clip table, so look the clip up again after an edit that
// adds or removes clips.
const SoundClip* SoundService::soundClipById(int clipId) const {
    const auto clip = std::find_if(m_hub.soundClips.clips.begin(), m_hub.soundClips.clips.end(),
                                   [clipId](const SoundClip& c) { return c.id == clipId; });
    return clip == m_hub.soundClips.clips.end() ? nullptr : &*clip;
}

int SoundService::soundClipSourceDurationMs(int clipId) const {
    const SoundClip* clip = soundClipById(clipId);
    const DecodedSound* decoded = clip ? decodedSound(clip->soundFile) : nullptr;
    if (!decoded)
        return 0;
    // While a worker decodes, the length worked out from the WAV headers stands in. Trims,
    // durations and frame counts all build on this value, so a new clip has its extent before its
    // samples exist.
    if (decoded->pending.valid())
        return decoded->pendingMs;
    return decoded->track ? lengthMs(*decoded->track) : 0;
}

int SoundService::soundClipTrimStartMs(int clipId) const {
    const int source = soundClipSourceDurationMs(clipId);
    return source <= 0 ? 0 : std::clamp(soundClipById(clipId)->trimStart, 0, source);
}

// A trim end of zero or less means the end of the source. With a source of 2000 ms, a stored 0
// gives 2000, 1500 stays 1500 and 2500 is cut to 2000.
int SoundService::soundClipTrimEndMs(int clipId) const {
    const int source = soundClipSourceDurationMs(clipId);
    if (source <= 0)
        return 0;
    const int trimEnd = soundClipById(clipId)->trimEnd;
    return trimEnd <= 0 ? source : std::min(source, trimEnd);
}

// A trim start beyond the trim end gives 0 rather than a negative length: start 1500 and end 1000
// leave nothing to play.
int SoundService::soundClipTrimmedSourceMs(int clipId) const {
    return std::max(0, soundClipTrimEndMs(clipId) - soundClipTrimStartMs(clipId));
}

int SoundService::soundClipDurationMs(int clipId) const {
    const SoundClip* clip = soundClipById(clipId);
    return clip ? soundDurationAtSpeed(soundClipTrimmedSourceMs(clipId), clip->speed) : 0;
}

int SoundService::soundClipFrameCount(int clipId) const {
    const int played = soundClipDurationMs(clipId);
    if (m_hub.fps <= 0 || played <= 0)
        return 0;
    // A sound that plays at all takes up at least one frame: 10 ms at 24 fps is 0.24 frames, which
    // would round to 0 and hide the clip.
    return std::max(1, int(std::lround(m_hub.fps * played / 1000.0)));
}

std::vector<int> SoundService::soundClipsAtFrame(int frame) const {
    std::vector<int> sounding;
    if (frame < 0)
        return sounding;
    for (const SoundClip& clip : m_hub.soundClips.clips) {
        // The end frame is exclusive: a clip starting at 10 with 5 frames sounds at 10 to 14. The
        // sum is made in 64 bits so that a start near the int limit cannot overflow.
        const int frames = clip.soundFile.isEmpty() ? 0 : soundClipFrameCount(clip.id);
        if (frames > 0 && clip.startFrame <= frame &&
            std::int64_t(frame) < std::int64_t(clip.startFrame) + frames)
            sounding.push_back(clip.id);
    }
    return sounding;
}

int SoundService::framesForSourceMs(int milliseconds, int speedPercent) const {
    if (milliseconds <= 0 || m_hub.fps <= 0)
        return 0;
    const int played = soundDurationAtSpeed(milliseconds, std::max(speedPercent, 1));
    return std::max(1, int(std::lround(m_hub.fps * played / 1000.0)));
}

int SoundService::sourceMsForFrames(int frames, int speedPercent) const {
    if (frames <= 0 || m_hub.fps <= 0)
        return 0;
    // Faster clips use up more source in the same frames: 12 frames at 24 fps last 500 ms, which
    // at 200 percent take 1000 ms of source. Speeds below 1 count as 1.
    const double ms = frames * 1000.0 / m_hub.fps * std::max(speedPercent, 1) / 100.0;
    return std::max(1, int(std::lround(ms)));
}

// processedSoundTrack reuses its cached result while this value stays the same, so a new setting
// that shapes the sound must be added here or edits to it would not be heard. The start frame
// counts too, so moving a clip also processes its sound again.
quint64 SoundService::soundClipSignature(int clipId) const {
    const SoundClip* clip = soundClipById(clipId);
    if (!clip)
        return 0;
    std::uint64_t s = HashCombine::kSeed;
    const SoundKey& k = *clip;
    HashCombine::add(s, clip->startFrame);
    HashCombine::add(s, std::uint64_t(qHash(k.soundFile, 0)));
    for (const int v : {k.pitch + 128, k.speed, k.tone + 128, k.delay, k.delayFeedback, k.delayMix,
                        k.reverb, k.reverbDecay, k.reverbSize, k.panStart + 128, k.panEnd + 128,
                        k.fadeIn, k.fadeOut, k.fadeInRamp, k.fadeOutRamp, k.trimStart, k.trimEnd})
        HashCombine::add(s, v);
    return s;
}

std::unique_ptr<TSoundTrack> SoundService::loadSoundTrack(const QString& soundFile,
                                                          bool* tooLong) const {
    std::unique_ptr<TSoundTrack> read;
    if (isProjectAssetRef(soundFile)) {
        const QByteArray bytes = m_projectFiles.soundAssetBytes(projectAssetKey(soundFile));
        if (!bytes.isEmpty())
            read = loadWavFromBytes(bytes);
    } else if (const QString path = resolveSoundPath(soundFile); !path.isEmpty()) {
        read = TSoundTrackReaderWav(path).load();
    }
    // Checked before converting: a low rate stated in a small file would
    // otherwise grow many times over in the working format.
    const bool overlong = read && read->duration() > kMaxSoundSeconds;
    // Written on each call, also when reading failed, so a null result with false here means
    // unreadable and with true means too long. A sound of exactly kMaxSoundSeconds is still
    // accepted.
    if (tooLong)
        *tooLong = overlong;
    return overlong ? nullptr : toWorkingFormat(std::move(read));
}

// Hands out a writable entry from a const method because m_decoded is mutable, which lets waiting
// readers take results in. The pointer holds only until m_decoded grows or is cleared.
SoundService::DecodedSound* SoundService::decodedSound(const QString& soundFile) const {
    const auto found = std::find_if(m_decoded.begin(), m_decoded.end(),
                                    [&](const DecodedSound& d) { return d.file == soundFile; });
    return found == m_decoded.end() ? nullptr : &*found;
}

const TSoundTrack* SoundService::cachedSoundTrack(const QString& soundFile) const {
    DecodedSound* decoded = decodedSound(soundFile);
    if (!decoded)
        return nullptr;
    // Blocks the caller until the worker is done. Code that must not wait asks soundStillDecoding
    // first, as processedSoundTrackIfDecoded does.
    if (decoded->pending.valid())
        takeDecoded(*decoded);
    return decoded->track.get();
}

void SoundService::takeDecoded(DecodedSound& decoded) const {
    // Getting the result waits for it and leaves the future invalid, so a result is taken only
    // once and the entry no longer counts as pending.
    decoded.track = decoded.pending.get();
    if (!decoded.track)
        m_undecodable.append(decoded.file);
    // The reader that took the sound in tells nobody itself; the flag leaves that to
    // adoptDecodedSounds.
    m_decodedUnannounced = true;
}

// A null track is ignored and leaves an existing entry untouched. The new generation puts
// processed sounds and the last mix out of date, even when the file name stays the same.
void SoundService::cacheSoundTrack(const QString& soundFile, std::unique_ptr<TSoundTrack> track) {
    if (!track || soundFile.isEmpty())
        return;
    ++m_decodedGeneration;
    if (DecodedSound* decoded = decodedSound(soundFile)) {
        // Dropping the future does not wait for its worker; the result of that older decode is
        // simply discarded.
        decoded->pending = {};
        decoded->track = std::move(track);
        return;
    }
    m_decoded.push_back({soundFile, std::move(track), {}, 0});
}

bool SoundService::decodeSound(const QString& soundFile, bool* tooLong) {
    *tooLong = false;
    if (!isProjectAssetRef(soundFile)) {
        std::unique_ptr<TSoundTrack> track = loadSoundTrack(soundFile, tooLong);
        if (!track)
            return false;
        cacheSoundTrack(soundFile, std::move(track));
        return true;
    }
    // For a project asset only the headers are read here, so unreadable and overlong sounds are
    // refused before any decoding is queued. True therefore means the decode has started, not that
    // it will succeed; adoptDecodedSounds reports a later failure.
    const QByteArray bytes = m_projectFiles.soundAssetBytes(projectAssetKey(soundFile));
    const std::optional<WavShape> shape = wavShapeOf(bytes);
    if (!shape)
        return false;
    *tooLong = shape->duration() > kMaxSoundSeconds;
    if (*tooLong)
        return false;
    const int workingRate = TSoundFormat().sampleRate;
    DecodedSound decoded{soundFile, nullptr, {}, 0};
    decoded.pendingMs = lengthMs(
        workingRate, TSoundTrack::framesAtRate(shape->sampleRate, shape->frames, workingRate));
    // Decoding and resampling take many times the reading; the clip is
    // usable meanwhile and whoever needs the samples waits for them.
    const auto work = [this, bytes] {
        std::unique_ptr<TSoundTrack> track = toWorkingFormat(loadWavFromBytes(bytes));
        QMetaObject::invokeMethod(this, &SoundService::adoptDecodedSounds, Qt::QueuedConnection);
        return track;
    };
    // A packaged_task can only be moved, while a std::function needs a callable that can be
    // copied; sharing the task by pointer makes the lambda copyable.
    auto decode = std::make_shared<std::packaged_task<std::unique_ptr<TSoundTrack>()>>(work);
    decoded.pending = decode->get_future();
    m_decodePool->start([decode] { (*decode)(); });
    ++m_decodedGeneration;
    if (DecodedSound* old = decodedSound(soundFile))
        *old = std::move(decoded);
    else
        m_decoded.push_back(std::move(decoded));
    return true;
}

// Collects finished results first, then refreshes the views, then starts a waiting preview, and
// shows the warning last, so an open prompt holds up none of the other steps.
void SoundService::adoptDecodedSounds() {
    for (DecodedSound& decoded : m_decoded) {
        if (decoded.pending.valid() &&
            decoded.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            takeDecoded(decoded);
    }
    if (m_decodedUnannounced) {
        // Cleared before the views are told: one of them may wait for another sound while
        // refreshing, which sets the flag again, and clearing it afterwards would lose that news.
        m_decodedUnannounced = false;
        invalidateSoundCache();
        m_hub.updateProperties();
        tellTimelineChanged();
    }
    // A reader that waited may have taken the sound in already.
    startWaitingPreview();
    if (m_undecodable.isEmpty())
        return;
    // Its headers read, so its clip was placed; it stays, silent, and says so.
    QStringList names;
    // The list is emptied before the prompt is shown, so a call arriving while the prompt is open
    // does not report the same sounds again. Where several named clips share the sound, the last
    // one gives the name.
    for (const QString& file : std::exchange(m_undecodable, {})) {
        QString shown = QStringLiteral("audio.wav");
        for (const SoundClip& clip : m_hub.soundClips.clips)
            if (clip.soundFile == file && !clip.displayName.isEmpty())
                shown = clip.displayName;
        names.append(shown);
    }
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::Warning;
    prompt.title = tr("Sound");
    prompt.text =
        tr("The sound could not be read and stays silent:\n%1").arg(names.join(QLatin1Char('\n')));
    m_projectFiles.runProjectPrompt(prompt);
}

void SoundService::reloadSoundTracks() {
    // Its clip id may name another clip after the reload.
    if (isFrameSoundPreviewStarting())
        stopFrameSoundPreview();
    m_decoded.clear();
    m_soundsTooLong.clear();
    // Raised even when no clip follows, since a clip of the new scene may have the id and settings
    // of an old one and would otherwise match its processed sound.
    ++m_decodedGeneration;
    QStringList tried;
    for (const SoundClip& clip : m_hub.soundClips.clips) {
        if (clip.soundFile.isEmpty() || tried.contains(clip.soundFile))
            continue;
        tried.append(clip.soundFile);
        // A sound that cannot be read leaves its clip as it is: silent, but
        // still naming its sound, so saving keeps it.
        bool tooLong = false;
        // Decodes on the calling thread, once per file however many clips share it. An unreadable
        // sound yields null, which is not cached, so its clip has a length of 0.
        cacheSoundTrack(clip.soundFile, loadSoundTrack(clip.soundFile, &tooLong));
        if (tooLong)
            m_soundsTooLong.append(clip.displayName.isEmpty() ? clip.soundFile : clip.displayName);
    }
    invalidateSoundCache();
}

const TSoundTrack* SoundService::processedSoundTrack(int clipId) {
    const SoundClip* clip = soundClipById(clipId);
    if (!clip)
        return nullptr;
    std::uint64_t signature = soundClipSignature(clipId);
    // The generation is mixed in because the clip's settings say nothing of the samples behind its
    // file name. The price is that a change to one decoded sound has the effects of every clip
    // applied again when next asked for.
    HashCombine::add(signature, std::uint64_t(m_decodedGeneration));
    ProcessedTrack& entry = m_processed[clipId];
    if (entry.track && entry.signature == signature)
        return entry.track.get();
    const TSoundTrack* decoded = cachedSoundTrack(clip->soundFile);
    entry.track =
        decoded ? applySoundClipEffects(*decoded, buildSoundEffectParams(*clip)) : nullptr;
    // A clip without samples keeps a null track, which never passes the check above, so the next
    // call tries again.
    entry.signature = entry.track ? signature : 0;
    return entry.track.get();
}

bool SoundService::soundStillDecoding(const QString& soundFile) const {
    const DecodedSound* decoded = decodedSound(soundFile);
    // A wait of zero seconds only asks for the state. A finished result not yet taken in counts as
    // decoded, as getting it no longer blocks.
    return decoded && decoded->pending.valid() &&
           decoded->pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

const TSoundTrack* SoundService::processedSoundTrackIfDecoded(int clipId) {
    const SoundClip* clip = soundClipById(clipId);
    if (clip && soundStillDecoding(clip->soundFile))
        return nullptr;
    return processedSoundTrack(clipId);
}

void SoundService::invalidateSoundCache() {
    // Only marks the mix: sceneSoundtrack and the m_mixed values stay, so that
    // soundtrackServesScrub can still find the old mix good enough.
    m_soundtrackStale = true;
    m_builtFrameCount = -1;
    m_builtFps = -1;
    // Processed sounds stay while their clip and sound do: their signature
    // tells when one is out of date.
    std::erase_if(m_processed, [this](const auto& entry) { return !soundClipById(entry.first); });
    if (isFrameSoundPreviewStarting() && !soundClipById(m_startingPreviewClip))
        stopFrameSoundPreview();
}

bool SoundService::sceneSoundtrackStale() const {
    // A changed scene length or frame rate is noticed by comparing, so it needs no call to
    // invalidateSoundCache.
    return m_soundtrackStale || m_builtFrameCount != m_hub.frames().getMaxFrameCount() ||
           m_builtFps != m_hub.fps;
}

// Clips are placed in seconds: start frame 48 at 24 fps lies at 2.0. The processed tracks stay
// owned by m_processed, where asking for one clip's track does not replace another's, so the
// collected pointers hold until the mix is made.
void SoundService::rebuildSceneSoundtrack() {
    const int frames = m_hub.frames().getMaxFrameCount();
    const int fps = m_hub.fps;
    std::vector<SoundtrackClip> placed;
    for (const SoundClip& clip : m_hub.soundClips.clips) {
        if (clip.soundFile.isEmpty() || fps <= 0)
            continue;
        // Pitch and reverb are slow: an unchanged clip keeps its processed sound.
        if (const TSoundTrack* processed = processedSoundTrack(clip.id))
            placed.push_back({processed, double(clip.startFrame) / fps, volumeToGain(clip.volume)});
    }
    sceneSoundtrack = fps > 0 ? mixSceneSoundtrack(placed, double(frames) / fps) : nullptr;
    m_soundtrackStale = false;
    m_builtFrameCount = frames;
    m_builtFps = fps;
    // Kept only to compare addresses with sceneSoundtrack; it owns nothing and must not be read
    // through.
    m_mixedTrack = sceneSoundtrack.get();
    m_mixedFrameCount = frames;
    m_mixedFps = fps;
    m_mixedSignature = mixedClipsSignature();
}

quint64 SoundService::mixedClipsSignature() const {
    std::uint64_t s = HashCombine::kSeed;
    HashCombine::add(s, std::uint64_t(m_decodedGeneration));
    for (const SoundClip& clip : m_hub.soundClips.clips) {
        HashCombine::add(s, clip.id);
        // Volume is added here because soundClipSignature leaves it out: it does not alter a
        // clip's processed sound, but it does alter the mix.
        HashCombine::add(s, clip.volume);
        HashCombine::add(s, std::uint64_t(soundClipSignature(clip.id)));
    }
    return s;
}

bool SoundService::soundtrackServesScrub(int frame) const {
    if (!sceneSoundtrackStale())
        return true;
    // A mix dropped elsewhere (a new scene) is never reused.
    if (m_mixedFps != m_hub.fps || m_mixedTrack != sceneSoundtrack.get() ||
        m_mixedSignature != mixedClipsSignature())
        return false;
    // With a mix of 100 frames in a scene since lengthened to 150, frame 40 plays from the old
    // mix, and frame 120 needs a new one only if a clip sounds there.
    return frame < m_mixedFrameCount || soundClipsAtFrame(frame).empty();
}

void SoundService::scrubSoundAtFrame(int frame) {
    const int fps = m_hub.fps;
    if (frame < 0 || fps <= 0 || !m_hub.mainWindow || !m_hub.mainWindow->isSoundOn())
        return;
    if (!soundtrackServesScrub(frame))
        rebuildSceneSoundtrack();
    // Past the scene's end nothing sounds, whatever an older, longer mix holds.
    if (!sceneSoundtrack || frame >= std::min(m_mixedFrameCount, m_hub.frames().getMaxFrameCount()))
        return;
    // Ends the span of the previous scrub, so that dragging quickly over frames does not queue
    // them up behind each other.
    stopAllSounds();
    // The clip gains are in the mix already.
    m_soundOutput->setVolume(1.0);
    // Plays just this frame's span: frame 12 at 24 fps runs from 0.5 s to about 0.542 s.
    if (!m_soundOutput->play(*sceneSoundtrack, double(frame) / fps, double(frame + 1) / fps, false,
                             true))
        reportMissingOutput();
}

void SoundService::reportMissingOutput() {
    if (m_missingOutputReported)
        return;
    // Scrubbing can fail on frame after frame, so the message is shown once; setSoundOutput clears
    // the flag for a new device.
    m_missingOutputReported = true;
    m_hub.showTransientStatus(tr("No sound output is available; sound stays silent."), 5000);
}
