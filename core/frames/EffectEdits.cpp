// Edits of scene emitters and figure Energy effects made on the canvas: live
// while dragged, one undo step when committed.
#include "core/frames/EffectEdits.h"

#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>

namespace {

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

// One Director shows the scene: its selected figure effect.
SelectedFigureFx selectedEffect;

} // namespace

int emitterEditFrame(const Director& director) {
    return director.playback().playing || director.playback().inPlayLoop
               ? director.playback().displayedFrame
               : director.playback().playhead;
}

int findFxKeyframeOwningParticle(const Director& director, int emitterId, int frame) {
    const auto& keys = director.propKeyframes.sceneFxKeys;
    for (auto it = keys.upper_bound(frame); it != keys.begin();) {
        --it;
        for (const SceneFx& fx : it->second)
            if (isEmitterEntry(fx, emitterId))
                return it->first;
    }
    return -1;
}

namespace {

// The key that holds the emitter at the playhead; -1 while a clip or a
// character is edited, or when no key holds it.
int editedEmitterOwner(const Director& director, int emitterId) {
    if (director.clips().editingClip || director.clips().characterWorkspaceActive)
        return -1;
    return findFxKeyframeOwningParticle(director, emitterId, director.playback().playhead);
}

} // namespace

void previewParticleEmitterEdit(Director& director, const SceneFx& updated) {
    const int owner = editedEmitterOwner(director, updated.particleEmitterId);
    if (owner < 0)
        return;
    SceneFx* entry =
        emitterEntry(director.propKeyframes.sceneFxKeys[owner], updated.particleEmitterId);
    if (!entry)
        return;
    *entry = updated;
    director.frames().invalidateCaches();
    director.updateViewer(true);
}

void applyParticleEmitterEdit(Director& director, const SceneFx& updated) {
    if (director.clips().editingClip || director.clips().characterWorkspaceActive)
        return;
    // A selection of several frames edits the key owning the emitter at each
    // of them; otherwise the key at the playhead.
    const std::vector<int> frames = director.selection().selectedFrames.size() > 1
                                        ? director.selection().selectedFrames
                                        : std::vector<int>{director.playback().playhead};
    std::vector<int> owners;
    for (const int frame : frames) {
        const int owner = findFxKeyframeOwningParticle(director, updated.particleEmitterId, frame);
        if (owner >= 0 && std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    }
    std::vector<int> changed;
    std::vector<PropKeyframeFrameSnapshot> before;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int owner : owners) {
        PropKeyframeFrameSnapshot old = director.propKeyframes.keysAt(owner);
        if (SceneFx* entry =
                emitterEntry(director.propKeyframes.sceneFxKeys[owner], updated.particleEmitterId))
            *entry = updated;
        PropKeyframeFrameSnapshot now = director.propKeyframes.keysAt(owner);
        if (now == old)
            continue;
        changed.push_back(owner);
        before.push_back(std::move(old));
        after.push_back(std::move(now));
    }
    if (!changed.empty()) {
        if (!director.noUndo)
            Undo::instance()->addPropKeyframes(changed, std::move(before), std::move(after));
        director.frames().invalidateCaches();
        director.markModified();
        if (director.viewer)
            director.viewer->invalidateOnionSkins();
    }
    director.updateViewer(false);
    director.updateProperties();
}

SelectedFigureFx selectedFigureFx(const Director&) {
    return selectedEffect;
}

void setSelectedFigureFx(Director& director, int stackIndex) {
    const int index = std::max(stackIndex, -1);
    const int figureId = director.selection().selectedFigureIds.empty()
                             ? -1
                             : director.selection().selectedFigureIds.front();
    if (index == selectedEffect.stackIndex && figureId == selectedEffect.figureId)
        return;
    selectedEffect = {index, figureId};
    emit director.selectedFigureFxChanged(index);
    director.updateViewer(false);
}

void applySegmentAuraCanvasEdit(Director& director, int stackIndex, const FigureFx& updated,
                                bool dragging) {
    if (updated.kind != FigureFx::Energy || director.selection().selectedFigureIds.empty())
        return;
    Frame* key = keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    Figure* figure =
        key ? key->findFigure(director.selection().selectedFigureIds.front()) : nullptr;
    if (!figure || stackIndex < 0 || stackIndex >= int(figure->fxStack.size()))
        return;
    FigureFx& target = figure->fxStack[std::size_t(stackIndex)];
    if (target == updated)
        return;
    if (dragging) {
        target = updated;
        director.refreshWhileDragging();
        return;
    }
    Undo::instance()->beginFrameEdit(*key, director.playback().currentKey, director.currentLayer);
    target = updated;
    Undo::instance()->commitFrameEdit(*key);
    director.refreshAfterEdit(director.playback().currentKey);
}
