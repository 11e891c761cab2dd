#pragma once

#include "audio/TSoundTrack.h"
#include "audio/TSoundTransform.h"

// Changes a track's rate with a polyphase filter over one fixed kernel: one
// filter per output phase of the reduced rate ratio, so the kernel is
// evaluated per tap of a phase, never per output frame.
class TSoundTrackResample : public TSoundTransformForAll<TSoundTrackResample> {
public:
    // The kernel every resampling of the program uses: a Hamming-windowed
    // sinc of radius 3.
    static constexpr int defaultFilterType = 9;

    explicit TSoundTrackResample(int sampleRate, int filterType = defaultFilterType)
        : m_sampleRate(sampleRate)
        , m_filterType(filterType) {}

    template <class S> std::unique_ptr<TSoundTrack> processTyped(const TSoundTrackT<S>& source);

private:
    int m_sampleRate;
    int m_filterType;
};

// Kernel types 1..12 (triangle, cubics, windowed sincs, Lanczos, Gaussian):
// 1 at 0, even, 0 from the radius on. The radius is 0 for an unknown type.
double resampleFilterValue(int filterType, double x);
int resampleFilterRadius(int filterType);
