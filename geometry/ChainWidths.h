#pragma once

#include "model/StrokeSample.h"

#include <cstdint>

// Width profiles applied to sample chains before they are outlined.

// Smooths the widths with a weighted running mean (radius and passes grow
// with smoothing, 0..1; nothing below 0.001 or for fewer than 3 samples).
// Positions stay. Samples spaced 1/detail times farther apart than at full
// detail take a radius that many times fewer samples wide (none below one).
void smoothChainWidths(SampleChain& chain, double smoothing, double detail = 1.0);

// smoothChainWidths, then the ends blended toward their neighbours.
void smoothChainWidthsAndEnds(SampleChain& chain, double smoothing);

// Fraction of the width the taper brushes keep at the stroke's ends.
double taperEndWidth(int brushIndex);

// The taper brushes' profile: widths pulled toward the chain's mean and ramped
// smoothly from endFactor times that value at both ends to the full value over
// rampFraction of the samples.
void applyTaperBrushProfile(SampleChain& chain, double endFactor, double rampFraction);

// A jitter spacing as a whole count of samples (truncated; 0 for a negative or
// unusable value).
std::uint32_t jitterSpacingSamples(double spacing);

// The width jitter of the jitter brush: deterministic blocks of spacing samples
// (2 below 3) eased into each other; no width falls below 0.25.
void jitterChainWidths(SampleChain& chain, double amount, std::uint32_t spacing,
                       std::uint32_t seed);
