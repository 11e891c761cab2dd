#pragma once

#include "audio/SoundClipEffects.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>

// A sound clip's fuzz input: its settings as 16-bit little-endian numbers in
// SoundEffectParams' order (any value, in range or not), then a WAV.
struct SoundClipInput {
    SoundEffectParams params;
    QByteArray wav;
};

inline bool splitSoundClipInput(const QByteArray& bytes, SoundClipInput& input) {
    SoundEffectParams& p = input.params;
    int* fields[] = {&p.pitch,     &p.speed,  &p.tone,        &p.delay,      &p.delayFeedback,
                     &p.delayMix,  &p.reverb, &p.reverbDecay, &p.reverbSize, &p.panStart,
                     &p.panEnd,    &p.fadeIn, &p.fadeOut,     &p.fadeInRamp, &p.fadeOutRamp,
                     &p.trimStart, &p.trimEnd};
    constexpr qsizetype count = sizeof(fields) / sizeof(fields[0]);
    if (bytes.size() < 2 * count)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        std::int16_t value;
        std::memcpy(&value, bytes.constData() + 2 * i, 2);
        *fields[i] = value;
    }
    input.wav = bytes.mid(2 * count);
    return true;
}

// The most frames a clip of `frames` source frames may come out with: the
// source at the slowest speed the settings allow, plus the echo's tail (at
// most 5 s) and the reverb's (at most 6 s).
inline double longestSoundClip(qint64 frames, int sampleRate, const SoundEffectParams& params) {
    return frames * 100.0 / std::clamp(params.speed, 50, 200) + 11.0 * sampleRate + 2;
}
