#include "core/frames/CheapestPairs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Items at positions on a line, a pair costing its distance; pairs costing
// more than limit are refused. preMatchedA holds pairs made beforehand (-1 free).
std::vector<int> matchedPartners(const std::vector<double>& a, const std::vector<double>& b,
                                 double limit, std::vector<int> preMatchedA) {
    std::vector<int> matchA = std::move(preMatchedA);
    std::vector<int> matchB(b.size(), -1);
    for (std::size_t i = 0; i < matchA.size(); ++i) {
        if (matchA[i] >= 0)
            matchB[std::size_t(matchA[i])] = int(i);
    }
    matchCheapestPairs(
        a.size(), b.size(), [&](std::size_t i, std::size_t j) { return std::abs(a[i] - b[j]); },
        [&](std::size_t, std::size_t, double cost) { return cost <= limit; }, matchA, matchB);
    for (std::size_t i = 0; i < matchA.size(); ++i) {
        if (matchA[i] >= 0) {
            EXPECT_EQ(matchB[std::size_t(matchA[i])], int(i));
        }
    }
    return matchA;
}

TEST(CheapestPairs, TakesTheCheapestFreePairsFirstWithinTheLimit) {
    EXPECT_EQ(matchedPartners({0, 10}, {9, 1}, 100, {-1, -1}), (std::vector<int>{1, 0}));
    // Greedy, not optimal: the cheapest pair (10, 9) is taken first.
    EXPECT_EQ(matchedPartners({0, 10}, {9, 30}, 100, {-1, -1}), (std::vector<int>{1, 0}));
    EXPECT_EQ(matchedPartners({0, 50}, {2, 70}, 5, {-1, -1}), (std::vector<int>{0, -1}))
        << "a pair beyond the limit stays free";
    EXPECT_EQ(matchedPartners({5}, {0, 4, 20}, 100, {-1}), (std::vector<int>{1}));
    EXPECT_EQ(matchedPartners({0, 10}, {1, 11}, 100, {1, -1}), (std::vector<int>{1, 0}))
        << "pairs made beforehand stay";
    EXPECT_EQ(matchedPartners({0, 1}, {}, 100, {-1, -1}), (std::vector<int>{-1, -1}));
}

TEST(CheapestPairs, EqualCostsGoToTheLowerIndexesFirst) {
    // Enough equal candidates that an unstable sort would shuffle them.
    const std::vector<double> same(6, 0.0);
    EXPECT_EQ(matchedPartners(same, same, 100, std::vector<int>(6, -1)),
              (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(matchedPartners(same, same, 100, {-1, 0, -1, -1, 5, -1}),
              (std::vector<int>{1, 0, 2, 3, 5, 4}))
        << "the free items pair among themselves in the same order";
}

} // namespace
