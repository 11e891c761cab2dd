#pragma once

#include <memory>

struct SoundKey;
class TSoundTrack;

// A clip's sound as it plays: the trim window cut out, the speed applied
// (the length changes with it), then the pan ramp and the fades. Pitch,
// tone, echo and reverb pass the sound through unchanged. A new track in
// the input's format; null when the trim window is empty or a step fails.
// Volume is not applied here: it is the clip's gain in the mix.
std::unique_ptr<TSoundTrack> applySoundClipEffects(const TSoundTrack& track,
                                                   const SoundKey& settings);

// A clip volume (0..120) as a linear gain: -40 dB at 0+ up to 1 at 100,
// then up to +6 dB at 120; 0 is silence.
double volumeToGain(int volume);

// Milliseconds of source played at a speed in percent (clamped to 50..200).
int soundDurationAtSpeed(int milliseconds, int speedPercent);
