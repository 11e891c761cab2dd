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

// The 32-bit finaliser of the procedural random numbers (stamp jitter,
// texture noise, sculpt strength): spreads every input bit over the output.
constexpr std::uint32_t mix(std::uint32_t h) {
    h ^= h >> 13;
    h *= 1274126177u;
    h ^= h >> 16;
    return h;
}

} // namespace HashCombine
