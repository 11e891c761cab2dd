/*
 * Applies the selected figures to several keyframes of the current layer. The range commands share
 * one path: askFrameRange gets two numbers counted from 1, keysInRange turns them into keys, and
 * editRangeKeys runs the edit and adds a single undo step. Source figures are copied from the
 * current key before the first edit, so the edits cannot alter them. createCycle counts keys
 * instead of timeline frames and therefore does its own looping and recording.
 */
#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "panels/FrameDialogRunners.h"
#include "geometry/Utilities.h"

#include <algorithm>

// Replaces the whole set of overrides; a runner left empty falls back to the modal dialog.
void Director::setFrameDialogRunners(FrameDialogRunners runners) {
    m_frameDialogs = std::move(runners);
}

// Put together anew on each call: the modal dialogs come first, then those set through
// setFrameDialogRunners take their places.
FrameDialogRunners Director::frameDialogs() {
    FrameDialogRunners runners = modalFrameDialogs(this, mainWindow);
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

void Director::showFrameMessage(const QString& text) {
    frameDialogs().message(text);
}

// Gives no value when no figure is selected, the layer is empty, the dialog is cancelled or the
// range is reversed. Equal ends are accepted and mean a single frame.
std::optional<std::pair<int, int>> Director::askFrameRange(const QString& title,
                                                           const QString& note) {
    if (selectedFigureIds.empty() || !isValidLayer(currentLayer) ||
        layers[std::size_t(currentLayer)].frames.empty())
        return std::nullopt;
    const auto& frames = layers[std::size_t(currentLayer)].frames;
    FrameRangeRequest request;
    request.title = title;
    request.note = note;
    request.firstLabel = tr("From Timeline Frame:");
    request.secondLabel = tr("To Timeline Frame:");
    // Keys count from 0 and the dialog from 1: a layer with keys 0 to 24 offers 1 to 25.
    request.firstHigh = request.secondHigh = frames.rbegin()->first + 1;
    request.firstValue = frames.begin()->first + 1;
    request.secondValue = frames.rbegin()->first + 1;
    const std::optional<FrameRangeChoice> choice = frameDialogs().frameRange(request);
    if (!choice)
        return std::nullopt;
    if (choice->from > choice->to) {
        showFrameMessage(tr("The from frame can't be higher than the to frame.\nPlease try again."));
        return std::nullopt;
    }
    return std::make_pair(choice->from, choice->to);
}

// Takes the dialog's numbers, so 5 to 10 matches keys 4 to 9. Frames without a key inside the
// range add nothing. currentLayer must be valid.
std::vector<int> Director::keysInRange(int from, int to, bool skipCurrent) const {
    std::vector<int> keys;
    for (const auto& [key, frame] : layers[std::size_t(currentLayer)].frames) {
        if (key >= from - 1 && key <= to - 1 && !(skipCurrent && key == currentKey))
            keys.push_back(key);
    }
    return keys;
}

// The keys must exist in the current layer, since at() throws for others. For each key the state
// is stored, edited, completed and stored again, so that one undo step covers them all.
void Director::editRangeKeys(const std::vector<int>& keys,
                             const std::function<void(int key, Frame& frame)>& edit) {
    std::vector<Frame> before;
    std::vector<Frame> after;
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    auto& frames = layers[std::size_t(currentLayer)].frames;
    for (const int key : keys) {
        before.push_back(frames.at(key));
        edit(key, frames.at(key));
        // Attachments are brought up to date before the after state is taken, so redo restores the
        // figures in their final places.
        Frame& frame = frames.at(key);
        shapes.updateAttachmentsInFrame(frame, currentLayer, true, false);
        updateThumbnail(key);
        after.push_back(frame);
    }
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
    // An empty range must not leave an undo step that does nothing.
    if (!keys.empty())
        Undo::instance()->addFrames(keys, std::move(before), std::move(after));
}

namespace {

// The selected figures as the current key holds them; empty figures for ids
// it lacks, which adding skips.
std::vector<Figure> sourceFigures(const Director& director, const std::vector<int>& ids) {
    std::vector<Figure> figures;
    const Frame* key = keyAt(director.layers, director.currentLayer, director.currentKey);
    for (const int id : ids)
        figures.push_back(key ? key->figureById(id) : Figure());
    return figures;
}

} // namespace

void Director::copyToFrames(bool) {
    const auto range = askFrameRange(
        tr("Copy To Frames"),
        tr("Copies the selected figures from the current keyframe into every keyframe within "
           "the range."));
    if (!range)
        return;
    const std::vector<Figure> sources = sourceFigures(*this, selectedFigureIds);
    // The current key is left out, because the figures already stand there and would be doubled.
    editRangeKeys(keysInRange(range->first, range->second, true),
                  [&](int key, Frame&) { addFiguresToKey(sources, key); });
}

// Works like copyToFrames over the whole layer, without asking for a range.
void Director::copyToAllFrames(bool) {
    if (selectedFigureIds.empty() || !isValidLayer(currentLayer))
        return;
    const std::vector<Figure> sources = sourceFigures(*this, selectedFigureIds);
    std::vector<int> keys;
    for (const auto& [key, frame] : layers[std::size_t(currentLayer)].frames) {
        if (key != currentKey)
            keys.push_back(key);
    }
    editRangeKeys(keys, [&](int key, Frame&) { addFiguresToKey(sources, key); });
}

void Director::copyPositionToFrames(bool) {
    const auto range = askFrameRange(
        tr("Copy Position To Frame Range"),
        tr("Moves the selected figures to this position in every keyframe within the range."));
    if (!range)
        return;
    const std::vector<Figure> sources = sourceFigures(*this, selectedFigureIds);
    // Without an instance of its own the director uses the shared one.
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    editRangeKeys(keysInRange(range->first, range->second, true), [&](int, Frame& frame) {
        for (const Figure& source : sources) {
            Figure* target = frame.findFigure(source.id);
            if (!target)
                continue;
            const int root = Utilities::attachmentRootId(frame, source.id);
            // A free figure, or one that is its own root in this key, can be placed directly; what
            // hangs from it then follows.
            if (source.attachedFigure == -1 || root == source.id) {
                target->setLocation(source.location);
                shapes.moveAttachedFigures(frame, source.id);
                buildFigure(frame, currentLayer, source.id);
            } else {
                // A child moves through its root, so the rig stays whole.
                Figure* parent = frame.findFigure(root);
                // The root moves by the distance the child still has to go. If the child is at x
                // 10 and should be at 25, a root at 100 goes to 115. The child is looked up again
                // because an earlier source in the same rig may have moved it.
                parent->setLocation(parent->location + source.location -
                                    frame.findFigure(source.id)->location);
                shapes.moveAttachedFigures(frame, root);
                buildFigure(frame, currentLayer, root);
            }
        }
    });
}

void Director::deleteFromFrames(bool) {
    const auto range = askFrameRange(
        tr("Delete From Frames"),
        tr("Deletes the selected figures from every keyframe within the range."));
    if (!range)
        return;
    // Unlike the copying commands, this one includes the current key when it lies in the range.
    editRangeKeys(keysInRange(range->first, range->second, false), [&](int, Frame& frame) {
        for (const int id : selectedFigureIds) {
            const int index = frame.figureIndex(id);
            if (index >= 0)
                frame.figures.erase(frame.figures.begin() + index);
            // Figures that hung from the deleted one stay in the key as free figures. Otherwise
            // they would name a parent that is gone.
            for (Figure& other : frame.figures) {
                if (other.attachedFigure == id)
                    Utilities::detachFigure(other);
            }
        }
    });
}

void Director::replaceInFrames(bool) {
    const auto range = askFrameRange(
        tr("Replace Figure"),
        tr("Replaces the selected figures in every keyframe within the range with the ones from "
           "the current keyframe."));
    if (!range)
        return;
    // A copy of the whole key, since the attachment groups are read from it.
    const Frame current = layers[std::size_t(currentLayer)].frames.at(currentKey);
    std::vector<int> ids;
    for (const int selected : selectedFigureIds) {
        // Selecting one part of a rig replaces the whole rig. Two selected parts of the same rig
        // give the same ids, so each id is taken only once.
        for (const int id : Utilities::attachmentGroupIds(current, selected)) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    const std::vector<Figure> sources = sourceFigures(*this, ids);
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    editRangeKeys(keysInRange(range->first, range->second, true), [&](int key, Frame& frame) {
        for (const Figure& source : sources) {
            if (Figure* target = frame.findFigure(source.id)) {
                Figure copy = source;
                // The figure keeps the place it has in this key; everything else comes from the
                // source.
                copy.setLocation(target->location);
                *target = copy;
                shapes.moveAttachedFigures(frame, source.id);
                buildFigure(frame, currentLayer, source.id);
            } else {
                // A key that lacks the figure gets it at the location it has in the current key.
                addFigure(source, true, key, false, false, false, false, -1);
            }
        }
    });
}

// Repeats the poses of keys from start to end over the keys that follow, without creating new
// keys. Start and end are key positions in the layer, not timeline frames.
void Director::createCycle(bool) {
    if (selectedFigureIds.empty() || !isValidLayer(currentLayer) ||
        layers[std::size_t(currentLayer)].frames.empty())
        return;
    const int maxKeys = getMaxKeyCount();
    FrameRangeRequest request;
    request.title = tr("Create Cycle");
    request.firstLabel = tr("Cycle Start:");
    request.firstHigh = maxKeys;
    request.firstValue = 1;
    request.secondLabel = tr("Cycle End:");
    request.secondHigh = maxKeys;
    request.secondValue = keyIndexOf(currentLayer, currentKey) + 1;
    request.extraShown = true;
    request.extraLabel = tr("Repeat:");
    request.extraHigh = 500;
    request.extraValue = 1;
    request.checkText = tr("Include Momentum");
    const std::optional<FrameRangeChoice> choice = frameDialogs().frameRange(request);
    if (!choice)
        return;
    if (choice->from >= choice->to) {
        showFrameMessage(
            tr("The to frame should be higher than the from frame.\nPlease try again."));
        return;
    }
    // From here on indexes count from 0 and both ends belong to the cycle. Start 1 and end 4 give
    // s 0, e 3 and n 4; with two repeats, last is 3 + 4 * 2 = 11 unless the layer ends sooner.
    const int s = choice->from - 1;
    const int e = choice->to - 1;
    const int n = e - s + 1;
    // Targets stop at the current layer's last key: past it every index
    // would address that one key again.
    const int layerKeys = int(layers[std::size_t(currentLayer)].frames.size());
    const int last = std::min({e + n * std::max(choice->extra, 0), maxKeys - 1, layerKeys - 1});
    std::vector<int> keys;
    std::vector<Frame> before;
    // All before states are stored ahead of the first write, because several figures may change
    // the same key.
    for (int k = e + 1; k <= last; ++k) {
        keys.push_back(keyAtIndex(currentLayer, k));
        before.push_back(layers[std::size_t(currentLayer)].frames.at(keys.back()));
    }
    bool changed = false;
    bool skippedFigure = false;
    for (const int id : selectedFigureIds) {
        std::vector<Figure> states;
        for (int k = s; k <= e; ++k) {
            const Frame& frame = layers[std::size_t(currentLayer)].frames.at(keyAtIndex(currentLayer, k));
            if (const Figure* figure = frame.findFigure(id))
                states.push_back(*figure);
        }
        // A figure missing from even one key of the cycle is left out, since its poses would no
        // longer line up with the keys.
        if (int(states.size()) < n) {
            skippedFigure = true;
            continue;
        }
        QPointF drift;
        if (choice->checked) {
            const QPointF moved = states.back().location - states.front().location;
            // One extra step is added so that the repeat does not start on the last pose. For x at
            // 0, 10, 20 and 30, moved is 30 and the step 30 / 3 = 10, so each repeat shifts by 40
            // and the first begins at 40. n is at least 2 here, as start must be below end.
            drift = moved + moved / double(n - 1);
        }
        std::size_t h = 0;
        int repetition = 1;
        for (const int key : keys) {
            const Figure& state = states[h];
            // A "_SKIP_" state leaves its own key alone; the walk goes on.
            if (state.text != QStringLiteral("_SKIP_")) {
                Figure copy = state;
                // Without momentum drift is zero and the poses repeat in place.
                copy.setLocation(state.location + drift * repetition);
                Frame& frame = layers[std::size_t(currentLayer)].frames.at(key);
                if (Figure* target = frame.findFigure(id))
                    *target = copy;
                else
                    addFigure(copy, true, key, false, false, false, false, -1);
                changed = true;
            }
            // After the last pose the walk starts over and the shift grows: with a drift of 40,
            // the second repeat lies 80 from the original.
            if (++h == states.size()) {
                h = 0;
                ++repetition;
            }
        }
    }
    std::vector<Frame> after;
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    // Runs after all figures are written, because a parent and its child may both be cycled and
    // attachments need the final state of each.
    for (const int key : keys) {
        Frame& frame = layers[std::size_t(currentLayer)].frames.at(key);
        shapes.updateAttachmentsInFrame(frame, currentLayer, true, false);
        updateThumbnail(key);
        after.push_back(frame);
    }
    if (skippedFigure)
        showFrameMessage(tr("One or more figures could not be cycled.\nFigures should appear on "
                            "every frame of the cycle range."));
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
    // If every figure was skipped or only "_SKIP_" poses were met, no undo step is added.
    if (changed && !keys.empty())
        Undo::instance()->addFrames(keys, before, after);
}
