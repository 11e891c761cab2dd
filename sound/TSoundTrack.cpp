/*
 * Holds interleaved 16-bit samples and answers questions about them: how many there are, which
 * sample belongs to a time, and how loud a stretch is. Times are first turned into clamped sample
 * positions, and the level queries all end in one scan over a range of samples.
 */
#include "sound/TSoundTrack.h"

#include <algorithm>
#include <cmath>

// Rate and channel count are raised to at least 1, so the division in sampleCount never meets a
// zero.
TSoundTrack::TSoundTrack(int sampleRate, int channelCount, std::vector<qint16> samples)
    : m_sampleRate(std::max(sampleRate, 1))
    , m_channelCount(std::max(channelCount, 1))
    , m_samples(std::move(samples)) {}

std::unique_ptr<TSoundTrack> TSoundTrack::clone() const {
    return std::make_unique<TSoundTrack>(*this);
}

// An incomplete last frame is not counted: 7 values in two channels make 3 samples.
qint64 TSoundTrack::sampleCount() const {
    return qint64(m_samples.size()) / m_channelCount;
}

qint64 TSoundTrack::samplePosition(double seconds) const {
    if (!(seconds > 0.0))
        return 0;
    const double position = std::floor(seconds * m_sampleRate + 0.5);
    return qint64(std::min(position, double(sampleCount())));
}

// Rounds up and stops at the last existing sample, so the result can be used as an index unless
// the track is empty.
qint64 TSoundTrack::secondsToSample(double seconds) const {
    const qint64 last = std::max<qint64>(sampleCount() - 1, 0);
    const double position = std::ceil(seconds * m_sampleRate - 1e-8);
    if (!(position > 0.0))
        return 0;
    return qint64(std::min(position, double(last)));
}

void TSoundTrack::minMaxOver(qint64 first, qint64 last, int channel, double& smallest,
                             double& largest) const {
    // Smallest above largest marks a result without samples, also for a channel that does not
    // exist.
    smallest = 0.0;
    largest = -1.0;
    if (sampleCount() <= 0 || channel < 0 || channel >= m_channelCount)
        return;
    // The empty track has already returned, so the upper bound is never negative here. Both ends
    // are included in the scan.
    first = std::clamp<qint64>(first, 0, sampleCount() - 1);
    last = std::clamp<qint64>(last, first, sampleCount() - 1);
    qint16 low = m_samples[std::size_t(first * m_channelCount + channel)];
    qint16 high = low;
    for (qint64 i = first + 1; i <= last; ++i) {
        const qint16 sample = m_samples[std::size_t(i * m_channelCount + channel)];
        low = std::min(low, sample);
        high = std::max(high, sample);
    }
    smallest = low;
    largest = high;
}

void TSoundTrack::minMaxLevel(int channel, double& smallest, double& largest) const {
    minMaxOver(0, sampleCount() - 1, channel, smallest, largest);
}

void TSoundTrack::minMaxLevelInRange(double t0, double t1, int channel, double& smallest,
                                     double& largest) const {
    const qint64 a = secondsToSample(t0);
    const qint64 b = secondsToSample(t1);
    // The times may come in either order; equal positions still examine one sample.
    minMaxOver(std::min(a, b), std::max(a, b), channel, smallest, largest);
}
