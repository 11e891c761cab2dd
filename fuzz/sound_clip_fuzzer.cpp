// A WAV played as a sound clip with settings taken from the input's first
// bytes: whatever they say, the clip comes out no longer than its source at
// its speed plus the echo's and the reverb's tails.
#include "FuzzEnvironment.h"
#include "SoundClipInput.h"

#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    SoundClipInput input;
    if (!splitSoundClipInput(fuzzInput(data, size), input))
        return 0;
    const auto wav = loadWavFromBytes(input.wav);
    // Long sources only cost time: the lengths are what is checked.
    if (!wav || wav->sampleCount() >= 1 << 16)
        return 0;
    const auto track = convertSoundTrack(*wav, TSoundFormat{});
    if (!track || track->sampleRate() < 1)
        return 0;
    const auto clip = applySoundClipEffects(*track, input.params);
    if (clip && clip->sampleCount() >
                    longestSoundClip(track->sampleCount(), track->sampleRate(), input.params))
        __builtin_trap();
    return 0;
}
