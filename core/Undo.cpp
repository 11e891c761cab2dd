/*
 * Keeps two stacks of edit entries and moves entries between them as edits are undone and redone.
 * A change reaches the undo stack through record, either built whole by an add method or opened
 * with begin and closed through commitPending. record first ends a motion take whose layer the
 * edit changes, then empties the redo stack and pushes. The attach, extend and fold methods alter
 * entries already on the stack, so they belong right after the recording they amend. Undo and redo
 * pop an entry, restore the scene from it and go on until a linked group is through.
 */
#include "core/Undo.h"

#include "core/Hub.h"
#include "core/MorphServices.h"
#include "core/MotionServices.h"
#include "core/SceneNotices.h"
#include "core/StopMotionServices.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"

#include <algorithm>
#include <cmath>

namespace {

// Far below a pixel at any zoom: what rounding leaves of a gesture that
// ends where it began (a move there and back, a turn there and back).
constexpr double positionTolerance = 1e-6;
constexpr double angleTolerance = 1e-9;

// Wipes out only a difference within the tolerance: 100.0000004 against 100 with a tolerance of
// 1e-6 becomes exactly 100, while 100.00001 stays and still counts as a change.
void takeIfNear(double& value, double reference, double tolerance) {
    if (std::abs(value - reference) <= tolerance)
        value = reference;
}

// The after-frame's positions and vectors that lie within the tolerance of
// the before-frame's become the before-frame's.
void snapNearGeometry(Frame& right, const Frame& left) {
    // Figures are paired by position, so different counts leave nothing to pair. The frame then
    // keeps its own values for the caller's comparison.
    if (right.figures.size() != left.figures.size())
        return;
    for (std::size_t f = 0; f < right.figures.size(); ++f) {
        Figure& figure = right.figures[f];
        const Figure& reference = left.figures[f];
        // Another id at the same index means the figures were reordered or replaced; snapping here
        // would mix the geometry of two different figures.
        if (figure.id != reference.id)
            continue;
        QPointF location = figure.location;
        takeIfNear(location.rx(), reference.location.x(), positionTolerance);
        takeIfNear(location.ry(), reference.location.y(), positionTolerance);
        figure.location = location;
        if (figure.segments.size() != reference.segments.size())
            continue;
        for (std::size_t s = 0; s < figure.segments.size(); ++s) {
            Segment& segment = figure.segments[s];
            const Segment& was = reference.segments[s];
            if (segment.id != was.id)
                continue;
            takeIfNear(segment.dx, was.dx, positionTolerance);
            takeIfNear(segment.dy, was.dy, positionTolerance);
            takeIfNear(segment.length, was.length, positionTolerance);
            takeIfNear(segment.angle, was.angle, angleTolerance);
        }
    }
}

// A gesture that ends where it began changed nothing a user sees, whatever
// its rounding left behind.
bool unchangedByGesture(const Frame& before, const Frame& after) {
    // Snaps a copy, so an edit that does count as a change is recorded with its exact values.
    Frame snapped = after;
    snapNearGeometry(snapped, before);
    return sameContent(before, snapped);
}

} // namespace

// The object is built on the first call, which is also when it takes its pointer to the hub. It
// keeps that pointer for good.
Undo* Undo::instance() {
    static Undo undo;
    return &undo;
}

Undo::Undo()
    : QObject(nullptr)
    , m_hub(Hub::instance()) {}

// Shared by record and redo, which treat the redo stack differently, so that stack is left alone
// here. With the limit at 100, the 101st entry pushes out the oldest one, and that edit can no
// longer be undone.
void Undo::pushUndo(UndoItem item) {
    ++m_revision;
    m_undoStack.push_back(std::move(item));
    while (m_undoStack.size() > maxUndoEntries)
        m_undoStack.pop_front();
}

// The entry describes a change already made to the scene. endTakeUnder runs before the push
// because it counts the entries of the open step on the stack and must not find this one among
// them. The morph session is resynced last, when the new entry is in place.
void Undo::record(UndoItem item) {
    endTakeUnder(item);
    const bool heldMorphDrawing = morphServices().recordAtRest(item);
    m_redoStack.clear();
    pushUndo(std::move(item));
    if (heldMorphDrawing)
        morphServices().resyncMorphSession();
}

// The revision goes up and not back to zero, so a caller that noted an earlier value notices the
// break. With the open entry dropped, a commit that arrives later finds no pending kind and
// records nothing.
void Undo::clear() {
    ++m_revision;
    m_takeEndedOnLayer = -1;
    m_undoStack.clear();
    m_redoStack.clear();
    m_pending = false;
    m_pendingItem = UndoItem();
}

// ---- Complete recordings ----------------------------------------------------

namespace {

// A take's entry holds all its layer's keys as they were when it ended.
void holdLayerKeysAsAfter(UndoItem& take, const Layer& layer) {
    take.keys.clear();
    take.framesAfter.clear();
    for (const auto& [number, frame] : layer.frames) {
        take.keys.push_back(number);
        take.framesAfter.push_back(frame);
    }
}

// Kinds that belong to no layer, such as markers or sound clips, keep the default index 0, so for
// them layerIndex says nothing.
UndoItem entryOf(int kind, int layerIndex = 0) {
    UndoItem item;
    item.kind = kind;
    item.layerIndex = layerIndex;
    return item;
}

UndoItem framesEntry(std::vector<int> keys, std::vector<Frame> framesBefore,
                     std::vector<Frame> framesAfter, int layerIndex) {
    UndoItem item = entryOf(FramesEditUndo, layerIndex);
    item.keys = std::move(keys);
    item.framesBefore = std::move(framesBefore);
    item.framesAfter = std::move(framesAfter);
    return item;
}

UndoItem propKeyframesEntry(std::vector<int> frames, std::vector<PropKeyframeFrameSnapshot> before,
                            std::vector<PropKeyframeFrameSnapshot> after) {
    UndoItem item = entryOf(PropKeyframesUndo);
    item.propKeys = std::move(frames);
    item.propSnapshotsBefore = std::move(before);
    item.propSnapshotsAfter = std::move(after);
    return item;
}

UndoItem layerFxEntry(int layerIndex, LayerFxKeys before, LayerFxKeys after) {
    UndoItem item = entryOf(LayerFxUndo, layerIndex);
    item.layerFxKeysBefore = std::move(before);
    item.layerFxKeysAfter = std::move(after);
    return item;
}

} // namespace

// Takes the hub's current layer as the edited one, so the call must come before the current layer
// changes.
void Undo::addFrames(std::vector<int> keys, std::vector<Frame> framesBefore,
                     std::vector<Frame> framesAfter) {
    record(framesEntry(std::move(keys), std::move(framesBefore), std::move(framesAfter),
                       m_hub->currentLayer));
}

void Undo::addFramesWithState(std::vector<int> keys, std::vector<Frame> framesBefore,
                              std::vector<Frame> framesAfter, int layerIndex, int partIndex,
                              QPointF partOffsetBefore, QPointF partOffsetAfter) {
    // The notice goes out before the keys are moved into the entry, since the vector cannot be
    // relied on to name them afterwards.
    tellKeysContentChanged(layerIndex, keys);
    UndoItem item =
        framesEntry(std::move(keys), std::move(framesBefore), std::move(framesAfter), layerIndex);
    item.partIndex = partIndex;
    item.partOffsetBefore = partOffsetBefore;
    item.partOffsetAfter = partOffsetAfter;
    record(std::move(item));
}

void Undo::addFrameInsert(Frame frame, int key, int layerIndex) {
    UndoItem item = entryOf(FrameInsertUndo, layerIndex);
    item.frameAfter = std::move(frame);
    item.frameKey = key;
    record(std::move(item));
}

void Undo::addFigureInsert(Figure figure, int index, int key, int layerIndex) {
    UndoItem item = entryOf(FigureInsertUndo, layerIndex);
    // The figure travels as the sole figure of frameAfter, and posA tells its place among the
    // key's figures.
    item.frameAfter.figures.push_back(std::move(figure));
    item.posA = index;
    item.frameKey = key;
    tellKeyContentChanged(layerIndex, key);
    record(std::move(item));
}

void Undo::addKeyMove(int sourceIndex, int targetIndex, int count, int layerIndex) {
    UndoItem item = entryOf(KeyMoveUndo, layerIndex);
    item.posA = sourceIndex;
    item.posB = targetIndex;
    item.count = count;
    record(std::move(item));
}

void Undo::addFrameRange(int firstKey, std::vector<Frame> frames, int layerIndex) {
    UndoItem item = entryOf(FrameRangeUndo, layerIndex);
    item.frameKey = firstKey;
    // The frames sit on consecutive keys: firstKey 7 with three frames gives 7, 8, 9. The loop
    // needs the size, so it runs before the frames are moved away.
    for (std::size_t i = 0; i < frames.size(); ++i)
        item.extraKeys.push_back(firstKey + int(i));
    item.extraFrames = std::move(frames);
    record(std::move(item));
}

void Undo::addPropKeyframes(std::vector<int> frames, std::vector<PropKeyframeFrameSnapshot> before,
                            std::vector<PropKeyframeFrameSnapshot> after) {
    record(propKeyframesEntry(std::move(frames), std::move(before), std::move(after)));
}

void Undo::addPropKeyframesWithFx(std::vector<int> frames,
                                  std::vector<PropKeyframeFrameSnapshot> before,
                                  std::vector<PropKeyframeFrameSnapshot> after,
                                  std::vector<FxClip> clipsBefore, int nextClipIdBefore,
                                  std::vector<FxClip> clipsAfter, int nextClipIdAfter) {
    UndoItem item = propKeyframesEntry(std::move(frames), std::move(before), std::move(after));
    // The flag is needed because empty lists are a valid state: an edit that removed the last clip
    // has an empty after-list, which is not the same as an entry without clips.
    item.sceneFxClipsIncluded = true;
    item.sceneFxClipsBefore = std::move(clipsBefore);
    item.nextSceneFxClipIdBefore = nextClipIdBefore;
    item.sceneFxClipsAfter = std::move(clipsAfter);
    item.nextSceneFxClipIdAfter = nextClipIdAfter;
    record(std::move(item));
}

void Undo::addMarkers(std::vector<int> frames, std::vector<std::optional<QColor>> colorsBefore,
                      std::vector<std::optional<QColor>> colorsAfter) {
    UndoItem item = entryOf(MarkersUndo);
    item.markerFrames = std::move(frames);
    item.markerColorsBefore = std::move(colorsBefore);
    item.markerColorsAfter = std::move(colorsAfter);
    record(std::move(item));
}

void Undo::addTimelineEdit(std::vector<int> keysBefore, std::vector<Frame> framesBefore,
                           std::vector<int> keysAfter, std::vector<Frame> framesAfter,
                           int layerIndex, PropKeyframes tracksBefore, PropKeyframes tracksAfter,
                           bool tracksIncluded, std::map<int, QColor> markersBefore,
                           std::map<int, QColor> markersAfter,
                           std::map<int, QPixmap> thumbnailsBefore,
                           std::map<int, QPixmap> thumbnailsAfter, SoundClips soundBefore,
                           SoundClips soundAfter, bool soundIncluded) {
    UndoItem item = entryOf(TimelineEditUndo, layerIndex);
    // The before-state goes into extraKeys and extraFrames, the after-state into keys and
    // framesAfter. holdLayerKeysAsAfter relies on this layout when it rewrites the after-state of
    // a take.
    item.extraKeys = std::move(keysBefore);
    item.extraFrames = std::move(framesBefore);
    item.keys = std::move(keysAfter);
    item.framesAfter = std::move(framesAfter);
    item.tracksIncluded = tracksIncluded;
    // The flag covers markers and thumbnails as well as tracks. Without it those arguments are
    // dropped, and the entry holds the layer's keys without them.
    if (tracksIncluded) {
        item.tracksBefore = std::move(tracksBefore);
        item.tracksAfter = std::move(tracksAfter);
        item.markersBefore = std::move(markersBefore);
        item.markersAfter = std::move(markersAfter);
        item.thumbnailsBefore = std::move(thumbnailsBefore);
        item.thumbnailsAfter = std::move(thumbnailsAfter);
    }
    item.soundIncluded = soundIncluded;
    if (soundIncluded) {
        item.soundClipsBefore = std::move(soundBefore);
        item.soundClipsAfter = std::move(soundAfter);
    }
    record(std::move(item));
}

void Undo::addLayerDelete(Layer layer, int layerIndex, int restoreLayerIndex) {
    UndoItem item = entryOf(LayerDeleteUndo, layerIndex);
    item.layer = std::move(layer);
    item.restoreLayerIndex = restoreLayerIndex;
    record(std::move(item));
}

void Undo::addLayerMove(int fromIndex, int toIndex, int restoreLayerIndex) {
    UndoItem item = entryOf(LayerMoveUndo, fromIndex);
    item.posA = toIndex;
    item.restoreLayerIndex = restoreLayerIndex;
    record(std::move(item));
}

void Undo::addKeyRange(int layerIndex, int firstKey, int lastKey, std::map<int, Frame> keysBefore) {
    UndoItem item = entryOf(KeyRangeUndo, layerIndex);
    item.frameKey = firstKey;
    // Both ends belong to the range, so frames 10 to 14 give a count of 5.
    item.count = lastKey - firstKey + 1;
    item.rangeKeys = std::move(keysBefore);
    record(std::move(item));
}

void Undo::addLayerInsert(Layer layer, int layerIndex) {
    UndoItem item = entryOf(LayerInsertUndo, layerIndex);
    item.layer = std::move(layer);
    record(std::move(item));
}

void Undo::addLayerVisibility(int layerIndex, bool visibleAfter, int currentBefore,
                              int currentAfter) {
    UndoItem item = entryOf(LayerVisibilityUndo, layerIndex);
    // The earlier state is derived as the opposite of visibleAfter, so the call is meant for a
    // real switch of the layer's visibility.
    item.visibleBefore = !visibleAfter;
    item.visibleAfter = visibleAfter;
    item.currentLayerBefore = currentBefore;
    item.currentLayerAfter = currentAfter;
    record(std::move(item));
}

void Undo::addLayerLook(int layerIndex, QString nameBefore, QColor colorBefore, QString nameAfter,
                        QColor colorAfter) {
    UndoItem item = entryOf(LayerLookUndo, layerIndex);
    item.layerNameBefore = std::move(nameBefore);
    item.layerColorBefore = colorBefore;
    item.layerNameAfter = std::move(nameAfter);
    item.layerColorAfter = colorAfter;
    record(std::move(item));
}

void Undo::addLayerFxKeys(int layerIndex, LayerFxKeys before, LayerFxKeys after) {
    record(layerFxEntry(layerIndex, std::move(before), std::move(after)));
}

void Undo::addLayerFxKeysWithClips(int layerIndex, LayerFxKeys before, LayerFxKeys after,
                                   std::vector<FxClip> clipsBefore, int nextClipIdBefore,
                                   std::vector<FxClip> clipsAfter, int nextClipIdAfter) {
    UndoItem item = layerFxEntry(layerIndex, std::move(before), std::move(after));
    item.layerFxClipsIncluded = true;
    item.layerFxClipsBefore = std::move(clipsBefore);
    item.nextLayerFxClipIdBefore = nextClipIdBefore;
    item.layerFxClipsAfter = std::move(clipsAfter);
    item.nextLayerFxClipIdAfter = nextClipIdAfter;
    record(std::move(item));
}

void Undo::addMorphRename(QString oldName, QString newName) {
    UndoItem item = entryOf(MorphRenameUndo);
    item.morphNameOld = std::move(oldName);
    item.morphNameNew = std::move(newName);
    record(std::move(item));
}

void Undo::addClipHandles(int clipId, QPointF startBefore, QPointF endBefore, QPointF startAfter,
                          QPointF endAfter) {
    // qFuzzyCompare is relative: 1000 and 1000.0000000001 count as equal, while a coordinate of 0
    // matches only another 0.
    const auto same = [](QPointF a, QPointF b) {
        return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y());
    };
    if (clipId < 0 || (same(startBefore, startAfter) && same(endBefore, endAfter)))
        return;
    UndoItem item = entryOf(ClipHandlesUndo);
    item.clipId = clipId;
    item.handleStartBefore = startBefore;
    item.handleEndBefore = endBefore;
    item.handleStartAfter = startAfter;
    item.handleEndAfter = endAfter;
    record(std::move(item));
}

void Undo::addSoundClips(SoundClips before, SoundClips after) {
    if (before == after)
        return;
    UndoItem item = entryOf(SoundClipsUndo);
    item.soundClipsBefore = std::move(before);
    item.soundClipsAfter = std::move(after);
    record(std::move(item));
}

// ---- Begin and commit pairs -------------------------------------------------

bool Undo::begin(int kind) {
    // The first caller wins, as its before-state is the one the drag started from. The begin
    // methods fill in m_pendingItem only on true; otherwise they would overwrite that state.
    if (m_pending)
        return false;
    m_pendingItem = entryOf(kind);
    m_pending = true;
    return true;
}

void Undo::commitPending() {
    // The open entry is closed and emptied before record runs, so whatever record calls sees no
    // pending entry.
    m_pending = false;
    UndoItem item = std::move(m_pendingItem);
    m_pendingItem = UndoItem();
    record(std::move(item));
}

void Undo::beginFrameEdit(Frame frame, int key, int layerIndex) {
    if (!begin(FrameEditUndo))
        return;
    m_pendingItem.frameBefore = std::move(frame);
    m_pendingItem.frameKey = key;
    m_pendingItem.layerIndex = layerIndex;
}

void Undo::commitFrameEdit(Frame frame) {
    if (pendingKind() != FrameEditUndo)
        return;
    m_pendingItem.frameAfter = std::move(frame);
    // Layer and key come from the begin, so the notice names the key the gesture started on even
    // if another one has become current since.
    tellKeyContentChanged(m_pendingItem.layerIndex, m_pendingItem.frameKey);
    commitPending();
}

bool Undo::commitFrameEditIfChanged(Frame frame) {
    if (pendingKind() != FrameEditUndo)
        return false;
    // Only the main key's frame is compared, so an entry with frames from addFramesToPending is
    // recorded without this test. The unchanged path must drop the open entry: while it stayed
    // open, later begins, undos and redos would be ignored.
    if (m_pendingItem.keys.empty() && unchangedByGesture(m_pendingItem.frameBefore, frame)) {
        abandonPending(FrameEditUndo);
        return false;
    }
    commitFrameEdit(std::move(frame));
    return true;
}

void Undo::beginFramesEdit(std::vector<int> keys, std::vector<Frame> framesBefore, int layerIndex) {
    if (!begin(FramesEditUndo))
        return;
    m_pendingItem.keys = std::move(keys);
    m_pendingItem.framesBefore = std::move(framesBefore);
    m_pendingItem.layerIndex = layerIndex;
}

void Undo::commitFramesEdit(std::vector<Frame> framesAfter) {
    if (pendingKind() != FramesEditUndo)
        return;
    // Replaces the whole after-list, including frames that addFramesToPending put there, so
    // framesAfter has to cover those keys too, in the order of the entry's keys.
    m_pendingItem.framesAfter = std::move(framesAfter);
    tellKeysContentChanged(m_pendingItem.layerIndex, m_pendingItem.keys);
    commitPending();
}

void Undo::beginLayerFxEdit(int layerIndex, LayerFxKeys before) {
    if (!begin(LayerFxUndo))
        return;
    m_pendingItem.layerIndex = layerIndex;
    m_pendingItem.layerFxKeysBefore = std::move(before);
    // The caller hands over the effect keys only; the clips and the next clip id are read from the
    // layer here, so this must run before the first change to them. An index outside the layers
    // leaves the clips out, and the entry covers the keys alone.
    if (layerIndex >= 0 && layerIndex < int(m_hub->layers.size())) {
        const Layer& layer = m_hub->layers[std::size_t(layerIndex)];
        m_pendingItem.layerFxClipsIncluded = true;
        m_pendingItem.layerFxClipsBefore = layer.fxClips;
        m_pendingItem.nextLayerFxClipIdBefore = layer.nextFxClipId;
    }
}

void Undo::commitLayerFxEdit(LayerFxKeys after) {
    if (pendingKind() != LayerFxUndo)
        return;
    m_pendingItem.layerFxKeysAfter = std::move(after);
    const int index = m_pendingItem.layerIndex;
    if (m_pendingItem.layerFxClipsIncluded && index >= 0 && index < int(m_hub->layers.size())) {
        // The clips' after-state is read from the layer at this moment, so the last change must
        // already be in the scene when the commit comes.
        const Layer& layer = m_hub->layers[std::size_t(index)];
        m_pendingItem.layerFxClipsAfter = layer.fxClips;
        m_pendingItem.nextLayerFxClipIdAfter = layer.nextFxClipId;
    }
    commitPending();
}

void Undo::beginPropKeyframesEdit(std::vector<int> frames,
                                  std::vector<PropKeyframeFrameSnapshot> before) {
    if (!begin(PropKeyframesUndo))
        return;
    m_pendingItem.propKeys = std::move(frames);
    m_pendingItem.propSnapshotsBefore = std::move(before);
}

void Undo::commitPropKeyframesEdit(std::vector<PropKeyframeFrameSnapshot> after) {
    if (pendingKind() != PropKeyframesUndo)
        return;
    m_pendingItem.propSnapshotsAfter = std::move(after);
    commitPending();
}

void Undo::beginSoundClipsEdit(SoundClips before) {
    if (!begin(SoundClipsUndo))
        return;
    m_pendingItem.soundClipsBefore = std::move(before);
}

void Undo::commitSoundClipsEdit(SoundClips after) {
    // Only its own entry: closing another kind's open entry would lose that
    // edit's undo step.
    if (pendingKind() != SoundClipsUndo)
        return;
    // Closing the entry without recording also keeps the redo stack, which record would have
    // emptied.
    if (m_pendingItem.soundClipsBefore == after) {
        abandonPending(SoundClipsUndo);
        return;
    }
    m_pendingItem.soundClipsAfter = std::move(after);
    commitPending();
}

void Undo::abandonPending(int kind) {
    // Another kind's open entry is left alone, so giving up one edit cannot throw away the
    // before-state of a different one.
    if (pendingKind() != kind)
        return;
    m_pending = false;
    m_pendingItem = UndoItem();
}

void Undo::addFramesToPending(const std::vector<int>& keys, const std::vector<Frame>& framesBefore,
                              const std::vector<Frame>& framesAfter) {
    const int kind = pendingKind();
    if (kind != FrameEditUndo && kind != FramesEditUndo)
        return;
    // Stops at the shortest list, so the three stay paired by index: 3 keys with 3 frames before
    // and 2 after add 2 frames.
    const std::size_t n = std::min({keys.size(), framesBefore.size(), framesAfter.size()});
    for (std::size_t i = 0; i < n; ++i) {
        // A single-frame edit keeps its main frame in frameBefore and frameAfter; its lists hold
        // only the frames added on top of that.
        m_pendingItem.keys.push_back(keys[i]);
        m_pendingItem.framesBefore.push_back(framesBefore[i]);
        m_pendingItem.framesAfter.push_back(framesAfter[i]);
    }
}

// ---- Amendments of the newest entry -----------------------------------------

void Undo::attachImages(std::vector<Image> before, std::vector<Image> after,
                        std::vector<ImageGroup> groupsBefore, std::vector<ImageGroup> groupsAfter) {
    // Writes into whatever entry is newest, with no check of its kind, so the call must follow its
    // own recording before anything else is recorded. The revision stays the same, as no step is
    // added or removed.
    if (m_undoStack.empty())
        return;
    m_undoStack.back().imagesBefore = std::move(before);
    m_undoStack.back().imagesAfter = std::move(after);
    m_undoStack.back().imageGroupsBefore = std::move(groupsBefore);
    m_undoStack.back().imageGroupsAfter = std::move(groupsAfter);
}

void Undo::attachGroups(std::vector<Group> before, std::vector<Group> after) {
    if (m_undoStack.empty())
        return;
    m_undoStack.back().groupsBefore = std::move(before);
    m_undoStack.back().groupsAfter = std::move(after);
}

void Undo::attachLayerName(QString before, QString after) {
    if (m_undoStack.empty())
        return;
    // The name fields are shared with addLayerLook; the flag marks that an entry of another kind
    // carries names too.
    m_undoStack.back().layerNameIncluded = true;
    m_undoStack.back().layerNameBefore = std::move(before);
    m_undoStack.back().layerNameAfter = std::move(after);
}

void Undo::patchTopEntry(int cameraAtBefore, int cameraAtAfter) {
    if (m_undoStack.empty())
        return;
    // The meaning of posA and posB depends on the kind: addKeyMove keeps its source and target
    // index there. Both are overwritten here, so the newest entry must be one that does not need
    // them for itself.
    m_undoStack.back().posA = cameraAtBefore;
    m_undoStack.back().posB = cameraAtAfter;
}

void Undo::setTopEntryMode(int mode) {
    if (m_undoStack.empty())
        return;
    // Sets the entry's place in a linked group. After LinkFirst, and LinkInside above it, the step
    // stays open and the next recording joins it; marking the newest entry LinkLast closes it.
    m_undoStack.back().linkMode = mode;
}

void Undo::attachRecordedFrames(int playheadFrame, std::vector<int> keys,
                                std::vector<Frame> frames) {
    if (m_undoStack.empty() || m_undoStack.back().kind != FramesEditUndo)
        return;
    // addFrames leaves frameKey, extraKeys and extraFrames at their defaults, so a frames edit has
    // them free for the playhead and the recorded frames. playheadFlag tells such an entry from a
    // plain frames edit.
    UndoItem& item = m_undoStack.back();
    item.playheadFlag = true;
    item.frameKey = playheadFrame;
    item.extraKeys = std::move(keys);
    item.extraFrames = std::move(frames);
}

bool Undo::extendTopFramesEdit(const std::vector<int>& keys, const std::vector<Frame>& framesBefore,
                               const std::vector<Frame>& framesAfter, int layerIndex) {
    if (m_undoStack.empty() || m_undoStack.back().kind != FramesEditUndo ||
        m_undoStack.back().layerIndex != layerIndex || keys.size() != framesBefore.size() ||
        keys.size() != framesAfter.size())
        return false;
    UndoItem& item = m_undoStack.back();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // With keys 3 and 5 held and 5 and 8 coming in, 5 keeps its old before-frame and takes the
        // new after-frame, while 8 is appended with both. Undo then goes back to before the first
        // edit, and redo lands after the last.
        const auto held = std::find(item.keys.begin(), item.keys.end(), keys[i]);
        if (held != item.keys.end() &&
            std::size_t(held - item.keys.begin()) < item.framesAfter.size()) {
            item.framesAfter[std::size_t(held - item.keys.begin())] = framesAfter[i];
            continue;
        }
        item.keys.push_back(keys[i]);
        item.framesBefore.push_back(framesBefore[i]);
        item.framesAfter.push_back(framesAfter[i]);
    }
    return true;
}

bool Undo::foldTopFramesEdit() {
    if (m_undoStack.size() < 2 || m_undoStack.back().kind != FramesEditUndo)
        return false;
    // The newest entry comes off first because extendTopFramesEdit works on the top of the stack,
    // which must now be the entry below. If that refuses, the entry goes back whole, since the
    // call only reads its lists.
    UndoItem top = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    if (extendTopFramesEdit(top.keys, top.framesBefore, top.framesAfter, top.layerIndex)) {
        ++m_revision;
        return true;
    }
    m_undoStack.push_back(std::move(top));
    return false;
}

bool Undo::foldTopEffectEdit() {
    if (m_undoStack.size() < 2)
        return false;
    UndoItem& top = m_undoStack.back();
    UndoItem& below = m_undoStack[m_undoStack.size() - 2];
    if (top.kind != below.kind)
        return false;
    // Both entries must carry clips, or the folded entry would have them on one side only.
    if (top.kind == LayerFxUndo && top.layerFxClipsIncluded && below.layerFxClipsIncluded &&
        top.layerIndex == below.layerIndex) {
        // The lower entry keeps its before-state and takes the later after-state: a value changed
        // from 1 to 2 and then from 2 to 5 becomes one step from 1 to 5.
        below.layerFxKeysAfter = std::move(top.layerFxKeysAfter);
        below.layerFxClipsAfter = std::move(top.layerFxClipsAfter);
        below.nextLayerFxClipIdAfter = top.nextLayerFxClipIdAfter;
    } else if (top.kind == PropKeyframesUndo && top.propKeys == below.propKeys &&
               top.sceneFxClipsIncluded == below.sceneFxClipsIncluded) {
        // The snapshots belong to the frames in propKeys, so the after-list can be handed down
        // only because both entries name the same frames in the same order.
        below.propSnapshotsAfter = std::move(top.propSnapshotsAfter);
        below.sceneFxClipsAfter = std::move(top.sceneFxClipsAfter);
        below.nextSceneFxClipIdAfter = top.nextSceneFxClipIdAfter;
    } else {
        return false;
    }
    // The reference top dies with this pop, so its lists had to be moved out before.
    m_undoStack.pop_back();
    ++m_revision;
    return true;
}

void Undo::moveLayer(int fromIndex, int toIndex) {
    std::vector<Layer>& layers = m_hub->layers;
    const int size = int(layers.size());
    if (fromIndex < 0 || fromIndex >= size || toIndex < 0 || toIndex >= size ||
        fromIndex == toIndex)
        return;
    // toIndex is the place the layer ends up in, counted after its removal: moving index 0 to 2 in
    // A B C D gives B C A D. Nothing is recorded here; that is left to addLayerMove.
    Layer moved = layers[std::size_t(fromIndex)];
    layers.erase(layers.begin() + fromIndex);
    layers.insert(layers.begin() + toIndex, std::move(moved));
}

// ---- Undo and redo ----------------------------------------------------------

void Undo::refreshAfterRestore() {
    // The scene is no longer the one last saved: closing must ask again.
    m_hub->markModified();
    // The restore may have taken away what was selected, so the selection is checked before the
    // properties and the top bar are updated.
    m_hub->validateSelection();
    m_hub->updateProperties();
    m_hub->updateTopBar();
    stopMotionServices().updateCaptureImageCache();
    stopMotionServices().refreshLinkedImageCache();
}

// A take keeps the keys of its layer as they were when it started, to undo
// it by: an undo or redo that changes them ends the take first, so the take
// is the step that undo then meets, and never brings back what was undone.
void Undo::endTakeBefore(bool undo) {
    MotionServices& motion = motionServices();
    const int layer = motion.takeLayerIndex();
    if (layer < 0)
        return;
    const std::deque<UndoItem>& stack = undo ? m_undoStack : m_redoStack;
    // Looks at all entries the coming undo or redo would restore, since a later one of a linked
    // group may be the one that changes the take's keys. On either stack the back is the next
    // entry to restore.
    for (auto item = stack.rbegin(); item != stack.rend(); ++item) {
        if (item->changesKeysOf(layer, undo)) {
            // The walk must end here: if stopping records the take, the stacks change and the
            // iterators are no longer valid.
            motion.setMotionRecording(false);
            return;
        }
        // The rest of a linked group goes with this entry.
        const int mode = item->linkMode;
        // Undo meets a group as LinkLast, LinkInside, LinkFirst, and redo meets it the other way
        // round, so each goes on from a different end mark and stops at the other.
        const bool linked =
            undo ? mode == LinkLast || mode == LinkInside : mode == LinkInside || mode == LinkFirst;
        if (!linked)
            return;
    }
}

// An edit of the take's layer during the take ends the take first, on the
// keys as they were just before the edit: the take's step then undoes the
// take alone, and the edit is the step above it.
// An edit of several linked entries is made whole before its entries are
// recorded, so the take ends on the scene as it was before the whole step:
// below the step's entries, and again when a later entry of the step changes
// the take's keys.
void Undo::endTakeUnder(UndoItem& item) {
    MotionServices& motion = motionServices();
    const std::size_t joined = openStepEntries();
    // With no open step, this entry starts a new one, and a take ended during an earlier step must
    // not be rewritten for it.
    if (joined == 0)
        m_takeEndedOnLayer = -1;
    const int running = motion.takeLayerIndex();
    const int layer = running >= 0 ? running : m_takeEndedOnLayer;
    if (layer < 0 || !item.changesKeysOf(layer, false))
        return;
    // The edit is already in the scene, so it is taken back first, then the step's earlier entries
    // from newest to oldest. Another order would restore entries onto a scene they were not
    // recorded on.
    item.restore(*m_hub, true);
    for (std::size_t i = 0; i < joined; ++i)
        m_undoStack[m_undoStack.size() - 1 - i].restore(*m_hub, true);
    if (running >= 0) {
        // The revision tells whether stopping pushed an entry; if it did not, there is none to
        // move. m_takeEndedOnLayer is cleared first so that a recording made while the take stops
        // cannot enter the branch that rewrites an ended take.
        const std::uint64_t revision = m_revision;
        m_takeEndedOnLayer = -1;
        motion.setMotionRecording(false);
        if (m_revision != revision) {
            // The take was pushed above the open step and has to go below it. With joined at 2, a
            // stack of old, first, inside, take becomes old, take, first, inside.
            UndoItem take = std::move(m_undoStack.back());
            m_undoStack.pop_back();
            m_undoStack.insert(m_undoStack.end() - std::ptrdiff_t(joined), std::move(take));
            m_takeEndedOnLayer = layer;
        }
    } else {
        // The take ended earlier in this step and lies directly below its entries. The scene is
        // rewound to before the step, so the layer's present keys are the after-state the take
        // should hold.
        UndoItem& take = m_undoStack[m_undoStack.size() - 1 - joined];
        if (take.kind == TimelineEditUndo && take.layerIndex == layer)
            holdLayerKeysAsAfter(take, m_hub->layers[std::size_t(layer)]);
    }
    // Replays the step from its oldest entry up and the new edit last, the reverse of the
    // rewinding, which leaves the scene as the caller had made it.
    for (std::size_t i = joined; i > 0; --i)
        m_undoStack[m_undoStack.size() - i].restore(*m_hub, false);
    item.restore(*m_hub, false);
}

std::size_t Undo::openStepEntries() const {
    // Counts from the top down to LinkFirst: LinkFirst, LinkInside, LinkInside gives 3. A top
    // entry that is LinkLast or not linked gives 0, and so does a run of LinkInside with no
    // LinkFirst under it.
    std::size_t entries = 0;
    for (auto entry = m_undoStack.rbegin(); entry != m_undoStack.rend(); ++entry) {
        ++entries;
        if (entry->linkMode == LinkFirst)
            return entries;
        if (entry->linkMode != LinkInside)
            return 0;
    }
    return 0;
}

// An open entry holds the scene as its gesture found it, to undo the gesture
// by: an undo or redo under it would be taken back by the gesture's step,
// which would bring back what was undone. Both wait for the gesture to end.
void Undo::undoIt() {
    if (m_pending)
        return;
    for (bool first = true;; first = false) {
        Hub& hub = *m_hub;
        // Called on each pass with the current depth, since restoring a linked group shortens the
        // stack from one pass to the next.
        morphServices().commitMorphSessionAtUndoDepth(int(m_undoStack.size()));
        // While the fill tool collects a new polyfill, undo takes back points.
        if (hub.tools().activeTool == ToolId::Fill && hub.selection().selectedPolyfill == -1 &&
            !hub.canvasInput().polyfills().fillPoints.empty()) {
            // The undo stack is left alone and the call ends here, so an undo during filling takes
            // back points before it reaches any recorded step.
            hub.canvasInput().polyfills().deleteLastFillPoint(true);
            m_redoStack.clear();
            return;
        }
        if (m_undoStack.empty())
            return;
        // Only before the first entry: endTakeBefore looks through the whole linked group, and a
        // take ended between two of its entries would be recorded in their midst.
        if (first)
            endTakeBefore(true);
        UndoItem item = std::move(m_undoStack.back());
        m_undoStack.pop_back();
        ++m_revision;
        morphServices().putSessionDrawingAtRest();
        item.restore(hub, true);
        // Read before the move, as item is not to be relied on afterwards.
        const int mode = item.linkMode;
        m_redoStack.push_back(std::move(item));
        refreshAfterRestore();
        if (mode != LinkLast && mode != LinkInside) {
            morphServices().resyncMorphSession();
            return;
        }
    }
}

void Undo::redo() {
    if (m_pending)
        return;
    // If ending the take records it, record empties the redo stack. The loop then finds nothing to
    // restore, and the take stays as the newest step.
    endTakeBefore(false);
    for (;;) {
        if (m_redoStack.empty())
            return;
        UndoItem item = std::move(m_redoStack.back());
        m_redoStack.pop_back();
        morphServices().putSessionDrawingAtRest();
        item.restore(*m_hub, false);
        const int mode = item.linkMode;
        // Uses pushUndo because record would empty the redo stack, and with it the rest of a
        // linked group. The entries return in their recorded order, so the next undo meets the
        // group from LinkLast again.
        pushUndo(std::move(item));
        refreshAfterRestore();
        // LinkFirst and LinkInside pull the next entry along, so a group comes back whole in one
        // call. The morph session is resynced once, after the last entry.
        if (mode != LinkInside && mode != LinkFirst) {
            morphServices().resyncMorphSession();
            return;
        }
    }
}
