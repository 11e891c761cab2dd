#include "lipsync/recognizer/SpeechInput.h"

#include "sound/TSoundTrack.h"

#include <algorithm>
#include <cmath>
#include <random>

bool speechSamplesOf(const TSoundTrack& sound, std::vector<std::int16_t>& samples) {
    const std::unique_ptr<TSoundTrack> converted =
        convertSoundTrack(sound, TSoundFormat{16000, 16, 1, true, 1});
    if (!converted)
        return false;
    const auto* data = reinterpret_cast<const std::int16_t*>(converted->buffer());
    samples.assign(data, data + converted->sampleCount());
    return true;
}

std::vector<std::int16_t> withNoiseFloor(const std::int16_t* samples, int count,
                                         double decibelsBelow) {
    double power = 0.0;
    for (int i = 0; i < count; ++i)
        power += double(samples[i]) * samples[i];
    // Uniform noise of that power spans ±√3 of its root mean square.
    const double reach =
        std::sqrt(3.0 * power / std::max(count, 1)) * std::pow(10.0, -decibelsBelow / 20.0);
    std::mt19937 random(1);
    std::vector<std::int16_t> floored(samples, samples + count);
    for (std::int16_t& sample : floored) {
        const double noise = (double(random()) / random.max() * 2.0 - 1.0) * reach;
        sample = std::int16_t(std::clamp(std::lround(sample + noise), -32768L, 32767L));
    }
    return floored;
}
