#include "sound/TSoundTrack.h"

#include <algorithm>
#include <cmath>

TSoundTrack::TSoundTrack(int sampleRate, int channelCount, std::vector<qint16> samples)
    : m_sampleRate(std::max(sampleRate, 1))
    , m_channelCount(std::max(channelCount, 1))
    , m_samples(std::move(samples)) {}

qint64 TSoundTrack::sampleCount() const {
    return qint64(m_samples.size()) / m_channelCount;
}

qint64 TSoundTrack::samplePosition(double seconds) const {
    if (!(seconds > 0.0))
        return 0;
    const double position = std::floor(seconds * m_sampleRate + 0.5);
    return qint64(std::min(position, double(sampleCount())));
}
