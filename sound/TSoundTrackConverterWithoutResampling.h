#pragma once

#include "sound/TSoundTrack.h"
#include "sound/TSoundTransform.h"

// Brings a track into another format frame by frame, without moving any
// frame in time: the target's rate is only stamped on the result.
class TSoundTrackConverterWithoutResampling
    : public TSoundTransformForAll<TSoundTrackConverterWithoutResampling> {
public:
    explicit TSoundTrackConverterWithoutResampling(const TSoundFormat& target)
        : m_target(target) {}

    template <class S> std::unique_ptr<TSoundTrack> processTyped(const TSoundTrackT<S>& source);

private:
    TSoundFormat m_target;
};
