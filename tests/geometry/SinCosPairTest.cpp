#include "geometry/SinCosPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Units in the last place between two doubles of the same sign, or the
// distance in units of the smallest normal's ulp across zero.
double ulpsApart(double x, double y) {
    if (x == y)
        return 0.0;
    const double larger = std::max(std::abs(x), std::abs(y));
    const double ulp = std::nextafter(larger, std::numeric_limits<double>::infinity()) - larger;
    return std::abs(x - y) / ulp;
}

} // namespace

// Where the sine or cosine nears zero, next to every multiple of pi/4 (where
// the quarter turn taken changes), tiny angles and the ends of the reduced
// range, and a spread of others: within two units in the last place of the
// library's, each lane apart.
TEST(SinCosPair, StaysWithinTwoUlpsOfTheLibrary) {
    std::vector<double> angles = {
        0.0, -0.0, 5e-324, 1e-300, 1e-8, 0.5, SinCosPair::reducedRange, -SinCosPair::reducedRange};
    for (int k = -400; k <= 400; ++k) {
        const double m = k * std::numbers::pi / 4.0;
        for (const double angle : {m, std::nextafter(m, 1e9), std::nextafter(m, -1e9), m + 1e-12})
            angles.push_back(angle);
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> turn(-10.0, 10.0);
    std::uniform_real_distribution<double> far(-SinCosPair::reducedRange, SinCosPair::reducedRange);
    for (int i = 0; i < 20000; ++i) {
        angles.push_back(turn(random));
        angles.push_back(far(random));
    }
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const double a = angles[i];
        const double b = -angles[(i * 7919) % angles.size()];
        const SinCosPair::Result r = SinCosPair::of(SinCosPair::Pair{a, b});
        for (const auto& [got, want] :
             {std::pair(r.sin[0], std::sin(a)), std::pair(r.cos[0], std::cos(a)),
              std::pair(r.sin[1], std::sin(b)), std::pair(r.cos[1], std::cos(b))}) {
            ASSERT_LE(ulpsApart(got, want), 2.0) << "angles " << a << ", " << b;
        }
    }
}

// Past the reduced range, and for angles that are not numbers, each lane is
// the library's.
TEST(SinCosPair, LeavesFarAndNonFiniteAnglesToTheLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{2.0e5, 0.3}, {-1.0e300, 1.0}, {std::nan(""), 0.25}, {inf, -inf}};
    for (const auto& [a, b] : cases) {
        const SinCosPair::Result r = SinCosPair::of(SinCosPair::Pair{a, b});
        const auto same = [](double got, double want) {
            return std::isnan(want) ? std::isnan(got) : got == want;
        };
        EXPECT_TRUE(same(r.sin[0], std::sin(a)) && same(r.cos[0], std::cos(a))) << a;
        EXPECT_TRUE(same(r.sin[1], std::sin(b)) && same(r.cos[1], std::cos(b))) << b;
    }
}

namespace {

SinCosPair::Result twoAtOnce(SinCosPair::Pair first, SinCosPair::Pair second, bool firstOfTwo) {
    SinCosPair::Result results[2];
    SinCosPair::of(first, second, results[0], results[1]);
    return results[firstOfTwo ? 0 : 1];
}

// The same with AVX's four lanes in one register, as the in-between runs it.
__attribute__((target("avx"))) SinCosPair::Result
twoAtOnceWide(SinCosPair::Pair first, SinCosPair::Pair second, bool firstOfTwo) {
    SinCosPair::Result results[2];
    SinCosPair::of(first, second, results[0], results[1]);
    return results[firstOfTwo ? 0 : 1];
}

bool sameBits(SinCosPair::Pair got, SinCosPair::Pair want) {
    return std::memcmp(&got, &want, sizeof got) == 0;
}

} // namespace

// Two pairs taken at once give each pair the very bits it gets alone, with
// or without AVX: in range, next to quarter turns, and where one pair leaves
// the reduced range (or is not a number) and both go to the library.
TEST(SinCosPair, TwoPairsAtOnceGiveEachItsOwnBits) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const SinCosPair::Pair cases[][2] = {
        {{0.3, -2.5}, {1.0e-8, 3.0}},
        {{-0.0, std::numbers::pi / 2.0}, {std::numbers::pi, -std::numbers::pi / 4.0}},
        {{SinCosPair::reducedRange, -7.25}, {0.5, -SinCosPair::reducedRange}},
        {{2.0e5, 0.3}, {0.7, -1.1}},
        {{0.7, -1.1}, {-1.0e300, 0.25}},
        {{inf, 1.3}, {0.2, 2.9}},
        {{0.7, -1.1}, {nan, 0.25}},
    };
    const bool avx = __builtin_cpu_supports("avx");
    for (const auto& [first, second] : cases) {
        for (const bool firstOfTwo : {true, false}) {
            const SinCosPair::Result alone = SinCosPair::of(firstOfTwo ? first : second);
            for (const bool wide : {false, true}) {
                if (wide && !avx)
                    continue;
                const SinCosPair::Result both = wide ? twoAtOnceWide(first, second, firstOfTwo)
                                                     : twoAtOnce(first, second, firstOfTwo);
                EXPECT_TRUE(sameBits(both.sin, alone.sin) && sameBits(both.cos, alone.cos))
                    << (firstOfTwo ? first[0] : second[0]) << (wide ? " with AVX" : "");
            }
        }
    }
}
