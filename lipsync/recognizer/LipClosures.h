#pragma once

#include "lipsync/PhoneCues.h"
#include "lipsync/recognizer/PhoneSearch.h"

#include <array>
#include <vector>

// Tells a closure of the lips from one behind them (a t, a k) by how it
// sounds: lips released make a weak burst whose energy falls above
// 5 kHz where a t's rises, lips closing pull the vowels' second formant
// down, and closed lips humming an m sound low. Only closures a phone
// search heard are judged.
class LipClosures {
public:
    // The speech and its loudness per 10 ms frame, in dB.
    LipClosures(SpeechSamples speech, const std::vector<double>& loudness);

    // How likely the heard closure is one of the lips, as log odds; the
    // search that heard it, phone by phone or through the phones heard,
    // counts as well as what it named it.
    double lipOdds(const HeardPhone& closure, bool heardPhoneByPhone) const;

private:
    static constexpr int bandHz = 250;
    static constexpr int bandCount = 32;
    using Bands = std::array<double, bandCount>;

    // The power of each 250 Hz band over the window the recognizer hears
    // frame f through, in dB.
    Bands bandsAt(int frame) const;
    double loudnessAt(int frame) const;

    SpeechSamples m_speech;
    const std::vector<double>& m_loudness;
};
