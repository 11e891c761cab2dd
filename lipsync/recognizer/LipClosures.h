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
    // How much louder the burst that ends the heard stop is below 2.5 kHz
    // than above it, in dB: lips parting release a low, flat burst, a t's
    // and a k's sound higher.
    double burstLowOverHigh(const HeardPhone& stop) const;

private:
    static constexpr int bandHz = 250;
    static constexpr int bandCount = 32;
    using Bands = std::array<double, bandCount>;

    // The quietest frame of a heard stop, and its release: the steepest
    // rise after it.
    struct Release {
        int quiet = 0;
        int release = 0;
    };
    Release releaseOf(const HeardPhone& stop) const;

    // The power of each 250 Hz band over the window the recognizer hears
    // frame f through, in dB.
    Bands bandsAt(int frame) const;
    // The power of the bands from one frequency to another, in dB.
    static double level(const Bands& bands, int fromHz, int toHz);
    double loudnessAt(int frame) const;

    SpeechSamples m_speech;
    const std::vector<double>& m_loudness;
};
