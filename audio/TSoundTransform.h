#pragma once

#include "audio/TSoundSample.h"

#include <memory>

class TSoundTrack;
template <class S> class TSoundTrackT;

// A whole-track operation that sees the concrete sample type: a track's
// apply calls the entry for its own type, so the loops inside run on typed
// buffers. An entry a transform does not serve gives null.
class TSoundTransform {
public:
    virtual ~TSoundTransform() = default;

#define T_SOUND_TRANSFORM_ENTRY(S)                                                                 \
    virtual std::unique_ptr<TSoundTrack> process(const TSoundTrackT<S>&) {                         \
        return nullptr;                                                                            \
    }
    T_SOUND_SAMPLE_TYPES(T_SOUND_TRANSFORM_ENTRY)
#undef T_SOUND_TRANSFORM_ENTRY
};

// A transform that serves every sample type with one template,
// Derived::processTyped.
template <class Derived> class TSoundTransformForAll : public TSoundTransform {
public:
#define T_SOUND_TRANSFORM_FORWARD(S)                                                               \
    std::unique_ptr<TSoundTrack> process(const TSoundTrackT<S>& track) override {                  \
        return static_cast<Derived*>(this)->processTyped(track);                                   \
    }
    T_SOUND_SAMPLE_TYPES(T_SOUND_TRANSFORM_FORWARD)
#undef T_SOUND_TRANSFORM_FORWARD
};
