// The effect service is made here: the stacks at the playhead, their property
// tracks, and the stack, key and emitter edits with their undo steps.
#include "fx/FxService.h"

#include "core/Director.h"
#include "core/FxPropertyCatalog.h"
#include "core/PropertiesView.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/FxPropertyEval.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"

#include <algorithm>

namespace {

constexpr int linearTween = 1;

// Takes a signed index so that -1, used here for no selection, is refused before the callers cast
// it to an unsigned size.
template <typename Stack> bool inStack(const Stack& stack, int index) {
    return index >= 0 && index < int(stack.size());
}

} // namespace

FxService::FxService(Hub& hub)
    : HubService(hub) {}

FxService::~FxService() = default;

void FxService::clearSceneState() {
    // The selected figure effect, a trim or canvas drag under way, and the
    // entry a colour popup edits name stacks of the scene that is gone; the
    // once-a-run switch of trimmed clips is the program's.
    m_trimConversion = TrimConversion();
    m_activeColorTarget = FxColorTarget();
    m_auraDragLinked = false;
    m_selectedFxIndex = -1;
    m_selectedFxFigureId = -1;
}

// ---- Stacks at the playhead --------------------------------------------------------------------

int FxService::firstSelectedFigureId() const {
    // Property edits work on the first selected figure, while figureFxStackSet writes to all
    // selected ones. An empty selection gives -1, which the figure methods treat as nothing to do.
    const std::vector<int>& ids = m_hub.selection().selectedFigureIds;
    return ids.empty() ? -1 : ids.front();
}

Layer* FxService::currentLayerOrNull() const {
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return nullptr;
    // The pointer goes into the hub's own layer list, so look it up again after anything that may
    // add, remove or reorder layers.
    return &m_hub.layers[std::size_t(m_hub.currentLayer)];
}

bool FxService::sceneEditsBlocked() const {
    return m_hub.clips().clipEditActive || m_hub.characterCommands().characterWorkspaceActive;
}

// Returns a copy, so callers may change the stack freely; nothing reaches the layer until it is
// synced into clips.
std::vector<FigureFx> FxService::figureFxStackAtPlayhead(int figureId) const {
    const Layer* layer = currentLayerOrNull();
    if (!layer || figureId < 0)
        return {};
    const int playhead = m_hub.playback().playhead;
    for (const Figure& figure : m_hub.frames().getFiguresAt(playhead, m_hub.currentLayer))
        if (figure.id == figureId)
            return figure.fxStack;
    // The figure is not among those shown at the playhead, so its stack is taken from the key that
    // governs this frame. The clips are then resolved into the copy, which leaves the stack stored
    // in the frame as it was.
    const Frame* key = layer->frameAtOrBefore(playhead);
    const Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (!figure)
        return {};
    std::vector<FigureFx> stack = figure->fxStack;
    resolveFigureFxClips(stack, layer->fxClips, playhead, figureId);
    return stack;
}

std::vector<FigureFx> FxService::layerFxStackAtPlayhead() const {
    return m_hub.layerCommands().getResolvedLayerFxStack(m_hub.playback().playhead,
                                                         m_hub.currentLayer);
}

std::vector<SceneFx> FxService::sceneFxStackAtPlayhead() const {
    return m_hub.sceneKeys().getResolvedSceneState(m_hub.playback().playhead).fxStack;
}

// ---- Backing clips -----------------------------------------------------------------------------

FxClip* FxService::figureBackingClip(const std::vector<FigureFx>& stack, int stackIndex,
                                     int figureId) const {
    Layer* layer = currentLayerOrNull();
    if (!layer || figureId < 0 || !inStack(stack, stackIndex))
        return nullptr;
    const FigureFx& fx = stack[std::size_t(stackIndex)];
    // The entry's own clip id is tried first, but the clip must also belong to this figure.
    // Otherwise the search falls back on figure, stack position and kind together: an entry at
    // index 1 matches a clip of the same type whose stack is 1. The result points into
    // layer->fxClips and must not be kept across a sync, which may change that list.
    FxClip* named = findFxClip(layer->fxClips, fx.clipId);
    if (named && named->scope == FigureScope && named->figure == figureId)
        return named;
    for (FxClip& clip : layer->fxClips)
        if (clip.scope == FigureScope && clip.figure == figureId && clip.stack == stackIndex &&
            clip.type == fx.kind)
            return &clip;
    return nullptr;
}

FxClip* FxService::layerBackingClip(const std::vector<FigureFx>& stack, int stackIndex) const {
    Layer* layer = currentLayerOrNull();
    if (!layer || !inStack(stack, stackIndex))
        return nullptr;
    const FigureFx& fx = stack[std::size_t(stackIndex)];
    // A match by id is enough here; scope, position and kind are compared only when the id finds
    // nothing.
    if (FxClip* named = findFxClip(layer->fxClips, fx.clipId))
        return named;
    for (FxClip& clip : layer->fxClips)
        if (clip.scope == LayerScope && clip.stack == stackIndex && clip.type == fx.kind)
            return &clip;
    return nullptr;
}

FxClip* FxService::sceneBackingClip(const std::vector<SceneFx>& stack, int stackIndex) const {
    // Emitters are not backed by clips, so they have no property tracks either. The callers that
    // look up a track or ask about property keys get null or false for them.
    if (!inStack(stack, stackIndex) || isEmitterFx(stack[std::size_t(stackIndex)]))
        return nullptr;
    const SceneFx& fx = stack[std::size_t(stackIndex)];
    std::vector<FxClip>& clips = m_hub.propKeyframes.sceneFxClips;
    if (FxClip* named = findFxClip(clips, fx.clipId))
        return named;
    for (FxClip& clip : clips)
        if (clip.scope == SceneScope && clip.stack == stackIndex && clip.type == fx.kind)
            return &clip;
    return nullptr;
}

const FxProperty* FxService::figureFxPropertyAt(int stackIndex, const QString& propertyId) const {
    const int figureId = firstSelectedFigureId();
    // The stack is a temporary used only for the search. The returned track lives in the layer's
    // clip, so it outlasts this call but not a later change to the clips.
    const FxClip* clip = figureBackingClip(figureFxStackAtPlayhead(figureId), stackIndex, figureId);
    return clip ? clip->findProp(propertyId) : nullptr;
}

const FxProperty* FxService::layerFxPropertyAt(int stackIndex, const QString& propertyId) const {
    const FxClip* clip = layerBackingClip(layerFxStackAtPlayhead(), stackIndex);
    return clip ? clip->findProp(propertyId) : nullptr;
}

const FxProperty* FxService::sceneFxPropertyAt(int stackIndex, const QString& propertyId) const {
    const FxClip* clip = sceneBackingClip(sceneFxStackAtPlayhead(), stackIndex);
    return clip ? clip->findProp(propertyId) : nullptr;
}

bool FxService::figureFxEntryUsesPropertyKeys(int stackIndex) const {
    const int figureId = firstSelectedFigureId();
    // The pointer turns into a bool: true means a clip backs the entry, even if none of its
    // properties is animated.
    return figureBackingClip(figureFxStackAtPlayhead(figureId), stackIndex, figureId);
}

bool FxService::layerFxEntryUsesPropertyKeys(int stackIndex) const {
    return layerBackingClip(layerFxStackAtPlayhead(), stackIndex);
}

bool FxService::sceneFxEntryUsesPropertyKeys(int stackIndex) const {
    return sceneBackingClip(sceneFxStackAtPlayhead(), stackIndex);
}

// ---- Bookkeeping -------------------------------------------------------------------------------

FxService::LayerFxState FxService::layerFxState(const Layer& layer) const {
    // Take this before the first change of an edit, because recordLayerFxEdit reads the state
    // after the edit from the live layer.
    return {layer.fxKeys, layer.fxClips, layer.nextFxClipId};
}

// The caller passes frames it is about to change beyond those that already hold effect keys; an
// empty list means the existing effect keys cover the edit.
FxService::SceneFxState FxService::sceneFxState(std::vector<int> frames) const {
    const PropKeyframes& keys = m_hub.propKeyframes;
    for (const auto& [frame, stack] : keys.sceneFxKeys)
        frames.push_back(frame);
    // Each frame must be captured once. A caller's 12 together with effect keys at 0 and 12
    // becomes 0, 12. The list is fixed here, so a key erased during the edit still has its earlier
    // state on record.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    SceneFxState state{frames, {}, keys.sceneFxClips, keys.nextSceneFxClipId};
    for (const int frame : frames)
        state.snapshots.push_back(keys.keysAt(frame));
    return state;
}

// Empties the figure's stack in the layer's frames, for use once its effects have gone into clips.
// The three lists in the result run in parallel: entry i holds the frame number, the frame before
// and the frame after. Frames where the figure is missing or has no effects are left out, so empty
// lists mean nothing changed.
FxService::FrameChanges FxService::clearFigureFxStacks(Layer& layer, int figureId) const {
    FrameChanges changes;
    for (auto& [key, frame] : layer.frames) {
        Figure* figure = frame.findFigure(figureId);
        if (!figure || figure->fxStack.empty())
            continue;
        changes.keys.push_back(key);
        // This copy has to come before the clear below, or undo would restore an already empty
        // stack.
        changes.before.push_back(frame);
        figure->fxStack.clear();
        changes.after.push_back(frame);
    }
    return changes;
}

void FxService::moveFxStackToClips(Layer& layer, std::vector<FigureFx>& stack) const {
    // The sync works on the stack in place, and callers afterwards find their clip through the
    // clipId of its entries. Pass the same stack that is read later, not a copy of it.
    syncLayerFxClips(stack, layer.fxClips, layer.nextFxClipId, m_hub.currentLayer, true);
    // Only the stacks are emptied. The keys themselves stay, since they also carry the layer's
    // tween type and opacity.
    for (auto& [frame, key] : layer.fxKeys)
        key.stack.clear();
}

void FxService::enableTrimmedClipsOnce() {
    // One call covers the layers and the scene clips together; further calls return here at once.
    if (m_trimmedClipsEnabled)
        return;
    m_trimmedClipsEnabled = true;
    for (Layer& layer : m_hub.layers)
        enableTrimmedFxClips(layer.fxClips);
    enableTrimmedFxClips(m_hub.propKeyframes.sceneFxClips);
}

void FxService::moveSceneStackToClips(std::vector<SceneFx>& stack) {
    PropKeyframes& keys = m_hub.propKeyframes;
    // The clips take over the effects first, then the keys lose them. The stack is updated in
    // place, so its entries lead to their clips afterwards.
    syncSceneFxClips(stack, keys.sceneFxClips, keys.nextSceneFxClipId, true);
    stripClipEffectsFromFxKeys();
}

void FxService::stripClipEffectsFromFxKeys() {
    auto& keys = m_hub.propKeyframes.sceneFxKeys;
    // There is no step in the loop header because erase already returns the next entry. A key with
    // one emitter and two other effects keeps the emitter; a key with no emitter is left empty and
    // goes.
    for (auto it = keys.begin(); it != keys.end();) {
        std::erase_if(it->second, [](const SceneFx& fx) { return !isEmitterFx(fx); });
        it = it->second.empty() ? keys.erase(it) : std::next(it);
    }
}

// Call this after the edit and with the edited layer still current: the state to redo is read from
// the current layer. Pass empty frame lists when no figure stacks were cleared.
void FxService::recordLayerFxEdit(const FrameChanges& frames, const LayerFxState& before) {
    if (m_hub.noUndo)
        return;
    Undo* undo = Undo::instance();
    const Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    const bool linked = !frames.keys.empty();
    // Cleared frames and changed clips are two undo entries but one user action. Marking the first
    // LinkFirst and the second LinkLast joins them; setTopEntryMode acts on the newest entry, so
    // each mark must directly follow its add.
    if (linked) {
        undo->addFramesWithState(frames.keys, frames.before, frames.after, m_hub.currentLayer, -1,
                                 {}, {});
        undo->setTopEntryMode(LinkFirst);
    }
    undo->addLayerFxKeysWithClips(m_hub.currentLayer, before.keys, layer.fxKeys, before.clips,
                                  before.nextClipId, layer.fxClips, layer.nextFxClipId);
    if (linked)
        undo->setTopEntryMode(LinkLast);
}

void FxService::recordSceneFxEdit(const SceneFxState& before) {
    if (m_hub.noUndo)
        return;
    const PropKeyframes& keys = m_hub.propKeyframes;
    std::vector<PropKeyframeFrameSnapshot> after;
    // Reads the same frames, in the same order, as the state taken before the edit, so both lists
    // line up entry by entry.
    for (const int frame : before.frames)
        after.push_back(keys.keysAt(frame));
    Undo::instance()->addPropKeyframesWithFx(before.frames, before.snapshots, std::move(after),
                                             before.clips, before.nextClipId, keys.sceneFxClips,
                                             keys.nextSceneFxClipId);
}

// The shared ending of the property, animate and key edits. The calls that replace or extend a
// whole stack send their own notices instead.
void FxService::refreshAfterFxEdit() {
    tellSceneFramesChanged();
    m_hub.markModified();
    tellOnionSkinsChanged();
    tellSceneChange({SceneChange::FxCards, -1});
    m_hub.redrawCanvasAndTimeline();
}

// ---- Figure stacks -----------------------------------------------------------------------------

void FxService::figureFxStackSet(std::vector<FigureFx> newStack) {
    Layer* layer = currentLayerOrNull();
    const std::vector<int> figureIds = m_hub.selection().selectedFigureIds;
    if (!layer || figureIds.empty())
        return;
    tellLayerFramesChanged(m_hub.currentLayer);
    const LayerFxState before = layerFxState(*layer);
    for (const int figureId : figureIds) {
        // Each figure gets a fresh copy, because the sync changes the stack in place and one
        // figure's clip ids must not carry over to the next. The enabled flags are then matched
        // against that synced copy.
        std::vector<FigureFx> stack = newStack;
        syncFigureFxClips(stack, layer->fxClips, layer->nextFxClipId, m_hub.currentLayer, figureId,
                          true);
        syncFigureFxClipEnabled(layer->fxClips, stack);
    }
    FrameChanges frames;
    for (auto& [key, frame] : layer->frames) {
        // Copied before any selected figure is emptied. Two selected figures in one frame
        // therefore give a single undo entry whose earlier state still has both stacks.
        Frame copy = frame;
        bool emptied = false;
        for (const int figureId : figureIds) {
            Figure* figure = frame.findFigure(figureId);
            if (figure && !figure->fxStack.empty()) {
                figure->fxStack.clear();
                emptied = true;
            }
        }
        if (emptied) {
            frames.keys.push_back(key);
            frames.before.push_back(std::move(copy));
            frames.after.push_back(frame);
        }
    }
    // The id counter is compared as well as the clips, so an edit that only used up an id still
    // counts as a change and is restored by undo.
    const bool clipsChanged =
        layer->fxClips != before.clips || layer->nextFxClipId != before.nextClipId;
    m_hub.markModified();
    for (const int key : frames.keys)
        m_hub.updateThumbnail(key);
    if (clipsChanged || !frames.keys.empty())
        tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    // Changed clips are recorded along with any cleared frames. If only frames changed, they get a
    // plain entry of their own, and if nothing changed no undo step is made. recordLayerFxEdit
    // tests noUndo itself; the direct call has to test it here.
    if (clipsChanged) {
        recordLayerFxEdit(frames, before);
    } else if (!frames.keys.empty() && !m_hub.noUndo) {
        Undo::instance()->addFramesWithState(frames.keys, frames.before, frames.after,
                                             m_hub.currentLayer, -1, {}, {});
    }
}

void FxService::applyFigureFxPropertyEdit(int stackIndex, FigureFx updated) {
    const int figureId = firstSelectedFigureId();
    Layer* layer = currentLayerOrNull();
    if (!layer || figureId < 0)
        return;
    std::vector<FigureFx> stack = figureFxStackAtPlayhead(figureId);
    if (!inStack(stack, stackIndex))
        return;
    // The order matters: capture the old state, move the stack into clips, clear it from the
    // frames, then write the new values. The clip is looked up after the sync, since before it the
    // entry may have had no clip.
    const LayerFxState before = layerFxState(*layer);
    syncFigureFxClips(stack, layer->fxClips, layer->nextFxClipId, m_hub.currentLayer, figureId,
                      true);
    const FrameChanges frames = clearFigureFxStacks(*layer, figureId);
    if (FxClip* clip = findFxClip(layer->fxClips, stack[std::size_t(stackIndex)].clipId))
        writeFigureFxAt(*clip, updated, m_hub.playback().playhead);
    recordLayerFxEdit(frames, before);
    refreshAfterFxEdit();
}

void FxService::applySegmentAuraCanvasEdit(int stackIndex, FigureFx updated, bool dragging) {
    const int figureId = firstSelectedFigureId();
    Layer* layer = currentLayerOrNull();
    if (!layer || figureId < 0)
        return;
    Undo* undo = Undo::instance();
    // An open layer effect step means a drag is under way. Without one, a call that is not a drag
    // is a single change and takes the ordinary edit path, with its own undo step. When undo is
    // off no step is opened by the moves, so the release of a drag goes that way too.
    const bool pending = undo->pendingKind() == LayerFxUndo;
    if (!dragging && !pending) {
        applyFigureFxPropertyEdit(stackIndex, updated);
        if (PropertiesView* panel = PropertiesView::current())
            panel->applyCanvasEditedFigureFx(stackIndex, updated);
        return;
    }
    if (!dragging) {
        // The release: the moves already wrote the entry.
        undo->commitLayerFxEdit(layer->fxKeys);
        // Closes the pair opened on the first move. The flag is dropped afterwards so the next
        // drag does not link to an unrelated entry.
        if (m_auraDragLinked)
            undo->setTopEntryMode(LinkLast);
        m_auraDragLinked = false;
        tellSceneChange({SceneChange::FxCards, -1});
        tellOnionSkinsChanged();
        m_hub.redrawCanvasAndTimeline();
        return;
    }
    std::vector<FigureFx> stack = figureFxStackAtPlayhead(figureId);
    if (!inStack(stack, stackIndex) || stack[std::size_t(stackIndex)].kind != FigureFx::Energy)
        return;
    // True only on the first move, when nothing is pending yet. Later moves find the step already
    // open and add to it, so the whole drag is undone at once.
    const bool first = !m_hub.noUndo && undo->pendingKind() == NoUndoKind;
    // Opened before the sync and the clearing below alter the layer.
    if (first)
        undo->beginLayerFxEdit(m_hub.currentLayer, layer->fxKeys);
    syncFigureFxClips(stack, layer->fxClips, layer->nextFxClipId, m_hub.currentLayer, figureId,
                      true);
    // The first move empties the figure's stacks in the frames, so later moves normally get empty
    // lists back.
    const FrameChanges frames = clearFigureFxStacks(*layer, figureId);
    if (first && !frames.keys.empty()) {
        // Below the drag's step, undone with it.
        undo->addFramesWithState(frames.keys, frames.before, frames.after, m_hub.currentLayer, -1,
                                 {}, {});
        undo->setTopEntryMode(LinkFirst);
        m_auraDragLinked = true;
    }
    if (FxClip* clip = findFxClip(layer->fxClips, stack[std::size_t(stackIndex)].clipId)) {
        // Kind and clip id are set from the clip being written, whatever the caller filled in, so
        // the values cannot be stored under another effect.
        FigureFx written = updated;
        written.kind = FigureFx::Energy;
        written.clipId = clip->id;
        writeFigureFxAt(*clip, written, m_hub.playback().playhead);
    }
    if (PropertiesView* panel = PropertiesView::current())
        panel->applyCanvasEditedFigureFx(stackIndex, updated);
    tellLayerFramesChanged(m_hub.currentLayer);
    m_hub.markModified();
    // During the drag only the canvas is redrawn; timeline, onion skins and effect cards wait for
    // the release.
    m_hub.redrawCanvas();
}

void FxService::setSelectedFigureFx(int stackIndex) {
    // Any negative index means no selection and is stored as -1, with the figure id cleared to
    // match.
    const int index = std::max(stackIndex, -1);
    const int figureId = index >= 0 ? firstSelectedFigureId() : -1;
    // Both parts are compared: the same index on another figure is a new selection and must still
    // be announced.
    if (index == m_selectedFxIndex && figureId == m_selectedFxFigureId)
        return;
    // Stored before the signal goes out, so a listener that asks for the selection gets the new
    // one.
    m_selectedFxIndex = index;
    m_selectedFxFigureId = figureId;
    emit m_hub.asDirector().selectedFigureFxChanged(index);
    m_hub.redrawCanvasAndTimeline();
}

// ---- Layer stacks ------------------------------------------------------------------------------

void FxService::layerFxStackSet(std::vector<FigureFx> newStack, int stackTweenType,
                                double stackOpacity) {
    Layer* layer = currentLayerOrNull();
    const int playhead = m_hub.playback().playhead;
    // Nothing is written unless a key governs the playhead on this layer.
    if (sceneEditsBlocked() || !layer ||
        m_hub.frames().findKeyForFrame(playhead, m_hub.currentLayer, true).key < 0)
        return;
    tellLayerFramesChanged(m_hub.currentLayer);
    const LayerFxState before = layerFxState(*layer);
    // Must run before the key is written below, as the clips now hold the effects.
    moveFxStackToClips(*layer, newStack);
    syncFigureFxClipEnabled(layer->fxClips, newStack);
    // Creates or replaces the key at the playhead. Its stack is left empty because the clips have
    // the effects; it carries just the tween type and an opacity held to 0..1, so 1.4 is stored as
    // 1.
    layer->fxKeys[playhead] = {{}, stackTweenType, std::clamp(stackOpacity, 0.0, 1.0)};
    recordLayerFxEdit({}, before);
    m_hub.markModified();
    m_hub.updateThumbnail(playhead);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}

void FxService::layerFxOpacitySet(int layerIndex, double stackOpacity, bool dragging) {
    const int playhead = m_hub.playback().playhead;
    if (sceneEditsBlocked() || !m_hub.isValidLayer(layerIndex) ||
        m_hub.frames().findKeyForFrame(playhead, layerIndex, true).key < 0)
        return;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    Undo* undo = Undo::instance();
    // Opens a step only if none is pending, so the calls of one slider drag fall into a single
    // undo step. It must come before the key changes below.
    if (!undo->isPending() && !m_hub.noUndo)
        undo->beginLayerFxEdit(layerIndex, layer.fxKeys);
    tellLayerFramesChanged(layerIndex);
    LayerFxKey key;
    // The new key continues the one that governs the playhead. With a key at 10 and the playhead
    // at 15, the key written at 15 takes over the tween type. It takes the stack only when the
    // layer has no effect clips, since otherwise the effects would be held in both places.
    if (const LayerFxKey* governing = layer.fxKeyAtOrBefore(playhead)) {
        key.stackTweenType = governing->stackTweenType;
        if (!hasLayerFxClips(layer.fxClips, layerIndex))
            key.stack = governing->stack;
    }
    key.stackOpacity = std::clamp(stackOpacity, 0.0, 1.0);
    layer.fxKeys[playhead] = std::move(key);
    // The panel gets the stored value, already clamped, not the number passed in.
    if (PropertiesView* panel = PropertiesView::current())
        panel->updateLayerFxOpacity(layer.fxKeys[playhead].stackOpacity);
    m_hub.markModified();
    if (dragging) {
        m_hub.redrawCanvas();
        return;
    }
    // Commits only a layer effect step; a pending step of another kind is left for its owner.
    if (undo->pendingKind() == LayerFxUndo)
        undo->commitLayerFxEdit(layer.fxKeys);
    m_hub.updateThumbnail(playhead);
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void FxService::applyLayerFxPropertyEdit(int stackIndex, FigureFx updated) {
    Layer* layer = currentLayerOrNull();
    if (sceneEditsBlocked() || !layer)
        return;
    // The stack as resolved at the playhead, so the values moved into clips are the ones now
    // shown.
    std::vector<FigureFx> stack = layerFxStackAtPlayhead();
    if (!inStack(stack, stackIndex))
        return;
    const LayerFxState before = layerFxState(*layer);
    moveFxStackToClips(*layer, stack);
    // Searched for after the move, because the sync may change the clip list and with it any
    // earlier pointer.
    if (FxClip* clip = findFxClip(layer->fxClips, stack[std::size_t(stackIndex)].clipId))
        writeFigureFxAt(*clip, updated, m_hub.playback().playhead);
    recordLayerFxEdit({}, before);
    refreshAfterFxEdit();
}

// ---- Scene stacks ------------------------------------------------------------------------------

void FxService::addSceneFxEntry(SceneFx entry) {
    if (sceneEditsBlocked())
        return;
    tellSceneFramesChanged();
    // Emitters stay in the scene keys and are handled by their own method; the rest of this method
    // deals with clips.
    if (isEmitterFx(entry)) {
        addEmitterEntry(entry);
        m_hub.markModified();
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        return;
    }
    const SceneFxState before = sceneFxState({});
    // The new effect goes at the end of the full stack at the playhead, and the clips are synced
    // to that whole stack rather than to the one entry.
    std::vector<SceneFx> stack = sceneFxStackAtPlayhead();
    stack.push_back(entry);
    moveSceneStackToClips(stack);
    recordSceneFxEdit(before);
    m_hub.markModified();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void FxService::removeSceneFxEntry(int stackIndex) {
    if (sceneEditsBlocked())
        return;
    std::vector<SceneFx> stack = sceneFxStackAtPlayhead();
    // An index outside the stack changes nothing, but the properties are still refreshed so that
    // they show the current entries.
    if (!inStack(stack, stackIndex)) {
        m_hub.updateProperties();
        return;
    }
    tellSceneFramesChanged();
    if (isEmitterFx(stack[std::size_t(stackIndex)])) {
        // An emitter owned only by a key after every edit frame stays.
        removeEmitterEntry(stack[std::size_t(stackIndex)].particleEmitterId);
        m_hub.markModified();
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        return;
    }
    const SceneFxState before = sceneFxState({});
    // The clips are synced to the shortened stack, so later entries move down one position.
    stack.erase(stack.begin() + stackIndex);
    moveSceneStackToClips(stack);
    recordSceneFxEdit(before);
    m_hub.markModified();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

void FxService::applySceneFxPropertyEdit(int stackIndex, SceneFx updated) {
    if (sceneEditsBlocked())
        return;
    std::vector<SceneFx> stack = sceneFxStackAtPlayhead();
    if (!inStack(stack, stackIndex))
        return;
    PropKeyframes& keys = m_hub.propKeyframes;
    const SceneFxState before = sceneFxState({});
    moveSceneStackToClips(stack);
    // Refers to the stack after the sync, so clipId leads to the clip that now backs this entry.
    const SceneFx& entry = stack[std::size_t(stackIndex)];
    FxClip* clip = isEmitterFx(entry) ? nullptr : findFxClip(keys.sceneFxClips, entry.clipId);
    if (clip)
        writeSceneFxAt(*clip, updated, m_hub.playback().playhead);
    recordSceneFxEdit(before);
    refreshAfterFxEdit();
}

void FxService::applyNonTweenSceneFxEdit(int stackIndex, SceneFx updated) {
    if (sceneEditsBlocked() || isEmitterFx(updated))
        return;
    tellSceneFramesChanged();
    PropKeyframes& keys = m_hub.propKeyframes;
    const SceneFxState before = sceneFxState({});
    std::vector<SceneFx> stack = sceneFxStackAtPlayhead();
    // The index is clamped, so one past the end counts the whole stack instead of reading outside
    // it.
    const auto firstEntries = stack.begin() + std::clamp(stackIndex, 0, int(stack.size()));
    const auto ofKind = [&updated](const SceneFx& fx) { return fx.kind == updated.kind; };
    // Finds the entry by its rank among those of the same kind. For kinds A, B, A with index 2 and
    // an updated A, one A lies before the index, so n is 1. The search passes the first A, which
    // brings n to 0, skips B and stops at the last A. The counter drops only on entries of the
    // kind, because the test for kind comes first.
    int n = int(std::count_if(stack.begin(), firstEntries, ofKind));
    auto target = std::find_if(stack.begin(), stack.end(),
                               [&](const SceneFx& fx) { return ofKind(fx) && n-- == 0; });
    if (target != stack.end())
        *target = updated;
    else
        stack.push_back(updated);
    moveSceneStackToClips(stack);
    // Also carries the enabled state over to the clips, which the keyed property edit does not do.
    syncSceneFxClipEnabled(keys.sceneFxClips, stack);
    recordSceneFxEdit(before);
    m_hub.markModified();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}

// ---- Property animation ------------------------------------------------------------------------

void FxService::toggleAnimated(FxClip& clip, const QString& propertyId,
                               const FxPropertyValue& shown) {
    FxProperty* prop = clip.findProp(propertyId);
    if (!prop)
        return;
    const int playhead = m_hub.playback().playhead;
    if (prop->animated) {
        // Turning animation off freezes the value shown at the playhead. It has to be read before
        // the keys are cleared, or the track would fall back to its old static value.
        prop->staticValue = valueAt(*prop, playhead);
        prop->keys.clear();
        prop->animated = false;
    } else {
        // Turning it on starts the track with one key at the playhead, holding the value on show,
        // so the picture does not jump.
        prop->setKey(playhead, shown, linearTween);
    }
}

void FxService::toggleFigureFxPropertyAnimated(int stackIndex, const QString& propertyId) {
    const int figureId = firstSelectedFigureId();
    Layer* layer = currentLayerOrNull();
    if (!layer || figureId < 0)
        return;
    std::vector<FigureFx> stack = figureFxStackAtPlayhead(figureId);
    // An id the kind does not animate would only move the stack into clips.
    if (!inStack(stack, stackIndex) ||
        !figureFxPropertyIds(stack[std::size_t(stackIndex)].kind).contains(propertyId))
        return;
    const LayerFxState before = layerFxState(*layer);
    syncFigureFxClips(stack, layer->fxClips, layer->nextFxClipId, m_hub.currentLayer, figureId,
                      true);
    const FrameChanges frames = clearFigureFxStacks(*layer, figureId);
    const FigureFx& entry = stack[std::size_t(stackIndex)];
    if (FxClip* clip = findFxClip(layer->fxClips, entry.clipId)) {
        // Brings the clip's static values in line with the entry as shown before one property is
        // toggled, so the others keep their current look.
        syncStaticFromFigureFx(*clip, entry);
        toggleAnimated(*clip, propertyId, readFigureFxProperty(entry, propertyId));
    }
    recordLayerFxEdit(frames, before);
    refreshAfterFxEdit();
}

void FxService::toggleLayerFxPropertyAnimated(int stackIndex, const QString& propertyId) {
    Layer* layer = currentLayerOrNull();
    if (sceneEditsBlocked() || !layer)
        return;
    std::vector<FigureFx> stack = layerFxStackAtPlayhead();
    if (!inStack(stack, stackIndex) ||
        !figureFxPropertyIds(stack[std::size_t(stackIndex)].kind).contains(propertyId))
        return;
    const LayerFxState before = layerFxState(*layer);
    // Puts the whole stack into clips first, since an entry still held in a key has no track to
    // animate.
    moveFxStackToClips(*layer, stack);
    const FigureFx& entry = stack[std::size_t(stackIndex)];
    if (FxClip* clip = findFxClip(layer->fxClips, entry.clipId)) {
        syncStaticFromFigureFx(*clip, entry);
        toggleAnimated(*clip, propertyId, readFigureFxProperty(entry, propertyId));
    }
    recordLayerFxEdit({}, before);
    refreshAfterFxEdit();
}

void FxService::toggleSceneFxPropertyAnimated(int stackIndex, const QString& propertyId) {
    if (sceneEditsBlocked())
        return;
    std::vector<SceneFx> stack = sceneFxStackAtPlayhead();
    // Checked before any state is captured, so a refused toggle leaves the keys, clips and undo
    // list alone.
    if (!inStack(stack, stackIndex) || isEmitterFx(stack[std::size_t(stackIndex)]) ||
        !sceneFxPropertyIds(stack[std::size_t(stackIndex)].kind).contains(propertyId))
        return;
    PropKeyframes& keys = m_hub.propKeyframes;
    const SceneFxState before = sceneFxState({});
    moveSceneStackToClips(stack);
    const SceneFx& entry = stack[std::size_t(stackIndex)];
    // Looked up only now that the move has given the entry its clip id.
    if (FxClip* clip = findFxClip(keys.sceneFxClips, entry.clipId)) {
        syncStaticFromSceneFx(*clip, entry);
        toggleAnimated(*clip, propertyId, readSceneFxProperty(entry, propertyId));
    }
    recordSceneFxEdit(before);
    refreshAfterFxEdit();
}

namespace {

// Removes the key at the frame, or keys the value the entry shows there.
void toggleKeyAt(FxProperty& prop, int frame, const FxPropertyValue& shown) {
    // Pressing the button twice at one frame adds a key and takes it away again. The test is for a
    // key exactly at the frame, not for one nearby.
    if (prop.keyIndexAt(frame) >= 0)
        prop.removeKeyAt(frame);
    else
        prop.setKey(frame, shown, linearTween);
}

} // namespace

// A key on the clip's track at the playhead, or its removal, as one undo step.
void FxService::toggleLayerClipKey(Layer& layer, FxClip& clip, const FigureFx& shown,
                                   const QString& propertyId) {
    // The layer must be the current one and must own the clip: recordLayerFxEdit takes the state
    // after the edit from the current layer.
    const LayerFxState before = layerFxState(layer);
    FxProperty* prop = clip.findProp(propertyId);
    // The clip must have this property, as the pointer is used without a test. Both callers make
    // sure by finding an animated track for the same entry first.
    toggleKeyAt(*prop, m_hub.playback().playhead, readFigureFxProperty(shown, propertyId));
    recordLayerFxEdit({}, before);
    refreshAfterFxEdit();
}

void FxService::toggleFigureFxPropertyKey(int stackIndex, const QString& propertyId) {
    const FxProperty* track = figureFxPropertyAt(stackIndex, propertyId);
    // A static setting, or an entry without a clip yet, is animated instead. That already sets a
    // key at the playhead, so no second step follows.
    if (!track || !track->animated) {
        toggleFigureFxPropertyAnimated(stackIndex, propertyId);
        return;
    }
    const int figureId = firstSelectedFigureId();
    Layer* layer = currentLayerOrNull();
    // The stack is read again to supply both the clip and the value to key: the one resolved at
    // the playhead, between keys if need be.
    const std::vector<FigureFx> stack = figureFxStackAtPlayhead(figureId);
    FxClip* found = figureBackingClip(stack, stackIndex, figureId);
    if (!layer || !found)
        return;
    toggleLayerClipKey(*layer, *found, stack[std::size_t(stackIndex)], propertyId);
}

void FxService::toggleLayerFxPropertyKey(int stackIndex, const QString& propertyId) {
    const FxProperty* track = layerFxPropertyAt(stackIndex, propertyId);
    if (!track || !track->animated) {
        toggleLayerFxPropertyAnimated(stackIndex, propertyId);
        return;
    }
    Layer* layer = currentLayerOrNull();
    const std::vector<FigureFx> stack = layerFxStackAtPlayhead();
    // The clip already exists on this path, so its track is changed directly, with no sync of the
    // stack.
    FxClip* found = layerBackingClip(stack, stackIndex);
    if (!layer || !found)
        return;
    toggleLayerClipKey(*layer, *found, stack[std::size_t(stackIndex)], propertyId);
}

void FxService::toggleSceneFxPropertyKey(int stackIndex, const QString& propertyId) {
    if (sceneEditsBlocked())
        return;
    const std::vector<SceneFx> stack = sceneFxStackAtPlayhead();
    FxClip* found = sceneBackingClip(stack, stackIndex);
    FxProperty* prop = found ? found->findProp(propertyId) : nullptr;
    // An emitter or an effect without a clip also ends up here, with a null track. The animate
    // toggle then makes its own checks and may do nothing.
    if (!prop || !prop->animated) {
        toggleSceneFxPropertyAnimated(stackIndex, propertyId);
        return;
    }
    // Captured before the key changes. Only the clips differ afterwards, so no extra frames are
    // named.
    const SceneFxState before = sceneFxState({});
    toggleKeyAt(*prop, m_hub.playback().playhead,
                readSceneFxProperty(stack[std::size_t(stackIndex)], propertyId));
    recordSceneFxEdit(before);
    refreshAfterFxEdit();
}

void FxService::gotoKey(const FxProperty* prop, int direction) {
    if (!prop)
        return;
    const int playhead = m_hub.playback().playhead;
    // Stays -1 when there is no key on that side, and the playhead is then left where it is.
    int target = -1;
    if (direction < 0) {
        // Runs through the whole track without stopping, so the last match, which is the nearest
        // earlier key, remains. With keys at 5, 12 and 30 and the playhead at 20, going back gives
        // 12 and going forward 30.
        for (const FxPropertyKey& key : prop->keys)
            if (key.frame < playhead)
                target = key.frame;
    } else {
        // Zero counts as forward. Both directions compare strictly, so a key under the playhead is
        // passed over and repeated presses move on.
        const auto next =
            std::find_if(prop->keys.begin(), prop->keys.end(),
                         [playhead](const FxPropertyKey& k) { return k.frame > playhead; });
        target = next == prop->keys.end() ? -1 : next->frame;
    }
    if (target >= 0)
        m_hub.setPlayheadFrame(target, true, false);
}

void FxService::gotoFigureFxPropertyKey(int stackIndex, const QString& propertyId, int direction) {
    // An entry with no clip, or a clip without this property, gives a null track, which gotoKey
    // ignores.
    gotoKey(figureFxPropertyAt(stackIndex, propertyId), direction);
}

void FxService::gotoLayerFxPropertyKey(int stackIndex, const QString& propertyId, int direction) {
    gotoKey(layerFxPropertyAt(stackIndex, propertyId), direction);
}

void FxService::gotoSceneFxPropertyKey(int stackIndex, const QString& propertyId, int direction) {
    // For an emitter there is no track to follow, so the playhead does not move.
    gotoKey(sceneFxPropertyAt(stackIndex, propertyId), direction);
}
