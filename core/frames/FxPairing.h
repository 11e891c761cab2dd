#pragma once

#include <cstddef>
#include <map>
#include <vector>

// Pairs each effect of `stack` with the effect of `partners` of its kind at
// the same place among that kind (the first blur with the first blur, ...)
// and calls mix(effect, partner) on each pair; an effect without a partner
// stays as it is. Figure and scene effect stacks pair alike.
template <typename Fx, typename Mix>
void mixPairedByKind(std::vector<Fx>& stack, const std::vector<Fx>& partners, Mix mix) {
    std::map<int, std::vector<std::size_t>> partnersByKind;
    for (std::size_t i = 0; i < partners.size(); ++i)
        partnersByKind[partners[i].kind].push_back(i);
    std::map<int, std::size_t> seen;
    for (Fx& fx : stack) {
        const std::size_t occurrence = seen[fx.kind]++;
        const std::vector<std::size_t>& sameKind = partnersByKind[fx.kind];
        if (occurrence < sameKind.size())
            mix(fx, partners[sameKind[occurrence]]);
    }
}
