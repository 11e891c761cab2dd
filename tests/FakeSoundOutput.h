#pragma once

#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrack.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

// An output device that plays in real time without a sound card and keeps
// what it was asked to play: its position is the time since it started, up
// to the end of a range that does not loop. A held device plays on at its
// start, so a slow (sanitized) run cannot end a preview a test stops by hand.
class FakeSoundOutput : public TSoundOutputDevice {
public:
    FakeSoundOutput()
        : TSoundOutputDevice(nullptr) {}

    void stop() override { started = false; }
    void discardQueue() override { started = false; }
    void setVolume(double value) override { volume = value; }
    qint64 processedUSecs() const override {
        if (!started || held)
            return 0;
        const qint64 played = clock.nsecsElapsed() / 1000;
        return loop ? played : std::min(played, durationUs());
    }
    bool isPlaying() const override {
        return started && (loop || held || clock.nsecsElapsed() / 1000 < durationUs());
    }
    bool playSamples(const TSoundTrack& track, qint64 first, qint64 last, bool loopRange,
                     bool scrubbing) override {
        ++plays;
        if (!available)
            return false;
        played = track.clone();
        rate = track.sampleRate();
        firstSample = first;
        lastSample = last;
        loop = loopRange;
        scrub = scrubbing;
        started = true;
        clock.start();
        return true;
    }

    qint64 durationUs() const { return (lastSample - firstSample) * 1000000 / rate; }

    bool available = true;
    bool held = false;
    bool started = false;
    bool loop = false;
    bool scrub = false;
    double volume = 0.0;
    int plays = 0;
    int rate = 1;
    qint64 firstSample = 0;
    qint64 lastSample = 0;
    std::shared_ptr<const TSoundTrack> played;
    QElapsedTimer clock;
};
