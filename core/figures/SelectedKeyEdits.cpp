/*
 * Runs an edit over the selected frames of a Director's current layer and records the keys it
 * changed as one undo step, refreshing the display afterwards. Selected frames that are not keys
 * are skipped.
 */
#include "core/figures/SelectedKeyEdits.h"

#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"

bool editSelectedKeys(Director& director, const std::function<bool(Frame& key)>& edit,
                      const std::function<void()>& beforeRefresh) {
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : director.selection().selectedFrames) {
        Frame* key = keyAt(director.layers, director.currentLayer, k);
        if (!key)
            continue;
        // Taken before the edit, which writes into the layer's frame directly.
        Frame copy = *key;
        if (!edit(*key))
            continue;
        director.updateThumbnail(k);
        keys.push_back(k);
        before.push_back(std::move(copy));
        after.push_back(*key);
    }
    if (keys.empty())
        return false;
    // The three lists are moved away here, so the steps below must not read them.
    Undo::instance()->addFrames(std::move(keys), std::move(before), std::move(after));
    if (beforeRefresh)
        beforeRefresh();
    // The onion skins show the other selected keys.
    if (director.selection().selectedFrames.size() >= 2 && director.viewer)
        director.viewer->invalidateOnionSkins();
    director.updateViewer(false);
    director.updateProperties();
    director.markModified();
    return true;
}
