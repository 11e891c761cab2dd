#pragma once

#include "core/HubService.h"

// Selecting timeline cells of the scene, effect and sound rows.
class TimelineCellService : public HubService {
    Q_OBJECT

public:
    explicit TimelineCellService(Hub& hub);
    // It holds nothing of its own.
    void clearSceneState() override {}
    ~TimelineCellService() override;

    // ---- Timeline cell selection ---------------------------------------------------------------
    // Moves the playhead for a cell selection; leaves the selection record alone.
    void goToTimelineFrame(int frame);
    bool selectClipChangeKey(int layerIndex, int frame);
    void selectPropKeyCell(int rowType, int frame);
    bool selectPropSpanCell(int rowType, int frame);
    void selectFxRowKey(int frame);
    void selectWindKey(int frame);
    void selectLayerFxKey(int layerIndex, int frame);
    bool selectLayerFxSpan(int layerIndex, int frame);
    void stepWindKey(int direction);
    // The effects page when the scene has a wind or scene-effect key at the frame.
    void showFxPageIfKeyed(int frame);
    bool findSceneRowSpan(int rowType, int frame, int& spanKey) const;
    bool findLayerFxSpan(int layerIndex, int frame, int& spanKey, int& tweenType) const;
    void setSelectedEmitter(int emitterId);
    void clearSelectedEmitter() { setSelectedEmitter(-1); }
    // The emitter ids of the particle and light effects of a scene-effect key.
    std::vector<int> emittersOwnedByFxKeyframe(int frame) const;
    // Effect-clip property rows: a key or the span a click falls inside.
    void selectFxClipCell(int fxClipId, int layerIndex, int emitterId, const QString& propertyName,
                          int frame, int effectKind, int effectIndex);
    bool selectFxClipSpan(int fxClipId, int layerIndex, int emitterId, const QString& propertyName,
                          int frame, int effectKind, int effectIndex);
    // The clip by id in the scene's (layer < 0) or the layer's clips, else,
    // for an effect-clip cell, by the selection's kind and index.
    FxClip* findSelectedFxClip(int clipId, int layer);
    const FxClip* findSelectedFxClip(int clipId, int layer) const;
    bool findFxTweenSpan(int clipId, int layer, const QString& name, int frame, int& key,
                         int& tweenType, int kind, int index) const;
    // The figure of a figure's effect clip becomes the selection.
    void selectFxClipFigure(int clipId, int layer);
    void emitFxPropertyTweenState();
    void setFxPropertyTweenType(int preset);
    // The end of a drag of the advanced timeline's scrub bar.
    void finishScrub();
    // Selects a sound clip's cell and moves the playhead to its start.
    void selectSoundClip(int clipId);
};
