#include "audio/SoundClipEffects.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackT.h"

#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <vector>

namespace {

using Working = TSoundTrackT<TStereo32Sample>;

// Frames handed to the stretcher per call.
constexpr std::size_t chunkFrames = 8192;

} // namespace

std::unique_ptr<TSoundTrack> pitchShiftTrack(const TSoundTrack& track, int pitch, int speed) {
    pitch = std::clamp(pitch, -12, 12);
    speed = std::clamp(speed, 50, 200);
    const auto* working = dynamic_cast<const Working*>(&track);
    const int n = track.sampleCount();
    const int rate = track.sampleRate();
    // Less than one analysis block (120 ms) gives the stretcher nothing to
    // work with: the sound plays as it is.
    if ((pitch == 0 && speed == 100) || !working || n == 0 || rate < 1 || n < int(rate * 0.12))
        return track.clone();
    const int m = std::max(1, int(std::lround(double(n) * 100.0 / speed)));

    std::vector<float> in[2] = {std::vector<float>(std::size_t(n)),
                                std::vector<float>(std::size_t(n))};
    const TStereo32Sample* s = working->samples();
    for (int i = 0; i < n; ++i) {
        in[0][std::size_t(i)] = sampleToFloat(s[i].channel[0]);
        in[1][std::size_t(i)] = sampleToFloat(s[i].channel[1]);
    }

    using RubberBand::RubberBandStretcher;
    // One thread: with a thread per channel the stretcher's output depends
    // on their timing, and a clip, or an export, would differ between runs.
    RubberBandStretcher stretcher(
        std::size_t(rate), 2,
        RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFaster |
            RubberBandStretcher::OptionPitchHighQuality | RubberBandStretcher::OptionThreadingNever,
        double(m) / n, std::pow(2.0, pitch / 12.0));
    stretcher.setExpectedInputDuration(std::size_t(n));
    stretcher.setMaxProcessSize(chunkFrames);

    // The stretcher plans the whole clip first, then produces it; its output
    // is cut or padded with silence to exactly m frames.
    std::vector<float> out[2] = {std::vector<float>(std::size_t(m)),
                                 std::vector<float>(std::size_t(m))};
    std::size_t produced = 0;
    std::vector<float> spill[2] = {std::vector<float>(chunkFrames),
                                   std::vector<float>(chunkFrames)};
    const auto drain = [&] {
        for (int available = stretcher.available(); available > 0;
             available = stretcher.available()) {
            const std::size_t want = std::min<std::size_t>(std::size_t(available), chunkFrames);
            float* into[2] = {spill[0].data(), spill[1].data()};
            const std::size_t got = stretcher.retrieve(into, want);
            const std::size_t keep = std::min(got, std::size_t(m) - produced);
            for (int c = 0; c < 2; ++c)
                std::copy_n(spill[c].begin(), keep, out[c].begin() + std::ptrdiff_t(produced));
            produced += keep;
            if (got == 0)
                break;
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t at = 0; at < std::size_t(n); at += chunkFrames) {
            const std::size_t count = std::min(chunkFrames, std::size_t(n) - at);
            const float* from[2] = {in[0].data() + at, in[1].data() + at};
            const bool last = at + count >= std::size_t(n);
            if (pass == 0) {
                stretcher.study(from, count, last);
            } else {
                stretcher.process(from, count, last);
                drain();
            }
        }
    }
    drain();

    auto result = TSoundTrack::create(track.format(), m);
    if (!result)
        return nullptr;
    TStereo32Sample* o = static_cast<Working*>(result.get())->samples();
    for (int i = 0; i < m; ++i) {
        o[i].channel[0] = floatToSample(out[0][std::size_t(i)]);
        o[i].channel[1] = floatToSample(out[1][std::size_t(i)]);
    }
    return result;
}
