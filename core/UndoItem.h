#pragma once

#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"

#include <QColor>
#include <QMetaType>
#include <QPixmap>
#include <QPointF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class Hub;

// What an undo entry restores. Code 2 is not assigned.
enum UndoKind {
    NoUndoKind = 0,
    FrameEditUndo = 1,
    FrameInsertUndo = 3,
    KeyMoveUndo = 4,
    FrameRangeUndo = 5,
    FramesEditUndo = 7,
    PropKeyframesUndo = 8,
    MarkersUndo = 9,
    TimelineEditUndo = 10,
    LayerDeleteUndo = 11,
    LayerMoveUndo = 12,
    LayerInsertUndo = 13,
    LayerFxUndo = 14,
    MorphRenameUndo = 15,
    ClipHandlesUndo = 16,
    SoundClipsUndo = 17,
    LayerVisibilityUndo = 18,
    // One figure added to a key: frameAfter holds it alone, posA its index.
    FigureInsertUndo = 19,
    // A layer's keys in frames frameKey .. frameKey + count - 1: rangeKeys
    // holds the ones the scene does not, traded with the scene's at every
    // undo and redo, so a long run of new keys is never copied.
    KeyRangeUndo = 20,
    // A layer renamed or given another colour: layerName and layerColor,
    // before and after.
    LayerLookUndo = 21,
};

// How an entry groups with its neighbours: one undo or redo walks a group.
enum UndoLinkMode {
    LinkAlone = 0,
    LinkLast = 1,
    LinkInside = 2,
    LinkFirst = 3,
};

using LayerFxKeys = decltype(Layer::fxKeys);

// One entry of the undo history: copies of the parts of the scene one
// operation changed, before and after, and the kind that says which parts
// those are. Restoring leaves the entry able to restore again (a key range
// trades its keys with the scene's), so it serves any number of undos and
// redos.
struct UndoItem {
    // Writes the before-state (undo) or the after-state (redo) back into the
    // Director. Entries whose layer index no longer names a layer leave the
    // layers alone.
    void restore(Hub& hub, bool undo);
    // Whether restoring changes keys of the layer at that index.
    bool changesKeysOf(int layerIndex, bool undo) const;
    // The copies of that key of that layer the entry writes back on undo
    // (before) or on redo (after); none for an entry that holds no whole key.
    std::vector<Frame*> keyFrames(int layerIndex, int key, bool after);

    Frame frameBefore;
    Frame frameAfter;
    int kind = NoUndoKind;
    int frameKey = 0;
    int layerIndex = 0;
    std::vector<int> keys;
    std::vector<Frame> framesBefore;
    std::vector<Frame> framesAfter;
    std::vector<int> propKeys;
    std::vector<PropKeyframeFrameSnapshot> propSnapshotsBefore;
    std::vector<PropKeyframeFrameSnapshot> propSnapshotsAfter;
    int posA = -1;
    int posB = -1;
    int count = 1;
    std::vector<Frame> extraFrames;
    std::vector<Image> imagesAfter;
    std::vector<Image> imagesBefore;
    std::vector<ImageGroup> imageGroupsAfter;
    std::vector<ImageGroup> imageGroupsBefore;
    std::vector<Group> groupsBefore;
    std::vector<Group> groupsAfter;
    std::vector<int> extraKeys;
    std::map<int, Frame> rangeKeys;
    Layer layer;
    int restoreLayerIndex = 0;
    bool tracksIncluded = false;
    PropKeyframes tracksBefore;
    PropKeyframes tracksAfter;
    std::map<int, QColor> markersBefore;
    std::map<int, QColor> markersAfter;
    std::map<int, QPixmap> thumbnailsBefore;
    std::map<int, QPixmap> thumbnailsAfter;
    std::vector<int> markerFrames;
    std::vector<std::optional<QColor>> markerColorsBefore;
    std::vector<std::optional<QColor>> markerColorsAfter;
    LayerFxKeys layerFxKeysBefore;
    LayerFxKeys layerFxKeysAfter;
    bool sceneFxClipsIncluded = false;
    std::vector<FxClip> sceneFxClipsBefore;
    std::vector<FxClip> sceneFxClipsAfter;
    int nextSceneFxClipIdBefore = 1;
    int nextSceneFxClipIdAfter = 1;
    bool layerFxClipsIncluded = false;
    std::vector<FxClip> layerFxClipsBefore;
    std::vector<FxClip> layerFxClipsAfter;
    int nextLayerFxClipIdBefore = 1;
    int nextLayerFxClipIdAfter = 1;
    bool soundIncluded = false;
    SoundClips soundClipsBefore;
    SoundClips soundClipsAfter;
    QString morphNameOld;
    QString morphNameNew;
    // A timeline edit that renamed its layer.
    bool layerNameIncluded = false;
    QString layerNameBefore;
    QString layerNameAfter;
    QColor layerColorBefore;
    QColor layerColorAfter;
    int clipId = -1;
    QPointF handleStartBefore;
    QPointF handleEndBefore;
    QPointF handleStartAfter;
    QPointF handleEndAfter;
    int partIndex = -1;
    bool playheadFlag = false;
    QPointF partOffsetBefore;
    QPointF partOffsetAfter;
    // A layer shown or hidden, and the current layer around it.
    bool visibleBefore = true;
    bool visibleAfter = true;
    int currentLayerBefore = 0;
    int currentLayerAfter = 0;
    int linkMode = LinkAlone;
};

Q_DECLARE_METATYPE(UndoItem)
