#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// One frame of interleaved channel values (left first). Bits tells a 24-bit
// word from a 32-bit one, which share their storage: a 24-bit value sits in
// the low three bytes of its word.
template <class V, int Channels, int Bits> struct TSoundSample {
    using Value = V;
    static constexpr int channels = Channels;
    static constexpr int bits = Bits;
    static constexpr bool isFloat = std::is_floating_point_v<V>;
    static constexpr bool isUnsigned = std::is_same_v<V, quint8>;
    // Unsigned 8-bit data is centred on 128; every other type on 0.
    static constexpr double centre = isUnsigned ? 128.0 : 0.0;
    static constexpr double lowest = isFloat      ? -1.0
                                     : isUnsigned ? 0.0
                                     : Bits == 24 ? -8388608.0
                                                  : double(std::numeric_limits<V>::lowest());
    static constexpr double highest = isFloat      ? 1.0
                                      : isUnsigned ? 255.0
                                      : Bits == 24 ? 8388607.0
                                                   : double(std::numeric_limits<V>::max());

    V channel[Channels];

    // The value on the 32-bit scale that format conversion goes through.
    static qint32 toScale32(V v) {
        if constexpr (isFloat)
            return floatToScale32(v);
        else if constexpr (isUnsigned)
            return qint32(quint32(int(v) - 128) << 24);
        else if constexpr (Bits == 24)
            return qint32(quint32(v) << 8);
        else
            return qint32(quint32(qint32(v)) << (32 - Bits));
    }
    static V fromScale32(qint32 v) {
        if constexpr (isFloat)
            return V(std::clamp(double(v) / 2147483648.0, -1.0, 1.0));
        else if constexpr (isUnsigned)
            return V((v >> 24) + 128);
        else if constexpr (Bits == 24)
            return V(v >> 8);
        else
            return V(v >> (32 - Bits));
    }
    static qint32 floatToScale32(float x) {
        // A NaN has no integer value: silence rather than a full-scale click.
        if (std::isnan(x))
            return 0;
        const double scaled = std::trunc(double(x) * 2147483648.0);
        return qint32(std::clamp(scaled, -2147483648.0, 2147483647.0));
    }

    // The value as sampleValue and the level queries read it.
    static double level(V v) {
        if constexpr (Bits == 24)
            return double(toScale32(v));
        else
            return double(v) - centre;
    }
    // The stored number that resampling and mixing compute with, 24-bit
    // words taken whole (so they must be sign-extended).
    static double number(V v) { return double(v); }

    // Nearest, halves away from zero, saturated: resampling's rounding.
    static V fromRounded(double y) {
        if constexpr (isFloat)
            return V(std::clamp(y, -1.0, 1.0));
        else
            return V(std::clamp(std::round(y), lowest, highest));
    }
    // Truncated toward zero, saturated: mixing's rounding.
    static V fromTruncated(double y) {
        if constexpr (isFloat)
            return V(std::clamp(y, -1.0, 1.0));
        else
            return V(std::clamp(std::trunc(y), lowest, highest));
    }
};

using TMono8SignedSample = TSoundSample<qint8, 1, 8>;
using TMono8UnsignedSample = TSoundSample<quint8, 1, 8>;
using TMono16Sample = TSoundSample<qint16, 1, 16>;
using TMono24Sample = TSoundSample<qint32, 1, 24>;
using TMono32Sample = TSoundSample<qint32, 1, 32>;
using TMono32floatSample = TSoundSample<float, 1, 32>;
using TStereo8SignedSample = TSoundSample<qint8, 2, 8>;
using TStereo8UnsignedSample = TSoundSample<quint8, 2, 8>;
using TStereo16Sample = TSoundSample<qint16, 2, 16>;
using TStereo24Sample = TSoundSample<qint32, 2, 24>;
using TStereo32Sample = TSoundSample<qint32, 2, 32>;
using TStereo32floatSample = TSoundSample<float, 2, 32>;

// The twelve sample types, in the order of the transforms' entries.
#define T_SOUND_SAMPLE_TYPES(X)                                                                    \
    X(TStereo32floatSample)                                                                        \
    X(TMono32floatSample)                                                                          \
    X(TStereo32Sample)                                                                             \
    X(TMono32Sample)                                                                               \
    X(TStereo24Sample)                                                                             \
    X(TMono24Sample)                                                                               \
    X(TStereo16Sample)                                                                             \
    X(TMono16Sample)                                                                               \
    X(TStereo8UnsignedSample)                                                                      \
    X(TStereo8SignedSample)                                                                        \
    X(TMono8UnsignedSample)                                                                        \
    X(TMono8SignedSample)
