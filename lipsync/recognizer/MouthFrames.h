#pragma once

#include "lipsync/recognizer/ClosedLipFrames.h"

#include <array>
#include <cstddef>
#include <vector>

// The weights of one of the mouths' judges below, telling Mouths mouths apart.
template <std::size_t Mouths> struct MouthFrameWeights {
    static constexpr int inputCount = ClosedLipFrames::inputCount;
    static constexpr int hiddenCount = 32;
    std::array<std::array<float, inputCount>, hiddenCount> hidden;
    std::array<float, hiddenCount> hiddenBias;
    std::array<std::array<float, hiddenCount>, Mouths> output;
    std::array<float, Mouths> outputBias;
};

// Which mouth is spoken at each 10 ms frame, told by a small network from the
// spectrum over the frames around it, heard as the closed lips' judge hears
// it. Each learnt from synthetic sentences whose phones' times are known:
// the phone search, hearing phone by phone, often names a phone for its
// neighbour (an eh for an a, a d for an l), and the spectrum over the whole
// phone tells their mouths apart better than its name.
class MouthFrames {
public:
    // The vowels' judge tells only the open and rounded vowels apart.
    static constexpr std::array<const char*, 4> vowels{"ai", "e", "o", "u"};
    // The mouths' judge tells every mouth but closed lips and rest.
    static constexpr std::array<const char*, 8> mouths{"ai", "e", "o", "u", "etc", "l", "fv", "wq"};
    static const MouthFrameWeights<vowels.size()> vowelWeights;
    static const MouthFrameWeights<mouths.size()> mouthWeights;

    // The log probability of each of the judge's mouths at each frame, as
    // framed by ClosedLipFrames::bandsOf.
    template <std::size_t Mouths>
    static std::vector<std::array<double, Mouths>>
    mouthLogs(const std::vector<ClosedLipFrames::Bands>& bands,
              const MouthFrameWeights<Mouths>& weights);
};
