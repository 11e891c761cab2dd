// Lookups of scene emitters, and the figure Energy effect edited on the
// canvas: live while dragged, one undo step when committed.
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

} // namespace

SceneFx* emitterEntry(std::vector<SceneFx>& stack, int emitterId) {
    for (SceneFx& fx : stack)
        if (isEmitterEntry(fx, emitterId))
            return &fx;
    return nullptr;
}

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
