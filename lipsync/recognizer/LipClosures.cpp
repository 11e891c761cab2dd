#include "lipsync/recognizer/LipClosures.h"

#include "lipsync/recognizer/SpeechSpectrum.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr int frameStep = 160;
constexpr int window = 410;
constexpr int fftSize = 512;

double power(double decibels) {
    return std::pow(10.0, decibels / 10.0);
}

} // namespace

LipClosures::LipClosures(SpeechSamples speech, const std::vector<double>& loudness)
    : m_speech(speech),
      m_loudness(loudness) {}

LipClosures::Bands LipClosures::bandsAt(int frame) const {
    std::vector<std::complex<double>> spectrum(fftSize);
    const int from = frame * frameStep;
    for (int i = 0; i < window; ++i) {
        const int at = from + i;
        const double sample = at >= 0 && at < m_speech.count ? m_speech.data[at] : 0.0;
        spectrum[size_t(i)] =
            sample * (0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / (window - 1)));
    }
    fourier(spectrum);
    constexpr int binsPerBand = fftSize / 2 / bandCount;
    Bands bands{};
    for (int b = 0; b < bandCount; ++b) {
        double sum = 1.0;
        // The first band leaves out the constant.
        for (int k = b * binsPerBand + (b == 0); k < (b + 1) * binsPerBand; ++k)
            sum += std::norm(spectrum[size_t(k)]);
        bands[size_t(b)] = 10.0 * std::log10(sum);
    }
    return bands;
}

double LipClosures::level(const Bands& bands, int fromHz, int toHz) {
    double sum = 0.0;
    for (int b = fromHz / bandHz; b < toHz / bandHz; ++b)
        sum += power(bands[size_t(b)]);
    return 10.0 * std::log10(sum);
}

double LipClosures::loudnessAt(int frame) const {
    return frame >= 0 && frame < int(m_loudness.size()) ? m_loudness[size_t(frame)] : 0.0;
}

LipClosures::Release LipClosures::releaseOf(const HeardPhone& stop) const {
    Release at{stop.startFrame, 0};
    for (int f = stop.startFrame; f <= stop.endFrame + 1; ++f)
        if (loudnessAt(f) < loudnessAt(at.quiet))
            at.quiet = f;
    at.release = at.quiet + 1;
    for (int f = at.quiet + 1; f <= stop.endFrame + 3; ++f)
        if (loudnessAt(f) - loudnessAt(f - 1) >
            loudnessAt(at.release) - loudnessAt(at.release - 1))
            at.release = f;
    return at;
}

double LipClosures::burstLowOverHigh(const HeardPhone& stop) const {
    const Bands burst = bandsAt(releaseOf(stop).release);
    return level(burst, 250, 2500) - level(burst, 2500, 8000);
}

double LipClosures::lipOdds(const HeardPhone& closure, bool heardPhoneByPhone) const {
    const int start = closure.startFrame;
    const int end = closure.endFrame;
    const auto [quiet, release] = releaseOf(closure);
    double before = loudnessAt(start - 6);
    for (int f = start - 6; f < start; ++f)
        before = std::max(before, loudnessAt(f));
    double after = loudnessAt(end + 1);
    for (int f = end + 1; f <= end + 6; ++f)
        after = std::max(after, loudnessAt(f));

    // The second formant's region, 750 Hz to 2.5 kHz: its centre of power.
    const auto secondFormant = [](const Bands& bands) {
        double sum = 0.0;
        double moment = 0.0;
        for (int b = 3; b < 10; ++b) {
            sum += power(bands[size_t(b)]);
            moment += power(bands[size_t(b)]) * (b * bandHz + bandHz / 2);
        }
        return moment / sum;
    };
    const Bands burst = bandsAt(release);
    const Bands vowelBefore = bandsAt(start - 1);
    const Bands vowelAfter = bandsAt(release + 1);
    const Bands held = bandsAt(quiet);
    const double dip = std::min(before, after) - loudnessAt(quiet);
    const double rise = loudnessAt(release) - loudnessAt(release - 1);
    const double burstFalls = level(burst, 2500, 5000) - level(burst, 5000, 8000);
    const double formantFalls = secondFormant(vowelAfter) - secondFormant(bandsAt(release + 4));
    const double formantNear = (secondFormant(vowelBefore) + secondFormant(vowelAfter)) / 2.0;
    const double hum = level(held, 0, 500) - level(held, 500, 4000);
    // Weighed by logistic regression on the tuning sentences' heard
    // closures, each against whether an m, b or p was spoken there.
    const bool namedClosure = closure.phone == QLatin1String("M") ||
                              closure.phone == QLatin1String("B") ||
                              closure.phone == QLatin1String("P");
    return 0.166 * dip / 10.0 + 0.637 * rise / 10.0 + 0.910 * burstFalls / 10.0 -
           0.111 * formantFalls / 300.0 - 0.290 * formantNear / 300.0 + 0.570 * hum / 10.0 +
           (namedClosure ? 1.749 : 0.0) + (heardPhoneByPhone ? 0.922 : 0.0) - 0.238;
}
