#include "audio/TSoundTrackMixer.h"

#include "audio/TSoundTrackT.h"

namespace {

template <class S>
void mixFrames(const S* x1, double w1, const S* x2, double w2, S* out, int count) {
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < S::channels; ++c) {
            const double y = (S::number(x1[i].channel[c]) - S::centre) * w1 +
                             (S::number(x2[i].channel[c]) - S::centre) * w2 + S::centre;
            out[i].channel[c] = S::fromTruncated(y);
        }
    }
}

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

template <class S> void weighTail(const S* in, S* out, int from, int to, double weight) {
    for (int i = from; i < to; ++i) {
        for (int c = 0; c < S::channels; ++c)
            out[i].channel[c] =
                S::fromTruncated((S::number(in[i].channel[c]) - S::centre) * weight + S::centre);
    }
}

} // namespace

template <class S>
std::unique_ptr<TSoundTrack> TSoundTrackMixer::processTyped(const TSoundTrackT<S>& first) {
    const auto* second = dynamic_cast<const TSoundTrackT<S>*>(m_second);
    if (!second)
        return nullptr;
    const int a = first.sampleCount();
    const int b = second->sampleCount();
    const int both = std::min(a, b);
    auto result =
        std::make_unique<TSoundTrackT<S>>(first.sampleRate(), std::max(a, b), first.sampleType());
    if (result->sampleCount() > 0 && !result->buffer())
        return nullptr;
    const S* x1 = first.samples();
    const S* x2 = second->samples();
    S* out = result->samples();
    const double w1 = m_firstWeight;
    const double w2 = m_secondWeight;
    mixFrames(x1, w1, x2, w2, out, both);
    if (a > both)
        weighTail(x1, out, both, a, w1);
    else if (b > both)
        weighTail(x2, out, both, b, w2);
    return result;
}

#define T_SOUND_INSTANTIATE(S)                                                                     \
    template std::unique_ptr<TSoundTrack> TSoundTrackMixer::processTyped(const TSoundTrackT<S>&);
T_SOUND_SAMPLE_TYPES(T_SOUND_INSTANTIATE)
#undef T_SOUND_INSTANTIATE

namespace {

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
