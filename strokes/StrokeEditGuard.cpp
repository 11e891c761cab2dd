/*
 * Keeps one guard and one split hook for the process; setters replace them, and queries check for
 * an empty function, whose call would throw.
 */
#include "strokes/StrokeEditGuard.h"

namespace {

// Built on first use, so installing it does not depend on static initialisation order.
std::function<bool()>& guardCallback() {
    static std::function<bool()> guard;
    return guard;
}

StrokeSplitHook& splitHook() {
    static StrokeSplitHook hook;
    return hook;
}

} // namespace

void setStrokeEditGuard(std::function<bool()> guard) {
    guardCallback() = std::move(guard);
}

bool strokeEditGuardActive() {
    const auto& guard = guardCallback();
    return guard && guard();
}

void setStrokeSplitHook(StrokeSplitHook hook) {
    splitHook() = std::move(hook);
}

bool strokeSplitHook(int figureId, int segmentId, int strokeIndex, int contourIndex, int pieceIndex,
                     double& t) {
    const auto& hook = splitHook();
    return hook && hook(figureId, segmentId, strokeIndex, contourIndex, pieceIndex, t);
}
