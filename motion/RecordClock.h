#pragma once

#include <QtGlobal>

#include <functional>

// What a take's clock reads: the injected or wall clock in milliseconds, the
// scene soundtrack while it plays, or the voice input's captured audio.
struct RecordClock {
    std::function<qint64()> milliseconds; // empty: the wall clock
    qint64 startMs = 0;
    bool withSceneAudio = false;
    // Frames of soundtrack from the take's first frame to its end.
    int sceneAudioFramesLeft = 0;
    // The voice input's captured microseconds at the first frame; -1 takes
    // the next reading.
    qint64 voiceClockBase = -1;
    // The microphone started but sent nothing in time: the scene clock took over.
    bool voiceSilent = false;

    // Whether the voice input, when one runs, times the take.
    bool timedByVoice(bool voiceRunning) const { return voiceRunning && !voiceSilent; }
};
