// Edits of scene emitters and figure Energy effects made on the canvas: live
// while dragged, one undo step when committed.
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/frames/KeyLookup.h"

namespace {

// The id counts only for particle and light entries; an entry of another kind with the same number
// does not match.
bool isEmitterEntry(const SceneFx& fx, int emitterId) {
    return (fx.kind == SceneFx::Particles || fx.kind == SceneFx::Light) &&
           fx.particleEmitterId == emitterId;
}

// The first entry of that emitter in the key's stack; null when none.
SceneFx* emitterEntry(std::vector<SceneFx>& stack, int emitterId) {
    for (SceneFx& fx : stack)
        if (isEmitterEntry(fx, emitterId))
            return &fx;
    return nullptr;
}

} // namespace

// While playing, the edit belongs to the frame on screen rather than to the playhead.
int Director::emitterEditFrame() const {
    return playing || inPlayLoop ? displayedFrame : playhead;
}

// Walks back from the frame to the nearest key that holds the emitter, a key at the frame itself
// included. With keys at 0, 10 and 20 and frame 15, upper_bound gives 20, so 10 is tested first
// and then 0. Returns -1 when none holds it.
int Director::findFxKeyframeOwningParticle(int emitterId, int frame) const {
    const auto& keys = propKeyframes.sceneFxKeys;
    for (auto it = keys.upper_bound(frame); it != keys.begin();) {
        --it;
        for (const SceneFx& fx : it->second)
            if (isEmitterEntry(fx, emitterId))
                return it->first;
    }
    return -1;
}

// Writes straight into the stored key, without an undo step or a modified mark;
// applyParticleEmitterEdit does the recording.
void Director::previewParticleEmitterEdit(const SceneFx& updated) {
    if (editingClip || characterWorkspaceActive)
        return;
    const int owner = findFxKeyframeOwningParticle(updated.particleEmitterId, playhead);
    if (owner < 0)
        return;
    // The owner was found among the existing keys, so the [] access cannot add an empty one.
    SceneFx* entry =
        emitterEntry(propKeyframes.sceneFxKeys[owner], updated.particleEmitterId);
    if (!entry)
        return;
    *entry = updated;
    invalidateCaches();
    updateViewer(true);
}

void Director::applyParticleEmitterEdit(const SceneFx& updated) {
    if (editingClip || characterWorkspaceActive)
        return;
    const int owner = findFxKeyframeOwningParticle(updated.particleEmitterId, playhead);
    if (owner < 0)
        return;
    // The write has to happen inside the callback, since recordPropKeysAt reports whether it
    // changed anything. The canvas and the properties are refreshed either way.
    const bool changed = recordPropKeysAt(owner, [&] {
        if (SceneFx* entry =
                emitterEntry(propKeyframes.sceneFxKeys[owner], updated.particleEmitterId))
            *entry = updated;
    });
    if (changed) {
        invalidateCaches();
        markModified();
        if (viewer)
            viewer->invalidateOnionSkins();
    }
    updateViewer(false);
    updateProperties();
}

// The selection is the pair of stack index and first selected figure, so the same index on another
// figure counts as a change. Values below -1 become -1.
void Director::setSelectedFigureFx(int stackIndex) {
    const int index = std::max(stackIndex, -1);
    const int figureId = selectedFigureIds.empty() ? -1 : selectedFigureIds.front();
    if (index == selectedFigureFxIndex && figureId == selectedFigureFxFigureId)
        return;
    selectedFigureFxIndex = index;
    selectedFigureFxFigureId = figureId;
    emit selectedFigureFxChanged(index);
    updateViewer(false);
}

// Edits the first selected figure in the current key. Effects other than Energy, and indexes
// outside the figure's stack, are ignored.
void Director::applySegmentAuraCanvasEdit(int stackIndex, const FigureFx& updated, bool dragging) {
    if (updated.kind != FigureFx::Energy || selectedFigureIds.empty())
        return;
    Frame* key = keyAt(layers, currentLayer, currentKey);
    Figure* figure = key ? key->findFigure(selectedFigureIds.front()) : nullptr;
    if (!figure || stackIndex < 0 || stackIndex >= int(figure->fxStack.size()))
        return;
    if (figure->fxStack[std::size_t(stackIndex)] == updated)
        return;
    if (dragging) {
        figure->fxStack[std::size_t(stackIndex)] = updated;
        refreshWhileDragging();
        return;
    }
    // The write must stay between begin and commit, so that undo gets the key as it was before and
    // after.
    Undo::instance()->beginFrameEdit(*key, currentKey, currentLayer);
    figure->fxStack[std::size_t(stackIndex)] = updated;
    Undo::instance()->commitFrameEdit(*key);
    refreshAfterEdit(currentKey);
}
