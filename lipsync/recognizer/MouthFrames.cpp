/*
 * Turns band levels into log probabilities of the mouths at each frame. Every frame's row of
 * inputs passes through a tanh layer and then one linear sum per mouth, which a softmax makes
 * comparable. The same code serves both judges, the weights' type fixing how many mouths there
 * are.
 */
#include "lipsync/recognizer/MouthFrames.h"

#include <algorithm>
#include <cmath>

template <size_t Mouths>
std::vector<std::array<double, Mouths>>
MouthFrames::mouthLogs(const std::vector<ClosedLipFrames::Bands>& bands,
                       const MouthFrameWeights<Mouths>& weights) {
    using Weights = MouthFrameWeights<Mouths>;
    std::vector<std::array<double, Mouths>> logs(bands.size());
    std::array<double, Weights::hiddenCount> hidden{};
    for (size_t f = 0; f < bands.size(); ++f) {
        const std::array<float, Weights::inputCount> inputs =
            ClosedLipFrames::inputsAt(bands, int(f));
        for (size_t h = 0; h < hidden.size(); ++h) {
            double sum = weights.hiddenBias[h];
            for (size_t i = 0; i < inputs.size(); ++i)
                sum += double(weights.hidden[h][i]) * inputs[i];
            hidden[h] = std::tanh(sum);
        }
        std::array<double, Mouths>& out = logs[f];
        for (size_t m = 0; m < Mouths; ++m) {
            double sum = weights.outputBias[m];
            for (size_t h = 0; h < hidden.size(); ++h)
                sum += double(weights.output[m][h]) * hidden[h];
            out[m] = sum;
        }
        // Softmax in the log domain, the largest taken out first.
        const double top = *std::max_element(out.begin(), out.end());
        // After the subtraction the largest term is exp(0) = 1, so nothing overflows and the total
        // is at least 1. Two mouths both at 1000 give a total of 2 and a log probability of -0.693
        // each.
        double total = 0.0;
        for (const double v : out)
            total += std::exp(v - top);
        const double norm = top + std::log(total);
        for (double& v : out)
            v -= norm;
    }
    return logs;
}

// The template's body is in this source file, so each number of mouths used elsewhere must be
// instantiated here; a judge with another number needs its own entry or linking fails.
template std::vector<std::array<double, MouthFrames::vowels.size()>>
MouthFrames::mouthLogs(const std::vector<ClosedLipFrames::Bands>&,
                       const MouthFrameWeights<MouthFrames::vowels.size()>&);
template std::vector<std::array<double, MouthFrames::mouths.size()>>
MouthFrames::mouthLogs(const std::vector<ClosedLipFrames::Bands>&,
                       const MouthFrameWeights<MouthFrames::mouths.size()>&);
