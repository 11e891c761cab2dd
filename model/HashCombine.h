#pragma once

#include <bit>
#include <cstdint>

// The 64-bit hash_combine of the render-cache keys and validity hashes: values
// enter as integers (sign-extended), the raw bits of doubles, or 0/1 for flags.
// Keys live in memory only and are never stored.
namespace HashCombine {

inline constexpr std::uint64_t kSeed = 0x14650fb0739d0383ULL;

inline void add(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

inline void add(std::uint64_t& h, double v) {
    add(h, std::bit_cast<std::uint64_t>(v));
}

inline void add(std::uint64_t& h, int v) {
    add(h, std::uint64_t(std::int64_t(v)));
}

inline void add(std::uint64_t& h, bool v) {
    add(h, std::uint64_t(v ? 1 : 0));
}

// Long runs of values (the points of a stroke's cubics) on four chains folded
// into one at the end: each add waits on the one before it in its chain, and
// four chains run side by side.
class Lanes {
public:
    void add(double a, double b, double c, double d) {
        HashCombine::add(m_lanes[0], a);
        HashCombine::add(m_lanes[1], b);
        HashCombine::add(m_lanes[2], c);
        HashCombine::add(m_lanes[3], d);
    }
    void foldInto(std::uint64_t& h) const {
        for (std::uint64_t lane : m_lanes)
            HashCombine::add(h, lane);
    }

private:
    std::uint64_t m_lanes[4] = {kSeed, kSeed + 1, kSeed + 2, kSeed + 3};
};

// The 32-bit finaliser of the procedural random numbers (stamp jitter,
// texture noise, sculpt strength): spreads every input bit over the output.
constexpr std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    return h;
}

} // namespace HashCombine
