/*
 * Keeps three process-wide callbacks, each in a function-local static that is created on first
 * use, so a setter also works during static initialisation.
 */
#include "geometry/StrokeEditGuard.h"

namespace {

std::function<bool()>& guardCallback() {
    static std::function<bool()> guard;
    return guard;
}

AnchorInsertHook& insertHook() {
    static AnchorInsertHook hook;
    return hook;
}

AnchorRemoveHook& removeHook() {
    static AnchorRemoveHook hook;
    return hook;
}

} // namespace

void setStrokeEditGuard(std::function<bool()> guard) {
    guardCallback() = std::move(guard);
}

bool strokeEditGuardActive() {
    const auto& guard = guardCallback();
    // The test for an empty function comes first, as calling an empty std::function throws
    // std::bad_function_call.
    return guard && guard();
}

void setAnchorInsertHook(AnchorInsertHook hook) {
    insertHook() = std::move(hook);
}

bool callAnchorInsertHook(int figureId, int segmentId, int strokeIndex, int contourIndex,
                          int pieceIndex, double& t) {
    const auto& hook = insertHook();
    return hook && hook(figureId, segmentId, strokeIndex, contourIndex, pieceIndex, t);
}

void setAnchorRemoveHook(AnchorRemoveHook hook) {
    removeHook() = std::move(hook);
}

bool callAnchorRemoveHook(int figureId, int segmentId, int strokeIndex, int contourIndex,
                          int joint) {
    const auto& hook = removeHook();
    // The default is the reverse of the insert hook's: without a hook a removal goes ahead, while
    // an insertion is refused.
    return !hook || hook(figureId, segmentId, strokeIndex, contourIndex, joint);
}
