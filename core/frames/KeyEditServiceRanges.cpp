// Commands over a frame range the user picks: copying to, deleting from and
// replacing in frames, and making a cycle.
#include "core/Hub.h"

#include "core/DirectorWindow.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameDialogRunners.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>

// The runners stored here act as overrides. One left empty keeps the standard dialog, so a caller
// may replace just some of them.
void KeyEditService::setFrameDialogRunners(FrameDialogRunners runners) {
    m_frameDialogs = std::move(runners);
}

// Builds a new set on each call, starting from the modal dialogs and putting each stored runner in
// place of its counterpart. With just frameRange stored, for example, messages still use the modal
// dialog.
FrameDialogRunners KeyEditService::frameDialogs() {
    FrameDialogRunners runners = modalFrameDialogs(&m_hub, m_hub.mainWindow);
    if (m_frameDialogs.insertTweenedFrames)
        runners.insertTweenedFrames = m_frameDialogs.insertTweenedFrames;
    if (m_frameDialogs.customTween)
        runners.customTween = m_frameDialogs.customTween;
    if (m_frameDialogs.tweenFromFrame)
        runners.tweenFromFrame = m_frameDialogs.tweenFromFrame;
    if (m_frameDialogs.frameRange)
        runners.frameRange = m_frameDialogs.frameRange;
    if (m_frameDialogs.message)
        runners.message = m_frameDialogs.message;
    return runners;
}

void KeyEditService::showFrameMessage(const QString& text) {
    frameDialogs().message(text);
}

// Returns a range counted from 1, as the dialog shows it, so callers go through keysInRange to
// reach key numbers. Gives nothing if no figure is selected, the layer is invalid or has no keys,
// the dialog is cancelled, or the range is reversed. Equal ends are accepted and mean a single
// frame.
std::optional<std::pair<int, int>> KeyEditService::askFrameRange(const QString& title,
                                                                 const QString& note) {
    if (m_hub.selection().selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer) ||
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty())
        return std::nullopt;
    const auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
    FrameRangeRequest request;
    request.title = title;
    request.note = note;
    request.firstLabel = tr("From Timeline Frame:");
    request.secondLabel = tr("To Timeline Frame:");
    // Keys count from 0 and the dialog from 1, so a layer with its first key at 0 and its last at
    // 11 proposes 1 to 12.
    request.firstHigh = request.secondHigh = frames.rbegin()->first + 1;
    request.firstValue = frames.begin()->first + 1;
    request.secondValue = frames.rbegin()->first + 1;
    const std::optional<FrameRangeChoice> choice = frameDialogs().frameRange(request);
    if (!choice)
        return std::nullopt;
    if (choice->from > choice->to) {
        showFrameMessage(
            tr("The from frame can't be higher than the to frame.\nPlease try again."));
        return std::nullopt;
    }
    return std::make_pair(choice->from, choice->to);
}

// Turns the dialog's range into the keys that exist within it, in ascending order. A range of 3 to
// 7 covers keys 2 to 6; frames without a key contribute nothing. The current layer must be valid,
// which askFrameRange has checked. Commands that copy from the current key skip it, as it is their
// source.
std::vector<int> KeyEditService::keysInRange(int from, int to, bool skipCurrent) const {
    std::vector<int> keys;
    for (const auto& [key, frame] : m_hub.layers[std::size_t(m_hub.currentLayer)].frames) {
        if (key >= from - 1 && key <= to - 1 &&
            !(skipCurrent && key == m_hub.playback().currentKey))
            keys.push_back(key);
    }
    return keys;
}

// Runs one edit over several keys of the current layer and records them as a single undo entry.
// Each key must exist, since at() throws otherwise, and the edit must not remove the key it is
// given.
void KeyEditService::editRangeKeys(const std::vector<int>& keys,
                                   const std::function<void(int key, Frame& frame)>& edit) {
    std::vector<Frame> before;
    std::vector<Frame> after;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    auto& frames = m_hub.layers[std::size_t(m_hub.currentLayer)].frames;
    for (const int key : keys) {
        // Copied before the edit runs, as the edit changes the key in place.
        before.push_back(frames.at(key));
        edit(key, frames.at(key));
        Frame& frame = frames.at(key);
        // The edit may have moved, added or removed figures that others are attached to.
        // Attachments are brought up to date before the copy for redo is taken, so redo restores
        // the finished state.
        shapes.updateAttachmentsInFrame(frame, true, false);
        m_hub.updateThumbnail(key);
        after.push_back(frame);
    }
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    tellKeysContentChanged(m_hub.currentLayer, keys);
    m_hub.markModified();
    if (!keys.empty())
        Undo::instance()->addFrames(keys, std::move(before), std::move(after));
}

namespace {

// The selected figures as the current key holds them; empty figures for ids
// it lacks, which adding skips.
std::vector<Figure> sourceFigures(const Hub& hub, const std::vector<int>& ids) {
    std::vector<Figure> figures;
    // Null when the current layer has no key at the current position; each id then yields an empty
    // figure.
    const Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    for (const int id : ids)
        figures.push_back(key ? key->figureById(id) : Figure());
    return figures;
}

} // namespace

// The sources are copied out before any key is edited. The frame argument goes unused because
// addFiguresToKey works from the key number.
void KeyEditService::copyToFrames(bool) {
    const auto range = askFrameRange(
        tr("Copy To Frames"),
        tr("Copies the selected figures from the current keyframe into every keyframe within "
           "the range."));
    if (!range)
        return;
    const std::vector<Figure> sources = sourceFigures(m_hub, m_hub.selection().selectedFigureIds);
    editRangeKeys(keysInRange(range->first, range->second, true),
                  [&](int key, Frame&) { addFiguresToKey(sources, key); });
}

// The same copy without a dialog, to each key of the layer except the current one, which is the
// source.
void KeyEditService::copyToAllFrames(bool) {
    if (m_hub.selection().selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const std::vector<Figure> sources = sourceFigures(m_hub, m_hub.selection().selectedFigureIds);
    std::vector<int> keys;
    for (const auto& [key, frame] : m_hub.layers[std::size_t(m_hub.currentLayer)].frames) {
        if (key != m_hub.playback().currentKey)
            keys.push_back(key);
    }
    editRangeKeys(keys, [&](int key, Frame&) { addFiguresToKey(sources, key); });
}

// Changes positions only: a selected figure missing from a key in the range is skipped there, not
// added.
void KeyEditService::copyPositionToFrames(bool) {
    const auto range = askFrameRange(
        tr("Copy Position To Frame Range"),
        tr("Moves the selected figures to this position in every keyframe within the range."));
    if (!range)
        return;
    const std::vector<Figure> sources = sourceFigures(m_hub, m_hub.selection().selectedFigureIds);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    editRangeKeys(keysInRange(range->first, range->second, true), [&](int, Frame& frame) {
        for (const Figure& source : sources) {
            Figure* target = frame.findFigure(source.id);
            if (!target)
                continue;
            // The root is looked up in the key being edited, since a figure's attachments can
            // differ from key to key.
            const int root = Utilities::attachmentRootId(frame, source.id);
            // A figure that is free in the current key, or is its own root in this one, can be
            // placed directly, and whatever is attached to it follows.
            if (source.attachedFigure == -1 || root == source.id) {
                target->setLocation(source.location);
                shapes.moveAttachedFigures(frame, source.id);
                m_hub.buildFigure(frame, m_hub.currentLayer, source.id);
            } else {
                // A child moves through its root, so the rig stays whole.
                Figure* parent = frame.findFigure(root);
                parent->setLocation(parent->location + source.location -
                                    frame.findFigure(source.id)->location);
                // The root was moved by the distance the child still had to go. With the child at
                // (10, 10), its wanted place at (25, 10) and the root at (0, 0), the root goes to
                // (15, 0), and this call carries the child along.
                shapes.moveAttachedFigures(frame, root);
                m_hub.buildFigure(frame, m_hub.currentLayer, root);
            }
        }
    });
}

// Unlike the copying commands this includes the current key, as nothing is read from it as a
// source.
void KeyEditService::deleteFromFrames(bool) {
    const auto range =
        askFrameRange(tr("Delete From Frames"),
                      tr("Deletes the selected figures from every keyframe within the range."));
    if (!range)
        return;
    editRangeKeys(keysInRange(range->first, range->second, false), [&](int, Frame& frame) {
        for (const int id : m_hub.selection().selectedFigureIds) {
            const int index = frame.figureIndex(id);
            if (index >= 0)
                frame.figures.erase(frame.figures.begin() + index);
            // Figures attached to the deleted one would go on naming an id the frame no longer
            // holds, so they are detached and stay in the frame on their own.
            for (Figure& other : frame.figures) {
                if (other.attachedFigure == id)
                    Utilities::detachFigure(other);
            }
        }
    });
}

// Swaps in the current key's version of each figure while keeping the place it has in each key.
// Figures a key lacks are added to it.
void KeyEditService::replaceInFrames(bool) {
    const auto range = askFrameRange(
        tr("Replace Figure"),
        tr("Replaces the selected figures in every keyframe within the range with the ones from "
           "the current keyframe."));
    if (!range)
        return;
    // A copy, taken from the current key, which must exist in the layer.
    const Frame current =
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(m_hub.playback().currentKey);
    std::vector<int> ids;
    for (const int selected : m_hub.selection().selectedFigureIds) {
        // A selected figure brings its whole attachment group, so that a rig is replaced together.
        // Selecting two members of one group would list its ids twice, hence the check for
        // duplicates.
        for (const int id : Utilities::attachmentGroupIds(current, selected)) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    const std::vector<Figure> sources = sourceFigures(m_hub, ids);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    editRangeKeys(keysInRange(range->first, range->second, true), [&](int key, Frame& frame) {
        for (const Figure& source : sources) {
            if (Figure* target = frame.findFigure(source.id)) {
                Figure copy = source;
                // Just the location of the old figure survives; everything else comes from the
                // source.
                copy.setLocation(target->location);
                *target = copy;
                // The figure has new content at the old place, so the figures attached to it are
                // realigned before it is rebuilt.
                shapes.moveAttachedFigures(frame, source.id);
                m_hub.buildFigure(frame, m_hub.currentLayer, source.id);
            } else {
                m_hub.clips().addFigure(source, true, key, false, false, false, false, -1);
            }
        }
    });
}

// Repeats the poses of a run of keys over the keys that follow it. It overwrites existing keys and
// creates none, so the cycle ends where the layer's keys do. The range counts keys in order, not
// timeline frames.
void KeyEditService::createCycle(bool) {
    if (m_hub.selection().selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer) ||
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.empty())
        return;
    const int maxKeys = m_hub.frames().getMaxKeyCount();
    FrameRangeRequest request;
    request.title = tr("Create Cycle");
    request.firstLabel = tr("Cycle Start:");
    request.firstHigh = maxKeys;
    request.firstValue = 1;
    request.secondLabel = tr("Cycle End:");
    request.secondHigh = maxKeys;
    // Proposes the current key as the end of the cycle, counted from 1.
    request.secondValue =
        m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.playback().currentKey) + 1;
    request.extraShown = true;
    request.extraLabel = tr("Repeat:");
    request.extraHigh = 500;
    request.extraValue = 1;
    request.checkText = tr("Include Momentum");
    const std::optional<FrameRangeChoice> choice = frameDialogs().frameRange(request);
    if (!choice)
        return;
    // A cycle needs at least two keys; the momentum step below divides by n - 1, which would be 0
    // for a single one.
    if (choice->from >= choice->to) {
        showFrameMessage(
            tr("The to frame should be higher than the from frame.\nPlease try again."));
        return;
    }
    // Converts to positions from 0: a choice of 1 to 4 gives s = 0, e = 3 and n = 4.
    const int s = choice->from - 1;
    const int e = choice->to - 1;
    const int n = e - s + 1;
    // Targets stop at the current layer's last key: past it every index
    // would address that one key again.
    const int layerKeys = int(m_hub.layers[std::size_t(m_hub.currentLayer)].frames.size());
    // With those numbers and a repeat of 2, the last target would be 3 + 4 * 2 = 11, lowered if
    // there are fewer keys. A repeat of 0 or less leaves no targets.
    const int last = std::min({e + n * std::max(choice->extra, 0), maxKeys - 1, layerKeys - 1});
    std::vector<int> keys;
    std::vector<Frame> before;
    for (int k = e + 1; k <= last; ++k) {
        // Stores the real key numbers, since the positions above do not match frame numbers when
        // keys have in-betweens.
        keys.push_back(m_hub.frames().keyAtIndex(m_hub.currentLayer, k));
        before.push_back(m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(keys.back()));
    }
    bool changed = false;
    bool skippedFigure = false;
    for (const int id : m_hub.selection().selectedFigureIds) {
        std::vector<Figure> states;
        for (int k = s; k <= e; ++k) {
            const Frame& frame = m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(
                m_hub.frames().keyAtIndex(m_hub.currentLayer, k));
            if (const Figure* figure = frame.findFigure(id))
                states.push_back(*figure);
        }
        // The figure has to appear in each key of the cycle, or its poses would fall out of step
        // with the keys. Such a figure is left out while the others are still cycled, and one
        // message afterwards covers all that were skipped.
        if (int(states.size()) < n) {
            skippedFigure = true;
            continue;
        }
        QPointF drift;
        if (choice->checked) {
            const QPointF moved = states.back().location - states.front().location;
            // The distance moved over the cycle plus one average step, which leads from the last
            // pose to the first of the next round. For x positions 0, 10, 20, 30 this is 30 + 30 /
            // 3 = 40, so the next round runs 40, 50, 60, 70. Without momentum the drift stays zero
            // and the poses repeat in place.
            drift = moved + moved / double(n - 1);
        }
        // h walks through the poses and wraps at the end of the cycle; repetition counts the
        // rounds, so that each one drifts a full cycle further.
        std::size_t h = 0;
        int repetition = 1;
        for (const int key : keys) {
            const Figure& state = states[h];
            // A "_SKIP_" state leaves its own key alone; the walk goes on.
            if (state.text() != QStringLiteral("_SKIP_")) {
                Figure copy = state;
                copy.setLocation(state.location + drift * repetition);
                Frame& frame = m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(key);
                if (Figure* target = frame.findFigure(id))
                    *target = copy;
                else
                    m_hub.clips().addFigure(copy, true, key, false, false, false, false, -1);
                changed = true;
            }
            if (++h == states.size()) {
                h = 0;
                ++repetition;
            }
        }
    }
    std::vector<Frame> after;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    // The copies for redo are taken after all figures are written and attachments updated, in the
    // same key order as the copies made before.
    for (const int key : keys) {
        Frame& frame = m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(key);
        shapes.updateAttachmentsInFrame(frame, true, false);
        m_hub.updateThumbnail(key);
        after.push_back(frame);
    }
    if (skippedFigure)
        showFrameMessage(tr("One or more figures could not be cycled.\nFigures should appear on "
                            "every frame of the cycle range."));
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    tellKeysContentChanged(m_hub.currentLayer, keys);
    m_hub.markModified();
    // If each selected figure was skipped, or just "_SKIP_" poses were met, no figure was written
    // and no undo entry is added.
    if (changed && !keys.empty())
        Undo::instance()->addFrames(keys, before, after);
}
