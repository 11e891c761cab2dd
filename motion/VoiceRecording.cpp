// Recording the voice alongside a motion take: the input device, its offset,
// and the take imported as a sound clip.
#include "core/Hub.h"

#include "audio/AudioInput.h"
#include "audio/AudioWriterWAV.h"
#include "audio/ProjectSoundAssets.h"
#include "audio/TSoundTrack.h"
#include "core/CacheFolder.h"
#include "core/SceneNotices.h"
#include "core/SoundServices.h"
#include "motion/MotionService.h"
#include "motion/VoiceTake.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

namespace {

const char kVoiceOffsetKey[] = "motion/voiceOffset";
const char kVoiceDeviceKey[] = "motion/voiceDevice";
constexpr int kVoiceRate = 44100;
constexpr int kMonoSixteenBits = 17;
// A take holds at least one byte of samples after its header.
constexpr qsizetype kSmallestTake = 45;

} // namespace

// A null factory sends the next microphone request back to createDefaultAudioInput. The factory
// runs anew for each device listing and each recording, so a change here leaves a running take
// alone.
void MotionService::setVoiceInputFactory(std::function<std::unique_ptr<AudioInput>()> factory) {
    m_voiceInputFactory = std::move(factory);
}

double MotionService::motionVoiceOffset() const {
    // The range is applied on reading as well as on writing, because the settings store may hold
    // any number. A missing or unreadable entry gives 0.
    return std::clamp(QSettings().value(QLatin1String(kVoiceOffsetKey), 0.0).toDouble(), -2.0, 2.0);
}

void MotionService::setMotionVoiceOffset(double seconds) {
    // Clamps first, then rounds to hundredths of a second: 0.126 is kept as 0.13, and 3.7 becomes
    // 2.0.
    const double value = std::round(std::clamp(seconds, -2.0, 2.0) * 100.0) / 100.0;
    // Stored steps are 0.01 apart, so a difference under 0.001 is only floating-point noise and
    // the settings are left untouched.
    if (std::abs(value - motionVoiceOffset()) >= 0.001)
        QSettings().setValue(QLatin1String(kVoiceOffsetKey), value);
}

// Empty when no microphone was ever chosen; startVoiceRecording then selects none and uses the
// input as created.
QByteArray MotionService::motionVoiceDevice() const {
    return QSettings().value(QLatin1String(kVoiceDeviceKey)).toByteArray();
}

void MotionService::setMotionVoiceDevice(const QByteArray& id) {
    // A running take keeps the microphone it began with.
    if (motionRecording || motionCountdownActive || id == motionVoiceDevice())
        return;
    QSettings settings;
    settings.setValue(QLatin1String(kVoiceDeviceKey), id);
    // Writes the choice out at once instead of waiting for QSettings to do it later.
    settings.sync();
}

QList<AudioInputDevice> MotionService::motionVoiceDevices() const {
    // This input exists only to list the devices and is destroyed on return; the one that records
    // is created separately.
    const std::unique_ptr<AudioInput> input =
        m_voiceInputFactory ? m_voiceInputFactory() : createDefaultAudioInput();
    return input ? input->inputDevices() : QList<AudioInputDevice>();
}

bool MotionService::startVoiceRecording() {
    // Ends any voice capture still running, so that the members below are free to take the new
    // one.
    stopVoiceRecording();
    std::unique_ptr<AudioInput> input =
        m_voiceInputFactory ? m_voiceInputFactory() : createDefaultAudioInput();
    if (!input || input->inputDevices().isEmpty()) {
        m_recordMessage = tr("No microphone was found: the take records without voice.");
        // The panel shows how the take goes while it runs; this goes to the status bar.
        m_hub.showTransientStatus(m_recordMessage, 6000);
        return false;
    }
    // A chosen microphone that is gone falls back to the default one.
    if (const QByteArray device = motionVoiceDevice(); !device.isEmpty())
        input->selectDeviceById(device, kVoiceRate, kMonoSixteenBits);
    // The take lives in this run's cache folder under a name no one else
    // can take; it is removed with its holder, whatever becomes of the import.
    QString folder = runCacheFolder();
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // QTemporaryFile does not create missing folders, so the fallback folder has to exist
        // before the file is opened.
        QDir().mkpath(folder);
    }
    auto file = std::make_unique<QTemporaryFile>(
        QDir(folder).filePath(QStringLiteral("zelk-motion-voice-XXXXXX.wav")));
    if (!file->open())
        return false;
    // Opening created the file and fixed its unique name. Closing keeps it on disk, so the writer
    // can open it by that name while the holder still owns its removal.
    file->close();
    // Built after the device selection, since the header must follow the format the input really
    // ended up with.
    auto writer = std::make_unique<AudioWriterWAV>(input->format());
    if (!writer->start(file->fileName(), false))
        return false;
    if (!input->start(writer.get())) {
        writer->stop();
        m_recordMessage = tr("The microphone did not start: the take records without voice.");
        return false;
    }
    // The members are filled only once everything has started. On an earlier return the locals
    // clean up after themselves, and the temporary file goes with its holder.
    m_voiceInput = std::move(input);
    m_voiceWriter = std::move(writer);
    m_voiceFile = std::move(file);
    return true;
}

QString MotionService::stopVoiceRecording() {
    // The input goes before the writer because it was started with a bare pointer to it; the other
    // order would leave it writing into a destroyed object.
    if (m_voiceInput)
        m_voiceInput->stop();
    m_voiceInput.reset();
    m_recordClock.voiceClockBase = -1;
    if (m_voiceWriter)
        m_voiceWriter->stop();
    m_voiceWriter.reset();
    if (!m_voiceFile)
        return {};
    const QString path = m_voiceFile->fileName();
    // Measured after the writer has stopped. A file of 44 bytes is a header without sound, so its
    // holder is dropped and the caller gets an empty path.
    if (QFileInfo(path).size() < kSmallestTake) {
        m_voiceFile.reset();
        return {};
    }
    // The holder stays alive here, as destroying it would delete the file before importVoiceTake
    // has read it.
    return path;
}

bool MotionService::importVoiceTake(const QString& path) {
    QByteArray bytes;
    {
        // The inner scope closes the file before it is removed; Windows refuses to delete a file
        // that is open.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    QFile::remove(path);
    m_voiceFile.reset();
    if (bytes.size() < kSmallestTake)
        return false;

    const int fps = m_hub.fps;
    const double offset = motionVoiceOffset();
    const VoicePlacement placement = voiceTakePlacement(offset, fps, m_recordStartFrame);
    int start = placement.startFrame;
    int trimStartMs = 0;
    // Shifts of half a millisecond or less are not worth rewriting the samples for.
    if (placement.trimSeconds > 0.0005 || placement.padSeconds > 0.0005) {
        const WavEdit edit = trimAndPadWav(bytes, placement.trimSeconds, placement.padSeconds);
        if (edit == WavEdit::NothingLeft || bytes.size() < kSmallestTake)
            return false;
        if (edit == WavEdit::Refused) {
            // Samples we cannot edit move by whole frames and a clip trim.
            const double at = offset + std::max(0, m_recordStartFrame) / double(std::max(1, fps));
            // At 24 fps, an offset of 0.1 s and a recording from frame 12 give 0.6 s, or 14.4
            // frames, so the clip starts at 14. With -0.5 s from frame 0 it starts at 0 and skips
            // 500 ms.
            start = at < 0 ? 0 : std::max(0, int(std::lround(at * fps)));
            trimStartMs = at < 0 ? std::max(0, int(std::lround(-at * 1000))) : 0;
        }
    }

    // Hashed after the edit, so the key names the bytes really stored, and identical takes share
    // one asset.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    // Checked before the insert: a failure further down may erase only an asset this call added,
    // never one that other clips already use.
    const bool newAsset = m_hub.soundAssets.find(digest) == m_hub.soundAssets.end();
    m_hub.soundAssets[digest] = bytes;
    const QString ref = projectAssetRef(digest);
    SoundServices& sound = soundServices();
    if (!sound.cachedSoundTrack(ref)) {
        std::unique_ptr<TSoundTrack> track = sound.loadSoundTrack(ref);
        if (!track) {
            if (newAsset)
                m_hub.soundAssets.erase(digest);
            return false;
        }
        sound.cacheSoundTrack(ref, std::move(track));
    }
    if (trimStartMs > 0) {
        const TSoundTrack* track = sound.cachedSoundTrack(ref);
        // Only the clip trim needs this check, as trimAndPadWav reports an emptied take itself. An
        // unknown sample rate counts as length 0, which rejects the take.
        const qint64 lengthMs =
            track && track->sampleRate() > 0
                ? std::llround(track->sampleCount() * 1000.0 / track->sampleRate())
                : 0;
        if (trimStartMs >= lengthMs) {
            if (newAsset)
                m_hub.soundAssets.erase(digest);
            return false;
        }
    }
    SoundKey settings;
    settings.soundFile = ref;
    settings.displayName = QStringLiteral("Voice");
    settings.trimStart = trimStartMs;
    m_hub.soundClips.addClip(start, settings);
    tellSoundClipsChanged();
    return true;
}
