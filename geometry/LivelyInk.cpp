/*
 * Computes a repeatable width wobble without keeping state: values hashed from the seed sit at
 * regular sample indices and are blended in between, so an index gives the same factor in any call
 * order.
 */
#include "geometry/LivelyInk.h"

#include "model/BrushId.h"
#include "model/StrokeBrushSettings.h"

namespace {

// Hashes the key's low 32 bits to u in 0..1, then maps it to 1 - amount..1 + amount, so 0.18 gives
// 0.82 to 1.18.
double keyValue(std::uint32_t seed, std::uint64_t key, double amount) {
    std::uint32_t h = (seed ^ std::uint32_t(key)) * 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    const double u = double(h & 0xFFFFu) / 65535.0;
    return 1.0 + (u - 0.5) * 2.0 * amount;
}

} // namespace

double widthJitterFactor(std::uint64_t index, double amount, std::uint64_t period,
                         std::uint32_t seed) {
    const std::uint64_t p = period < 3 ? 2 : period;
    const std::uint64_t k = index / p;
    const double j0 = keyValue(seed, k, amount);
    const double j1 = keyValue(seed, k + 1, amount);
    const double f = double(index % p) / double(p);
    // The blend is flat at both keys, so spans join without a kink; index 10 with period 8 has f =
    // 0.25 and weight 0.156.
    return j0 + (j1 - j0) * f * f * (3.0 - 2.0 * f);
}

double defaultWidthJitterAmount(int brushIndex) {
    return brushIndex == BrushId::LivelyInk ? 0.18 : 0.0;
}

double defaultWidthJitterSpacing(int) {
    return 8.0;
}

// A stored 0 counts as set and turns the jitter off.
double builtinWidthJitterAmount(const StrokeBrushSettings& brush) {
    return brush.isSet(BrushSetting::WidthJitterAmount)
               ? brush.storedValue(BrushSetting::WidthJitterAmount)
               : defaultWidthJitterAmount(brush.brushIndex);
}

double builtinWidthJitterSpacing(const StrokeBrushSettings& brush) {
    return brush.isSet(BrushSetting::WidthJitterSpacing)
               ? brush.storedValue(BrushSetting::WidthJitterSpacing)
               : defaultWidthJitterSpacing(brush.brushIndex);
}
