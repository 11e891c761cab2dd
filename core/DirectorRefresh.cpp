/*
 * Carries edits, playhead moves and playback steps through to the canvas, timelines, thumbnails,
 * top bar and property fields. An edit goes through markModified, which drops caches before
 * anything is drawn again, and then through updateViewer, which makes currentKey a key of the
 * current layer if it isn't one. setPlayheadFrame moves the playhead while playback is stopped,
 * showPlaybackFrame while it runs. The methods share currentLayer, currentKey, playhead and the
 * selection, so these have to be right before a refresh is called.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/DirectorWindow.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <QtMath>

#include <algorithm>

namespace {

// Pads with zeros to two digits, so 7 gives "07"; a longer number such as 123 is kept whole.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Has to run for every edit, also when the scene is modified already: the caches, the live physics
// and editCount depend on it. During a canvas drag the physics restart is just noted as pending.
void Director::markModified() {
    invalidateCaches();
    if (livePhysicsEnabled) {
        if (canvasDragActive) {
            // The simulation restarts once, when the drag ends.
            livePhysicsPendingInvalidate = true;
        } else {
            // A reset is passed on only if an invalidation was pending with it. Both flags are
            // read before they are cleared, since invalidate needs their old values.
            const bool reset = livePhysicsPendingInvalidate && livePhysicsPendingReset;
            livePhysicsPendingInvalidate = false;
            livePhysicsPendingReset = false;
            livePhysicsSession.invalidate(reset);
            invalidateLivePhysicsCache();
        }
    }
    if (morphSessionOpen)
        morphSessionDirty = true;
    if (viewer)
        viewer->clearFigurePathCache();
    // Counts further edits too, so code that kept an earlier count can tell that the scene has
    // changed since; the modified flag alone can't show that.
    ++editCount;
    // The title signal goes out on the change from unmodified to modified, not on later edits.
    if (!modified) {
        modified = true;
        emit updateTitle();
    }
}

// With interactive set, as during a drag, the inbetween prebuild and the timeline refresh are
// skipped to keep the call cheap.
void Director::updateViewer(bool interactive) {
    const bool layerValid = currentLayer >= 0 && currentLayer < int(layers.size());
    if (!layerValid || layers[currentLayer].frames.empty()) {
        currentKey = 0;
    } else {
        const auto& frames = layers[currentLayer].frames;
        // A currentKey that the layer doesn't have is replaced by the key at the playhead, or by
        // the layer's first key if that lookup gives none. With 10 frames in the layer and the
        // playhead at 14, the lookup uses frame 9.
        if (!frames.contains(currentKey)) {
            // The lower bound of 0 keeps std::clamp valid, which needs its upper limit not to be
            // below its lower one.
            const int last = std::max(getTotalFramesInLayer(currentLayer) - 1, 0);
            const int frame = std::clamp(playhead, 0, last);
            const int key = findKeyForFrame(frame, currentLayer, true).key;
            currentKey = frames.contains(key) ? key : frames.begin()->first;
        }
    }

    // Prebuilding waits until nothing is moving: playback, recording, a held live view, drags,
    // gestures and live dynamics all rule it out.
    if (!playing && !motionRecording && !liveViewHeld && !canvasDragActive && !interactive &&
        !canvasGestureActive && !layers.empty() && !liveDynamicsOn) {
        const int total = getTotalFrames();
        if (total > 0) {
            // The next frames after the playhead are ready for stepping and playback.
            const int start = std::clamp(playhead, 0, total - 1);
            // Looks about half a second ahead, by at least one frame. At 12 fps the step is 6, so
            // with the playhead at 10 and 14 frames in total the range passed is 10 to 13.
            const int step = std::max(fps / 2, 1);
            prebuildInbetweens(start, std::min(start + step, total) - 1);
        }
    }

    // The running flag keeps a tick from being started again while one is still at work.
    if (liveDynamicsOn && !playing && !liveDynamicsTickRunning)
        liveDynamicsTick();

    if (viewer) {
        viewer->updateFloatingButtons();
        viewer->update();
    }
    if (frameViewer) {
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, currentKey));
        frameViewer->update();
    }
    if (advancedTimeline && !interactive)
        advancedTimeline->refresh();
}

// Takes a key or a position in the layer. A number that is a key is used as it is; another one is
// turned into a key by keyAtIndex. With keys 0, 5 and 9, the argument 5 means key 5, while 1 is
// looked up as a position.
void Director::updateThumbnail(int frame) {
    if (currentLayer >= 0 && currentLayer < int(layers.size()) &&
        !layers[currentLayer].frames.contains(frame))
        frame = keyAtIndex(currentLayer, frame);
    if (!viewer)
        return;
    thumbnails[frame] = renderFrameThumbnail(frame);
    if (frameViewer)
        frameViewer->update();
}

void Director::refreshAfterEdit(int changedKey, bool renderedFramesChanged) {
    if (renderedFramesChanged)
        invalidateCaches();
    // Comes before the thumbnail and the viewer, so that neither is drawn from caches that hold
    // the figures as they were before the edit.
    markModified();
    updateThumbnail(changedKey);
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    updateProperties();
}

// The light counterpart of refreshAfterEdit for each drag step: thumbnail, onion skins and
// property fields are left for the refresh at the end of the drag.
void Director::refreshWhileDragging() {
    markModified();
    updateViewer(true);
    if (advancedTimeline)
        advancedTimeline->update();
}

// A batch begun on the top bar must be ended on every way out, so the early return below has its
// own endBatchUpdate. A new return needs one too.
void Director::updateTopBar() {
    if (topBar)
        topBar->beginBatchUpdate();
    // Must come before the keyAt lookup, which uses the currentKey that this call brings in line
    // with the playhead.
    syncCurrentKeyFromPlayhead();
    if (topBar && activeTool == 20)
        topBar->setRigFrameLabel(int(rigTargetFrames().size()));

    const bool stopMotion = StopMotionSession::instance()->isWorkspaceActive();
    const Frame* frame = keyAt(layers, currentLayer, currentKey);
    if (!frame) {
        if (properties)
            properties->hideMoveBox();
        if (topBar) {
            if (stopMotion)
                topBar->hideAllToolOptions();
            topBar->endBatchUpdate();
        }
        return;
    }

    updateTopBarRows(*frame, stopMotion);
    updateMoveBox(*frame);
    if (topBar)
        topBar->endBatchUpdate();
}

// Works out which rows show and which buttons can be used, from the tool, the selection and the
// figure's roots. The frame is only read.
void Director::updateTopBarRows(const Frame& frame, bool stopMotion) {
    if (!topBar)
        return;
    const int tool = activeTool;
    // Tools 0 and 9 get all the rows; tool 1 gets the split row alone. The stop motion workspace
    // turns them all off.
    const bool moveRows = !stopMotion && (tool == 0 || tool == 9);
    const bool splitRow = !stopMotion && (tool == 0 || tool == 1 || tool == 9);
    const bool single = selectedFigureIds.size() == 1;

    const Figure* figure = firstSelectedFigureIn(frame);

    bool attachedChild = false;
    if (single) {
        const int selectedId = selectedFigureIds.front();
        // Looks for another figure that hangs on the selected segment of the one selected figure.
        // The id test keeps the figure from counting as its own child.
        for (const Figure& other : frame.figures) {
            if (other.attachedFigure == selectedId && other.attachedSegment == selectedSegment &&
                other.id != selectedId) {
                attachedChild = true;
                break;
            }
        }
    }

    // An id of -1 means that the figure is attached to nothing, or has no temporary root.
    const bool attached = figure && figure->attachedFigure != -1;
    const bool tempRootSet = figure && figure->tempRootSegmentId != -1;
    const int segmentId = selectedSegmentId();
    const bool rootEditable = single && figure && !attached && figure->segmentIndex(segmentId) >= 0;
    // A segment that is already the sole root can't become a temporary one. Changing the root is
    // allowed there if the figure has just one segment: for such a figure canTempRoot is false and
    // canChangeRoot true.
    const bool canTempRoot = rootEditable && !segmentIsSoleRoot(*figure, segmentId);
    const bool canChangeRoot =
        rootEditable && (figure->segments.size() == 1 || !segmentIsSoleRoot(*figure, segmentId));

    topBar->setMoveDragMode(moveRows, moveDragMode[0], moveDragMode[1], moveDragMode[2]);
    topBar->setAttachFigureState(moveRows, attachFigureModeActive,
                                 attachedChild && !attachFigureModeActive, true);
    topBar->setJoinFiguresState(moveRows, joinFiguresModeActive, true);
    topBar->setSplitFigureState(splitRow, canRipOffSelectedSegment());
    // A temporary root that is set keeps this state on whatever segment is selected, unless the
    // figure is attached.
    topBar->setTempRootState(moveRows, tempRootSet,
                             figure && !attached && (tempRootSet || canTempRoot));
    topBar->setChangeRootState(moveRows, canChangeRoot);
    if (stopMotion)
        topBar->hideAllToolOptions();
}

// Follows the order of the selection, not that of the frame's figures. Selected ids that this
// frame lacks are skipped, and null means that none was found.
const Figure* Director::firstSelectedFigureIn(const Frame& frame) const {
    for (const int id : selectedFigureIds) {
        if (const Figure* figure = frame.findFigure(id))
            return figure;
    }
    return nullptr;
}

void Director::updateMoveBox(const Frame& frame) {
    if (!properties)
        return;
    const Figure* figure = firstSelectedFigureIn(frame);
    if (!figure) {
        properties->hideMoveBox();
        return;
    }
    // A selected segment that isn't in this figure gives -1 as well, so the box falls back to the
    // fields for the whole figure.
    const int index = selectedSegment >= 0 ? figure->segmentIndex(selectedSegment) : -1;
    if (index >= 0) {
        const Segment& segment = figure->segments[std::size_t(index)];
        properties->showSegmentMoveFields();
        // atan2 gives the angle from dx and dy, so a segment of any length works: dx 0 and dy 1
        // show as 90 degrees, and a zero vector shows as 0.
        properties->setSegmentAngleField(qRadiansToDegrees(std::atan2(segment.dy, segment.dx)));
        properties->setSegmentLengthField(segment.length);
    } else {
        properties->showFigureMoveFields();
        properties->setFigureXField(figure->location.x());
        // The sign is turned for display, so a location y of -50 shows as 50. Code that reads the
        // field back has to turn it again.
        properties->setFigureYField(-figure->location.y());
    }
}

// settled is false while the user scrubs, and stepping marks moves made step by step. Calls during
// playback are ignored.
void Director::setPlayheadFrame(int frame, bool settled, bool stepping) {
    if (playing)
        return;
    scrubbing = !settled;
    const int old = playhead;
    onTweenFrame = false;
    // Negative frames become 0, but there is no upper limit here: a playhead past the end takes
    // the refreshPastLayerEnd branch below.
    playhead = std::max(frame, 0);
    if (playhead != old) {
        updateCaptureImageCache();
        refreshLinkedImageCache();
    }

    const int total = getTotalFrames();
    if (total > 0 && playhead < total) {
        // The lookup gives the key that covers the playhead and the offset from it; -1 means that
        // no key of this layer reaches that far, though the scene goes on.
        const KeyPosition position = findKeyForFrame(playhead, currentLayer, true);
        if (position.key == -1) {
            // The current layer ends before the playhead.
            selectedFigureIds.clear();
            selectedSegmentPairs.clear();
            selectedFrames.clear();
            syncCurrentKeyFromPlayhead();
            setLiveViewHold(!settled);
            refreshPastLayerEnd(settled, stepping);
            updateProperties();
        } else {
            applyPlayheadFrame(position.key, position.offset, settled, stepping);
        }
    } else {
        refreshPastLayerEnd(settled, stepping);
    }

    if (advancedTimeline)
        advancedTimeline->ensureFrameVisible(playhead);
    selectionFocus = 1;
    // Selected effect keys, wind keys and sound clips in the timeline are dropped by a move; other
    // kinds of timeline selection stay.
    const int kind = timelineSelection.kind;
    if (kind == TimelineRowSelection::FxClipKey ||
        kind == TimelineRowSelection::WindKey || kind == TimelineRowSelection::SoundClip)
        timelineSelection.reset();
    // A scrub that stays on the same frame doesn't sound it again.
    if (!settled && playhead != old)
        scrubFrameSound(playhead);
    updateFrameText();
}

void Director::refreshPastLayerEnd(bool settled, bool stepping) {
    displayedFrame = playhead;
    if (advancedTimeline) {
        advancedTimeline->refresh();
        advancedTimeline->ensureFrameVisible(playhead);
    }
    onionSkinsAfterMove(settled, stepping);
    updateViewer(false);
}

// Not being settled takes precedence over stepping, so a scrub drops the skins whatever the second
// flag says.
void Director::onionSkinsAfterMove(bool settled, bool stepping) {
    if (!viewer)
        return;
    // Scrubbing drops the onion skins; stepping renders them once it pauses.
    if (!settled)
        viewer->invalidateOnionSkins();
    else if (stepping)
        viewer->markViewUnsettled();
    else
        viewer->markViewSettled();
}

// Writes the playhead directly, because setPlayheadFrame returns at once during playback. The
// frame isn't clamped, so the caller must pass a valid one.
void Director::showPlaybackFrame(int frame) {
    displayedFrame = frame;
    playhead = frame;
    updateCaptureImageCache();
    refreshLinkedImageCache();
    const KeyPosition position = findKeyForFrame(frame, currentLayer, true);
    // The layer has run out while others play on. The -1 must not get into currentKey, so
    // updateViewer is left to settle the key.
    if (position.key == -1) {
        selectedFigureIds.clear();
        selectedSegmentPairs.clear();
        if (advancedTimeline)
            advancedTimeline->followPlayhead();
        if (viewer)
            viewer->invalidateOnionSkins();
        updateViewer(false);
        return;
    }
    currentKey = position.key;
    // repaint draws before it returns, while update would queue the drawing and could merge
    // several frames into one.
    if (viewer)
        viewer->repaint();
    if (frameViewer)
        frameViewer->scrollToFrame(keyIndexOf(currentLayer, currentKey));
    if (advancedTimeline)
        advancedTimeline->followPlayhead();
}

// Drops a selection that doesn't fit the current key, for example after the key was changed or
// removed. The properties are updated in either case, but not if nothing was selected to begin
// with.
void Director::validateSelection() {
    if (selectedFigureIds.empty())
        return;
    // Only a lookup: creating the missing key here would add a frame that
    // hides the figures of the key before it.
    if (!selectionFitsKey(keyAt(layers, currentLayer, currentKey))) {
        selectedFigureIds.clear();
        selectedSegment = -1;
    }
    updateProperties();
}

// Counts a missing viewer as busy, so a caller that gets false can use the viewer without a null
// test.
bool Director::viewerBusy() {
    const Director* director = instance();
    return !director->viewer || director->viewer->showsEffects();
}

void Director::warnBoneToolSegment() {
    emit transientStatusMessage(tr("Select an image or clip segment to use the Bone tool."), 4000);
    showOptionalWarning(QStringLiteral("warnings/bonetoolsegment"), tr("Bone Tool"),
                        tr("Select an image or clip segment before using the Bone tool."));
}

void Director::warnMorphTopologyBlocked() {
    showOptionalWarning(
        QStringLiteral("warnings/morphtopologyblocked"),
        tr("Can't Add or Erase Strokes on a Morph"),
        tr("A morph is a reshape of the drawing that's already there, so adding or erasing "
           "strokes isn't available while a slider is off rest.\n\nReturn every morph to 0 to "
           "edit the drawing, or %1 a stroke with Draw or Blob to replace it.")
            .arg(tr("Ctrl-click")));
}

void Director::warnTweenActionBlocked() {
    showOptionalWarning(QStringLiteral("warnings/tweenactionblocked"),
                        tr("Can't Edit on a Tween Frame"),
                        tr("This action isn't available while the playhead is on a tween "
                           "frame.\nNavigate to a keyframe to make changes."));
}

// Frames are shown counted from 1, and an empty scene shows 0. At 12 fps the playhead 29 shows as
// frame 30, which is 2 seconds and 6 frames: 00:02:06. Minutes aren't carried into hours.
void Director::updateFrameText() {
    const int total = std::max(getMaxFrameCount(), 0);
    const int shown = total == 0 ? 0 : std::clamp(playhead, 0, total - 1) + 1;
    // The rate is a divisor below, so it goes through validFrameRate first.
    const int rate = validFrameRate(fps);
    const int seconds = shown / rate;
    const QString timeCode = twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60) +
                             QLatin1Char(':') + twoDigits(shown % rate);

    QString selection;
    if (selectedFigureIds.size() == 1)
        selection = QStringLiteral("Figure %1 Selected   |  ").arg(selectedFigureIds.front());
    else if (selectedFigureIds.size() > 1)
        selection = QStringLiteral("Multiple Figures Selected   |  ");
    emit frameTextUpdated(selection +
                          QStringLiteral("Layer:  %1  |  Frame: %2 of %3  |  ")
                              .arg(currentLayer + 1)
                              .arg(shown)
                              .arg(total) +
                          timeCode);
}

void Director::livePhysicsRedrawStep() {
    if (!livePhysicsEnabled || !viewer)
        return;
    // While playing, with the live view held or on a tween frame, the frame on screen is
    // displayedFrame; otherwise it is the playhead.
    const int frame = playing || liveViewHeld || onTweenFrame ? displayedFrame : playhead;
    if (livePhysicsFrameChanged(frame))
        viewer->update();
}
