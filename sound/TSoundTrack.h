#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// Interleaved signed 16-bit PCM: the form the scene soundtrack is mixed into
// and played from.
class TSoundTrack {
public:
    TSoundTrack(int sampleRate, int channelCount, std::vector<qint16> samples);
    virtual ~TSoundTrack() = default;

    // A copy with every sample, owned by the caller.
    virtual std::unique_ptr<TSoundTrack> clone() const;

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    // Samples per channel.
    qint64 sampleCount() const;
    // The sample position of a time, clamped to the track.
    qint64 samplePosition(double seconds) const;
    // The position ceil(rate × seconds), with a tolerance of 1e-8 so exact
    // times land on their own sample, clamped to the track.
    qint64 secondsToSample(double seconds) const;
    const std::vector<qint16>& samples() const { return m_samples; }

    // Smallest and largest sample of a channel over the whole track; 0 and
    // -1 for a track without samples.
    void minMaxLevel(int channel, double& smallest, double& largest) const;
    // The same from secondsToSample(t0) to secondsToSample(t1).
    void minMaxLevelInRange(double t0, double t1, int channel, double& smallest,
                            double& largest) const;

private:
    void minMaxOver(qint64 first, qint64 last, int channel, double& smallest,
                    double& largest) const;

    int m_sampleRate;
    int m_channelCount;
    std::vector<qint16> m_samples;
};
