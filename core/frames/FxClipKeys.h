#pragma once

#include "model/FxClip.h"

#include <QString>

#include <set>
#include <vector>

// Keys of effect clips as the timeline's effect-clip rows address them.

// The index-th clip (from 0) of an effect kind, clips ordered by stack index
// and then id; null for a negative kind or index or too few clips.
const FxClip* findFxClipByKindAndIndex(const std::vector<FxClip>& clips, int kind, int index);

// The tween type of a property's key exactly at the frame; with an empty
// name the first property keyed there. -1 for a null clip or no key.
int fxPropertyKeyTweenType(const FxClip* clip, const QString& name, int frame);

// Writes the preset into a property's key at the frame, or with an empty
// name into every property's key there; true when a key changed.
bool setFxPropertyKeyTweenType(FxClip* clip, const QString& name, int frame, int preset);

// The frames of a property's keys, or with an empty name of every property's.
std::set<int> fxPropertyKeyFrames(const FxClip& clip, const QString& name);

// The index-th effect (from 0) of a kind in a stack, counting only effects of
// that kind in stack order; null for a negative kind or index.
template <typename Stack> auto nthFxOfKind(Stack& stack, int kind, int index) {
    decltype(&stack.front()) found = nullptr;
    if (kind < 0 || index < 0)
        return found;
    for (auto& fx : stack) {
        if (fx.kind == kind && index-- == 0)
            return &fx;
    }
    return found;
}
