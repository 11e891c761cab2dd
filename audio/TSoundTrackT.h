/*
 * Implements a track's sample operations once for all sample types, and picks the type at run time
 * from a format's numbers. visitSoundSampleType turns bits, channels and signedness into a
 * compile-time type; from then on apply hands the typed track to a transform, so inner loops need
 * no type checks. Tracks either have a buffer of their own or are views on existing samples, and
 * both kinds run the same code. Frame ranges include both ends and are mostly clamped to the track
 * rather than refused.
 */
#pragma once

#include "audio/TSoundSample.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTransform.h"

#include <algorithm>
#include <cstring>

// A track of one sample type. It adds no fields; the loops run over the
// typed buffer.
template <class S> class TSoundTrackT final : public TSoundTrack {
public:
    using Sample = S;
    using Value = typename S::Value;

    // The buffer can still be null after this constructor, so clone and extractChannel test it
    // before writing.
    TSoundTrackT(int sampleRate, int sampleCount, int sampleType)
        : TSoundTrack(sampleRate, S::bits, S::channels, int(sizeof(S)), sampleCount, !S::isUnsigned,
                      sampleType) {}
    // Lays a track over samples that already exist, without copying them. They must stay in place
    // for as long as the view is used.
    TSoundTrackT(int sampleRate, int sampleCount, uchar* buffer, const TSoundTrack* parent,
                 int sampleType)
        : TSoundTrack(sampleRate, S::bits, S::channels, int(sizeof(S)), sampleCount, buffer, parent,
                      sampleType) {}

    // The cast needs a buffer aligned for S; code that wraps raw bytes, such as the WAV reader,
    // has to check that first.
    S* samples() { return reinterpret_cast<S*>(buffer()); }
    const S* samples() const { return reinterpret_cast<const S*>(buffer()); }

    bool isSampleSigned() const override { return !S::isUnsigned; }

    std::unique_ptr<TSoundTrack> extractChannel(int channel) const override {
        if constexpr (S::channels == 1) {
            return clone();
        } else {
            using Mono = TSoundSample<Value, 1, S::bits>;
            auto mono =
                std::make_unique<TSoundTrackT<Mono>>(sampleRate(), sampleCount(), sampleType());
            if (!mono->buffer())
                return nullptr;
            // Any channel number but 0 means the second channel.
            const int c = channel == 0 ? 0 : 1;
            const S* in = samples();
            Mono* out = mono->samples();
            for (int i = 0; i < sampleCount(); ++i) {
                // Float samples can lie outside -1 to 1 and are limited here; integer values are
                // copied as they are.
                if constexpr (S::isFloat)
                    out[i].channel[0] = std::clamp(in[i].channel[c], -1.0f, 1.0f);
                else
                    out[i].channel[0] = in[i].channel[c];
            }
            return mono;
        }
    }

    std::unique_ptr<TSoundTrack> clone() const override {
        auto copy = std::make_unique<TSoundTrackT<S>>(sampleRate(), sampleCount(), sampleType());
        // A track without frames may have no buffer and still be cloned; copyAt then returns at
        // once.
        if (!copy->buffer() && sampleCount() > 0)
            return nullptr;
        copy->copyAt(*this, 0);
        return copy;
    }

    // Returns a view that shares this track's samples, so it must not outlive the track. In a
    // track of 10 frames, (8, 20) gives frames 8 and 9, and the reversed (7, 3) gives frame 7
    // alone. An empty track gives an empty view.
    std::unique_ptr<TSoundTrack> extract(int s0, int s1) const override {
        const int start = clampIndex(s0);
        const int end = std::max(clampIndex(s1), start);
        const int count = sampleCount() > 0 ? end - start + 1 : 0;
        // A view writes into its parent's samples by design.
        uchar* first =
            count > 0 ? const_cast<uchar*>(buffer()) + qsizetype(start) * sizeof(S) : nullptr;
        return std::make_unique<TSoundTrackT<S>>(sampleRate(), count, first, this, sampleType());
    }

    // Does nothing, and reports nothing, when the source has another sample type. The track never
    // grows: what does not fit is dropped, so 5 frames copied to offset 8 of 10 write only 2. The
    // move allows for a source that is a view on this same buffer.
    void copyAt(const TSoundTrack& source, int offset) override {
        const auto* typed = dynamic_cast<const TSoundTrackT<S>*>(&source);
        if (!typed || sampleCount() <= 0 || !buffer() || !typed->buffer())
            return;
        const int start = clampIndex(offset);
        const int count = std::min(typed->sampleCount(), sampleCount() - start);
        if (count > 0)
            std::memmove(samples() + start, typed->samples(), std::size_t(count) * sizeof(S));
    }

    void blank(int s0, int s1) override {
        if (sampleCount() <= 0 || !buffer())
            return;
        // A single frame is handled before clamping, because the start < end test below would
        // reject it.
        if (s0 == s1 && s1 >= 0 && s1 < sampleCount()) {
            fillSilence(s0, s0);
            return;
        }
        const int start = clampIndex(s0);
        const int end = clampIndex(s1);
        // A range wholly outside the track clamps to a single index and must blank nothing: (20,
        // 30) in 10 frames becomes (9, 9).
        if (start < end)
            fillSilence(start, end);
    }

    // Inside this class *this has its concrete type, so overload resolution picks the transform's
    // entry for S.
    std::unique_ptr<TSoundTrack> apply(TSoundTransform& transform) const override {
        return transform.process(*this);
    }

    double sampleValue(int index, int channel) const override {
        if (index < 0 || index >= sampleCount())
            return 0.0;
        return S::level(samples()[index].channel[channelIndex(channel)]);
    }

    void minMaxValue(int s0, int s1, int channel, double& smallest,
                     double& largest) const override {
        // A smallest value above the largest marks an empty track.
        if (sampleCount() < 1) {
            smallest = 0.0;
            largest = -1.0;
            return;
        }
        // A single index is not clamped, unlike a range: in 10 frames, (20, 20) gives 0 for both,
        // while (20, 30) gives the level of frame 9.
        if (s0 == s1) {
            smallest = largest = sampleValue(s0, channel);
            return;
        }
        const int start = clampIndex(s0);
        const int end = clampIndex(s1);
        const int c = channelIndex(channel);
        const S* in = samples();
        // Compared as levels: a 24-bit word's top byte does not count.
        double low = S::level(in[start].channel[c]);
        double high = low;
        for (int i = start + 1; i <= end; ++i) {
            const double value = S::level(in[i].channel[c]);
            low = std::min(low, value);
            high = std::max(high, value);
        }
        smallest = low;
        largest = high;
    }

    // Scans for both extremes; a caller that needs the two should call minMaxValue once instead.
    double maxValue(int s0, int s1, int channel) const override {
        double smallest = 0.0;
        double largest = -1.0;
        minMaxValue(s0, s1, channel, smallest, largest);
        return largest;
    }

    double minValue(int s0, int s1, int channel) const override {
        double smallest = 0.0;
        double largest = -1.0;
        minMaxValue(s0, s1, channel, smallest, largest);
        return smallest;
    }

private:
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // An empty track therefore gives 0, which is no valid index, so callers test the count
    // themselves.
    int clampIndex(int index) const { return std::clamp(index, 0, std::max(sampleCount() - 1, 0)); }
    static int channelIndex(int channel) { return S::channels == 1 || channel == 0 ? 0 : 1; }

    // Expects start and end already inside the track, both included. memset writes single bytes,
    // so 128 is the midpoint only for 8-bit unsigned samples; zero bytes are silence for signed
    // integers and floats alike.
    void fillSilence(int start, int end) {
        if constexpr (S::isUnsigned)
            std::memset(samples() + start, 128, std::size_t(end - start + 1) * sizeof(S));
        else
            std::memset(samples() + start, 0, std::size_t(end - start + 1) * sizeof(S));
    }
};

// Carries a sample type as an empty value, so that a generic lambda can recover it with
// decltype(tag)::Sample.
template <class S> struct TSoundSampleTag { using Sample = S; };

// Calls f with the tag of the sample type that bits and channels name (for
// 8 bits the signedness, for 32 bits the sample type picks); false, without
// calling it, when they name none.
template <class F>
bool visitSoundSampleType(int bitsPerSample, int channelCount, bool signedSample, int sampleType,
                          F&& f) {
    const bool stereo = channelCount == 2;
    if (channelCount != 1 && !stereo)
        return false;
    // f is compiled for every type listed here, so its body must be valid for each. Its result is
    // dropped: true means only that f was called, and a failure inside it has to be passed out
    // another way.
    switch (bitsPerSample) {
    case 8:
        if (signedSample)
            stereo ? f(TSoundSampleTag<TStereo8SignedSample>())
                   : f(TSoundSampleTag<TMono8SignedSample>());
        else
            stereo ? f(TSoundSampleTag<TStereo8UnsignedSample>())
                   : f(TSoundSampleTag<TMono8UnsignedSample>());
        return true;
    case 16:
        stereo ? f(TSoundSampleTag<TStereo16Sample>()) : f(TSoundSampleTag<TMono16Sample>());
        return true;
    case 24:
        stereo ? f(TSoundSampleTag<TStereo24Sample>()) : f(TSoundSampleTag<TMono24Sample>());
        return true;
    case 32:
        // Any 32-bit sample type other than 1 is taken as float, the rule wavBytes follows too.
        if (sampleType == 1)
            stereo ? f(TSoundSampleTag<TStereo32Sample>()) : f(TSoundSampleTag<TMono32Sample>());
        else
            stereo ? f(TSoundSampleTag<TStereo32floatSample>())
                   : f(TSoundSampleTag<TMono32floatSample>());
        return true;
    default:
        return false;
    }
}

template <class F> bool visitSoundSampleType(const TSoundFormat& format, F&& f) {
    return visitSoundSampleType(format.bitsPerSample, format.channelCount, format.signedSample,
                                format.sampleType, std::forward<F>(f));
}
