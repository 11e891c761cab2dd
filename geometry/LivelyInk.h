#pragma once

#include <cstdint>

// Width factor of the "Lively Ink" brush at sample index i: a smooth random
// walk around 1 with a new random key every `period` samples (at least 2).
double widthJitterFactor(std::uint64_t index, double amount, std::uint64_t period,
                         std::uint32_t seed);
