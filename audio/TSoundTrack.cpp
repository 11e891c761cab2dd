#include "audio/TSoundTrack.h"

#include "audio/TSoundMixFrames.h"
#include "audio/TSoundTrackConverterWithoutResampling.h"
#include "audio/TSoundTrackMixer.h"
#include "audio/TSoundTrackResample.h"
#include "audio/TSoundTrackT.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

TSoundTrack::TSoundTrack(int sampleRate, int bitsPerSample, int channelCount, int sampleSize,
                         int sampleCount, bool signedSample, int sampleType)
    : m_sampleRate(sampleRate)
    , m_sampleSize(sampleSize)
    , m_bitsPerSample(bitsPerSample)
    , m_sampleCount(std::max(sampleCount, 0))
    , m_channelCount(channelCount)
    , m_sampleType(sampleType)
    , m_ownsBuffer(true) {
    const std::size_t bytes = std::size_t(m_sampleSize) * std::size_t(m_sampleCount);
    if (bytes == 0)
        return;
    // calloc hands out fresh zero pages for large tracks without a pass over
    // them. Unsigned 8-bit data is silent at its centre, 128.
    m_buffer = static_cast<uchar*>(signedSample ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (m_buffer && !signedSample)
        std::memset(m_buffer, 128, bytes);
}

TSoundTrack::TSoundTrack(int sampleRate, int bitsPerSample, int channelCount, int sampleSize,
                         int sampleCount, uchar* buffer, const TSoundTrack* parent, int sampleType)
    : m_sampleRate(sampleRate)
    , m_sampleSize(sampleSize)
    , m_bitsPerSample(bitsPerSample)
    , m_sampleCount(std::max(sampleCount, 0))
    , m_channelCount(channelCount)
    , m_sampleType(sampleType)
    , m_parent(parent)
    , m_buffer(buffer)
    , m_ownsBuffer(false) {}

TSoundTrack::~TSoundTrack() {
    if (m_ownsBuffer)
        std::free(m_buffer);
}

std::unique_ptr<TSoundTrack> TSoundTrack::create(int sampleRate, int bitsPerSample,
                                                 int channelCount, int sampleCount,
                                                 bool signedSample, int sampleType) {
    std::unique_ptr<TSoundTrack> track;
    visitSoundSampleType(bitsPerSample, channelCount, signedSample, sampleType, [&](auto tag) {
        using S = typename decltype(tag)::Sample;
        track = std::make_unique<TSoundTrackT<S>>(sampleRate, sampleCount, sampleType);
    });
    if (track && track->sampleCount() > 0 && !track->buffer())
        return nullptr;
    return track;
}

std::unique_ptr<TSoundTrack> TSoundTrack::create(const TSoundFormat& format, int sampleCount) {
    return create(format.sampleRate, format.bitsPerSample, format.channelCount, sampleCount,
                  format.signedSample, format.sampleType);
}

TSoundFormat TSoundTrack::format() const {
    return {m_sampleRate, m_bitsPerSample, m_channelCount, isSampleSigned(), m_sampleType};
}

double TSoundTrack::duration() const {
    return m_sampleRate > 0 ? double(m_sampleCount) / m_sampleRate : 0.0;
}

int TSoundTrack::secondsToSample(int sampleRate, double seconds) {
    const double x = double(sampleRate) * seconds;
    if (!std::isfinite(x))
        return x > 0 ? INT_MAX : 0;
    const double n = std::trunc(x);
    const double frame = x - 1e-8 > n ? n + 1.0 : n;
    return int(std::clamp(frame, double(INT_MIN), double(INT_MAX)));
}

std::unique_ptr<TSoundTrack> TSoundTrack::extractSeconds(double t0, double t1) const {
    return extract(secondsToSample(t0), secondsToSample(t1));
}

void TSoundTrack::minMaxLevel(int channel, double& smallest, double& largest) const {
    minMaxValue(0, m_sampleCount - 1, channel, smallest, largest);
}

void TSoundTrack::minMaxLevelInRange(double t0, double t1, int channel, double& smallest,
                                     double& largest) const {
    minMaxValue(secondsToSample(t0), secondsToSample(t1), channel, smallest, largest);
}

std::unique_ptr<TSoundTrack> TSoundTrack::resample(const TSoundTrack& source, int sampleRate) {
    TSoundTrackResample resampler(sampleRate);
    return source.apply(resampler);
}

namespace {

// Adds a source into a target of its own sample type from a frame on,
// without a new track: the soundtrack takes its clips in this way.
class TSoundTrackAccumulator : public TSoundTransformForAll<TSoundTrackAccumulator> {
public:
    TSoundTrackAccumulator(TSoundTrack& target, int offset, double weight)
        : m_target(target)
        , m_offset(offset)
        , m_weight(weight) {}

    template <class S> std::unique_ptr<TSoundTrack> processTyped(const TSoundTrackT<S>& source) {
        auto* target = dynamic_cast<TSoundTrackT<S>*>(&m_target);
        if (!target)
            return nullptr;
        matched = true;
        const int count = std::min(source.sampleCount(), target->sampleCount() - m_offset);
        if (count > 0 && m_offset >= 0) {
            S* out = target->samples() + m_offset;
            mixFrames(out, 1.0, source.samples(), m_weight, out, count);
        }
        return nullptr;
    }

    bool matched = false;

private:
    TSoundTrack& m_target;
    int m_offset;
    double m_weight;
};

double mixWeight(double w) {
    return std::clamp(w, 0.0, TSoundTrack::maxMixWeight);
}

} // namespace

bool TSoundTrack::mixInto(TSoundTrack& target, const TSoundTrack& source, int offset,
                          double weight) {
    TSoundTrackAccumulator accumulator(target, offset, mixWeight(weight));
    source.apply(accumulator);
    return accumulator.matched;
}

std::unique_ptr<TSoundTrack> TSoundTrack::mix(const TSoundTrack& first, const TSoundTrack& second,
                                              double firstWeight, double secondWeight) {
    TSoundTrackMixer mixer(mixWeight(firstWeight), mixWeight(secondWeight), &second);
    return first.apply(mixer);
}

namespace {

std::unique_ptr<TSoundTrack> convertWithoutResampling(const TSoundTrack& source,
                                                      const TSoundFormat& target) {
    TSoundTrackConverterWithoutResampling converter(target);
    return source.apply(converter);
}

// The order of resampling and converting keeps the resampler on the smaller
// of the two sample widths and channel counts where that loses nothing.
std::unique_ptr<TSoundTrack> convertAcrossRates(const TSoundTrack& source,
                                                const TSoundFormat& target) {
    const TSoundFormat from = source.format();
    const int d = target.sampleRate;
    const int bs = from.bitsPerSample;
    const int bd = target.bitsPerSample;
    const auto resampleFirst = [&]() -> std::unique_ptr<TSoundTrack> {
        const auto resampled = TSoundTrack::resample(source, d);
        return resampled ? convertWithoutResampling(*resampled, target) : nullptr;
    };
    const auto convertFirst = [&]() -> std::unique_ptr<TSoundTrack> {
        TSoundFormat intermediate = target;
        intermediate.sampleRate = from.sampleRate;
        const auto converted = convertWithoutResampling(source, intermediate);
        return converted ? TSoundTrack::resample(*converted, d) : nullptr;
    };
    const auto monoIntermediate = [&]() -> std::unique_ptr<TSoundTrack> {
        const TSoundFormat mono{from.sampleRate, std::max(bs, bd), 1, true, 1};
        const auto converted = convertWithoutResampling(source, mono);
        const auto resampled = converted ? TSoundTrack::resample(*converted, d) : nullptr;
        return resampled ? convertWithoutResampling(*resampled, target) : nullptr;
    };

    if (from.channelCount == target.channelCount) {
        if (bs == bd)
            return from.signedSample == target.signedSample && from.sampleType == target.sampleType
                       ? TSoundTrack::resample(source, d)
                       : convertFirst();
        return bs > bd ? resampleFirst() : convertFirst();
    }
    if (from.channelCount < target.channelCount)
        return bs < bd ? monoIntermediate() : resampleFirst();
    return bs > bd ? monoIntermediate() : convertFirst();
}

} // namespace

std::unique_ptr<TSoundTrack> convertSoundTrack(const TSoundTrack& source,
                                               const TSoundFormat& target) {
    if (target.sampleRate < 1 || source.sampleRate() < 1)
        return nullptr;
    const double s = source.sampleRate();
    const double d = target.sampleRate;
    const double m = source.sampleCount();
    const double frames = TSoundTrack::framesAtRate(source.sampleRate(), m, target.sampleRate);
    if (frames > double(INT_MAX))
        return nullptr;
    const int n = int(frames);
    std::unique_ptr<TSoundTrack> result = TSoundTrack::create(target, n);
    if (!result || n == 0)
        return result;
    if (source.sampleCount() == 0) {
        result->blank(0, n - 1);
        return result;
    }
    int covered = n;
    if (source.sampleRate() == target.sampleRate) {
        result = convertWithoutResampling(source, target);
        covered = std::min(n, source.sampleCount());
    } else {
        const double needed = std::trunc((n * s + d - 1) / d);
        if (needed > m)
            covered = int(std::trunc((m * d + s - 1) / s));
        result = convertAcrossRates(source, target);
    }
    if (result && covered < result->sampleCount())
        result->blank(covered, result->sampleCount() - 1);
    return result;
}
