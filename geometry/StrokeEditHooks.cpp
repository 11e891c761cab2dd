/*
 * Stores the guard and the insert hook in function-local statics, which the setters overwrite and
 * the query functions call if set.
 */
#include "geometry/StrokeEditHooks.h"

#include <utility>

namespace {

StrokeEditGuard& guardSlot() {
    static StrokeEditGuard guard;
    return guard;
}

GuardedAnchorInsertHook& anchorHookSlot() {
    static GuardedAnchorInsertHook hook;
    return hook;
}

} // namespace

void setStrokeEditGuard(StrokeEditGuard guard) {
    guardSlot() = std::move(guard);
}

bool strokeEditGuardActive() {
    const StrokeEditGuard& guard = guardSlot();
    return guard && guard();
}

void setGuardedAnchorInsertHook(GuardedAnchorInsertHook hook) {
    anchorHookSlot() = std::move(hook);
}

bool guardedAnchorInsertAllowed(int figureId, int segmentId, int strokeIndex, int contourIndex,
                                int cubicIndex, double& t) {
    const GuardedAnchorInsertHook& hook = anchorHookSlot();
    // The hook gets the caller's own t by reference, so a change to it reaches the caller whatever
    // the answer is.
    return hook && hook(figureId, segmentId, strokeIndex, contourIndex, cubicIndex, t);
}
