/*
 * Scores every 10 ms frame for closed lips. Samples become normalised band levels, the levels
 * around a frame are gathered into one row of inputs, and a network with one hidden layer turns
 * that row into log odds. The bands also feed the mouths' judges, so a change to their scaling or
 * order changes what those hear too.
 */
#include "lipsync/recognizer/ClosedLipFrames.h"

#include "lipsync/recognizer/SpeechSpectrum.h"

#include <algorithm>
#include <cmath>

std::vector<ClosedLipFrames::Bands> ClosedLipFrames::bandsOf(const std::int16_t* samples,
                                                             int count) {
    // Only whole frames count, but a shorter sound still gives one, so the mean never divides by
    // zero.
    const int frames = std::max(count / frameSamples, 1);
    std::vector<Bands> bands(static_cast<size_t>(frames));
    Bands mean{};
    for (int f = 0; f < frames; ++f) {
        const FramePower power = framePower(samples, count, f);
        for (int b = 0; b < bandCount; ++b) {
            // Starting at 1 keeps the logarithm finite: a band without power comes out at 0 dB.
            double sum = 1.0;
            for (int k = bandEdgesHz[size_t(b)] * fftSize / 16000;
                 k < bandEdgesHz[size_t(b) + 1] * fftSize / 16000; ++k)
                sum += power[size_t(k)];
            bands[size_t(f)][size_t(b)] = float(10.0 * std::log10(sum));
            mean[size_t(b)] += bands[size_t(f)][size_t(b)] / float(frames);
        }
    }
    double spread = 0.0;
    for (Bands& frame : bands)
        for (int b = 0; b < bandCount; ++b) {
            frame[size_t(b)] -= mean[size_t(b)];
            spread += double(frame[size_t(b)]) * frame[size_t(b)];
        }
    // The 1 under the root keeps the scale finite when all frames are alike; a spread of 10 dB
    // gives 1 / sqrt(101), about 0.1.
    const float scale = float(1.0 / std::sqrt(spread / (double(frames) * bandCount) + 1.0));
    for (Bands& frame : bands)
        for (float& level : frame)
            level *= scale;
    return bands;
}

std::array<float, ClosedLipFrames::inputCount>
ClosedLipFrames::inputsAt(const std::vector<Bands>& bands, int frame) {
    std::array<float, inputCount> inputs{};
    // A skipped slot stays 0, which is the mean after bandsOf. For frame 5, reaches -12, -9 and -6
    // fall before the sound and leave inputs 0 to 47 at zero; reach -4 copies frame 1 into inputs
    // 48 to 63.
    for (size_t r = 0; r < reach.size(); ++r) {
        const int at = frame + reach[r];
        if (at < 0 || at >= int(bands.size()))
            continue;
        std::copy(bands[size_t(at)].begin(), bands[size_t(at)].end(),
                  inputs.begin() + std::ptrdiff_t(r * bandCount));
    }
    return inputs;
}

std::vector<double> ClosedLipFrames::lipOdds(const std::int16_t* samples, int count) {
    return lipOdds(bandsOf(samples, count));
}

std::vector<double> ClosedLipFrames::lipOdds(const std::vector<Bands>& bands) {
    std::vector<double> odds(bands.size());
    for (size_t f = 0; f < bands.size(); ++f) {
        const std::array<float, inputCount> inputs = inputsAt(bands, int(f));
        double sum = weights.outputBias;
        for (int h = 0; h < hiddenCount; ++h) {
            double hidden = weights.hiddenBias[size_t(h)];
            for (int i = 0; i < inputCount; ++i)
                hidden += double(weights.hidden[size_t(h)][size_t(i)]) * inputs[size_t(i)];
            sum += weights.output[size_t(h)] * std::tanh(hidden);
        }
        // The sum is left without a sigmoid, so 0 means even odds.
        odds[f] = sum;
    }
    return odds;
}
