// The clock a motion recording keeps time by, and the scene's sound played
// along with it.
#include "core/Hub.h"

#include "audio/AudioInput.h"
#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"
#include "core/DirectorWindow.h"
#include "core/SoundServices.h"
#include "motion/MotionService.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The scene audio may take this long to be heard before the take gives up
// on it and runs on the wall clock.
constexpr qint64 kSceneAudioGraceUs = 250000;
// A microphone that has sent nothing this long into the take is given up.
constexpr qint64 kVoiceGraceUs = 1000000;

} // namespace

void MotionService::setMotionClock(std::function<qint64()> milliseconds) {
    m_recordClock.milliseconds = std::move(milliseconds);
}

qint64 MotionService::recordClockMs() const {
    if (m_recordClock.milliseconds)
        return m_recordClock.milliseconds();
    static QElapsedTimer wall = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return wall.elapsed();
}

qint64 MotionService::recordElapsedUs() {
    const qint64 wallUs = std::max<qint64>(0, recordClockMs() - m_recordClock.startMs) * 1000;
    // Keys follow the voice that was actually captured, whatever the
    // system's audio buffering.
    if (m_recordClock.timedByVoice(m_voiceInput != nullptr)) {
        const qint64 processed = m_voiceInput->processedUSecs();
        if (m_recordClock.voiceClockBase < 0)
            m_recordClock.voiceClockBase = processed;
        const qint64 captured = std::max<qint64>(0, processed - m_recordClock.voiceClockBase);
        if (captured > 0 || wallUs <= kVoiceGraceUs)
            return captured;
        // Started, yet silent: the take would stay on its first frame.
        m_recordClock.voiceSilent = true;
        m_recordMessage =
            tr("The microphone sends no sound: the take follows the scene clock instead.");
        m_hub.showTransientStatus(m_recordMessage, 6000);
    }
    if (m_recordClock.withSceneAudio) {
        const TSoundOutputDevice* device = soundServices().soundOutputDevice();
        const qint64 played = device->processedUSecs();
        const bool playing = device->isPlaying();
        if (played > 0 && playing)
            return played;
        if (playing || wallUs <= kSceneAudioGraceUs)
            return 0;
        // The soundtrack ended or never started: the wall clock goes on.
        m_recordClock.withSceneAudio = false;
        m_recordClock.sceneAudioFramesLeft = 0;
    }
    return wallUs;
}

void MotionService::startSceneAudio() {
    m_recordClock.withSceneAudio = false;
    m_recordClock.sceneAudioFramesLeft = 0;
    const int fps = m_hub.fps;
    if (fps <= 0 || !m_hub.mainWindow || !m_hub.mainWindow->isSoundOn())
        return;
    SoundServices& sound = soundServices();
    if (sound.sceneSoundtrackStale())
        sound.rebuildSceneSoundtrack();
    const std::shared_ptr<const TSoundTrack> track = sound.mixedSoundtrack();
    if (!track)
        return;
    const double start = double(m_recordStartFrame) / fps;
    const double duration = track->duration();
    if (duration <= start + 0.01)
        return;
    sound.stopFrameSoundPreview();
    TSoundOutputDevice* device = sound.soundOutputDevice();
    device->stop();
    device->setVolume(1.0);
    if (!device->playSamples(*track, track->secondsToSample(start),
                             track->secondsToSample(duration), false)) {
        // No output here: the wall clock runs the take.
        sound.reportMissingOutput();
        return;
    }
    m_recordClock.withSceneAudio = true;
    m_recordClock.sceneAudioFramesLeft = std::max(1, int(fps * (duration - start) + 0.5));
}

void MotionService::stopSceneAudio() {
    if (!m_recordClock.withSceneAudio)
        return;
    m_recordClock.withSceneAudio = false;
    m_recordClock.sceneAudioFramesLeft = 0;
    soundServices().soundOutputDevice()->stop();
}
