#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <memory>

struct SoundKey;
class TSoundTrack;

// The settings of a clip that shape its sound, in the clip record's order
// (everything after the volume, which weighs the clip in the mix instead).
struct SoundEffectParams {
    int pitch = 0;         // semitones, -12..12
    int speed = 100;       // percent, 50..200
    int tone = 0;          // dB of tilt, -12..12
    int delay = 0;         // echo delay in ms, 0 = no echo
    int delayFeedback = 0; // percent
    int delayMix = 0;      // percent wet
    int reverb = 0;        // percent wet added, 0 = no reverb
    int reverbDecay = 0;   // percent
    int reverbSize = 100;  // percent room size, 50..150
    int panStart = 0;      // -100 left .. 100 right
    int panEnd = 0;
    int fadeIn = 0;     // ms from the start
    int fadeOut = 0;    // ms before the end
    int fadeInRamp = 0; // ms, 0 = the whole fade-in
    int fadeOutRamp = 0;
    int trimStart = 0; // ms into the source
    int trimEnd = 0;   // ms into the source, 0 = its end
};

SoundEffectParams buildSoundEffectParams(const SoundKey& clip);

// A clip's sound as it plays: trim, pitch and speed, tone, echo, reverb,
// pan ramp and fades, in that order. A new track; the input is left alone.
// Null when the trim window is empty or a stage cannot allocate. Only the
// working format (stereo 32-bit integers) is shaped; another sample type
// comes back trimmed and otherwise unchanged.
std::unique_ptr<TSoundTrack> applySoundClipEffects(const TSoundTrack& track,
                                                   const SoundEffectParams& settings);

// ---- The stages, in chain order -------------------------------------------------------------
// Pitch in semitones without changing the length, speed in percent without
// changing the pitch: exactly round(frames × 100 / speed) frames out. A copy
// when neutral, for another sample type, or for input shorter than one
// analysis block.
std::unique_ptr<TSoundTrack> pitchShiftTrack(const TSoundTrack& track, int pitch, int speed);
// A tilt around the middle: -tone dB below 250 Hz, +tone dB above 4 kHz.
void applyToneFilter(TSoundTrack& track, int tone);
// These hand back the track itself when they change nothing, else a longer
// one holding the tail; null when that cannot be allocated.
std::unique_ptr<TSoundTrack> applyEcho(std::unique_ptr<TSoundTrack> track, int delayMs,
                                       int feedbackPercent, int mixPercent);
std::unique_ptr<TSoundTrack> applyReverb(std::unique_ptr<TSoundTrack> track, int amount, int decay,
                                         int size);
// Constant-power pan from start to end; between the fades when there are
// any. A duration of 0 or less is the track's own.
void applyPanRamp(TSoundTrack& track, int panStart, int panEnd, int fadeInMs, int fadeOutMs,
                  double duration);
void applyFades(TSoundTrack& track, int fadeInMs, int fadeOutMs, int fadeInRampMs,
                int fadeOutRampMs, double duration);

// A clip volume (0..120) as a linear gain: -40 dB at 0+ up to 1 at 100,
// then up to +6 dB at 120; 0 is silence.
double volumeToGain(int volume);

// Milliseconds of source played at a speed in percent (clamped to 50..200).
int soundDurationAtSpeed(int milliseconds, int speedPercent);

// Integer samples and the floats the stages compute in: full scale is 1.0.
inline float sampleToFloat(qint32 v) {
    return float(v) * 4.656613e-10f;
}
inline qint32 floatToSample(float x) {
    if (std::isnan(x))
        return 0;
    const double scaled = std::round(double(std::clamp(x, -1.0f, 1.0f)) * 2147483648.0);
    return qint32(std::min(scaled, 2147483647.0));
}
