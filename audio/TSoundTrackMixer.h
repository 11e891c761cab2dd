#pragma once

#include "audio/TSoundTrack.h"
#include "audio/TSoundTransform.h"

// first × w1 + second × w2, saturating, as long as the longer track. The
// longer track's tail keeps its own weight, so a silenced track stays silent
// there too. The second track is not owned.
class TSoundTrackMixer : public TSoundTransformForAll<TSoundTrackMixer> {
public:
    TSoundTrackMixer(double firstWeight, double secondWeight, const TSoundTrack* second)
        : m_firstWeight(firstWeight)
        , m_secondWeight(secondWeight)
        , m_second(second) {}

    template <class S> std::unique_ptr<TSoundTrack> processTyped(const TSoundTrackT<S>& first);

private:
    double m_firstWeight;
    double m_secondWeight;
    const TSoundTrack* m_second;
};
