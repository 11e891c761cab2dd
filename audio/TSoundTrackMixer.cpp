#include "audio/TSoundTrackMixer.h"

#include "audio/TSoundMixFrames.h"
#include "audio/TSoundTrackT.h"

namespace {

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
