/*
 * Looks up effect clips and reads or rewrites the tween types of their property keys. Both tween
 * functions and the frame listing pick their properties through one shared helper, so an empty
 * name means the same set for all three. Key lookups match a frame exactly and never interpolate.
 */
#include "core/frames/FxClipKeys.h"

#include <algorithm>

const FxClip* findFxClipByKindAndIndex(const std::vector<FxClip>& clips, int kind, int index) {
    if (kind < 0 || index < 0)
        return nullptr;
    std::vector<const FxClip*> ofKind;
    for (const FxClip& clip : clips) {
        if (clip.type == kind)
            ofKind.push_back(&clip);
    }
    // Ids break ties between equal stack indexes. Stack/id pairs 2/5, 0/9 and 0/4 sort to ids 4,
    // 9, 5, so index 1 gives id 9.
    std::sort(ofKind.begin(), ofKind.end(), [](const FxClip* a, const FxClip* b) {
        return a->stack != b->stack ? a->stack < b->stack : a->id < b->id;
    });
    return index < int(ofKind.size()) ? ofKind[std::size_t(index)] : nullptr;
}

namespace {

template <typename Property> auto keyAt(Property& property, int frame) {
    const auto found = std::find_if(property.keys.begin(), property.keys.end(),
                                    [frame](const FxPropertyKey& key) { return key.frame == frame; });
    return found == property.keys.end() ? nullptr : &*found;
}

// The named property, or every property for an empty name.
template <typename Clip> auto addressedProperties(Clip& clip, const QString& name) {
    // The element type follows the constness of the clip, so readers get const pointers and the
    // setter writable ones; front() is never evaluated, so a clip without properties is fine.
    std::vector<decltype(&clip.props.front())> found;
    for (auto& property : clip.props) {
        if (name.isEmpty() || property.id == name) {
            found.push_back(&property);
            if (!name.isEmpty())
                break;
        }
    }
    return found;
}

} // namespace

int fxPropertyKeyTweenType(const FxClip* clip, const QString& name, int frame) {
    if (!clip)
        return -1;
    for (const FxProperty* property : addressedProperties(*clip, name)) {
        if (const FxPropertyKey* key = keyAt(*property, frame))
            return key->tween;
    }
    return -1;
}

bool setFxPropertyKeyTweenType(FxClip* clip, const QString& name, int frame, int preset) {
    if (!clip)
        return false;
    bool changed = false;
    for (FxProperty* property : addressedProperties(*clip, name)) {
        FxPropertyKey* key = keyAt(*property, frame);
        // A key that already has the preset does not count as a change.
        if (key && key->tween != preset) {
            key->tween = preset;
            changed = true;
        }
    }
    return changed;
}

std::set<int> fxPropertyKeyFrames(const FxClip& clip, const QString& name) {
    std::set<int> frames;
    for (const FxProperty* property : addressedProperties(clip, name)) {
        for (const FxPropertyKey& key : property->keys)
            frames.insert(key.frame);
    }
    return frames;
}
