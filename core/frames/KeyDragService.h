#pragma once

#include "core/HubService.h"

// Dragging and nudging keys in the timeline.
class KeyDragService : public HubService {
    Q_OBJECT

public:
    explicit KeyDragService(Hub& hub);
    // It holds nothing of its own.
    void clearSceneState() override {}
    ~KeyDragService() override;

    // ---- Dragging keys -------------------------------------------------------------------------
    void moveSelectedKeys(int targetFrame);
    void duplicateSelectedKeys(int targetFrame);
    void rippleRetimeKey(int targetFrame);
    int rippleRetimeMinimum(int frame) const;
    void nudgeSelectedKeys(int step);
    void rippleNudgeKey(int step);
    bool moveClipChangeKey(int layerIndex, int fromFrame, int toFrame);
    void deleteClipChangeKey(int layerIndex, int frame);
    void moveSceneRowKey(int rowType, int fromFrame, int toFrame);
    void moveWindKey(int fromFrame, int toFrame);
    void moveLayerFxKey(int layerIndex, int fromFrame, int toFrame);
    void moveCameraKeyBetweenCells(int fromCell, int toCell);

    // The selected keys that are keys of the current layer, ascending.
    std::vector<int> draggedKeys() const;

    // Before- and after-state of an edit that moves keys of the current
    // layer along the time axis: keys, frames and what moves with them.
    struct KeyDragState {
        LayerKeysSnapshot keys;
        PropKeyframes tracks;
        std::map<int, QColor> markers;
        std::map<int, QPixmap> thumbnails;
        SoundClips sound;
    };
    KeyDragState keyDragState() const;
    // The kind-10 step from the state before; ripple retimes also restore sound clips.
    void pushKeyDrag(const KeyDragState& before, bool withSound);

private:
    void replaceCurrentLayerKeys(std::map<int, Frame> keys, std::map<int, QPixmap> keyThumbnails);
};
