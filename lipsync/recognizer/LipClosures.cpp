/*
 * Measures a proposed closure's sound and weighs the measures into log odds that it was made by
 * the lips. The constructor finds how loud the speech gets; each closure then has its quietest
 * frame and release located, and spectra are taken there and on both sides. One judge uses all the
 * measures and the neighbouring proposals, the other a few measures picked by index, so the order
 * in which measures are added binds both.
 */
#include "lipsync/recognizer/LipClosures.h"

#include "lipsync/recognizer/SpeechSpectrum.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

double power(double decibels) {
    return std::pow(10.0, decibels / 10.0);
}

} // namespace

// Only a reference to the loudness is kept, so the caller's vector must outlive this object. The
// sort works on a copy because frame order matters everywhere else.
LipClosures::LipClosures(SpeechSamples speech, const std::vector<double>& loudness)
    : m_speech(speech)
    , m_loudness(loudness) {
    std::vector<double> sorted = loudness;
    if (!sorted.empty()) {
        // The loudness nine tenths of the way up: with 101 frames, the one at sorted index 90.
        // Loud frames are found this way without one peak deciding.
        const auto at = sorted.begin() + qsizetype((sorted.size() - 1) * 9 / 10);
        std::nth_element(sorted.begin(), at, sorted.end());
        m_loudFrames = *at;
    }
}

LipClosures::Bands LipClosures::bandsAt(int frame) const {
    const FramePower power = framePower(m_speech.data, m_speech.count, frame);
    constexpr int binsPerBand = fftSize / 2 / bandCount;
    Bands bands{};
    for (int b = 0; b < bandCount; ++b) {
        double sum = 1.0;
        for (int k = b * binsPerBand; k < (b + 1) * binsPerBand; ++k)
            sum += power[size_t(k)];
        bands[size_t(b)] = 10.0 * std::log10(sum);
    }
    return bands;
}

// Powers are added, not decibels: two bands at 30 dB give about 33 dB. Both bounds should be
// multiples of 250 Hz, since they are divided down to whole bands, and the range must not be
// empty.
double LipClosures::level(const Bands& bands, int fromHz, int toHz) {
    double sum = 0.0;
    for (int b = fromHz / bandHz; b < toHz / bandHz; ++b)
        sum += power(bands[size_t(b)]);
    return 10.0 * std::log10(sum);
}

// Each band counts at its middle frequency: equal power in the bands from 750 and from 1000 Hz
// gives (875 + 1125) / 2 = 1000 Hz.
double LipClosures::centre(const Bands& bands, int fromHz, int toHz) {
    double sum = 0.0;
    double moment = 0.0;
    for (int b = fromHz / bandHz; b < toHz / bandHz; ++b) {
        sum += power(bands[size_t(b)]);
        moment += power(bands[size_t(b)]) * (b * bandHz + bandHz / 2);
    }
    return moment / sum;
}

LipClosures::Measures LipClosures::measuresOf(const HeardPhone& closure) const {
    const int start = closure.startFrame;
    const int end = closure.endFrame;
    const auto [quiet, release] = releaseOf(closure);
    // The loudest of the six frames on each side stands for the neighbouring sound.
    double before = loudnessAt(start - 6);
    for (int f = start - 6; f < start; ++f)
        before = std::max(before, loudnessAt(f));
    double after = loudnessAt(end + 1);
    for (int f = end + 1; f <= end + 6; ++f)
        after = std::max(after, loudnessAt(f));
    const Bands burst = bandsAt(release);
    const Bands intoClosure = bandsAt(start - 1);
    const Bands earlier = bandsAt(start - 4);
    const Bands outOfClosure = bandsAt(release + 1);
    const Bands later = bandsAt(release + 4);
    const Bands held = bandsAt(quiet);
    double closed = 0.0;
    for (int f = start; f <= end; ++f)
        closed += loudnessAt(f);
    Measures m{};
    size_t i = 0;
    const auto add = [&m, &i](double value) { m[i++] = value; };
    // The quieter side sets the dip: with 60 dB before, 50 after and 30 at the quietest frame it
    // is 20 dB.
    add(std::min(before, after) - loudnessAt(quiet));
    add(loudnessAt(release) - loudnessAt(release - 1));
    add(level(burst, 250, 2500) - level(burst, 2500, 8000));
    add(level(burst, 2500, 5000) - level(burst, 5000, 8000));
    add(centre(burst, 1000, 8000) / 1000.0);
    // Positive when the centre falls towards the closure; the next line is positive when it rises
    // again after the release.
    add(centre(earlier, 750, 2500) - centre(intoClosure, 750, 2500));
    add(centre(later, 750, 2500) - centre(outOfClosure, 750, 2500));
    add(centre(earlier, 1750, 3500) - centre(intoClosure, 1750, 3500));
    add(centre(later, 1750, 3500) - centre(outOfClosure, 1750, 3500));
    add((centre(intoClosure, 750, 2500) + centre(outOfClosure, 750, 2500)) / 2.0);
    add(level(held, 0, 500) - level(held, 500, 4000));
    add(level(held, 1500, 2500) - level(held, 750, 1250));
    add(m_loudFrames - closed / std::max(end - start + 1, 1));
    add(end - start + 1);
    add(closure.phone == QLatin1String("M"));
    add(closure.phone == QLatin1String("B"));
    add(closure.phone == QLatin1String("P"));
    // A spectrum's shape: each band's level against the bands' mean.
    const auto shape = [&add](const Bands& bands, int toHz, int widthHz) {
        // Taking the mean off leaves the spectrum's tilt and peaks rather than its overall
        // loudness.
        double mean = 0.0;
        for (int f = 0; f < toHz; f += widthHz)
            mean += level(bands, f, f + widthHz);
        mean /= toHz / widthHz;
        for (int f = 0; f < toHz; f += widthHz)
            add(level(bands, f, f + widthHz) - mean);
    };
    const auto change = [&add](const Bands& from, const Bands& to) {
        for (int f = 0; f < 4000; f += 500)
            add(level(to, f, f + 500) - level(from, f, f + 500));
    };
    shape(burst, 8000, 1000);
    shape(held, 8000, 1000);
    change(earlier, intoClosure);
    change(later, outOfClosure);
    shape(intoClosure, 4000, 500);
    shape(outOfClosure, 4000, 500);
    // The last seven measures are still zero here; lipOdds sets those that apply.
    return m;
}

std::vector<double> LipClosures::lipOdds(const std::vector<Proposed>& proposed) const {
    std::vector<double> odds;
    odds.reserve(proposed.size());
    // Every proposal is compared with every other one, itself excluded by address. Frames 10 to 14
    // and 16 to 20 count as near each other; a closure starting at 17 would not. Two proposals of
    // the same kind mark each other as well.
    for (const Proposed& one : proposed) {
        Measures m = measuresOf(one.phone);
        // Another way of hearing proposed a closure within two frames.
        for (const Proposed& other : proposed)
            if (&other != &one && other.phone.startFrame <= one.phone.endFrame + 2 &&
                other.phone.endFrame >= one.phone.startFrame - 2)
                m[size_t(measureCount - proposalCount + int(other.proposal))] = 1.0;
        const Weights& w = weights[size_t(one.proposal)];
        double sum = w.constant;
        for (size_t i = 0; i < m.size(); ++i)
            sum += w.measures[i] * m[i];
        odds.push_back(sum);
    }
    return odds;
}

double LipClosures::heardLipOdds(const HeardPhone& closure, bool heardPhoneByPhone) const {
    const Measures m = measuresOf(closure);
    // These indices follow the order of the add calls in measuresOf, so a measure inserted there
    // shifts them.
    const double dip = m[0];
    const double rise = m[1];
    const double burstFalls = m[3];
    // The measure is later minus just after the release, so its sign is turned: a centre going
    // from 1200 to 1500 Hz gives -300.
    const double formantFalls = -m[6];
    const double formantNear = m[9];
    const double hum = m[10];
    const bool namedClosure = m[14] + m[15] + m[16] > 0.0;
    // Weighed by logistic regression on the tuning sentences' heard
    // closures, each against whether an m, b or p was spoken there.
    return 0.166 * dip / 10.0 + 0.637 * rise / 10.0 + 0.910 * burstFalls / 10.0 -
           0.111 * formantFalls / 300.0 - 0.290 * formantNear / 300.0 + 0.570 * hum / 10.0 +
           (namedClosure ? 1.749 : 0.0) + (heardPhoneByPhone ? 0.922 : 0.0) - 0.238;
}

// Frames outside the sound read as 0 dB, which lets the callers look several frames past either
// end.
double LipClosures::loudnessAt(int frame) const {
    return frame >= 0 && frame < int(m_loudness.size()) ? m_loudness[size_t(frame)] : 0.0;
}

// With loudness 50, 30, 32, 55 from the start frame on, the second frame is the quiet one and the
// fourth the release, its rise of 23 dB being the steepest. On a tie the earlier frame wins, and
// the release always lies after the quiet frame.
LipClosures::Release LipClosures::releaseOf(const HeardPhone& stop) const {
    Release at{stop.startFrame, 0};
    for (int f = stop.startFrame; f <= stop.endFrame + 1; ++f)
        if (loudnessAt(f) < loudnessAt(at.quiet))
            at.quiet = f;
    at.release = at.quiet + 1;
    for (int f = at.quiet + 1; f <= stop.endFrame + 3; ++f)
        if (loudnessAt(f) - loudnessAt(f - 1) > loudnessAt(at.release) - loudnessAt(at.release - 1))
            at.release = f;
    return at;
}
