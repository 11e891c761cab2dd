/*
 * Turns a clip's source track into the one that is played, in the order trim, speed, pan, fades.
 * The trim counts in milliseconds of the source, while pan and fades count in milliseconds of the
 * track after the speed change. Those last two edit the samples in place and run only on a
 * TStereo32Sample track. The volume and duration conversions stand on their own and need no track.
 */
#include "sound/SoundClipEffects.h"

#include "model/SoundClips.h"
#include "sound/SoundFades.h"
#include "sound/TSoundTrack.h"
#include "sound/TSoundTrackT.h"

#include <cmath>
#include <numbers>

namespace {

using Working = TSoundTrackT<TStereo32Sample>;

// The speed stage: the sound resampled to fewer or more frames and played
// at its own rate, so speed 200 halves the length.
std::unique_ptr<TSoundTrack> changeSpeed(const TSoundTrack& track, int speedPercent) {
    const int speed = std::clamp(speedPercent, 50, 200);
    if (speed == 100 || track.sampleCount() == 0)
        return track.clone();
    // At speed 200 a 44100 Hz track is resampled to 22050 Hz, half as many frames. Copied below
    // into a track of the original format, they play in half the time and at a higher pitch.
    const int rate = int(std::lround(double(track.sampleRate()) * 100.0 / speed));
    const auto resampled = TSoundTrack::resample(track, rate);
    if (!resampled)
        return nullptr;
    auto result = TSoundTrack::create(track.format(), std::max(resampled->sampleCount(), 1));
    if (result)
        result->copyAt(*resampled, 0);
    return result;
}

// Constant-power pan from `start` to `end` (-100 left .. 100 right); the
// ramp runs between the fades when there are any.
void applyPanRamp(Working& track, int panStart, int panEnd, int fadeIn, int fadeOut) {
    const int a = std::clamp(panStart, -100, 100);
    const int b = std::clamp(panEnd, -100, 100);
    const int frames = track.sampleCount();
    // Centre at both ends skips the stage, so the samples keep their level instead of taking the
    // centre gain of about 0.707.
    if ((a == 0 && b == 0) || frames == 0 || track.sampleRate() < 1)
        return;
    const double rate = track.sampleRate();
    const double duration = frames / rate;
    const double inEnd = fadeIn > 0 ? fadeIn / 1000.0 : 0.0;
    const double outStart = fadeOut > 0 ? duration - fadeOut / 1000.0 : duration;
    // Not positive when the fades meet or overlap. There is no ramp then: p stays at a until a
    // fade-out, if there is one, switches it to b.
    const double span = outStart - inEnd;
    TStereo32Sample* s = track.samples();
    for (int i = 0; i < frames; ++i) {
        double p = a;
        if (fadeIn <= 0 && fadeOut <= 0) {
            // A single frame keeps the start value, since frames - 1 would be a division by zero.
            if (frames > 1)
                p = std::round(a + (b - a) * double(i) / (frames - 1));
        } else {
            // In a 10 s track with 2 s fades and a pan from -100 to 100, the ramp runs from 2 s to
            // 8 s, and p is 0 at 5 s.
            const double t = i / rate;
            if (fadeOut > 0 && t >= outStart)
                p = b;
            else if (t >= inEnd && span > 0)
                p = std::round(a + (b - a) * std::clamp((t - inEnd) / span, 0.0, 1.0));
        }
        // Pan -100 gives angle 0 and so only the left channel, 100 gives a right angle and only
        // the right one. The squares of both gains add up to 1 at every position.
        const double angle = (p / 100.0 + 1.0) * std::numbers::pi / 4.0;
        s[i].channel[0] = TStereo32Sample::fromRounded(s[i].channel[0] * std::cos(angle));
        s[i].channel[1] = TStereo32Sample::fromRounded(s[i].channel[1] * std::sin(angle));
    }
}

// Fade-in over [0, in) and fade-out from duration - out on, each silent
// before (after) its ramp.
void applyFades(Working& track, int fadeIn, int fadeOut, int fadeInRamp, int fadeOutRamp) {
    const double in = std::max(fadeIn, 0) / 1000.0;
    const double out = std::max(fadeOut, 0) / 1000.0;
    const int frames = track.sampleCount();
    if ((in <= 0 && out <= 0) || frames == 0 || track.sampleRate() < 1)
        return;
    // A ramp of 0 fills the whole fade, and one longer than the fade is cut to its length.
    const auto ramp = [](int ramp, double length) {
        return ramp > 0 ? std::min(ramp / 1000.0, length) : length;
    };
    const double r = ramp(fadeInRamp, in);
    const double q = ramp(fadeOutRamp, out);
    const double rate = track.sampleRate();
    const double outStart = frames / rate - out;
    TStereo32Sample* s = track.samples();
    for (int i = 0; i < frames; ++i) {
        const double t = i / rate;
        double gain = 1.0;
        // With a fade-in of 1000 ms and a ramp of 400 ms, the first 0.6 s are silent and the gain
        // rises from 0.6 s to 1 s.
        if (in > 0)
            gain = t < in - r ? 0.0 : t < in ? soundFadeInGain((t - (in - r)) / r) : 1.0;
        // Here the ramp comes first and the silence after it. Where both fades overlap, the lower
        // gain wins.
        if (out > 0 && t >= outStart)
            gain = t >= outStart + q ? 0.0 : std::min(gain, soundFadeOutGain((t - outStart) / q));
        if (gain >= 1.0)
            continue;
        for (qint32& v : s[i].channel)
            v = gain <= 0.0 ? 0 : qint32(std::trunc(v * gain));
    }
}

} // namespace

std::unique_ptr<TSoundTrack> applySoundClipEffects(const TSoundTrack& track,
                                                   const SoundKey& settings) {
    std::unique_ptr<TSoundTrack> trimmed;
    if (track.sampleRate() >= 1 && track.sampleCount() > 0) {
        const int length = int(std::lround(track.sampleCount() * 1000.0 / track.sampleRate()));
        // For a 5000 ms sound, a start of 1000 and an end of 9000 give the window 1000 to 5000.
        const int end = settings.trimEnd > 0 ? std::min(settings.trimEnd, length) : length;
        const int start = std::max(settings.trimStart, 0);
        if (start >= end)
            return nullptr;
        // When the window covers the whole sound, trimmed stays null and the source is used
        // directly.
        if (start > 0 || end < length)
            trimmed = track.extractSeconds(start / 1000.0, end / 1000.0);
    }
    auto result = changeSpeed(trimmed ? *trimmed : track, settings.speed);
    // The cast also gives null for a null result, so a failed speed step is returned as null.
    if (auto* working = dynamic_cast<Working*>(result.get())) {
        applyPanRamp(*working, settings.panStart, settings.panEnd, settings.fadeIn,
                     settings.fadeOut);
        applyFades(*working, settings.fadeIn, settings.fadeOut, settings.fadeInRamp,
                   settings.fadeOutRamp);
    }
    return result;
}

double volumeToGain(int volume) {
    const int v = std::clamp(volume, 0, 120);
    if (v == 0)
        return 0.0;
    // Volume 50 gives -20 dB, a gain of 0.1; volume 120 gives 6 dB, a gain of about 2.
    const double decibels = v <= 100 ? -40.0 * (1.0 - v / 100.0) : 6.0 * (v - 100) / 20.0;
    return std::pow(10.0, decibels / 20.0);
}

int soundDurationAtSpeed(int milliseconds, int speedPercent) {
    if (milliseconds <= 0)
        return 0;
    const int speed = std::clamp(speedPercent, 50, 200);
    // 1000 ms last 500 ms at speed 200 and 2000 ms at speed 50.
    return speed == 100 ? milliseconds : int(std::lround(milliseconds * 100.0 / speed));
}
