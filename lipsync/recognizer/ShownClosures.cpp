/*
 * Weighs a heard closure by laying out its sound, the frame odds around it and its neighbours as
 * one row of numbers, then running that row through a small network. The weights are tied to the
 * row by position, so the order in which measuresOf fills it cannot change without new weights.
 */
#include "lipsync/recognizer/ShownClosures.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The odds are held by reference, so the caller's vector must outlive this object.
ShownClosures::ShownClosures(SpeechSamples judgedSpeech, const std::vector<double>& loudness,
                             const std::vector<double>& frameOdds)
    : m_lips(judgedSpeech, loudness)
    , m_frameOdds(frameOdds) {}

// Frames past either end take the nearest frame's odds, which lets the windows below overrun the
// sound; with no odds at all the answer is 0, even odds.
double ShownClosures::oddsAt(int frame) const {
    const int last = int(m_frameOdds.size()) - 1;
    return m_frameOdds.empty() ? 0.0 : m_frameOdds[size_t(std::clamp(frame, 0, last))];
}

ShownClosures::Measures ShownClosures::measuresOf(const std::vector<HeardPhone>& heard,
                                                  size_t closure) const {
    const HeardPhone& phone = heard[closure];
    const LipClosures::Measures sound = m_lips.measuresOf(phone);
    Measures m{};
    std::copy(sound.begin(), sound.begin() + soundMeasureCount, m.begin());
    double surest = std::numeric_limits<double>::lowest();
    // Averaging tames a lone spike: odds of 0, 6, 0 count as 2. A closure over frames 10 to 12 is
    // centred on 8 to 14 and so reads 7 to 15.
    for (int f = phone.startFrame - 2; f <= phone.endFrame + 2; ++f)
        surest = std::max(surest, (oddsAt(f - 1) + oddsAt(f) + oddsAt(f + 1)) / 3.0);
    double sum = 0.0;
    double least = std::numeric_limits<double>::max();
    for (int f = phone.startFrame; f <= phone.endFrame; ++f) {
        sum += oddsAt(f);
        least = std::min(least, oddsAt(f));
    }
    // Past the last phone counts as a pause, with a length of 0 frames.
    const auto isPause = [&](size_t i) {
        return i >= heard.size() || heard[i].phone == QLatin1String("SIL");
    };
    const auto frames = [&](size_t i) {
        return i < heard.size() ? heard[i].endFrame - heard[i].startFrame + 1 : 0;
    };
    size_t i = soundMeasureCount;
    m[i++] = surest;
    m[i++] = sum / std::max(phone.endFrame - phone.startFrame + 1, 1);
    m[i++] = least;
    for (int f = -oddsReach; f <= oddsReach; ++f)
        m[i++] = oddsAt(phone.startFrame + f);
    m[i++] = oddsAt((phone.startFrame + phone.endFrame) / 2);
    for (int f = -oddsReach; f <= oddsReach; ++f)
        m[i++] = oddsAt(phone.endFrame + f);
    // The start of the list counts as a pause too.
    m[i++] = closure == 0 || isPause(closure - 1);
    m[i++] = isPause(closure + 1);
    m[i++] = closure == 0 ? 0 : frames(closure - 1);
    m[i++] = frames(closure + 1);
    return m;
}

double ShownClosures::lipOdds(const Measures& measures, Noise noise) {
    return lipOdds(measures, weights[noise == Noise::None ? 0 : 1]);
}

double ShownClosures::lipOdds(const Measures& measures, const Weights& w) {
    std::array<double, measureCount> x;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (measures[i] - w.mean[i]) / w.spread[i];
    double sum = w.outputBias;
    for (size_t j = 0; j < size_t(hiddenCount); ++j) {
        double a = w.hiddenBias[j];
        for (size_t i = 0; i < x.size(); ++i)
            a += w.hidden[j][i] * x[i];
        // tanh keeps each hidden unit within -1 and 1, so an extreme measure cannot add more than
        // that unit's output weight.
        sum += w.output[j] * std::tanh(a);
    }
    return sum;
}
