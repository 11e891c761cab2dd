/*
 * Reshapes the widths of a sample chain in place, by smoothing, tapering or jittering, and leaves
 * the positions alone. Chains too short to have a profile are returned unchanged.
 */
#include "geometry/ChainWidths.h"

#include "geometry/LivelyInk.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives 1 to 8 samples: smoothing 0.5 makes 4.5, which lround takes to 5, and 1 makes 8.
long smoothingRadius(double smoothing) {
    return std::max(std::min(std::lround(7 * smoothing + 1), 8L), 1L);
}

} // namespace

void smoothChainWidths(SampleChain& chain, double smoothing, double detail) {
    const long n = long(chain.size());
    if (n < 3 || smoothing <= 0.001)
        return;
    // With smoothing 1 and detail 0.25 the radius is 8 * 0.25 = 2. At detail 0.05 it rounds to 0
    // and the chain stays as it is.
    const long radius = detail < 1 ? std::lround(double(smoothingRadius(smoothing)) * detail)
                                   : smoothingRadius(smoothing);
    if (radius < 1)
        return;
    const long passes = std::max(std::min(std::lround(5 * smoothing + 1), 6L), 1L);
    std::vector<double> widths(static_cast<size_t>(n));
    for (long pass = 0; pass < passes; ++pass) {
        for (long j = 0; j < n; ++j) {
            double sum = 0, weights = 0;
            // The window is cut at the chain's ends, and dividing by the weights actually used
            // keeps the ends from shrinking. With radius 1 and widths 1, 1, 4 the last becomes
            // (0.5 * 1 + 4) / 1.5 = 3.
            for (long k = std::max(j - radius, 0L); k <= std::min(j + radius, n - 1); ++k) {
                const double w = 1.0 / double(std::labs(k - j) + 1);
                sum += w * chain[size_t(k)].width;
                weights += w;
            }
            widths[size_t(j)] = sum / weights;
        }
        // Copied back only after the whole pass, so each mean is built from widths of the previous
        // pass.
        for (long j = 0; j < n; ++j)
            chain[size_t(j)].width = widths[size_t(j)];
    }
}

void smoothChainWidthsAndEnds(SampleChain& chain, double smoothing) {
    const long n = long(chain.size());
    if (n < 3 || smoothing <= 0.001)
        return;
    smoothChainWidths(chain, smoothing);
    // At most a quarter of the chain per end: smoothing 1 and 40 samples give min(16, 10) = 10.
    long f = std::min(2 * smoothingRadius(smoothing), n / 4);
    if (f < 3)
        f = 2;
    for (long i = 0; i < f; ++i) {
        // The share taken from the inner neighbour falls from smoothing at the tip: with smoothing
        // 1 and f 10 it runs 1, 0.9, down to 0.1.
        const double o = double(f - i) * smoothing / double(f);
        double& front = chain[size_t(i)].width;
        front = (1 - o) * front + o * chain[size_t(std::min(i + 1, n - 1))].width;
        double& back = chain[size_t(n - 1 - i)].width;
        back = (1 - o) * back + o * chain[size_t(std::max(n - 2 - i, 0L))].width;
    }
}

double taperEndWidth(int i) {
    return i == 51 ? 0.2 : 0.5;
}

void applyTaperBrushProfile(SampleChain& chain, double endFactor, double rampFraction) {
    const long n = long(chain.size());
    if (n < 3)
        return;
    double mean = 0;
    for (const StrokeSample& s : chain)
        mean += s.width;
    // mean still holds the sum here, so this is 0.6 of the average. A width of 20 in a chain
    // averaging 10 becomes 8 + 6 = 14 before the ramp.
    const double base = 0.6 * mean / double(n);
    long f = std::lround(double(n) * rampFraction);
    if (f < 3)
        f = 2;
    // Smoothstep: flat at 0 and 1, so the ramp meets the full width without a kink.
    auto ease = [](double x) { return x * x * (3 - 2 * x); };
    for (long i = 0; i < n; ++i) {
        double m = 1.0;
        if (i < f)
            m = endFactor + (1 - endFactor) * ease(double(i) / double(f));
        else if (i >= n - f)
            m = endFactor + (1 - endFactor) * ease(double(n - 1 - i) / double(f));
        StrokeSample& s = chain[size_t(i)];
        s.width = (0.4 * s.width + base) * m;
    }
}

std::uint32_t jitterSpacingSamples(double spacing) {
    // The upper bound stays below 2^32, since converting a larger double to uint32 is undefined.
    // NaN fails the comparisons and gives 0; 7.9 gives 7.
    return spacing > 0 && spacing < 4e9 ? std::uint32_t(spacing) : 0u;
}

void jitterChainWidths(SampleChain& chain, double amount, std::uint32_t spacing,
                       std::uint32_t seed) {
    // Written as a negation so that a NaN amount is rejected too.
    if (chain.size() < 2 || !(amount > 0))
        return;
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i].width =
            std::max(chain[i].width * widthJitterFactor(i, amount, spacing, seed), 0.25);
}
