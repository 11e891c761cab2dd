/*
 * Finds the key in force at a frame and measures spans by searching the ordered key containers,
 * and copies or moves a layer through its fields alone.
 */
#include "model/Layer.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// upper_bound gives the first key past the frame, so the one before it is in force: with keys 0
// and 5, frame 4 finds key 0 and frame -1 finds none.
template <typename Map> auto atOrBefore(Map& map, int frame) -> decltype(&map.begin()->second) {
    auto it = map.upper_bound(frame);
    if (it == map.begin())
        return nullptr;
    return &std::prev(it)->second;
}

} // namespace

std::uint64_t newLayerUid() {
    // Atomic, so that a layer made off the main thread is safe too.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

Layer::Layer(const Layer& other)
    : QObject()
    , LayerFields(other) {}

// Being noexcept lets a growing std::vector of layers move them instead of copying their keys.
Layer::Layer(Layer&& other) noexcept
    : QObject()
    , LayerFields(std::move(other)) {}

Layer& Layer::operator=(const Layer& other) {
    if (this != &other)
        LayerFields::operator=(other);
    return *this;
}

Layer& Layer::operator=(Layer&& other) noexcept {
    if (this != &other)
        LayerFields::operator=(std::move(other));
    return *this;
}

Layer::~Layer() = default;

int Layer::tweenFrameCount(int key) const {
    const auto it = frames.find(key);
    if (it == frames.end())
        return 0;
    const auto next = std::next(it);
    // Keys 2 and 6 have 6 - 2 - 1 = 3 frames between them.
    return next == frames.end() ? 0 : std::max(next->first - key - 1, 0);
}

int Layer::length() const {
    return frames.empty() ? 0 : frames.rbegin()->first + 1;
}

Frame* Layer::frameAtOrBefore(int frame) {
    return atOrBefore(frames, frame);
}

const Frame* Layer::frameAtOrBefore(int frame) const {
    return atOrBefore(frames, frame);
}

const LayerFxKey* Layer::fxKeyAtOrBefore(int frame) const {
    return atOrBefore(fxKeys, frame);
}
