#pragma once

#include <cstdint>

class StrokeBrushSettings;

// Width factor of the "Lively Ink" brush at sample index i: a smooth random
// walk around 1 with a new random key every `period` samples (at least 2).
double widthJitterFactor(std::uint64_t index, double amount, std::uint64_t period,
                         std::uint32_t seed);

// The width jitter settings' defaults: only "Lively Ink" (BrushId::LivelyInk) jitters.
double defaultWidthJitterAmount(int brushIndex);
double defaultWidthJitterSpacing(int brushIndex);

// A built-in brush's width jitter: its own setting, else the brush's default.
// Pack presets name only stamp and texture brushes, so this is the effective
// value the brush catalogue gives, without the catalogue.
double builtinWidthJitterAmount(const StrokeBrushSettings& brush);
double builtinWidthJitterSpacing(const StrokeBrushSettings& brush);
