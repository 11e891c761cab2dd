#pragma once

#include "audio/TSoundTrack.h"
#include "audio/TSoundTransform.h"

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

// Writes the source's frames in the target's sample type over the target's
// own frames, as many as both hold, with no new track; false when either
// names no sample type.
bool convertFramesInto(const TSoundTrack& source, TSoundTrack& target);
