#include "model/Layer.h"

namespace {

template <typename Map> auto atOrBefore(Map& map, int frame) -> decltype(&map.begin()->second) {
    auto it = map.upper_bound(frame);
    if (it == map.begin())
        return nullptr;
    return &std::prev(it)->second;
}

} // namespace

Layer::Layer(const Layer& other)
    : QObject()
    , LayerFields(other) {}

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

Frame* Layer::frameAtOrBefore(int frame) {
    return atOrBefore(frames, frame);
}

const Frame* Layer::frameAtOrBefore(int frame) const {
    return atOrBefore(frames, frame);
}

const LayerFxKey* Layer::fxKeyAtOrBefore(int frame) const {
    return atOrBefore(fxKeys, frame);
}
