#include "strokes/StrokeEditGuard.h"

namespace {

std::function<bool()>& guardCallback() {
    static std::function<bool()> guard;
    return guard;
}

} // namespace

void setStrokeEditGuard(std::function<bool()> guard) {
    guardCallback() = std::move(guard);
}

bool strokeEditGuardActive() {
    const auto& guard = guardCallback();
    return guard && guard();
}
