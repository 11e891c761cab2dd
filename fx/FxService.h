#pragma once

#include "core/EffectServices.h"
#include "core/HubService.h"
#include "model/FigureFx.h"
#include "model/FxClip.h"
#include "model/Layer.h"
#include "model/PropKeyframes.h"
#include "model/SceneFx.h"

#include <QString>

#include <vector>

// Effect stacks, effect clips and their property tracks: the edits of
// figure, layer and scene effects. Each user action is one undo step; the
// first edit of an owner's keyed stack moves it into clips.
class FxService : public HubService, public EffectServices {
    Q_OBJECT

public:
    explicit FxService(Hub& hub);
    void clearSceneState() override;
    ~FxService() override;

    // ---- Stacks at the playhead ----------------------------------------------------------------
    // -1 when no figure is selected.
    int firstSelectedFigureId() const override;
    // The figure's effects on the current layer at the playhead; empty for a
    // bad layer or figure.
    std::vector<FigureFx> figureFxStackAtPlayhead(int figureId) const override;
    std::vector<FigureFx> layerFxStackAtPlayhead() const override;
    std::vector<SceneFx> sceneFxStackAtPlayhead() const override;

    int selectedFigureFxIndex() const { return m_selectedFxIndex; }
    // An emitter id no scene-effect key uses yet.
    int unusedEmitterId() const;
    // Recorded by a card opening its colour popup.
    void setActiveFxColorTarget(FxColorTarget target) { m_activeColorTarget = target; }
    FxColorTarget activeFxColorTarget() const override { return m_activeColorTarget; }
    int selectedFigureFxFigureId() const { return m_selectedFxFigureId; }

    // ---- Property tracks -----------------------------------------------------------------------
    // The track of an entry's backing clip; null without one. Valid until the
    // clip lists change.
    const FxProperty* figureFxPropertyAt(int stackIndex, const QString& propertyId) const;
    const FxProperty* layerFxPropertyAt(int stackIndex, const QString& propertyId) const;
    const FxProperty* sceneFxPropertyAt(int stackIndex, const QString& propertyId) const;
    // Whether a clip backs the entry (emitters never have one).
    bool figureFxEntryUsesPropertyKeys(int stackIndex) const override;
    bool layerFxEntryUsesPropertyKeys(int stackIndex) const override;
    bool sceneFxEntryUsesPropertyKeys(int stackIndex) const override;

    // Once a run: clips older versions switched off to hide them outside
    // their trim are switched on, as their range now hides them.
    void enableTrimmedClipsOnce() override;

    // Every scene-effect key keeps only its emitters; keys left empty go.
    void stripClipEffectsFromFxKeys();
    // Clips for every entry of the scene stack (emitters excepted); the
    // scene keys keep only the emitters.
    void moveSceneStackToClips(std::vector<SceneFx>& stack);

public slots:
    // ---- Stack commands ------------------------------------------------------------------------
    void figureFxStackSet(std::vector<FigureFx> newStack);
    void applyFigureFxPropertyEdit(int stackIndex, FigureFx updated) override;
    void layerFxStackSet(std::vector<FigureFx> newStack, int stackTweenType, double stackOpacity);
    // A drag calls it on every move and once more with dragging false: one undo step.
    void layerFxOpacitySet(int layerIndex, double stackOpacity, bool dragging = false);
    void applyLayerFxPropertyEdit(int stackIndex, FigureFx updated) override;
    // Other effects become clips; emitters go into the edit frames' keys,
    // which never gain another key's emitter nor lose their own.
    void sceneFxStackSet(std::vector<SceneFx> newStack);
    void addSceneFxEntry(SceneFx entry);
    void removeSceneFxEntry(int stackIndex);
    void applySceneFxPropertyEdit(int stackIndex, SceneFx updated) override;
    void applyNonTweenSceneFxEdit(int stackIndex, SceneFx updated);
    void setSelectedFigureFx(int stackIndex);
    // An Energy entry edited by its canvas handles: a drag writes every move
    // into the entry's clip and is one undo step at the release; a pick is
    // one ordinary edit.
    void applySegmentAuraCanvasEdit(int stackIndex, FigureFx updated, bool dragging);
    void clearSelectedFigureFx() { setSelectedFigureFx(-1); }

    // ---- Property animation --------------------------------------------------------------------
    void toggleFigureFxPropertyAnimated(int stackIndex, const QString& propertyId);
    void toggleLayerFxPropertyAnimated(int stackIndex, const QString& propertyId);
    void toggleSceneFxPropertyAnimated(int stackIndex, const QString& propertyId);
    void toggleFigureFxPropertyKey(int stackIndex, const QString& propertyId);
    void toggleLayerFxPropertyKey(int stackIndex, const QString& propertyId);
    void toggleSceneFxPropertyKey(int stackIndex, const QString& propertyId);
    // To the previous key (direction < 0) or the next one.
    void gotoFigureFxPropertyKey(int stackIndex, const QString& propertyId, int direction);
    void gotoLayerFxPropertyKey(int stackIndex, const QString& propertyId, int direction);
    void gotoSceneFxPropertyKey(int stackIndex, const QString& propertyId, int direction);

    // ---- Timeline keys and clip trims ----------------------------------------------------------
    // The selected layer-effect, scene-effect or wind key.
    void clearLayerFxFrame() override;
    void clearSceneFxFrame();
    void clearWindFrame() override;
    // The wind key when the selected frame holds one and no scene-effect key.
    void clearFxRowSelection() override;
    // The keys of the selected effect property cell.
    void deleteFxTimelineKeys() override;
    void retimeFxTimelineKeys(int clipId, int layerIndex, int emitterId, const QString& propertyId,
                              int fromFrame, int toFrame);
    // The clip behind an effect bar (the occurrence-th entry of that kind),
    // made when missing; -1 when none.
    int ensureFigureFxClipForTrim(int layerIndex, int figureId, int typeId, int occurrence);
    int ensureLayerFxClipForTrim(int layerIndex, int typeId, int occurrence);
    int ensureSceneFxClipForTrim(int typeId, int occurrence);
    // A drag sets the trim on every move and commits one undo entry at release.
    void setLayerFxClipTrim(int layerIndex, int clipId, int inFrame, int outFrame,
                            bool dragging = false);
    void setSceneFxClipTrim(int clipId, int inFrame, int outFrame, bool dragging = false);
    void commitLayerFxClipTrimUndo(int layerIndex, std::vector<FxClip> oldClips, int oldNextClipId);
    void commitSceneFxClipTrimUndo(std::vector<FxClip> oldClips, int oldNextClipId);
    // Escape during a trim: the clips and any keyed stacks the press turned
    // into clips go back to the press; nothing is recorded.
    void cancelFxClipTrim(bool scene, int layerIndex, std::vector<FxClip> oldClips,
                          int oldNextClipId);

    // ---- Emitters -----------------------------------------------------------------------------
    // Into the key owning the emitter at each edit frame (else a key there),
    // each key recorded once: one undo step.
    void applyParticleEmitterEdit(SceneFx updated);
    // Into the key owning the emitter at the playhead while dragged: no undo step.
    void previewParticleEmitterEdit(SceneFx updated);
    // A drag sets the range on every move and commits one undo entry at release.
    void setSceneEmitterTrim(int emitterId, int ownerFrame, int inFrame, int outFrame,
                             bool dragging = false);
    void commitSceneEmitterTrimUndo(int ownerFrame, PropKeyframeFrameSnapshot oldSnap);
    void cancelSceneEmitterTrim(int ownerFrame, const PropKeyframeFrameSnapshot& oldSnap);

public:
    // The frames a scene edit writes: the selected scene-effect cell, else
    // the selected frames when several, else the playhead.
    std::vector<int> fxEditFrames() const;

private:
    // Movie-clip editing and the character workspace show no scene effects.
    bool sceneEditsBlocked() const;
    Layer* currentLayerOrNull() const;
    // The clip backing an entry of a stack at the playhead; null without one.
    FxClip* figureBackingClip(const std::vector<FigureFx>& stack, int stackIndex,
                              int figureId) const;
    FxClip* layerBackingClip(const std::vector<FigureFx>& stack, int stackIndex) const;
    FxClip* sceneBackingClip(const std::vector<SceneFx>& stack, int stackIndex) const;
    // Keyed frames whose figure stacks an edit emptied.
    struct FrameChanges {
        std::vector<int> keys;
        std::vector<Frame> before;
        std::vector<Frame> after;
    };
    // What a layer effect edit may change, for its undo entry.
    struct LayerFxState {
        std::map<int, LayerFxKey> keys;
        std::vector<FxClip> clips;
        int nextClipId = 1;
    };
    // What a scene effect edit may change: every frame holding a scene
    // effect key (and the given ones), and the scene clips.
    struct SceneFxState {
        std::vector<int> frames;
        std::vector<PropKeyframeFrameSnapshot> snapshots;
        std::vector<FxClip> clips;
        int nextClipId = 1;
    };
    LayerFxState layerFxState(const Layer& layer) const;
    SceneFxState sceneFxState(std::vector<int> frames) const;
    // Empties the figure's own stack in every keyed frame of the layer.
    FrameChanges clearFigureFxStacks(Layer& layer, int figureId) const;
    // Clips for every entry (the entries take their ids); the layer keys
    // keep only tween type and opacity.
    void moveFxStackToClips(Layer& layer, std::vector<FigureFx>& stack) const;
    // The frames entry and the clips entry of one edit undo as one step.
    void recordLayerFxEdit(const FrameChanges& frames, const LayerFxState& before);
    void recordSceneFxEdit(const SceneFxState& before);
    void refreshAfterFxEdit();
    void toggleLayerClipKey(Layer& layer, FxClip& clip, const FigureFx& shown,
                            const QString& propertyId);
    void gotoKey(const FxProperty* prop, int direction);
    // The keys at `from` of one timeline row go away (`to` negative) or move
    // to `to`, as one undo entry; false when no key changed.
    bool editSceneRowKeys(int clipId, int emitterId, const QString& name, int from, int to);
    bool editLayerRowKeys(int layerIndex, int clipId, const QString& name, int from, int to);
    void refreshAfterTrim(bool dragging);
    // The proposed stack for the key at the frame, keeping only the emitters
    // it owns (and the new one), each once, with its missing owned ones put
    // back after the last emitter.
    std::vector<SceneFx> ownedEmitterStack(int frame, const std::vector<SceneFx>& proposed,
                                           int newEmitterId) const;
    void restoreOwnedEmitters(int frame, std::vector<SceneFx>& stack) const;
    // The owned emitters of the proposed stack into the key; an empty one goes.
    void writeEmitterKey(int frame, const std::vector<SceneFx>& proposed, int newEmitterId);
    void addEmitterEntry(const SceneFx& entry);
    void removeEmitterEntry(int emitterId);
    // Shared steps of the animated and key toggles once the clip is found.
    void toggleAnimated(FxClip& clip, const QString& propertyId, const FxPropertyValue& shown);

    // Keyed stacks a trim press turned into clips, for the trim's undo entry.
    struct TrimConversion {
        int layer = -2; // -1: the scene's
        std::map<int, LayerFxKey> layerKeys;
        SceneFxState scene;
    };
    TrimConversion m_trimConversion;
    FxColorTarget m_activeColorTarget;
    // A canvas drag emptied key-frame stacks: its undo step links that in.
    bool m_auraDragLinked = false;
    bool m_trimmedClipsEnabled = false;
    int m_selectedFxIndex = -1;
    int m_selectedFxFigureId = -1;
};

// Moves the key at `from` to `to`, over any key there; false when `from`
// holds no key or either frame is negative or they are equal.
bool moveFxPropertyKey(FxProperty& prop, int from, int to);
