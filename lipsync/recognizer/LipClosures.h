#pragma once

#include "lipsync/PhoneCues.h"
#include "lipsync/recognizer/PhoneSearch.h"

#include <array>
#include <vector>

// Tells a closure of the lips from one behind them (a t, a k) by how it
// sounds: lips released make a burst whose power lies low where a t's and a
// k's rises or peaks high, lips closing and opening pull the vowels'
// formants down, and lips humming an m sound lower than a tongue humming an
// n. Only phones a phone search heard are judged.
class LipClosures {
public:
    // Where a closure of the lips was proposed: each way of hearing one errs
    // in its own way, so each has weights of its own.
    enum class Proposal {
        HeardPhoneByPhone, // an m, b or p the steadier phone search heard
        EagerSearch,       // one the search inserting more phones heard
        MistakenStop,      // a k, g, th, dh, f or v heard phone by phone
        Nasal,             // an n heard phone by phone
        Rehearing,         // heard through the phones found, the sound dipping
        RehearingFlat,     // the same, the sound hardly dipping
        PauseEnd,          // the hum at a pause's end
    };
    static constexpr int proposalCount = 7;

    struct Proposed {
        HeardPhone phone;
        Proposal proposal;
    };

    // The speech and its loudness per 10 ms frame, in dB.
    LipClosures(SpeechSamples speech, const std::vector<double>& loudness);

    // How likely each proposed phone is a closure of the lips, as log odds:
    // by its sound, and by which other ways of hearing proposed one there.
    std::vector<double> lipOdds(const std::vector<Proposed>& proposed) const;

    // What is measured of a proposed closure, in the weights' order: the
    // dip and the release's rise; the release's low over high power, its
    // fall over 5 kHz and its centre; the second and third formants' moves
    // into and out of the closure and the second beside it; the hum below
    // 500 Hz and the nasal murmur's 1.5-2.5 kHz over 0.75-1.25 kHz while
    // closed; the closed frames below the speech's loud ones; the frames;
    // the phone named m, b or p; then the shapes of the release's and the
    // closed frame's spectra (1 kHz bands), the spectra's change into and
    // out of the closure and the spectra beside it (500 Hz bands); then
    // which ways of hearing proposed a closure there too.
    static constexpr int measureCount = 14 + 3 + 8 + 8 + 8 + 8 + 8 + 8 + proposalCount;
    using Measures = std::array<double, measureCount>;
    Measures measuresOf(const HeardPhone& closure) const;
    // Where the release's low over high power lies among the measures, in dB.
    static constexpr size_t burstLowOverHigh = 2;

    // How likely a closure one search heard is one of the lips, as log odds,
    // by its sound alone; the search that heard it, phone by phone or
    // through the phones heard, counts as well as what it named it.
    double heardLipOdds(const HeardPhone& closure, bool heardPhoneByPhone) const;

    struct Weights {
        std::array<double, measureCount> measures;
        double constant;
    };
    // By logistic regression on the tuning sentences' proposed closures,
    // each against whether an m, b or p was spoken there.
    static const std::array<Weights, proposalCount> weights;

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
    // The centre of power of the bands from one frequency to another, in Hz.
    static double centre(const Bands& bands, int fromHz, int toHz);
    double loudnessAt(int frame) const;

    SpeechSamples m_speech;
    const std::vector<double>& m_loudness;
    double m_loudFrames = 0.0; // the loudness the speech's vowels reach
};
