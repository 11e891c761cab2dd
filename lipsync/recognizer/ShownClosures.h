#pragma once

#include "lipsync/recognizer/LipClosures.h"
#include "lipsync/recognizer/SpeechSpectrum.h"

#include <array>
#include <vector>

// The last word on the closures heard without a script, once placed and
// fitted to the frames' judge: each is weighed by how its release, its hum
// and the formants beside it sound and by what the frames' judge hears over
// it, so that a t, a k, an n or a pause the searches took for lips closing
// is shown as what it is. It learnt from the training sentences' closures
// as the recognizer shows them, each against whether an m, b or p is spoken
// at or beside it.
class ShownClosures {
public:
    // The speech the judges hear, its loudness per 10 ms frame in dB and the
    // frames' judge's log odds of closed lips.
    ShownClosures(SpeechSamples judgedSpeech, const std::vector<double>& loudness,
                  const std::vector<double>& frameOdds);

    // The closure's sound as LipClosures measures it, less which ways of
    // hearing proposed it; then the frames' judge's surest odds near it
    // (over three frames), its mean and least odds over it, and its odds at
    // the frames around each edge (up to oddsReach away) and at its middle; whether
    // a pause comes before it and after it, and the frames of the phones
    // either side.
    static constexpr int soundMeasureCount = LipClosures::measureCount - LipClosures::proposalCount;
    static constexpr int oddsReach = 3;
    static constexpr int measureCount = soundMeasureCount + 3 + 2 * (2 * oddsReach + 1) + 1 + 4;
    using Measures = std::array<double, measureCount>;
    Measures measuresOf(const std::vector<HeardPhone>& heard, size_t closure) const;

    // How likely the measured closure is one of the lips, as log odds.
    static double lipOdds(const Measures& measures, Noise noise);

    // A small network over the measures, each less its mean over its spread
    // on the training sentences.
    static constexpr int hiddenCount = 16;
    struct Weights {
        std::array<double, measureCount> mean;
        std::array<double, measureCount> spread;
        std::array<std::array<double, measureCount>, hiddenCount> hidden;
        std::array<double, hiddenCount> hiddenBias;
        std::array<double, hiddenCount> output;
        double outputBias;
    };
    static const std::array<Weights, 2> weights; // without steady noise, with it
    // The same odds by other weights (its fitter's).
    static double lipOdds(const Measures& measures, const Weights& weights);

private:
    double oddsAt(int frame) const;

    LipClosures m_lips;
    const std::vector<double>& m_frameOdds;
};
