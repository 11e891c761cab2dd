#pragma once

#include <QtGlobal>

#include <cmath>
#include <memory>

class TSoundTransform;

// A track format. The program mixes and plays everything in the working
// format: 44100 Hz, 32-bit signed integers, stereo.
struct TSoundFormat {
    int sampleRate = 44100;
    int bitsPerSample = 32;
    int channelCount = 2;
    bool signedSample = true;
    // 1 for integer PCM; any other value marks 32-bit float data (the WAV
    // format tag, 3 for IEEE float).
    int sampleType = 1;

    friend bool operator==(const TSoundFormat&, const TSoundFormat&) = default;
};

// One block of interleaved sample frames of one of twelve sample types
// (TSoundTrackT). A track either owns its buffer or is a view into the
// buffer of a parent track, which must outlive it. Every operation that
// returns a track returns a new one owned by the caller.
class TSoundTrack {
public:
    virtual ~TSoundTrack();
    TSoundTrack(const TSoundTrack&) = delete;
    TSoundTrack& operator=(const TSoundTrack&) = delete;

    // A silent track of the sample type the bits and channels name (for
    // 8 bits the signed flag, for 32 bits the sample type picks); null for
    // any other combination or when the buffer cannot be allocated.
    static std::unique_ptr<TSoundTrack> create(int sampleRate, int bitsPerSample, int channelCount,
                                               int sampleCount, bool signedSample, int sampleType);
    static std::unique_ptr<TSoundTrack> create(const TSoundFormat& format, int sampleCount);

    // The source at another rate, same sample type; null for a rate below 1.
    static std::unique_ptr<TSoundTrack> resample(const TSoundTrack& source, int sampleRate);
    // The frames convertSoundTrack and resample make of `sampleCount` frames at
    // `sourceRate` when they bring them to `targetRate`.
    static double framesAtRate(int sourceRate, double sampleCount, int targetRate) {
        return std::trunc(double(targetRate) / sourceRate * sampleCount);
    }
    // first × w1 + second × w2, as long as the longer one; weights clamped
    // into 0..maxMixWeight. Null when the sample types differ.
    static std::unique_ptr<TSoundTrack> mix(const TSoundTrack& first, const TSoundTrack& second,
                                            double firstWeight, double secondWeight);
    // target += source × weight from frame `offset` of the target on, as far
    // as the target goes, saturating; no new track. False when the sample
    // types differ.
    static bool mixInto(TSoundTrack& target, const TSoundTrack& source, int offset, double weight);
    // Clip gains go up to +6 dB; a larger weight is taken as this.
    static constexpr double maxMixWeight = 2.0;

    int sampleRate() const { return m_sampleRate; }
    // Bytes per frame, all channels together.
    int sampleSize() const { return m_sampleSize; }
    int bitsPerSample() const { return m_bitsPerSample; }
    // Frames.
    int sampleCount() const { return m_sampleCount; }
    int channelCount() const { return m_channelCount; }
    int sampleType() const { return m_sampleType; }
    const TSoundTrack* parent() const { return m_parent; }
    bool ownsBuffer() const { return m_ownsBuffer; }
    uchar* buffer() { return m_buffer; }
    const uchar* buffer() const { return m_buffer; }
    TSoundFormat format() const;
    double duration() const;

    // The frame of a time: ceil(rate × seconds), an excess of up to 1e-8
    // frames ignored so that frame / rate lands on its own frame.
    int secondsToSample(double seconds) const { return secondsToSample(m_sampleRate, seconds); }
    static int secondsToSample(int sampleRate, double seconds);
    // A view of the frames between two times.
    std::unique_ptr<TSoundTrack> extractSeconds(double t0, double t1) const;
    // Smallest and largest value of a channel over the track, or between
    // the frames of two times; 0 and -1 for an empty track.
    void minMaxLevel(int channel, double& smallest, double& largest) const;
    void minMaxLevelInRange(double t0, double t1, int channel, double& smallest,
                            double& largest) const;

    virtual bool isSampleSigned() const = 0;
    // One channel as a mono track; a copy for a mono track.
    virtual std::unique_ptr<TSoundTrack> extractChannel(int channel) const = 0;
    virtual std::unique_ptr<TSoundTrack> clone() const = 0;
    // A view of frames s0..s1 (inclusive, clamped into the track). Writing
    // through it changes this track.
    virtual std::unique_ptr<TSoundTrack> extract(int s0, int s1) const = 0;
    // Copies the source's frames from frame `offset` on (clamped into the
    // track) until either runs out; nothing for another sample type.
    virtual void copyAt(const TSoundTrack& source, int offset) = 0;
    // Silences frames s0..s1 (clamped).
    virtual void blank(int s0, int s1) = 0;
    // The transform's result for this track's sample type.
    virtual std::unique_ptr<TSoundTrack> apply(TSoundTransform& transform) const = 0;
    virtual double sampleValue(int index, int channel) const = 0;
    virtual void minMaxValue(int s0, int s1, int channel, double& smallest,
                             double& largest) const = 0;
    virtual double maxValue(int s0, int s1, int channel) const = 0;
    virtual double minValue(int s0, int s1, int channel) const = 0;

protected:
    // Owning: allocates sampleSize × sampleCount bytes, all silent.
    TSoundTrack(int sampleRate, int bitsPerSample, int channelCount, int sampleSize,
                int sampleCount, bool signedSample, int sampleType);
    // A view into a parent's buffer.
    TSoundTrack(int sampleRate, int bitsPerSample, int channelCount, int sampleSize,
                int sampleCount, uchar* buffer, const TSoundTrack* parent, int sampleType);

private:
    int m_sampleRate;
    int m_sampleSize;
    int m_bitsPerSample;
    int m_sampleCount;
    int m_channelCount;
    int m_sampleType;
    const TSoundTrack* m_parent = nullptr;
    uchar* m_buffer = nullptr;
    bool m_ownsBuffer = false;
};

// The source in another format, resampled when the rates differ; null for a
// format no sample type serves. The source is not changed.
std::unique_ptr<TSoundTrack> convertSoundTrack(const TSoundTrack& source,
                                               const TSoundFormat& target);
