// The refresh plumbing every service shares: marking the document modified,
// telling the views what to redraw (canvas, thumbnails, properties, top bar,
// frame text) and the warnings and status lines of refused edits.
#include "core/Director.h"

#include "core/CanvasView.h"
#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/EffectServices.h"
#include "core/ImportExportService.h"
#include "core/MorphServices.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/KeySpans.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"

#include <QAction>
#include <QTimer>

#include <algorithm>

namespace {

// The width of 2 is a minimum: 7 gives "07", while 123 stays "123" and is not cut.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

void Hub::markModified() {
    // Only the document: what an edit changed it tells the caches itself.
    ++editCount;
    // The title is refreshed on the first edit after a clean state only, while editCount above
    // rises with each call, so it can tell two edits apart when modified cannot.
    if (!modified) {
        modified = true;
        emit asDirector().updateTitle();
    }
}

void Hub::markModified(const SceneChange& change) {
    tellSceneChange(change);
    markModified();
}

// Keeps playback's currentKey on a key that exists in the current layer. A key that still exists
// is left alone, even if the playhead stands elsewhere; 0 stands in when the layer index is out of
// range or the layer has no keys.
void Hub::settleCurrentKey() {
    const bool layerValid = currentLayer >= 0 && currentLayer < int(layers.size());
    if (!layerValid || layers[currentLayer].frames.empty()) {
        playback().currentKey = 0;
    } else {
        const auto& keyFrames = layers[currentLayer].frames;
        if (!keyFrames.contains(playback().currentKey)) {
            // The playhead may stand past the layer's end, so it is clamped before the lookup:
            // with 10 frames and the playhead at 14, the key is looked up for frame 9. The inner
            // max keeps the upper bound from falling to -1, which std::clamp does not allow.
            const int last = std::max(frames().getTotalFramesInLayer(currentLayer) - 1, 0);
            const int frame = std::clamp(playback().playhead, 0, last);
            const int key = frames().findKeyForFrame(frame, currentLayer, true).key;
            // The lookup can answer -1 or another number that is no key here, and then the first
            // key is taken. The branch above has ruled out an empty map, so begin() can be read.
            playback().currentKey = keyFrames.contains(key) ? key : keyFrames.begin()->first;
        }
    }
}

void Hub::redrawCanvas() {
    // Has to come first: the key told at the end is read from currentKey, which an edit may have
    // left on a deleted key.
    settleCurrentKey();
    frames().buildPendingShapesInUse();
    physicsServices().tickLiveDynamics(false);
    if (!viewer.isNull())
        tellSceneChange({SceneChange::FloatingButtons | SceneChange::Picture, -1});
    tellShowKey(frames().keyIndexOf(currentLayer, playback().currentKey));
}

void Hub::redrawCanvasAndTimeline() {
    redrawCanvas();
    // The next frames after the playhead are ready for stepping and playback.
    frames().schedulePrebuild();
    tellTimelineChanged();
}

// The number is read as a key of the current layer if there is such a key, else as a position in
// its key list. With keys 0, 5 and 12, the value 5 means key 5, but 2 goes through keyAtIndex.
void Hub::updateThumbnail(int frame) {
    if (currentLayer >= 0 && currentLayer < int(layers.size()) &&
        !layers[currentLayer].frames.contains(frame))
        frame = frames().keyAtIndex(currentLayer, frame);
    // The renderer needs no window: without one there is nothing to draw with.
    if (!exports().offscreen())
        return;
    // Thumbnails are stored by frame number alone, not by layer, so drawing the same frame for
    // another layer replaces the picture.
    thumbnails[frame] = exports().renderFrameThumbnail(frame);
    tellStripPictureChanged();
}

// Queues thumbnails of a layer's frames first to last, both included, to be drawn in small batches
// from the event loop. An empty range is ignored.
void Hub::updateThumbnailsInTurns(int layer, int first, int last) {
    if (last < first)
        return;
    // Each layer has at most one entry, and an entry means that a timer is already on its way. A
    // further request therefore only widens the range: 0 to 9 joined by 5 to 20 becomes 0 to 20,
    // and no second timer starts.
    const auto [pending, fresh] = m_thumbnailTurns.try_emplace(layer, first, last);
    if (!fresh) {
        // Undoing a long edit again and again would otherwise draw the same
        // thumbnails once per step.
        pending->second = {std::min(pending->second.first, first),
                           std::max(pending->second.second, last)};
        return;
    }
    // A zero timer fires once control is back in the event loop. The director is its context
    // object, so the call is dropped if the director is destroyed first.
    QTimer::singleShot(0, &asDirector(), [this, layer] { takeThumbnailTurn(layer); });
}

void Hub::takeThumbnailTurn(int layer) {
    const auto pending = m_thumbnailTurns.find(layer);
    if (pending == m_thumbnailTurns.end())
        return;
    // Copies both bounds, because the entry may be erased below while they are still needed.
    const auto [first, last] = pending->second;
    // The layer may have been removed between two turns, so its index is checked again each time
    // and the request is dropped if it no longer fits.
    if (!isValidLayer(layer)) {
        m_thumbnailTurns.erase(pending);
        return;
    }
    // A turn covers up to four frames: 0 to 9 is drawn as 0 to 3, 4 to 7 and 8 to 9. The entry is
    // advanced or erased before the drawing starts.
    const int batchEnd = std::min(first + 3, last);
    if (batchEnd >= last)
        m_thumbnailTurns.erase(pending);
    else
        pending->second.first = batchEnd + 1;
    // updateThumbnail works on the current layer, so that index is borrowed for the batch and put
    // back afterwards. Nothing in between may return early.
    const int before = currentLayer;
    currentLayer = layer;
    const auto& keys = layers[std::size_t(layer)].frames;
    // Frames without a key have to be skipped here, since updateThumbnail would take such a number
    // for a position in the key list and draw some other key.
    for (int frame = first; frame <= batchEnd; ++frame)
        if (keys.count(frame))
            updateThumbnail(frame);
    currentLayer = before;
    if (m_thumbnailTurns.count(layer))
        QTimer::singleShot(0, &asDirector(), [this, layer] { takeThumbnailTurn(layer); });
}

// Brings the views up to date after an edit of one key in the current layer. The redraw comes
// before the properties because it settles currentKey, which updateProperties reads.
void Hub::refreshAfterEdit(int changedKey, bool renderedFramesChanged) {
    if (renderedFramesChanged)
        tellKeyContentChanged(currentLayer, changedKey);
    markModified();
    updateThumbnail(changedKey);
    tellKeyPicturesChanged(*this, currentLayer, {changedKey});
    redrawCanvasAndTimeline();
    updateProperties();
}

void Hub::updateProperties() {
    const bool stopMotion = mainWindow && mainWindow->workspaceMode() == 1;
    tellSceneChange({SceneChange::FramePicker, -1});
    morphServices().tellMorphsRefreshDue();
    if (!stopMotion) {
        // While the properties are held, the refresh is only noted as owed. In workspace mode 1
        // this block is skipped, so nothing is sent and nothing becomes owed.
        if (playback().propertiesHeld) {
            playback().propertiesOwed = true;
        } else {
            playback().propertiesOwed = false;
            tellSceneChange({SceneChange::Properties, -1});
        }
    }
    // The tween state and the status text follow the current key.
    const Frame* key = keyAt(layers, currentLayer, playback().currentKey);
    // Without a key at currentKey the step amount falls back to 1.
    const int stepAmount = key ? key->tweenStepAmount : 1;
    emit asDirector().tweenStateUpdated(
        frames().getTweenFrameCount(playback().currentKey, currentLayer),
        frames().getKeyTweenType(playback().currentKey, currentLayer), stepAmount);
    sceneKeys().emitPropTweenState();
    effectServices().enableTrimmedClipsOnce();
    updateFrameText();
}

void Hub::updateTopBar() {
    playback().syncCurrentKeyFromPlayhead();
    tellSceneChange({SceneChange::ToolOptions, -1});
}

// The order is that of the selection, not of the frame's figures. The pointer leads into the given
// frame and holds only while its figures stay put; null means that none of the selected ids is
// there.
const Figure* Hub::firstSelectedFigureIn(const Frame& frame) const {
    for (const int id : selection().selectedFigureIds) {
        if (const Figure* figure = frame.findFigure(id))
            return figure;
    }
    return nullptr;
}

// Moves the playhead outside playback. With settled false the move counts as scrubbing. Negative
// frames become 0, but there is no upper limit: a frame past the end is kept and takes the
// past-the-end branch.
void Hub::setPlayheadFrame(int frame, bool settled, bool stepping) {
    if (playback().playing)
        return;
    playback().scrubbing = !settled;
    const int old = playback().playhead;
    playback().onTweenFrame = false;
    playback().playhead = std::max(frame, 0);
    if (playback().playhead != old) {
        stopMotionServices().updateCaptureImageCache();
        stopMotionServices().refreshLinkedImageCache();
    }

    const int total = frames().getTotalFrames();
    if (total > 0 && playback().playhead < total) {
        const KeyPosition position =
            frames().findKeyForFrame(playback().playhead, currentLayer, true);
        // A key of -1 means nothing is left in this layer to select, so the picks go before the
        // redraw. Otherwise playback applies the key and the offset within it.
        if (position.key == -1) {
            // The current layer ends before the playhead.
            selection().selectedFigureIds.clear();
            selection().selectedSegmentPairs.clear();
            selection().selectedFrames.clear();
            playback().syncCurrentKeyFromPlayhead();
            playback().setLiveViewHold(!settled);
            refreshPastLayerEnd(settled, stepping);
            updateProperties();
        } else {
            playback().applyPlayheadFrame(position.key, position.offset, settled, stepping);
        }
    } else {
        refreshPastLayerEnd(settled, stepping);
    }

    tellShowPlayhead();
    selection().selectionFocus = 1;
    // These three kinds of timeline selection are dropped by a move of the playhead; others stay.
    const int kind = selection().timelineSelection.kind;
    if (kind == TimelineRowSelection::FxClipKey || kind == TimelineRowSelection::WindKey ||
        kind == TimelineRowSelection::SoundClip)
        selection().timelineSelection.reset();
    if (!settled && playback().playhead != old)
        soundServices().scrubSoundAtFrame(playback().playhead);
    updateFrameText();
}

// The path for a playhead with no key under it: displayedFrame is set by hand here, as
// applyPlayheadFrame is not called.
void Hub::refreshPastLayerEnd(bool settled, bool stepping) {
    playback().displayedFrame = playback().playhead;
    tellSceneChange({SceneChange::Timeline | SceneChange::ShowPlayhead, -1});
    onionSkinsAfterMove(settled, stepping);
    redrawCanvasAndTimeline();
}

void Hub::onionSkinsAfterMove(bool settled, bool stepping) {
    CanvasView* canvas = CanvasView::shown(*this);
    if (!canvas)
        return;
    // Scrubbing drops the onion skins; stepping renders them once it pauses.
    if (!settled)
        tellOnionSkinsChanged();
    else if (stepping)
        canvas->markUnsettled();
    else
        canvas->markSettled();
}

// Writes the playhead directly, since setPlayheadFrame returns at once during playback. The frame
// is not clamped, so the caller passes one in range.
void Hub::showPlaybackFrame(int frame) {
    playback().displayedFrame = frame;
    playback().playhead = frame;
    stopMotionServices().updateCaptureImageCache();
    stopMotionServices().refreshLinkedImageCache();
    const KeyPosition position = frames().findKeyForFrame(frame, currentLayer, true);
    if (position.key == -1) {
        selection().selectedFigureIds.clear();
        selection().selectedSegmentPairs.clear();
        tellOnionSkinsChanged();
        redrawCanvasAndTimeline();
    } else {
        playback().currentKey = position.key;
        // With a key under the playhead the canvas is just repainted, without the pending shapes,
        // physics tick and timeline notice of a full redraw.
        if (CanvasView* canvas = CanvasView::shown(*this))
            canvas->repaintNow();
        tellShowKey(frames().keyIndexOf(currentLayer, playback().currentKey));
    }
    tellFollowPlayhead();
    // The status bar's frame follows the picture.
    updateFrameText();
}

void Hub::validateSelection() {
    if (selection().selectedFigureIds.empty() && selection().selectedSegmentPairs.empty())
        return;
    // Only a lookup: creating the missing key here would add a frame that
    // hides the figures of the key before it.
    if (!selection().selectionFitsKey(keyAt(layers, currentLayer, playback().currentKey)))
        selection().clearPick();
    // Runs even if the pick was kept, but not when nothing was selected, as that returns above.
    updateProperties();
}

// No shown canvas counts as busy too, so callers need no check of their own.
bool Hub::viewerBusy() {
    const CanvasView* canvas = CanvasView::shown(*instance());
    return !canvas || canvas->showsEffects();
}

void Hub::warnBoneToolSegment() {
    emit asDirector().transientStatusMessage(
        Director::tr("Bone tool: first click a picture's far-end dot with the Move tool."), 4000);
    showOptionalWarning(
        QStringLiteral("warnings/bonetoolsegment"), Director::tr("Bone Tool"),
        Director::tr("The Bone tool edits one picture or clip segment. With the Move tool, click "
                     "the far-end dot of the picture or clip to bone, then choose the Bone tool "
                     "again."));
}

void Hub::warnMorphTopologyBlocked() {
    showOptionalWarning(
        QStringLiteral("warnings/morphtopologyblocked"),
        Director::tr("Can't Add or Erase Strokes on a Morph"),
        Director::tr(
            "A morph is a reshape of the drawing that's already there, so adding or erasing "
            "strokes isn't available while a slider is off rest.\n\nReturn every morph to 0 to "
            "edit the drawing, or %1 a stroke with Draw or Blob to replace it.")
            .arg(Director::tr("Ctrl-click")));
}

void Hub::warnTweenActionBlocked() {
    showOptionalWarning(QStringLiteral("warnings/tweenactionblocked"),
                        Director::tr("Can't Edit on a Tween Frame"),
                        Director::tr("This action isn't available while the playhead is on a tween "
                                     "frame.\nNavigate to a keyframe to make changes."));
}

void Hub::updateFrameText() {
    const int total = std::max(frames().getMaxFrameCount(), 0);
    // The number shown counts from 1 and stays within the total: with 48 frames, playhead 0 shows
    // 1 and playhead 60 shows 48. An empty scene shows 0.
    const int shown = total == 0 ? 0 : std::clamp(playback().playhead, 0, total - 1) + 1;
    // The rate is a divisor below, so fps goes through validFrameRate first; an integer division
    // by zero would crash.
    const int rate = validFrameRate(fps);
    const int seconds = shown / rate;
    // Minutes, seconds and leftover frames, taken from the number shown: 60 at a rate of 24 gives
    // 2 seconds and 12 frames, "00:02:12". Minutes run on past 59, as there is no hours field.
    const QString timeCode = twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60) +
                             QLatin1Char(':') + twoDigits(shown % rate);

    QString selectionText;
    if (selection().selectedFigureIds.size() == 1)
        selectionText =
            QStringLiteral("Figure %1 Selected   |  ").arg(selection().selectedFigureIds.front());
    else if (selection().selectedFigureIds.size() > 1)
        selectionText = QStringLiteral("Multiple Figures Selected   |  ");
    emit asDirector().frameTextUpdated(selectionText +
                                       QStringLiteral("Layer:  %1  |  Frame: %2 of %3  |  ")
                                           .arg(currentLayer + 1)
                                           .arg(shown)
                                           .arg(total) +
                                       timeCode);
}

void Hub::showTransientStatus(const QString& text, int timeoutMs) {
    emit asDirector().transientStatusMessage(text, timeoutMs);
}

void Hub::showPropTweenState(bool show, int tweenType) {
    emit asDirector().propTweenStateUpdated(show, tweenType);
}

void Hub::notifyCharacterWorkspaceChanged() {
    emit asDirector().characterWorkspaceChanged();
}

void Hub::setActionChecked(const QString& id, bool checked) {
    QAction* action = Commands::instance()->find(id);
    // An unknown id is ignored, and an action already in the wanted state is not touched.
    if (action && action->isChecked() != checked)
        action->setChecked(checked);
}
