#pragma once

#include <QHash>
#include <QString>

#include <cmath>
#include <cstdint>

// The hash steps that a key's morph weights key and the plain weights hash
// share, so equal weights give equal keys.
namespace MorphWeightKeys {

inline constexpr std::uint64_t KeySeed = 0x14650fb0739d0383ull;
inline constexpr std::uint64_t KeyPrime = 0x100000001b3ull;

inline std::uint64_t mixWeight(std::uint64_t h, const QString& name, std::int64_t thousandths) {
    h = (h ^ std::uint64_t(qHash(name, 0))) * KeyPrime;
    return (h ^ std::uint64_t(thousandths)) * KeyPrime;
}

inline std::int64_t thousandths(double weight) {
    return std::llround(weight * 1000.0);
}

} // namespace MorphWeightKeys
