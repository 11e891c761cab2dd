#pragma once

#include "core/UndoItem.h"

#include <QObject>

#include <cstdint>
#include <deque>

// The single undo history. Recordings push a complete entry after a change;
// a drag opens an entry with a begin before its first change and completes it
// with the matching commit after its last. Every recording empties the redo
// stack; the undo stack keeps the newest entries only.
class Undo : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t maxUndoEntries = 100;

    static Undo* instance();

    // ---- Complete recordings ------------------------------------------------
    void addFrames(std::vector<int> keys, std::vector<Frame> framesBefore,
                   std::vector<Frame> framesAfter);
    void addFramesWithState(std::vector<int> keys, std::vector<Frame> framesBefore,
                            std::vector<Frame> framesAfter, int layerIndex, int partIndex,
                            QPointF partOffsetBefore, QPointF partOffsetAfter);
    void addFrameInsert(Frame frame, int key, int layerIndex);
    // The figure just added to a key at that index of its figures.
    void addFigureInsert(Figure figure, int index, int key, int layerIndex);
    void addKeyMove(int sourceIndex, int targetIndex, int count, int layerIndex);
    void addFrameRange(int firstKey, std::vector<Frame> frames, int layerIndex);
    void addPropKeyframes(std::vector<int> frames, std::vector<PropKeyframeFrameSnapshot> before,
                          std::vector<PropKeyframeFrameSnapshot> after);
    void addPropKeyframesWithFx(std::vector<int> frames,
                                std::vector<PropKeyframeFrameSnapshot> before,
                                std::vector<PropKeyframeFrameSnapshot> after,
                                std::vector<FxClip> clipsBefore, int nextClipIdBefore,
                                std::vector<FxClip> clipsAfter, int nextClipIdAfter);
    void addMarkers(std::vector<int> frames, std::vector<std::optional<QColor>> colorsBefore,
                    std::vector<std::optional<QColor>> colorsAfter);
    void addTimelineEdit(std::vector<int> keysBefore, std::vector<Frame> framesBefore,
                         std::vector<int> keysAfter, std::vector<Frame> framesAfter, int layerIndex,
                         PropKeyframes tracksBefore, PropKeyframes tracksAfter, bool tracksIncluded,
                         std::map<int, QColor> markersBefore, std::map<int, QColor> markersAfter,
                         std::map<int, QPixmap> thumbnailsBefore,
                         std::map<int, QPixmap> thumbnailsAfter, SoundClips soundBefore,
                         SoundClips soundAfter, bool soundIncluded);
    // An edit that changed, added or removed keys of a layer in frames
    // firstKey .. lastKey only; keysBefore holds the range's keys before it.
    void addKeyRange(int layerIndex, int firstKey, int lastKey, std::map<int, Frame> keysBefore);
    void addLayerDelete(Layer layer, int layerIndex, int restoreLayerIndex);
    void addLayerMove(int fromIndex, int toIndex, int restoreLayerIndex);
    void addLayerInsert(Layer layer, int layerIndex);
    void addLayerFxKeys(int layerIndex, LayerFxKeys before, LayerFxKeys after);
    void addLayerFxKeysWithClips(int layerIndex, LayerFxKeys before, LayerFxKeys after,
                                 std::vector<FxClip> clipsBefore, int nextClipIdBefore,
                                 std::vector<FxClip> clipsAfter, int nextClipIdAfter);
    void addMorphRename(QString oldName, QString newName);
    // Records nothing for a negative clip id or unchanged handles.
    void addClipHandles(int clipId, QPointF startBefore, QPointF endBefore, QPointF startAfter,
                        QPointF endAfter);
    void addLayerVisibility(int layerIndex, bool visibleAfter, int currentBefore, int currentAfter);
    void addLayerLook(int layerIndex, QString nameBefore, QColor colorBefore, QString nameAfter,
                      QColor colorAfter);
    // Records nothing when the lists are equal.
    void addSoundClips(SoundClips before, SoundClips after);

    // ---- Begin and commit pairs ---------------------------------------------
    // A begin while another entry is open is ignored, so the first begin of a
    // drag keeps its before-state. A commit acts only on an open entry of its
    // own kind.
    void beginFrameEdit(Frame frame, int key, int layerIndex);
    void commitFrameEdit(Frame frame);
    // A gesture's end: records only when the key (or a frame the gesture
    // added to the entry) changed by more than rounding far below a pixel;
    // false, the entry dropped, otherwise.
    bool commitFrameEditIfChanged(Frame frame);
    void beginFramesEdit(std::vector<int> keys, std::vector<Frame> framesBefore, int layerIndex);
    void commitFramesEdit(std::vector<Frame> framesAfter);
    void beginLayerFxEdit(int layerIndex, LayerFxKeys before);
    void commitLayerFxEdit(LayerFxKeys after);
    void beginPropKeyframesEdit(std::vector<int> frames,
                                std::vector<PropKeyframeFrameSnapshot> before);
    void commitPropKeyframesEdit(std::vector<PropKeyframeFrameSnapshot> after);
    void beginSoundClipsEdit(SoundClips before);
    // Pushes only when the lists changed; either way the open entry is closed.
    void commitSoundClipsEdit(SoundClips after);
    // Drops an open entry of that kind whose edit was given up.
    void abandonPending(int kind);
    // Adds frames to an open frame or frames edit.
    void addFramesToPending(const std::vector<int>& keys, const std::vector<Frame>& framesBefore,
                            const std::vector<Frame>& framesAfter);
    bool isPending() const { return m_pending; }
    // Changes whenever an entry is pushed, undone or redone, or the history
    // is cleared; equal revisions mean nothing came between.
    std::uint64_t revision() const { return m_revision; }
    // The open entry, null when none is open.
    const UndoItem* pendingEntry() const { return m_pending ? &m_pendingItem : nullptr; }
    int pendingKind() const { return m_pending ? m_pendingItem.kind : NoUndoKind; }

    // ---- Amendments of the newest entry (nothing on an empty stack) ----------
    // Image groups travel with the images: a group left naming an image that
    // undo took away would dangle in the saved project.
    void attachImages(std::vector<Image> before, std::vector<Image> after,
                      std::vector<ImageGroup> groupsBefore, std::vector<ImageGroup> groupsAfter);
    void attachGroups(std::vector<Group> before, std::vector<Group> after);
    // The layer of a timeline edit was renamed along with its keys.
    void attachLayerName(QString before, QString after);
    void patchTopEntry(int cameraAtBefore, int cameraAtAfter);
    void setTopEntryMode(int mode);
    void attachRecordedFrames(int playheadFrame, std::vector<int> keys, std::vector<Frame> frames);
    // Folds a further change into the newest entry when it is a frames edit
    // of the layer: its keys keep their before-state and take the new
    // after-state, other keys join with both. False, with nothing changed,
    // for any other newest entry.
    bool extendTopFramesEdit(const std::vector<int>& keys, const std::vector<Frame>& framesBefore,
                             const std::vector<Frame>& framesAfter, int layerIndex);
    // Folds the newest entry into the one before it when both are frames
    // edits of one layer, so a run of edits undoes as one step; false, with
    // nothing changed, otherwise.
    bool foldTopFramesEdit();
    // Folds the newest entry into the one before it when both are effect
    // edits of one owner (a layer's effects and clips, or the scene's keys of
    // the same frames, with or without the scene's clips), so a slider drag
    // undoes as one step; false, with nothing changed, otherwise.
    bool foldTopEffectEdit();

    // Empty stacks, no open entry.
    void clear();
    // Moves a layer of the Director; nothing for invalid or equal indexes.
    void moveLayer(int fromIndex, int toIndex);

    const std::deque<UndoItem>& undoEntries() const { return m_undoStack; }
    const std::deque<UndoItem>& redoEntries() const { return m_redoStack; }

public slots:
    void undoIt();
    void redo();

private:
    Undo();

    // A complete entry: empties the redo stack and pushes.
    void record(UndoItem item);
    void pushUndo(UndoItem item);
    void refreshAfterRestore();
    // Ends a running take when the next undo (or redo) changes its layer's keys.
    void endTakeBefore(bool undo);
    void endTakeUnder(UndoItem& item);
    // The entries of the step the next recording joins, from the first of an
    // open linked group to the top; 0 when the top ends its step.
    std::size_t openStepEntries() const;
    // Opens an entry unless one is open already.
    bool begin(int kind);
    // Closes the open entry and records it.
    void commitPending();

    Hub* const m_hub;
    bool m_pending = false;
    std::uint64_t m_revision = 0;
    std::deque<UndoItem> m_undoStack;
    std::deque<UndoItem> m_redoStack;
    UndoItem m_pendingItem;
    // The take's layer while the step being recorded holds the take that
    // one of its entries ended, directly below its entries; -1 otherwise.
    int m_takeEndedOnLayer = -1;
};
