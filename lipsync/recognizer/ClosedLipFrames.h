#pragma once

#include <array>
#include <cstdint>
#include <vector>

// How likely the lips are closed at each 10 ms frame, told by a small
// network from the spectrum over the frames around it. It learnt from
// synthetic sentences whose phones' times are known, so each frame had its
// answer: lips closed while an m, a b or a p is spoken.
class ClosedLipFrames {
public:
    // The band edges of the spectrum it hears, in Hz: narrow where the
    // formants move, wide where bursts and hiss lie.
    static constexpr std::array<int, 17> bandEdgesHz{0,    250,  500,  750,  1000, 1250,
                                                     1500, 1750, 2000, 2500, 3000, 3500,
                                                     4000, 5000, 6000, 7000, 8000};
    static constexpr int bandCount = int(bandEdgesHz.size()) - 1;
    // The frames around each one that it hears, in frames.
    static constexpr std::array<int, 13> reach{-12, -9, -6, -4, -2, -1, 0, 1, 2, 4, 6, 9, 12};
    static constexpr int inputCount = bandCount * int(reach.size());
    static constexpr int hiddenCount = 32;

    using Bands = std::array<float, bandCount>;
    // Each frame's band levels in dB, less each band's mean over the sound
    // and over the levels' spread, so that a voice and a microphone of
    // their own look alike.
    static std::vector<Bands> bandsOf(const std::int16_t* samples, int count);
    // The inputs of frame f: the bands at each frame of its reach, those
    // outside the sound at the mean.
    static std::array<float, inputCount> inputsAt(const std::vector<Bands>& bands, int frame);

    // The log odds of lips closed at each frame.
    static std::vector<double> lipOdds(const std::int16_t* samples, int count);
    // The same over bands already made by bandsOf.
    static std::vector<double> lipOdds(const std::vector<Bands>& bands);

    struct Weights {
        std::array<std::array<float, inputCount>, hiddenCount> hidden;
        std::array<float, hiddenCount> hiddenBias;
        std::array<float, hiddenCount> output;
        float outputBias;
    };
    static const Weights weights;
};
