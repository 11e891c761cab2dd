#pragma once

#include "audio/TSoundTrack.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// A track of the sample type the format names, holding the given channel
// values (interleaved) in that type's storage.
template <class V>
std::unique_ptr<TSoundTrack> makeSoundTrack(const TSoundFormat& format,
                                            const std::vector<V>& values) {
    const int frames = int(values.size()) / format.channelCount;
    auto track = TSoundTrack::create(format, frames);
    if (track && !values.empty())
        std::memcpy(track->buffer(), values.data(), values.size() * sizeof(V));
    return track;
}

// Signed 16-bit samples at a rate, the form most hand-made tracks take.
inline std::unique_ptr<TSoundTrack> makeSoundTrack16(int sampleRate, int channelCount,
                                                     const std::vector<qint16>& values) {
    return makeSoundTrack(TSoundFormat{sampleRate, 16, channelCount, true, 1}, values);
}

// The working format: 44100 Hz 32-bit stereo.
inline std::unique_ptr<TSoundTrack> makeWorkingTrack(const std::vector<qint32>& values) {
    return makeSoundTrack(TSoundFormat{}, values);
}

// The values of one channel of a track, as its sampleValue reads them.
inline std::vector<double> channelValues(const TSoundTrack& track, int channel) {
    std::vector<double> values;
    for (int i = 0; i < track.sampleCount(); ++i)
        values.push_back(track.sampleValue(i, channel));
    return values;
}

// A silent working-format track lasting that many frames at a frame rate.
inline std::unique_ptr<TSoundTrack> silentFrames(int frames, int fps) {
    return TSoundTrack::create(TSoundFormat{}, int(std::llround(frames * 44100.0 / fps)));
}

// The frequency of a channel between two frames, from its rising crossings
// of zero; a crossing counts only after the sound went below a tenth of its
// peak, so ripples around zero are not taken for periods. 0 without two.
inline double frequencyOf(const TSoundTrack& track, int from, int to, int channel = 0) {
    from = std::max(from, 0);
    to = std::min(to, track.sampleCount());
    double peak = 0;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, std::abs(track.sampleValue(i, channel)));
    int first = -1, last = -1, crossings = 0;
    bool armed = false;
    for (int i = from + 1; i < to; ++i) {
        const double v = track.sampleValue(i, channel);
        if (v < -0.1 * peak)
            armed = true;
        if (armed && track.sampleValue(i - 1, channel) < 0 && v >= 0) {
            armed = false;
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    return crossings > 0 ? crossings * double(track.sampleRate()) / (last - first) : 0.0;
}

// The largest magnitude of a channel between two frames.
inline double peakOf(const TSoundTrack& track, int from, int to, int channel = 0) {
    double smallest = 0, largest = 0;
    track.minMaxValue(from, to, channel, smallest, largest);
    return std::max(std::abs(smallest), std::abs(largest));
}
