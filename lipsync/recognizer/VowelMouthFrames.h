#pragma once

#include "lipsync/recognizer/ClosedLipFrames.h"

#include <array>
#include <cstdint>
#include <vector>

// Which open mouth a vowel shows at each 10 ms frame (ai, e, o or u), told
// by a small network from the spectrum over the frames around it, heard as
// the closed lips' judge hears it. It learnt from synthetic sentences whose
// phones' times are known: the phone search, hearing phone by phone, often
// names a vowel for its neighbour (an eh for an a), and the spectrum over
// the whole vowel tells them apart better than its phone.
class VowelMouthFrames {
public:
    static constexpr std::array<const char*, 4> mouths{"ai", "e", "o", "u"};
    static constexpr int mouthCount = int(mouths.size());
    static constexpr int inputCount = ClosedLipFrames::inputCount;
    static constexpr int hiddenCount = 32;

    using MouthLogs = std::array<double, mouthCount>;
    // The log probability of each mouth at each frame, as framed by
    // ClosedLipFrames::bandsOf.
    static std::vector<MouthLogs> mouthLogs(const std::vector<ClosedLipFrames::Bands>& bands);

    struct Weights {
        std::array<std::array<float, inputCount>, hiddenCount> hidden;
        std::array<float, hiddenCount> hiddenBias;
        std::array<std::array<float, hiddenCount>, mouthCount> output;
        std::array<float, mouthCount> outputBias;
    };
    static const Weights weights;
};
