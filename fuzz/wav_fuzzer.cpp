#include "FuzzEnvironment.h"

#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"

// A WAV the reader takes in is brought to the working format as a sound clip
// would be; lengths in the header never reach an allocation unchecked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    const auto track = loadWavFromBytes(fuzzInput(data, size));
    if (track && track->sampleCount() < 1 << 16)
        (void)convertSoundTrack(*track, TSoundFormat{});
    return 0;
}
