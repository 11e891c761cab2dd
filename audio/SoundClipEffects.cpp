/*
 * Runs a clip's sound through the effect chain and holds the two stages that only weigh frames,
 * pan and fades. applySoundClipEffects sets the order: a trimmed copy if needed, then
 * pitchShiftTrack, whose result is a new track, so tone, pan and fades can edit it in place while
 * echo and reverb may swap it for a longer one. A null from a stage that returns a track ends the
 * chain. The conversions of volume and speed touch no samples.
 */
#include "audio/SoundClipEffects.h"

#include "audio/SoundFades.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackT.h"
#include "model/SoundClips.h"

#include <cmath>
#include <numbers>

namespace {

using Working = TSoundTrackT<TStereo32Sample>;

// Null also for an empty track or a rate below 1, so callers may divide by the rate and expect at
// least one frame.
Working* workingTrack(TSoundTrack& track) {
    auto* working = dynamic_cast<Working*>(&track);
    return working && working->sampleRate() >= 1 && working->sampleCount() > 0 ? working : nullptr;
}

double durationOr(const TSoundTrack& track, double duration) {
    return duration > 0 ? duration : double(track.sampleCount()) / track.sampleRate();
}

} // namespace

SoundEffectParams buildSoundEffectParams(const SoundKey& clip) {
    // The list is positional and must follow the field order of SoundEffectParams; two swapped
    // integers would still compile.
    return {clip.pitch,     clip.speed,  clip.tone,        clip.delay,      clip.delayFeedback,
            clip.delayMix,  clip.reverb, clip.reverbDecay, clip.reverbSize, clip.panStart,
            clip.panEnd,    clip.fadeIn, clip.fadeOut,     clip.fadeInRamp, clip.fadeOutRamp,
            clip.trimStart, clip.trimEnd};
}

std::unique_ptr<TSoundTrack> applySoundClipEffects(const TSoundTrack& track,
                                                   const SoundEffectParams& p) {
    std::unique_ptr<TSoundTrack> trimmed;
    if (track.sampleRate() >= 1 && track.sampleCount() > 0) {
        const int length = int(std::lround(track.sampleCount() * 1000.0 / track.sampleRate()));
        // A trimEnd past the sound is cut to its length: for 2000 ms of sound, trim 500 to 3000
        // keeps 500 to 2000.
        const int end = p.trimEnd > 0 ? std::min(p.trimEnd, length) : length;
        const int start = std::max(p.trimStart, 0);
        if (start >= end)
            return nullptr;
        if (start > 0 || end < length) {
            trimmed = track.extractSeconds(start / 1000.0, end / 1000.0);
            if (!trimmed)
                return nullptr;
        }
    }
    auto result = pitchShiftTrack(trimmed ? *trimmed : track, p.pitch, p.speed);
    if (!result)
        return nullptr;
    applyToneFilter(*result, p.tone);
    result = applyEcho(std::move(result), p.delay, p.delayFeedback, p.delayMix);
    if (!result)
        return nullptr;
    result = applyReverb(std::move(result), p.reverb, p.reverbDecay, p.reverbSize);
    if (!result)
        return nullptr;
    // Measured after echo and reverb, so the fade-out lies at the end of their tails, and shared
    // so that pan and fades use the same boundaries.
    const double duration = result->duration();
    applyPanRamp(*result, p.panStart, p.panEnd, p.fadeIn, p.fadeOut, duration);
    applyFades(*result, p.fadeIn, p.fadeOut, p.fadeInRamp, p.fadeOutRamp, duration);
    return result;
}

void applyPanRamp(TSoundTrack& track, int panStart, int panEnd, int fadeIn, int fadeOut,
                  double duration) {
    const int a = std::clamp(panStart, -100, 100);
    const int b = std::clamp(panEnd, -100, 100);
    Working* working = workingTrack(track);
    if ((a == 0 && b == 0) || !working)
        return;
    const int frames = working->sampleCount();
    const double rate = working->sampleRate();
    duration = durationOr(track, duration);
    const double inEnd = fadeIn > 0 ? fadeIn / 1000.0 : 0.0;
    const double outStart = fadeOut > 0 ? duration - fadeOut / 1000.0 : duration;
    const double span = outStart - inEnd;
    TStereo32Sample* s = working->samples();
    for (int i = 0; i < frames; ++i) {
        double p = a;
        if (fadeIn <= 0 && fadeOut <= 0) {
            // Dividing by frames - 1 lands the last frame exactly on b; a single frame keeps a.
            if (frames > 1)
                p = std::round(a + (b - a) * double(i) / (frames - 1));
        } else {
            const double t = i / rate;
            // The pan holds a during the fade-in and b during the fade-out; if the two overlap,
            // span is negative and it jumps from a to b at outStart.
            if (fadeOut > 0 && t >= outStart)
                p = b;
            else if (t >= inEnd && span > 0)
                p = std::round(a + (b - a) * std::clamp((t - inEnd) / span, 0.0, 1.0));
        }
        // Maps -100..100 onto 0..pi/2: at 0 both sides get 0.707, at 100 the left falls to 0, and
        // the squared gains add up to 1.
        const float angle = float((p / 100.0 + 1.0) * std::numbers::pi / 4.0);
        s[i].channel[0] = floatToSample(sampleToFloat(s[i].channel[0]) * std::cos(angle));
        s[i].channel[1] = floatToSample(sampleToFloat(s[i].channel[1]) * std::sin(angle));
    }
}

void applyFades(TSoundTrack& track, int fadeIn, int fadeOut, int fadeInRamp, int fadeOutRamp,
                double duration) {
    const double in = std::max(fadeIn, 0) / 1000.0;
    const double out = std::max(fadeOut, 0) / 1000.0;
    Working* working = workingTrack(track);
    if ((in <= 0 && out <= 0) || !working)
        return;
    const auto ramp = [](int ramp, double length) {
        return ramp > 0 ? std::min(ramp / 1000.0, length) : length;
    };
    // With fadeIn 1000 and fadeInRamp 200, r is 0.2: silence until 0.8 s, then the rise to 1 at
    // 1.0 s. The fade-out mirrors this, falling first and then staying silent.
    const double r = ramp(fadeInRamp, in);
    const double q = ramp(fadeOutRamp, out);
    const double rate = working->sampleRate();
    const double outStart = durationOr(track, duration) - out;
    const int frames = working->sampleCount();
    TStereo32Sample* s = working->samples();
    for (int i = 0; i < frames; ++i) {
        const double t = i / rate;
        double gain = 1.0;
        if (in > 0)
            gain = t < in - r ? 0.0 : t < in ? fadeInGain((t - (in - r)) / r) : 1.0;
        if (out > 0 && t >= outStart)
            gain = t >= outStart + q ? 0.0 : std::min(gain, fadeOutGain((t - outStart) / q));
        if (gain >= 1.0)
            continue;
        for (qint32& v : s[i].channel)
            v = gain <= 0.0 ? 0 : qint32(std::trunc(v * gain));
    }
}

double volumeToGain(int volume) {
    const int v = std::clamp(volume, 0, 120);
    if (v == 0)
        return 0.0;
    // Volume 50 is -20 dB, a gain of 0.1; 110 is +3 dB, about 1.41.
    const double decibels = v <= 100 ? -40.0 * (1.0 - v / 100.0) : 6.0 * (v - 100) / 20.0;
    return std::pow(10.0, decibels / 20.0);
}

int soundDurationAtSpeed(int milliseconds, int speedPercent) {
    if (milliseconds <= 0)
        return 0;
    const int speed = std::clamp(speedPercent, 50, 200);
    return speed == 100 ? milliseconds : int(std::lround(milliseconds * 100.0 / speed));
}
