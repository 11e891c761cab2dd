/*
 * Runs each frame's inputs through one tanh layer and a softmax to get the log probabilities of
 * the mouths, with nothing carried over from frame to frame.
 */
#include "lipsync/recognizer/VowelMouthFrames.h"

#include <algorithm>
#include <cmath>

std::vector<VowelMouthFrames::MouthLogs>
VowelMouthFrames::mouthLogs(const std::vector<ClosedLipFrames::Bands>& bands) {
    std::vector<MouthLogs> logs(bands.size());
    std::array<double, hiddenCount> hidden{};
    for (size_t f = 0; f < bands.size(); ++f) {
        const std::array<float, inputCount> inputs = ClosedLipFrames::inputsAt(bands, int(f));
        for (int h = 0; h < hiddenCount; ++h) {
            double sum = weights.hiddenBias[size_t(h)];
            for (int i = 0; i < inputCount; ++i)
                sum += double(weights.hidden[size_t(h)][size_t(i)]) * inputs[size_t(i)];
            hidden[size_t(h)] = std::tanh(sum);
        }
        MouthLogs& out = logs[f];
        for (int m = 0; m < mouthCount; ++m) {
            double sum = weights.outputBias[size_t(m)];
            for (int h = 0; h < hiddenCount; ++h)
                sum += double(weights.output[size_t(m)][size_t(h)]) * hidden[size_t(h)];
            out[size_t(m)] = sum;
        }
        // Softmax in the log domain, the largest taken out first.
        const double top = *std::max_element(out.begin(), out.end());
        double total = 0.0;
        for (const double v : out)
            total += std::exp(v - top);
        // The exponentials are at most 1 and the largest is exactly 1, so total can neither
        // overflow nor reach 0: outputs of 1000, 1000, 0 and 0 give a norm of 1000.69 and logs of
        // -0.69 for the first two.
        const double norm = top + std::log(total);
        for (double& v : out)
            v -= norm;
    }
    return logs;
}
