// Particle and light emitters: they stay in the scene-effect keys, each
// owned by the key that holds it.
#include "core/SceneNotices.h"
#include "fx/FxService.h"

#include "core/Hub.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"

#include <algorithm>
#include <iterator>

// Chooses the frames an edit applies to, most specific first: the selected effect key cell, then a
// selection of several frames, then the playhead. The result is never empty.
std::vector<int> FxService::fxEditFrames() const {
    const TimelineRowSelection& cell = m_hub.selection().timelineSelection;
    if (cell.kind == TimelineRowSelection::ScenePropertyKey &&
        cell.sceneRow == TimelineRowSelection::FxRow && cell.frame >= 0)
        return {cell.frame};
    // A selection of several frames edits each of them; otherwise the playhead.
    const std::vector<int>& selected = m_hub.selection().selectedFrames;
    // A single selected frame gives way to the playhead, and so does any selection while playback
    // is on a tween frame.
    if (selected.size() <= 1 || m_hub.playback().onTweenFrame)
        return {m_hub.playback().playhead};
    return selected;
}

// Reduces a proposed stack to what the key at this frame may hold. Filters pass through, while an
// emitter must be owned by the key or be the new one, and is kept once. With 3 owned and 5 new,
// proposed emitters 3, 4, 5, 3 become 3, 5. A negative newEmitterId means there is no new one.
std::vector<SceneFx> FxService::ownedEmitterStack(int frame, const std::vector<SceneFx>& proposed,
                                                  int newEmitterId) const {
    std::vector<int> owned = m_hub.timelineCells().emittersOwnedByFxKeyframe(frame);
    if (newEmitterId >= 0)
        owned.push_back(newEmitterId);
    std::vector<SceneFx> stack;
    std::vector<int> taken;
    for (const SceneFx& fx : proposed) {
        if (isEmitterFx(fx)) {
            const int id = fx.particleEmitterId;
            if (std::find(owned.begin(), owned.end(), id) == owned.end() ||
                std::find(taken.begin(), taken.end(), id) != taken.end())
                continue;
            taken.push_back(id);
        }
        stack.push_back(fx);
    }
    // Emitters the key already holds come back if the proposal left them out, so omitting one
    // doesn't delete it; removeEmitterEntry() is the way to do that.
    restoreOwnedEmitters(frame, stack);
    return stack;
}

// The stack must not be the key's own vector, because inserting into it would break the loop over
// the key's effects.
void FxService::restoreOwnedEmitters(int frame, std::vector<SceneFx>& stack) const {
    const auto key = m_hub.propKeyframes.sceneFxKeys.find(frame);
    if (key == m_hub.propKeyframes.sceneFxKeys.end())
        return;
    const auto lastEmitter = std::find_if(stack.rbegin(), stack.rend(), isEmitterFx);
    // The base of a reverse iterator is the position after its element, so for filter, emitter,
    // filter this is index 2. Without emitters, insertion starts at the front.
    auto at = lastEmitter == stack.rend() ? stack.begin() : lastEmitter.base();
    for (const SceneFx& fx : key->second) {
        // The position is renewed from insert(), which may move the storage; adding one keeps the
        // restored emitters in the key's order.
        if (isEmitterFx(fx) && !emitterEntry(stack, fx.particleEmitterId))
            at = stack.insert(at, fx) + 1;
    }
}

// Stores emitters alone, for scenes whose filters are held by clips. A key that would end up
// without emitters is removed instead of being stored empty.
void FxService::writeEmitterKey(int frame, const std::vector<SceneFx>& proposed, int newEmitterId) {
    std::vector<SceneFx> emitters;
    std::copy_if(proposed.begin(), proposed.end(), std::back_inserter(emitters), isEmitterFx);
    // This has to run before the key is overwritten, since it reads the key's current emitters to
    // restore them.
    std::vector<SceneFx> stack = ownedEmitterStack(frame, emitters, newEmitterId);
    std::erase_if(stack, [](const SceneFx& fx) { return !isEmitterFx(fx); });
    if (stack.empty())
        m_hub.propKeyframes.removeFxKey(frame);
    else
        m_hub.propKeyframes.sceneFxKeys[frame] = std::move(stack);
}

void FxService::sceneFxStackSet(std::vector<SceneFx> newStack) {
    if (sceneEditsBlocked())
        return;
    tellSceneFramesChanged();
    PropKeyframes& keys = m_hub.propKeyframes;
    const std::vector<int> frames = fxEditFrames();
    // Captured before clips and keys change, because the undo record needs the earlier state.
    const SceneFxState before = sceneFxState(frames);
    syncSceneFxClips(newStack, keys.sceneFxClips, keys.nextSceneFxClipId, true);
    stripClipEffectsFromFxKeys();
    syncSceneFxClipEnabled(keys.sceneFxClips, newStack);
    // With -1 no emitter counts as new, so each frame keeps only the emitters its own key owns,
    // even when several frames receive the same stack.
    for (const int frame : frames)
        writeEmitterKey(frame, newStack, -1);
    recordSceneFxEdit(before);
    m_hub.markModified();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

// Looks through every key, not just the edited frames, so the id can't clash with an emitter
// elsewhere. Ids 0 and 4 give 5, with the gap left unused; no emitters give 0.
int FxService::unusedEmitterId() const {
    int highest = -1;
    for (const auto& [frame, stack] : m_hub.propKeyframes.sceneFxKeys)
        for (const SceneFx& fx : stack)
            if (isEmitterFx(fx))
                highest = std::max(highest, fx.particleEmitterId);
    return highest + 1;
}

void FxService::addEmitterEntry(const SceneFx& entry) {
    PropKeyframes& keys = m_hub.propKeyframes;
    std::vector<int> targets;
    std::vector<PropKeyframeFrameSnapshot> before;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int frame : fxEditFrames()) {
        // A repeated frame would receive the entry twice and spoil its undo snapshot.
        if (std::find(targets.begin(), targets.end(), frame) != targets.end())
            continue;
        // The resolved state carries over the effects in force at this frame; emitters owned by
        // other keys are filtered out again when the key is written.
        std::vector<SceneFx> stack = m_hub.sceneKeys().getResolvedSceneState(frame).fxStack;
        stack.push_back(entry);
        targets.push_back(frame);
        before.push_back(keys.keysAt(frame));
        // With clips the key holds emitters only. Without them it has to hold the filters too, or
        // they would be missing from the new key.
        if (hasSceneFxClips(keys.sceneFxClips))
            writeEmitterKey(frame, stack, entry.particleEmitterId);
        else
            keys.sceneFxKeys[frame] = ownedEmitterStack(frame, stack, entry.particleEmitterId);
        after.push_back(keys.keysAt(frame));
    }
    if (!targets.empty())
        m_hub.sceneKeys().recordPropKeyEdit(targets, std::move(before), std::move(after));
}

void FxService::removeEmitterEntry(int emitterId) {
    PropKeyframes& keys = m_hub.propKeyframes;
    std::vector<int> owners;
    std::vector<PropKeyframeFrameSnapshot> before;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int frame : fxEditFrames()) {
        // The owning key may lie at another frame than the edited one, and several edited frames
        // can share it, so each owner is handled once.
        const int owner = findFxKeyframeOwningParticle(m_hub, emitterId, frame);
        if (owner < 0 || !keys.hasFxKey(owner) ||
            std::find(owners.begin(), owners.end(), owner) != owners.end())
            continue;
        owners.push_back(owner);
        before.push_back(keys.keysAt(owner));
        std::vector<SceneFx>& stack = keys.sceneFxKeys.at(owner);
        std::erase_if(stack, [emitterId](const SceneFx& fx) {
            return isEmitterFx(fx) && fx.particleEmitterId == emitterId;
        });
        // An emptied key is dropped altogether. The stack reference must not be used after this.
        if (stack.empty())
            keys.removeFxKey(owner);
        after.push_back(keys.keysAt(owner));
    }
    if (!owners.empty() && !m_hub.noUndo)
        Undo::instance()->addPropKeyframes(owners, std::move(before), std::move(after));
}

// Overwrites the entry in place for quick feedback, without an undo record or a modified mark.
// Only the key that owns the emitter at the playhead is touched, and no key is created if there is
// none.
void FxService::previewParticleEmitterEdit(SceneFx updated) {
    if (sceneEditsBlocked())
        return;
    const int owner =
        findFxKeyframeOwningParticle(m_hub, updated.particleEmitterId, m_hub.playback().playhead);
    auto& keys = m_hub.propKeyframes.sceneFxKeys;
    const auto key = keys.find(owner);
    SceneFx* entry =
        key == keys.end() ? nullptr : emitterEntry(key->second, updated.particleEmitterId);
    if (!entry)
        return;
    *entry = updated;
    tellSceneFramesChanged();
    m_hub.redrawCanvas();
}

// Replaces the emitter in the key that owns it at each edit frame. Where no key owns it, the key
// at that frame is created or extended to hold it.
void FxService::applyParticleEmitterEdit(SceneFx updated) {
    if (sceneEditsBlocked())
        return;
    tellSceneFramesChanged();
    PropKeyframes& keys = m_hub.propKeyframes;
    const int emitterId = updated.particleEmitterId;
    std::vector<int> targets;
    std::vector<PropKeyframeFrameSnapshot> before;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int frame : fxEditFrames()) {
        const int owner = findFxKeyframeOwningParticle(m_hub, emitterId, frame);
        // When frames 5 and 8 both find their emitter in the key at 3, both give target 3, and the
        // second is skipped below.
        const int target = owner >= 0 ? owner : frame;
        // Each key once, with the state from before the edit.
        if (std::find(targets.begin(), targets.end(), target) != targets.end())
            continue;
        std::vector<SceneFx> stack;
        if (owner >= 0) {
            stack = keys.sceneFxKeys.at(owner);
        } else {
            // Without clips a key also holds the filters, so the resolved ones are copied.
            // Resolved emitters are left out because they may belong to other keys.
            if (!hasSceneFxClips(keys.sceneFxClips)) {
                stack = m_hub.sceneKeys().getResolvedSceneState(frame).fxStack;
                std::erase_if(stack, isEmitterFx);
            }
            // The key's own emitters stay beside the new one.
            if (keys.hasFxKey(frame))
                for (const SceneFx& fx : keys.sceneFxKeys.at(frame))
                    if (isEmitterFx(fx) && fx.particleEmitterId != emitterId)
                        stack.push_back(fx);
        }
        if (SceneFx* entry = emitterEntry(stack, emitterId))
            *entry = updated;
        else
            stack.push_back(updated);
        PropKeyframeFrameSnapshot old = keys.keysAt(target);
        keys.sceneFxKeys[target] = std::move(stack);
        PropKeyframeFrameSnapshot now = keys.keysAt(target);
        // An edit that leaves the key equal to its old state gets no undo entry.
        if (now == old)
            continue;
        targets.push_back(target);
        before.push_back(std::move(old));
        after.push_back(std::move(now));
    }
    if (!targets.empty())
        m_hub.sceneKeys().recordPropKeyEdit(targets, std::move(before), std::move(after));
    m_hub.markModified(sceneFramesChange());
    if (!targets.empty())
        tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

// Moves the emitter's start and end frames directly in its key. No undo is recorded here, so that
// a drag can call this repeatedly; commitSceneEmitterTrimUndo() records the finished change.
void FxService::setSceneEmitterTrim(int emitterId, int ownerFrame, int inFrame, int outFrame,
                                    bool dragging) {
    if (emitterId < 0 || sceneEditsBlocked())
        return;
    inFrame = std::max(inFrame, 0);
    // A negative out frame passes through unchanged. Otherwise it can't precede the in frame: in
    // 12 with out 7 gives out 12.
    if (outFrame >= 0)
        outFrame = std::max(outFrame, inFrame);
    // A negative owner frame asks for a search, first from the playhead and then from the new in
    // frame.
    if (ownerFrame < 0) {
        ownerFrame = findFxKeyframeOwningParticle(m_hub, emitterId, m_hub.playback().playhead);
        if (ownerFrame < 0)
            ownerFrame = findFxKeyframeOwningParticle(m_hub, emitterId, inFrame);
    }
    auto& keys = m_hub.propKeyframes.sceneFxKeys;
    const auto key = keys.find(ownerFrame);
    SceneFx* entry = key == keys.end() ? nullptr : emitterEntry(key->second, emitterId);
    // Drag steps that leave both frames as they were return here and cause no refresh.
    if (!entry || (entry->particleStartFrame == inFrame && entry->particleEndFrame == outFrame))
        return;
    entry->particleStartFrame = inFrame;
    entry->particleEndFrame = outFrame;
    refreshAfterTrim(dragging);
}

// Expects the snapshot taken before the trim began, because the key itself already holds the new
// values.
void FxService::commitSceneEmitterTrimUndo(int ownerFrame, PropKeyframeFrameSnapshot oldSnap) {
    const PropKeyframes& keys = m_hub.propKeyframes;
    if (ownerFrame >= 0 && keys.hasFxKey(ownerFrame)) {
        PropKeyframeFrameSnapshot now = keys.keysAt(ownerFrame);
        // Comparing the scene effects keeps a drag that ends where it started out of the undo
        // history.
        if (now.sceneFx != oldSnap.sceneFx && !m_hub.noUndo)
            Undo::instance()->addPropKeyframes({ownerFrame}, {std::move(oldSnap)},
                                               {std::move(now)});
    }
    m_hub.redrawCanvasAndTimeline();
}

void FxService::cancelSceneEmitterTrim(int ownerFrame, const PropKeyframeFrameSnapshot& oldSnap) {
    if (ownerFrame < 0)
        return;
    // Restores the frame's whole snapshot rather than only the two trim values.
    m_hub.propKeyframes.setKeysAt(ownerFrame, oldSnap);
    refreshAfterTrim(false);
}
