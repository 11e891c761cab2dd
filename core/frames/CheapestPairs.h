#pragma once

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <vector>

// Greedy matching of the items of two lists, cheapest pair first: a pair is
// taken while both items are still free and accept(i, j, cost) holds. matchA
// and matchB (one entry per item, -1 when free) may hold pairs made beforehand
// and receive the partners' indexes. Equal costs go to the lower indexes first.
template <typename Cost, typename Accept>
void matchCheapestPairs(std::size_t countA, std::size_t countB, Cost&& cost, Accept&& accept,
                        std::vector<int>& matchA, std::vector<int>& matchB) {
    // Only items still free are costed: when most pairs are made beforehand
    // (by id), the work stays linear instead of growing with countA * countB.
    const auto freeItems = [](std::size_t count, const std::vector<int>& match) {
        std::vector<std::size_t> items;
        for (std::size_t i = 0; i < count; ++i) {
            if (match[i] == -1)
                items.push_back(i);
        }
        return items;
    };
    const std::vector<std::size_t> freeA = freeItems(countA, matchA);
    const std::vector<std::size_t> freeB = freeItems(countB, matchB);
    if (freeA.empty() || freeB.empty())
        return;
    struct Candidate {
        double cost;
        std::size_t i;
        std::size_t j;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(freeA.size() * freeB.size());
    for (const std::size_t i : freeA)
        for (const std::size_t j : freeB)
            candidates.push_back({cost(i, j), i, j});
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        return std::tie(x.cost, x.i, x.j) < std::tie(y.cost, y.i, y.j);
    });
    for (const Candidate& c : candidates) {
        if (matchA[c.i] != -1 || matchB[c.j] != -1 || !accept(c.i, c.j, c.cost))
            continue;
        matchA[c.i] = int(c.j);
        matchB[c.j] = int(c.i);
    }
}
