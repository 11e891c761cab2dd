#pragma once

#include <cstdint>

// The integer hashes behind every particle-like effect: evaluated per frame
// from fixed seeds, so a frame always shows the same particles.

// The lowbias32 integer hash, in 32-bit wrap-around arithmetic.
constexpr std::uint32_t mixHash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// A value in [0, 1) that depends only on the seed.
constexpr double mixHashUnit(std::uint32_t x) {
    return static_cast<double>(mixHash32(x) & 0xFFFFFFu) * (1.0 / 16777216.0);
}
