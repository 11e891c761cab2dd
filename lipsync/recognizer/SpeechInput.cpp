#include "lipsync/recognizer/SpeechInput.h"

#include "audio/TSoundTrack.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <soxr.h>

bool speechSamplesOf(const TSoundTrack& sound, std::vector<std::int16_t>& samples) {
    constexpr int speechRate = 16000;
    // Mono 16 bits at the sound's own rate, then soxr's steep low-pass
    // resampler: what folds back above 8 kHz blurs the fricatives.
    const std::unique_ptr<TSoundTrack> mono =
        convertSoundTrack(sound, TSoundFormat{sound.sampleRate(), 16, 1, true, 1});
    if (!mono)
        return false;
    const auto* data = reinterpret_cast<const std::int16_t*>(mono->buffer());
    if (mono->sampleRate() == speechRate) {
        samples.assign(data, data + mono->sampleCount());
        return true;
    }
    samples.resize(
        size_t(TSoundTrack::framesAtRate(mono->sampleRate(), mono->sampleCount(), speechRate)));
    // soxr's own dither is seeded afresh by every run; the same sound must
    // give the same mouths.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t done = 0;
    if (soxr_oneshot(mono->sampleRate(), speechRate, 1, data, size_t(mono->sampleCount()), nullptr,
                     samples.data(), samples.size(), &done, &io, &quality, nullptr))
        return false;
    samples.resize(done);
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
