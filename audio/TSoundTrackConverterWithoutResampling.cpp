#include "audio/TSoundTrackConverterWithoutResampling.h"

#include "audio/TSoundTrackT.h"

#include <type_traits>

namespace {

template <class S, class D> typename D::Value convertValue(typename S::Value value) {
    // Float to float keeps the value rather than going through the integer
    // scale.
    if constexpr (S::isFloat && D::isFloat)
        return std::clamp(value, -1.0f, 1.0f);
    else
        return D::fromScale32(S::toScale32(value));
}

template <class S, class D> typename D::Value downmix(const S& frame) {
    if constexpr (S::isFloat) {
        const float mean = (frame.channel[0] + frame.channel[1]) / 2.0f;
        if constexpr (D::isFloat)
            return std::clamp(mean, -1.0f, 1.0f);
        else
            return D::fromScale32(S::floatToScale32(mean));
    } else {
        // Halved toward minus infinity, without overflow.
        const qint64 sum = qint64(S::toScale32(frame.channel[0])) + S::toScale32(frame.channel[1]);
        return D::fromScale32(qint32(sum >> 1));
    }
}

template <class S, class D>
void convertFrames(const TSoundTrackT<S>& source, TSoundTrackT<D>& target) {
    const int count = std::min(source.sampleCount(), target.sampleCount());
    if (count <= 0)
        return;
    const S* in = source.samples();
    D* out = target.samples();
    if constexpr (std::is_same_v<S, D>) {
        std::memcpy(out, in, std::size_t(count) * sizeof(S));
    } else {
        for (int i = 0; i < count; ++i) {
            if constexpr (S::channels == 2 && D::channels == 1) {
                out[i].channel[0] = downmix<S, D>(in[i]);
            } else {
                // Mono feeds both channels; stereo keeps each channel its own.
                for (int c = 0; c < D::channels; ++c)
                    out[i].channel[c] = convertValue<S, D>(in[i].channel[S::channels == 1 ? 0 : c]);
            }
        }
    }
}

} // namespace

bool convertFramesInto(const TSoundTrack& source, TSoundTrack& target) {
    bool converted = false;
    visitSoundSampleType(source.format(), [&](auto from) {
        using S = typename decltype(from)::Sample;
        visitSoundSampleType(target.format(), [&](auto to) {
            using D = typename decltype(to)::Sample;
            convertFrames(static_cast<const TSoundTrackT<S>&>(source),
                          static_cast<TSoundTrackT<D>&>(target));
            converted = true;
        });
    });
    return converted;
}

template <class S>
std::unique_ptr<TSoundTrack>
TSoundTrackConverterWithoutResampling::processTyped(const TSoundTrackT<S>& source) {
    std::unique_ptr<TSoundTrack> result;
    visitSoundSampleType(m_target, [&](auto tag) {
        using D = typename decltype(tag)::Sample;
        auto target = std::make_unique<TSoundTrackT<D>>(m_target.sampleRate, source.sampleCount(),
                                                        m_target.sampleType);
        if (target->sampleCount() > 0 && !target->buffer())
            return;
        convertFrames(source, *target);
        result = std::move(target);
    });
    return result;
}

#define T_SOUND_INSTANTIATE(S)                                                                     \
    template std::unique_ptr<TSoundTrack> TSoundTrackConverterWithoutResampling::processTyped(     \
        const TSoundTrackT<S>&);
T_SOUND_SAMPLE_TYPES(T_SOUND_INSTANTIATE)
#undef T_SOUND_INSTANTIATE
