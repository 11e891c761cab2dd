// Delete and ripple delete: what the selection holds decides what goes
// (segments, figures, keys, key blocks or clip changes), as one undo step.
#include "core/Director.h"

#include "core/BoneServices.h"
#include "core/DeleteDispatch.h"
#include "core/EffectServices.h"
#include "core/MorphServices.h"
#include "core/SceneNotices.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "core/Tool.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/StrokeDeletes.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/LayerKeysSnapshot.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"
#include "geometry/Utilities.h"

#include <algorithm>

namespace {

// Gathers the state that decides which steps a delete press tries. It is read in one go before the
// first step runs, so all the steps are chosen from the state at the moment of the press.
DeleteContext deleteContext(const Hub& d, bool ripple) {
    DeleteContext c;
    c.ripple = ripple;
    c.cellKind = d.selection().timelineSelection.kind;
    c.sceneRowType = d.selection().timelineSelection.row;
    c.timelineShown = d.playback().timelineShown();
    c.selectionFocus = d.selection().selectionFocus;
    c.tool = d.tools().activeTool;
    c.figuresSelected = !d.selection().selectedFigureIds.empty();
    const DrawingStrokeEditTarget& target = d.canvasInput().drawingStrokeEditTarget;
    // The anchor target counts only when all four indices are set and part lies in 0 to 3; a part
    // of -1 or 4 makes it incomplete.
    c.editAnchorComplete = target.segmentId >= 0 && target.strokeIndex >= 0 &&
                           target.anchorIndex >= 0 && target.part >= 0 && target.part <= 3;
    int segmentId = -1;
    // The order of these tests matters: activeDrawingStrokeId() gets segmentId as an out
    // parameter, so its value may be tested only after that call. It starts at -1, which fails the
    // last test if the call leaves it alone.
    c.activeDrawingStroke = d.canvasInput().activeDrawingStrokeIndex >= 0 &&
                            !d.tools().activeDrawingStrokeId(&segmentId).isEmpty() &&
                            segmentId >= 0;
    return c;
}

// The selected scene or layer-effect cell's frame becomes the playhead first;
// the cell stays selected, since the step that follows deletes what it names.
void jumpToSelectedCell(Hub& d) {
    // A negative frame means there is no cell to go to, and the playhead stays where it is.
    const int frame = d.selection().timelineSelection.frame;
    if (frame >= 0)
        d.timelineCells().goToTimelineFrame(frame);
}

// Runs one step; true when the command ends with it.
bool runDeleteStep(Hub& d, DeleteStep step) {
    // A false result hands the press on to the next step in the list; a true one ends the command,
    // even where the step found nothing to delete.
    switch (step) {
    case DeleteStep::MotionPathSelection:
        return stopMotionServices().deleteMotionPathSelection();
    case DeleteStep::LockedPart:
        // This step deletes nothing. A locked part answers true, which keeps the steps after it
        // from running.
        return d.characterCommands().activeCharacterPartLocked();
    case DeleteStep::SoundClip:
        soundServices().deleteSoundClip(d.selection().timelineSelection.soundClipId);
        return true;
    case DeleteStep::SoundAtPlayhead: {
        jumpToSelectedCell(d);
        // The playhead is read after the jump, so the lookup uses the selected cell's frame. Of
        // several clips sounding there just the first goes, and the press is used up even when
        // there is none.
        const std::vector<int> sounding = soundServices().soundClipsAtFrame(d.playback().playhead);
        if (!sounding.empty())
            soundServices().deleteSoundClip(sounding.front());
        return true;
    }
    case DeleteStep::CameraKey:
        jumpToSelectedCell(d);
        d.sceneKeys().clearCameraFrame(false);
        return true;
    case DeleteStep::BackgroundKey:
        jumpToSelectedCell(d);
        d.sceneKeys().clearBackground();
        return true;
    case DeleteStep::SceneFxKey:
        jumpToSelectedCell(d);
        effectServices().clearFxRowSelection();
        return true;
    case DeleteStep::LayerFxKey:
        jumpToSelectedCell(d);
        effectServices().clearLayerFxFrame();
        return true;
    case DeleteStep::ClipChangeKey:
        // The row and frame are passed directly, so unlike the scene cells above this step leaves
        // the playhead alone.
        d.keyDrags().deleteClipChangeKey(d.selection().timelineSelection.row,
                                         d.selection().timelineSelection.frame);
        return true;
    case DeleteStep::EffectTimelineKeys:
        effectServices().deleteFxTimelineKeys();
        return true;
    case DeleteStep::WindKey:
        effectServices().clearWindFrame();
        return true;
    case DeleteStep::TimelineFrames:
        d.keys().deleteSelectedFrames(false);
        return true;
    case DeleteStep::LastFillPoint:
        d.canvasInput().polyfills().deleteLastFillPoint(false);
        return true;
    case DeleteStep::LastPenPoint: {
        Tool* pen = d.tools().toolObject(ToolId::Pen);
        // Without a pen tool object, or when removeLast() reports false, the press passes on to
        // the next step.
        return pen && pen->removeLast();
    }
    case DeleteStep::StrokeEditAnchor:
        return deleteDrawingStrokeEditAnchor(d);
    case DeleteStep::ActiveDrawingStroke:
        return deleteActiveDrawingStroke(d);
    case DeleteStep::Selection:
        // The press ends here whatever deleteSelection() did, including its early returns that
        // only show a warning.
        d.figures().deleteSelection(false);
        return true;
    }
    return true;
}

// The step list is worked out once, ahead of the loop, so a step that moves the playhead or
// changes the selection and then returns false does not alter which steps follow.
void runDeleteSteps(Hub& d, bool ripple) {
    for (DeleteStep step : deleteSteps(deleteContext(d, ripple))) {
        if (runDeleteStep(d, step))
            return;
    }
}

} // namespace

void FigureEditService::deletePressed(bool) {
    runDeleteSteps(m_hub, false);
}

void FigureEditService::rippleDeletePressed(bool) {
    runDeleteSteps(m_hub, true);
}

namespace {

// Clearing the selection leaves the keys selected.
void clearFigureSelection(SelectionService& selection) {
    selection.clearPick();
    // A focus of 1 is what deleteSelection() reads as "key blocks", so a further delete after this
    // one acts on the selected keys rather than on figures.
    selection.selectionFocus = 1;
}

// Removes a segment from its figure: an only child takes over its place
// (starting where it started and ending where it ended), several children
// move up to its parent with their own vectors; figures hanging at it let go.
void removeSegment(Frame& key, Figure& figure, int segmentId) {
    const int index = figure.segmentIndex(segmentId);
    if (index < 0)
        return;
    const Segment removed = figure.segments[std::size_t(index)];
    const auto children = std::count_if(figure.segments.begin(), figure.segments.end(),
                                        [&](const Segment& s) { return s.parent == segmentId; });
    for (Segment& child : figure.segments) {
        if (child.parent != segmentId || child.id == segmentId)
            continue;
        // With a removed vector of (10, 0), an only child of (0, 5) becomes (10, 5) and its end
        // stays put. With two or more children the vectors are left alone, so each child now
        // starts where the removed segment started.
        if (children < 2) {
            child.dx += removed.dx;
            child.dy += removed.dy;
        }
        child.parent = removed.parent;
        // Angle and length are derived from dx and dy, so they are refreshed after the vector has
        // its final value.
        child.updateAngleAndLength();
    }
    // Children name their parent by id, not by position, so the erase does not disturb the links
    // set above. The index is still good because the loop neither adds nor removes segments.
    figure.segments.erase(figure.segments.begin() + index);
    figure.invalidateRenderCache();
    for (Figure& other : key.figures) {
        if (other.id != figure.id && other.attachedFigure == figure.id &&
            other.attachedSegment == segmentId)
            Utilities::detachFigure(other);
    }
}

// Removes a figure; the figures hanging from it stay, let go.
void removeFigure(Frame& key, int figureId) {
    // Erasing shifts the figures behind this one, so a Figure pointer or reference taken earlier
    // from this key must not be used afterwards; look the figure up again by its id.
    const int index = key.figureIndex(figureId);
    if (index < 0)
        return;
    key.figures.erase(key.figures.begin() + index);
    for (Figure& other : key.figures) {
        if (other.attachedFigure == figureId)
            Utilities::detachFigure(other);
    }
}

// Polyfill placeholders do not count as segments of their own. A figure with one ordinary segment
// and three placeholders gives 1, so deleting that segment takes the whole figure.
std::size_t plainSegmentCount(const Figure& figure) {
    return std::size_t(std::count_if(figure.segments.begin(), figure.segments.end(),
                                     [](const Segment& s) { return !s.polyfillPlaceholder; }));
}

} // namespace

// Branches are tried in a fixed order: key blocks, selected segment pairs, the edit tool's
// segment, the selected polyfill, then whole figures. The segment pair branch does not end the
// method: figures still selected after it go on to the later ones. A replay skips the tool and
// morph checks, and key block deletion then records no undo step.
void FigureEditService::deleteSelection(bool replay) {
    SelectionService& selection = m_hub.selection();
    // This test stands before the replay check, so a replay is refused on a tween frame too.
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    const bool framesKind = selection.selectionFocus == 1;
    if (!replay) {
        // The bind tool is tested before the selection focus, so in a direct call it deletes the
        // bone even while key blocks are selected.
        if (m_hub.tools().activeTool == ToolId::Bind) {
            boneServices().deleteSelectedBone(false);
            return;
        }
        // An open morph session blocks deleting figures and segments but still lets key blocks go.
        if (morphServices().isMorphSessionOpen() && !framesKind) {
            m_hub.warnMorphTopologyBlocked();
            return;
        }
    }
    const int current = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, current);
    if (!key)
        return;
    if (framesKind) {
        deleteSelectedKeyBlocks(replay);
        return;
    }
    if (selection.selectedFigureIds.empty() && selection.selectedSegmentPairs.empty())
        return;
    Undo& undo = *Undo::instance();
    const int layer = m_hub.currentLayer;
    if (!selection.selectedSegmentPairs.empty()) {
        // A figure left without segments goes as a whole, which is a
        // timeline edit because later clip-only keys lose its entries.
        const bool wholeFigures =
            std::any_of(selection.selectedSegmentPairs.begin(),
                        selection.selectedSegmentPairs.end(), [&](const auto& pair) {
                            const Figure* figure = key->findFigure(pair.first);
                            return figure && plainSegmentCount(*figure) < 2;
                        });
        // Taken before the loop edits the key in place; both kinds of undo step below draw their
        // earlier state from it.
        const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(layer);
        std::vector<int> deleted;
        for (const auto& [figureId, segmentId] : selection.selectedSegmentPairs) {
            // Looked up anew for each pair, because an earlier pair may have removed this figure
            // or shifted the others in the list.
            Figure* figure = key->findFigure(figureId);
            if (!figure)
                continue;
            if (plainSegmentCount(*figure) > 1) {
                if (figure->segmentIndex(segmentId) < 0)
                    continue;
                removeSegment(*key, *figure, segmentId);
                m_hub.buildFigure(*key, layer, figureId, false);
            } else {
                removeFigure(*key, figureId);
                deleted.push_back(figureId);
            }
        }
        if (!deleted.empty())
            purgeClipChanges(layer, current, deleted);
        if (!m_hub.noUndo) {
            // Both tests are needed. If a figure has two segments and both are selected,
            // wholeFigures is false at the start, yet the first pair leaves one segment and the
            // second pair removes the figure, which only the deleted list shows.
            if (wholeFigures || !deleted.empty()) {
                m_hub.keys().pushLayerKeysUndo(layer, before);
            } else {
                // The snapshot's keys and frames are parallel lists. With keys 0, 4, 9 and current
                // key 4 the position is 1, so frames[1] is the earlier state of this key.
                const std::size_t at =
                    std::size_t(std::find(before.keys.begin(), before.keys.end(), current) -
                                before.keys.begin());
                undo.addFrames({current}, {before.frames[at]}, {*key});
            }
        }
        m_hub.updateThumbnail(current);
        m_hub.markModified(keyContentChange(layer, current));
        m_hub.redrawCanvasAndTimeline();
        selection.selectedSegmentPairs.clear();
        // Ids of figures that went with their last segment are dropped here, so the branches below
        // work only with figures the key still holds.
        std::erase_if(selection.selectedFigureIds, [&](int id) { return !key->findFigure(id); });
        if (selection.selectedFigureIds.empty()) {
            selection.primaryFigureId = -1;
            selection.selectedSegment = -1;
            selection.selectionFocus = 1;
        } else if (const Figure* first = key->findFigure(selection.selectedFigureIds.front());
                   selection.selectedSegment >= 0 &&
                   first->segmentIndex(selection.selectedSegment) < 0) {
            // The selected segment is checked against the first selected figure and let go once
            // that figure no longer has it.
            selection.selectedSegment = -1;
        }
        if (!key->figures.empty())
            m_hub.updateProperties();
    }
    // Also reached when the key held no figures to begin with, in which case only the selection is
    // reset.
    if (key->figures.empty()) {
        clearFigureSelection(selection);
        m_hub.updateProperties();
        return;
    }
    // Only segments were selected, and their deletion is marked above.
    if (selection.selectedFigureIds.empty())
        return;
    const int firstId = selection.selectedFigureIds.front();
    Figure* first = key->findFigure(firstId);
    // A figure with a single ordinary segment does not enter this branch; it falls through and
    // goes as a polyfill or as a whole figure.
    if (m_hub.tools().activeTool == ToolId::Edit && first && plainSegmentCount(*first) > 1) {
        // The edit tool deletes the selected segment of the current key.
        if (selection.selectedSegment < 0 || first->segmentIndex(selection.selectedSegment) < 0) {
            m_hub.markModified();
            return;
        }
        // A full copy is needed because removeSegment() changes the key in place, and the undo
        // step wants both states.
        const Frame original = *key;
        removeSegment(*key, *first, selection.selectedSegment);
        m_hub.buildFigure(*key, layer, firstId, false);
        if (!m_hub.noUndo)
            undo.addFrames({current}, {original}, {*key});
        selection.selectedSegment = -1;
        m_hub.refreshAfterEdit(current);
        return;
    }
    if (selection.selectedPolyfill != -1) {
        const int polyfillId = selection.selectedPolyfill;
        editSelectedKeys(m_hub, [&](Frame& frame) {
            Figure* figure = frame.findFigure(firstId);
            // A selected key without this figure or polyfill gives -1 and is reported as
            // unchanged.
            const int at = figure ? figure->polyfillIndex(polyfillId) : -1;
            if (at < 0)
                return false;
            figure->removePolyfillPlaceholders(polyfillId);
            figure->polyfills.erase(figure->polyfills.begin() + at);
            m_hub.buildFigure(frame, layer, firstId, false);
            return true;
        });
        selection.selectedPolyfill = -1;
        m_hub.updateProperties();
        m_hub.markModified(layerFramesChange(layer));
        return;
    }
    // Whole figures in every selected key, as one timeline step.
    const std::vector<int> doomed = selection.selectedFigureIds;
    // One snapshot covers the whole layer, so the figures removed from several keys and the clip
    // changes purged after them share a single undo step.
    const LayerKeysSnapshot before = m_hub.keys().snapshotLayerKeys(layer);
    bool removed = false;
    for (const int k : selection.selectedFrames) {
        Frame* frame = keyAt(m_hub.layers, layer, k);
        // Clip-only keys are passed over here; their entries for the doomed figures go in the
        // purge below, starting from the full key before them.
        if (!frame || frame->clipOnlyChange)
            continue;
        for (const int id : doomed) {
            if (frame->findFigure(id)) {
                removeFigure(*frame, id);
                removed = true;
            }
        }
        m_hub.updateThumbnail(k);
    }
    for (const int k : selection.selectedFrames) {
        // The key is fetched again and tested, since purging an earlier key may have erased a
        // selected clip-only key in the meantime.
        const Frame* frame = keyAt(m_hub.layers, layer, k);
        if (frame && !frame->clipOnlyChange)
            purgeClipChanges(layer, k, doomed);
    }
    if (removed && !m_hub.noUndo)
        m_hub.keys().pushLayerKeysUndo(layer, before);
    if (selection.selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(layerFramesChange(layer));
    clearFigureSelection(selection);
    m_hub.updateProperties();
}

// Drops the given figures' entries from the clip-only keys that follow a full key, up to the next
// full key. With full keys 0 and 10 and clip-only keys 3, 6 and 12, a purge for key 0 visits 3 and
// 6 and leaves 12 alone. Returns true when at least one entry went.
bool FigureEditService::purgeClipChanges(int layerIndex, int key,
                                         const std::vector<int>& figureIds) {
    if (figureIds.empty() || !m_hub.isValidLayer(layerIndex))
        return false;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    const auto own = layer.frames.find(key);
    if (own == layer.frames.end() || own->second.clipOnlyChange)
        return false;
    // A result equal to key itself stands for no later full key, and the walk then runs to the end
    // of the layer.
    const int next = m_hub.frames().nextFullKeyAfter(layerIndex, key);
    bool purged = false;
    std::vector<int> emptied;
    for (auto it = std::next(own); it != layer.frames.end() && (next == key || it->first < next);
         ++it) {
        Frame& frame = it->second;
        if (!frame.clipOnlyChange)
            continue;
        const auto gone = std::erase_if(frame.clipChanges, [&](const ClipChange& change) {
            return std::find(figureIds.begin(), figureIds.end(), change.figureId) !=
                   figureIds.end();
        });
        if (gone == 0)
            continue;
        purged = true;
        // Emptied keys are only noted here and erased after the walk, as erasing the current entry
        // would invalidate the iterator.
        if (frame.clipChanges.empty())
            emptied.push_back(it->first);
        else
            tellKeyContentChanged(layerIndex, it->first);
    }
    for (const int k : emptied) {
        layer.frames.erase(k);
        m_hub.thumbnails.erase(k);
        tellKeyContentChanged(layerIndex, k);
    }
    return purged;
}

// Deletes the selected keys with their in-betweens and closes the gaps. It measures everything
// first, then removes, then repairs the start keys, and records the undo step only after those
// repairs; the camera and current key are settled last.
void FigureEditService::deleteSelectedKeyBlocks(bool replay) {
    const int layerIndex = m_hub.currentLayer;
    FrameService& frames = m_hub.frames();
    KeyEditService& keys = m_hub.keys();
    SelectionService& selection = m_hub.selection();
    if (frames.getMaxKeyCount() < 1)
        return;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    // Read before any key moves, since the pull-back at the end needs the camera's old position.
    const int cameraAt = stopMotionServices().cameraAt();
    if (frames.getMaxKeyCount() <= 1 && layer.hasFrame(0) &&
        selection.selectedFrames == std::vector<int>{0}) {
        // The layer never loses its last key: frame 0 is emptied instead.
        const LayerKeysSnapshot before = keys.snapshotLayerKeys(layerIndex);
        m_hub.asDirector().clearLayer(layerIndex);
        if (!replay && !m_hub.noUndo)
            keys.pushLayerKeysUndo(layerIndex, before);
        keys.pullBackStopMotionCamera(cameraAt, 0, true, 0, true);
        m_hub.playback().currentKey = 0;
        selection.selectedFrames = {0};
        refreshKeyStrip();
        m_hub.markModified();
        return;
    }
    if (frames.getMaxKeyCount() < 2)
        return;
    std::vector<int> chosen;
    for (const int k : selection.selectedFrames) {
        // Missing and repeated frames are dropped so that the count compared below is right: in a
        // layer of two keys, a selection of 3, 3 would otherwise pass for every key.
        if (layer.hasFrame(k) && std::find(chosen.begin(), chosen.end(), k) == chosen.end())
            chosen.push_back(k);
    }
    const bool everyKey = chosen.size() >= layer.frames.size();
    // With every key selected the first listed survives.
    if (everyKey && !selection.selectedFrames.empty())
        std::erase(chosen, selection.selectedFrames.front());
    const LayerKeysSnapshot before = keys.snapshotLayerKeys(layerIndex);
    // Closing the gap also moves or removes prop keys, markers, thumbnails and sound clips, so
    // their earlier state is kept beside the layer's for the undo step.
    const PropKeyframes tracksBefore = m_hub.propKeyframes;
    const std::map<int, QColor> markersBefore = m_hub.markers;
    const std::map<int, QPixmap> thumbnailsBefore = m_hub.thumbnails;
    const SoundClips soundBefore = m_hub.soundClips;
    const int lastFilled = keys.lastFilledFrameOfLayer(layerIndex);
    bool lastFilledHit = everyKey && lastFilled >= 0;
    int removedBefore = 0;
    for (const int k : chosen) {
        // This pass runs before anything is removed, because the spans and the comparison with the
        // camera position hold only for the old frame numbers.
        if (layer.frames.at(k).clipOnlyChange)
            continue;
        const int span = frames.getTweenFrameCount(k, layerIndex);
        lastFilledHit |= k == lastFilled;
        // A block counts only if its last frame lies before the camera. Key 5 with 3 in-betweens
        // ends at 8, so with the camera at 12 it adds 4 frames.
        if (k + span < cameraAt)
            removedBefore += span + 1;
    }
    // From the last listed to the first, each key goes with its in-betweens
    // and the keys after it close the gap.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        // Going backwards keeps the frame numbers still to come valid when the list ascends. With
        // keys 4 and 8 chosen and 3 in-betweens each, removing 4 first would move 8 down to 4, and
        // the lookup of 8 would miss it.
        const int k = *it;
        if (!layer.hasFrame(k))
            continue;
        // A clip-only key goes without closing a gap, so the keys after it keep their frames.
        if (layer.frames.at(k).clipOnlyChange) {
            layer.frames.erase(k);
            m_hub.thumbnails.erase(k);
            continue;
        }
        // Measured while the key is still in the layer, as the shifts below depend on it.
        const int span = frames.getTweenFrameCount(k, layerIndex);
        layer.frames.erase(k);
        for (int f = k; f <= k + span; ++f)
            m_hub.propKeyframes.removeKeysAt(f);
        // For k = 4 and span = 3, everything from frame 8 on moves by -4, so 8 lands on 4. Layer
        // keys, thumbnails and scene keys take the same shift to stay aligned.
        frames.shiftLayerKeys(layerIndex, k + span + 1, -(span + 1));
        frames.shiftFrameThumbnails(k + span + 1, -(span + 1));
        frames.shiftSceneKeys(k + span + 1, -(span + 1));
    }
    if (m_hub.playback().timelineShown())
        keys.ensureLayerStartKey(layerIndex);
    // The key spared above is emptied too, so deleting every key leaves a cleared layer.
    if (everyKey)
        m_hub.asDirector().clearLayer(layerIndex);
    keys.pruneClipOnlyChangeKeys(layerIndex);
    // The scene keys at 0 may have gone: the scene's start keys come back in
    // this same undo step.
    frames.ensureInitialBackgroundKey();
    // The scene keys moved with the layer's.
    tellSceneFramesChanged();
    if (!replay && !m_hub.noUndo) {
        // The sound clips moved with the scene keys undo with them.
        const LayerKeysSnapshot after = keys.snapshotLayerKeys(layerIndex);
        Undo::instance()->addTimelineEdit(before.keys, before.frames, after.keys, after.frames,
                                          layerIndex, tracksBefore, m_hub.propKeyframes, true,
                                          markersBefore, m_hub.markers, thumbnailsBefore,
                                          m_hub.thumbnails, soundBefore, m_hub.soundClips, true);
        m_hub.markModified();
    }
    keys.pullBackStopMotionCamera(cameraAt, lastFilledHit ? lastFilled : -1, true, removedBefore,
                                  !replay);
    // A reference into the playback state, so the assignments below move the real current key. If
    // that key was deleted, the layer's first key takes over.
    int& current = m_hub.playback().currentKey;
    if (everyKey)
        current = 0;
    else if (!layer.frames.empty() && !layer.hasFrame(current))
        current = layer.frames.begin()->first;
    selection.selectedFrames = {current};
    tellSceneFramesChanged();
    refreshKeyStrip();
}

// Call this after currentKey has its final value: the key to show is looked up from it, as an
// index into the layer's keys rather than a frame number.
void FigureEditService::refreshKeyStrip() {
    tellKeyCountChanged();
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.playback().currentKey));
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
}
