#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Greedy matching of the items of two lists, cheapest pair first: a pair is
// taken while both items are still free and accept(i, j, cost) holds. matchA
// and matchB (one entry per item, -1 when free) may hold pairs made beforehand
// and receive the partners' indexes.
template <typename Cost, typename Accept>
void matchCheapestPairs(std::size_t countA, std::size_t countB, Cost&& cost, Accept&& accept,
                        std::vector<int>& matchA, std::vector<int>& matchB) {
    struct Candidate {
        double cost;
        std::size_t i;
        std::size_t j;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(countA * countB);
    for (std::size_t i = 0; i < countA; ++i)
        for (std::size_t j = 0; j < countB; ++j)
            candidates.push_back({cost(i, j), i, j});
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
    for (const Candidate& c : candidates) {
        if (matchA[c.i] != -1 || matchB[c.j] != -1 || !accept(c.i, c.j, c.cost))
            continue;
        matchA[c.i] = int(c.j);
        matchB[c.j] = int(c.i);
    }
}
