#include "model/EmitterKeys.h"

#include <algorithm>

namespace {

std::pair<double, double> valuesOf(const EmitterSizeKey& key) {
    return {key.a, key.b};
}
std::pair<double, double> valuesOf(const EmitterAreaKey& key) {
    return {key.width, key.height};
}
void assign(EmitterSizeKey& key, double a, double b) {
    key.a = a;
    key.b = b;
}
void assign(EmitterAreaKey& key, double a, double b) {
    key.width = a;
    key.height = b;
}

template <typename Key>
std::pair<double, double> pairAt(const std::vector<Key>& keys, double x,
                                 std::pair<double, double> fallback) {
    if (keys.empty())
        return fallback;
    if (x <= keys.front().frame)
        return valuesOf(keys.front());
    if (x >= keys.back().frame)
        return valuesOf(keys.back());
    std::size_t i = 1;
    while (i < keys.size() && keys[i].frame < x)
        ++i;
    const Key& before = keys[i - 1];
    const Key& after = keys[i];
    const int span = after.frame - before.frame;
    const double t = span > 0 ? (x - before.frame) / span : 1.0;
    const auto [a0, b0] = valuesOf(before);
    const auto [a1, b1] = valuesOf(after);
    return {a0 + (a1 - a0) * t, b0 + (b1 - b0) * t};
}

template <typename Key>
int indexOf(const std::vector<Key>& keys, int frame) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].frame == frame)
            return int(i);
    return -1;
}

template <typename Key>
void setPair(std::vector<Key>& keys, int frame, double a, double b) {
    if (const int i = indexOf(keys, frame); i >= 0) {
        assign(keys[std::size_t(i)], a, b);
        return;
    }
    Key key;
    key.frame = frame;
    assign(key, a, b);
    keys.push_back(key);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& l, const Key& r) { return l.frame < r.frame; });
}

} // namespace

std::pair<double, double> emitterPairKeysAt(const std::vector<EmitterSizeKey>& keys, double frame,
                                            std::pair<double, double> fallback) {
    return pairAt(keys, frame, fallback);
}

std::pair<double, double> emitterPairKeysAt(const std::vector<EmitterAreaKey>& keys, double frame,
                                            std::pair<double, double> fallback) {
    return pairAt(keys, frame, fallback);
}

int emitterMotionKeyIndex(const std::vector<EmitterMotionKey>& keys, int frame) {
    return indexOf(keys, frame);
}

int emitterPairKeyIndex(const std::vector<EmitterSizeKey>& keys, int frame) {
    return indexOf(keys, frame);
}

int emitterPairKeyIndex(const std::vector<EmitterAreaKey>& keys, int frame) {
    return indexOf(keys, frame);
}

void setEmitterMotionKey(std::vector<EmitterMotionKey>& keys, int frame, double x, double y,
                         double x2, double y2) {
    if (const int i = indexOf(keys, frame); i >= 0) {
        keys[std::size_t(i)] = {frame, x, y, x2, y2};
        return;
    }
    keys.push_back({frame, x, y, x2, y2});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& l, const auto& r) { return l.frame < r.frame; });
}

void setEmitterPairKey(std::vector<EmitterSizeKey>& keys, int frame, double a, double b) {
    setPair(keys, frame, a, b);
}

void setEmitterPairKey(std::vector<EmitterAreaKey>& keys, int frame, double width, double height) {
    setPair(keys, frame, width, height);
}
