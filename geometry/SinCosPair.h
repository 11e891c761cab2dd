#pragma once

#include <cmath>
#include <cstdint>

// The sine and cosine of two angles at once, kept in registers. The
// in-between turns both handles of every cubic by a lerped angle; the
// library's sincos, one call per angle handing its results back through
// memory, and the stall reloading them took a third of its time.
//
// Each lane is within two units in the last place of std::sin and std::cos
// for |angle| up to `reducedRange`; larger and non-finite angles take the
// library's functions.
namespace SinCosPair {

using Pair = double __attribute__((vector_size(16)));

struct Result {
    Pair sin;
    Pair cos;
};

inline constexpr double reducedRange = 1.0e5;

// The kernel on lanes of any width: V holds doubles, Bits as many 64-bit
// integers. Every lane takes the same steps, so it gives the same bits
// however many lanes run beside it.
template <typename V, typename Bits>
[[gnu::always_inline]] inline void reducedSinCos(V angle, V& sine, V& cosine) {
    // angle = n * pi/2 + r with |r| <= pi/4. Adding 1.5 * 2^52 rounds to the
    // nearest integer, whose low bits the sum's low bits then hold. pi/2 is
    // split in two heads of 33 bits, whose products with n are exact in
    // range (each subtraction of one is exact or loses only a rounding of
    // what remains), and the rest: r keeps its relative precision even
    // next to a multiple of pi/2, where the sine or cosine nears zero.
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double halfPiHead = 1.57079632673412561417e+00;
    constexpr double halfPiMiddle = 6.07710050630396597660e-11;
    constexpr double halfPiTail = 2.02226624879595063154e-21;
    constexpr double shifter = 0x1.8p52;
    const V shifted = angle * twoOverPi + shifter;
    const V n = shifted - shifter;
    const Bits quadrant = Bits(shifted) & 3;
    const V r = ((angle - n * halfPiHead) - n * halfPiMiddle) - n * halfPiTail;

    // Minimax polynomials on [-pi/4, pi/4] (those of the classic fdlibm
    // kernels), each under one unit in the last place, summed in pairs of
    // terms (Estrin's scheme): the chain of dependent steps is half as long
    // as Horner's.
    const V z = r * r;
    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V sinSeries = (-1.66666666666666324348e-01 + z * 8.33333333332248946124e-03) +
                        z2 * (-1.98412698298579493134e-04 + z * 2.75573137070700676789e-06) +
                        z4 * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10);
    const V sinR = r + z * r * sinSeries;
    const V cosSeries = (4.16666666666666019037e-02 + z * -1.38888888888741095749e-03) +
                        z2 * (2.48015872894767294178e-05 + z * -2.75573143513906633035e-07) +
                        z4 * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11);
    const V halfZ = 0.5 * z;
    const V w = 1.0 - halfZ;
    const V cosR = w + (((1.0 - w) - halfZ) + z2 * cosSeries);

    // Quarter turns: odd ones swap sine and cosine, and each function is
    // negative in its two quadrants.
    const Bits swap = 0 - (quadrant & 1);
    const Bits sinBits = (Bits(cosR) & swap) | (Bits(sinR) & ~swap);
    const Bits cosBits = (Bits(sinR) & swap) | (Bits(cosR) & ~swap);
    const Bits sinSign = (quadrant & 2) << 62;
    const Bits cosSign = ((quadrant + 1) & 2) << 62;
    sine = V(sinBits ^ sinSign);
    cosine = V(cosBits ^ cosSign);
}

inline bool inReducedRange(Pair angle) {
    return std::abs(angle[0]) <= reducedRange && std::abs(angle[1]) <= reducedRange;
}

inline Result of(Pair angle) {
    if (!inReducedRange(angle))
        return {Pair{std::sin(angle[0]), std::sin(angle[1])},
                Pair{std::cos(angle[0]), std::cos(angle[1])}};
    Result result;
    reducedSinCos<Pair, std::uint64_t __attribute__((vector_size(16)))>(angle, result.sin,
                                                                        result.cos);
    return result;
}

// Two pairs at once, each lane as `of` gives it. The two run side by side
// in one stretch of code, so that neither waits on the other's chain of
// steps; a pair out of range sends both through `of`.
[[gnu::always_inline]] inline void of(Pair first, Pair second, Result& firstResult,
                                      Result& secondResult) {
    if (!(inReducedRange(first) && inReducedRange(second))) {
        firstResult = of(first);
        secondResult = of(second);
        return;
    }
    // Four lanes: one vector register with AVX, two side by side without.
    using Quad = double __attribute__((vector_size(32)));
    Quad sine;
    Quad cosine;
    reducedSinCos<Quad, std::uint64_t __attribute__((vector_size(32)))>(
        Quad{first[0], first[1], second[0], second[1]}, sine, cosine);
    firstResult = {Pair{sine[0], sine[1]}, Pair{cosine[0], cosine[1]}};
    secondResult = {Pair{sine[2], sine[3]}, Pair{cosine[2], cosine[3]}};
}

} // namespace SinCosPair
