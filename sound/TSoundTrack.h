#pragma once

#include <QtGlobal>

#include <vector>

// Interleaved signed 16-bit PCM: the form the scene soundtrack is mixed into
// and played from.
class TSoundTrack {
public:
    TSoundTrack(int sampleRate, int channelCount, std::vector<qint16> samples);

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    // Samples per channel.
    qint64 sampleCount() const;
    // The sample position of a time, clamped to the track.
    qint64 samplePosition(double seconds) const;
    const std::vector<qint16>& samples() const { return m_samples; }

private:
    int m_sampleRate;
    int m_channelCount;
    std::vector<qint16> m_samples;
};
