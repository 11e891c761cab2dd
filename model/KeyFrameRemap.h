#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// Moves every key (anything with an int `frame`) to mapFrame(frame) and leaves
// the keys ascending by frame. Keys landing on one frame merge, the later one
// in the old order winning.
template <typename Key, typename MapFrame>
void remapKeyFrames(std::vector<Key>& keys, MapFrame mapFrame) {
    for (Key& key : keys)
        key.frame = mapFrame(key.frame);
    // Stable, so keys on one frame stay in their old order and the last wins.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.frame < b.frame; });
    auto kept = keys.begin();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const auto next = it + 1;
        if (next != keys.end() && next->frame == it->frame)
            continue;
        if (kept != it)
            *kept = std::move(*it);
        ++kept;
    }
    keys.erase(kept, keys.end());
}
