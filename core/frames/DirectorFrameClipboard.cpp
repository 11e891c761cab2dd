/*
 * Moves figures and keyframes between the current layer and the program's own Clipboard, and takes
 * images from the system clipboard. contentKind tells the paste functions whether figures or
 * frames are held. paste looks at the system clipboard first, so a successful copy clears it;
 * otherwise an older image there would win. Figures are pasted through addFiguresToKey, which
 * renews their attachments. Changes to effect clips are linked to the undo entry of the figures,
 * so both go back together.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Clipboard.h"
#include "core/ImageIds.h"
#include "core/Undo.h"
#include "fx/FxClipResolve.h"
#include "timeline/AdvancedTimeline.h"
#include "geometry/Utilities.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <set>

namespace {

// Another program's content goes only when ours replaces it.
void clearSystemClipboard() {
    if (QClipboard* system = QGuiApplication::clipboard())
        system->clear(QClipboard::Clipboard);
}

// Focus 2 or 3 without a selected figure is not figure mode. copy() then leaves the clipboard as
// it was, since its other branch asks for focus 1.
bool figureMode(const Director& director) {
    return (director.selectionFocus == 2 || director.selectionFocus == 3) &&
           !director.selectedFigureIds.empty();
}

} // namespace

void Director::copy(bool) {
    Clipboard* clipboard = Clipboard::instance();
    bool copied = false;
    const Frame* key = keyAt(layers, currentLayer, currentKey);
    if (figureMode(*this)) {
        clipboard->clear();
        for (const int id : selectedFigureIds) {
            if (const Figure* figure = key ? key->findFigure(id) : nullptr) {
                clipboard->addFigure(*figure);
                clipboard->contentKind = Clipboard::Figures;
                copied = true;
            }
        }
    } else if (selectionFocus == 1) {
        clipboard->clear();
        // Sorted because selectedFrames may be in any order. Frames and their keys are added in
        // pairs, so both lists on the clipboard run in timeline order and match index by index.
        std::vector<int> keys = selectedFrames;
        std::sort(keys.begin(), keys.end());
        for (const int k : keys) {
            if (const Frame* frame = keyAt(layers, currentLayer, k)) {
                clipboard->addFrame(*frame);
                clipboard->addFrameKey(k);
                clipboard->contentKind = Clipboard::Frames;
                copied = true;
            }
        }
    }
    // When nothing could be copied, the content of the other program stays available.
    if (copied)
        clearSystemClipboard();
}

// Takes all figures of the current key only, not of the other keys in the layer. The clipboard is
// cleared before the check, so an empty key leaves it empty.
void Director::copyLayer(bool) {
    Clipboard* clipboard = Clipboard::instance();
    clipboard->clear();
    const Frame* key = keyAt(layers, currentLayer, currentKey);
    if (!key || key->figures.empty())
        return;
    for (const Figure& figure : key->figures) {
        clipboard->addFigure(figure);
        clipboard->contentKind = Clipboard::Figures;
    }
    clearSystemClipboard();
}

// The copy comes before the tween check: on a tween frame the content still reaches the clipboard
// and only the removal is refused.
void Director::cut(bool) {
    if (activeCharacterPartLocked())
        return;
    copy(false);
    if (onTweenFrame) {
        warnTweenActionBlocked();
        return;
    }
    Frame* key = keyAt(layers, currentLayer, currentKey);
    if (!key)
        return;
    if (figureMode(*this)) {
        // Nothing was copied, so nothing may be removed.
        if (Clipboard::instance()->figures.empty())
            return;
        Undo::instance()->beginFrameEdit(*key, currentKey, currentLayer);
        Utilities::removeFigures(*key, selectedFigureIds);
        // Effect clips of figures gone from every key of the layer go too,
        // undone with the figures in one step.
        Layer& layer = layers[std::size_t(currentLayer)];
        // Collected after the removal and over all keys, because clips belong to the layer. If
        // figure 5 is cut from key 0 but still stands in key 12, it keeps its clips.
        std::set<int> remaining;
        for (const auto& [k, frame] : layer.frames) {
            for (const Figure& figure : frame.figures)
                remaining.insert(figure.id);
        }
        const std::vector<FxClip> clipsBefore = layer.fxClips;
        std::vector<FxClip> clipsAfter = clipsBefore;
        pruneFigureFxClips(clipsAfter, remaining);
        const bool clipsPruned = clipsAfter != clipsBefore;
        // setTopEntryMode works on the newest entry, so the order matters: commit the figures,
        // mark them LinkFirst, add the clips, mark those LinkLast.
        Undo::instance()->commitFrameEdit(*key);
        if (clipsPruned) {
            Undo::instance()->setTopEntryMode(LinkFirst);
            layer.fxClips = clipsAfter;
            // The effect keys are passed unchanged as both before and after; only the clips
            // differ.
            Undo::instance()->addLayerFxKeysWithClips(currentLayer, layer.fxKeys, layer.fxKeys,
                                                      clipsBefore, layer.nextFxClipId,
                                                      layer.fxClips, layer.nextFxClipId);
            Undo::instance()->setTopEntryMode(LinkLast);
        }
        updateThumbnail(currentKey);
        selectedFigureIds.clear();
        selectedSegmentPairs.clear();
        primaryFigureId = -1;
        selectedSegment = -1;
        selectedPolyfill = -1;
        setSelectionMode(1);
        updateProperties();
        updateViewer(false);
        markModified();
        return;
    }
    if (selectionFocus == 1 && !selectedFrames.empty()) {
        if (advancedTimeline)
            deleteSelectedFrames(false);
        else
            deleteSelection(false);
    }
}

// An image on the system clipboard comes before the program's own content, and when there is one
// the own content is not tried, even if the image is refused.
void Director::paste(bool) {
    if (activeCharacterPartLocked())
        return;
    const QClipboard* system = QGuiApplication::clipboard();
    const QMimeData* data = system ? system->mimeData(QClipboard::Clipboard) : nullptr;
    if (data && data->hasImage()) {
        // Data that does not convert gives a null image, which pasteImage ignores.
        pasteImage(qvariant_cast<QImage>(data->imageData()), QPointF(0, 0));
        return;
    }
    const Clipboard* clipboard = Clipboard::instance();
    if (clipboard->contentKind == Clipboard::Frames && !clipboard->frames.empty())
        pasteFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, pasteTargetFrame(false));
    else if (clipboard->contentKind == Clipboard::Figures && !clipboard->figures.empty())
        pasteFigures();
}

void Director::pasteAfter(bool) {
    const Clipboard* clipboard = Clipboard::instance();
    if (activeCharacterPartLocked() || clipboard->contentKind != Clipboard::Frames ||
        clipboard->frames.empty())
        return;
    pasteFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, pasteTargetFrame(true));
}

void Director::pasteInsert(bool) {
    const Clipboard* clipboard = Clipboard::instance();
    if (activeCharacterPartLocked() || clipboard->contentKind != Clipboard::Frames ||
        clipboard->frames.empty())
        return;
    const int t = pasteTargetFrame(false);
    const int length = getTotalFramesInLayer(currentLayer);
    // Inserting needs frames to push back. In a layer of 20 frames, target 12 inserts, while
    // target 20 lies past the end and pastes normally. An empty layer takes the insert path too.
    if (length <= 0 || t < length)
        pasteInsertFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, t);
    else
        pasteFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, t);
}

// Adds copies of the figures to one key and returns pairs of old id and new id, with a negative
// new id for a figure that was not added. It records no undo; the callers do that.
std::vector<std::pair<int, int>> Director::addFiguresToKey(const std::vector<Figure>& figures,
                                                           int key) {
    std::vector<std::pair<int, int>> ids;
    std::vector<int> targets;
    const auto inSet = [&figures](int id) {
        return std::any_of(figures.begin(), figures.end(),
                           [id](const Figure& f) { return f.id == id; });
    };
    for (const Figure& figure : figures) {
        Figure copy = figure;
        // A parent within the set is noted for the second pass. A parent outside it might be
        // missing from the target key, so the copy is cut loose.
        if (copy.attachedFigure != -1) {
            if (inSet(copy.attachedFigure)) {
                if (std::find(targets.begin(), targets.end(), copy.attachedFigure) == targets.end())
                    targets.push_back(copy.attachedFigure);
            } else {
                Utilities::detachFigure(copy);
            }
        }
        ids.emplace_back(figure.id, addFigure(std::move(copy), true, key, false, false, false,
                                              false, -1));
    }
    // The copies hang from the copies of their parents, whatever ids those got.
    Frame* frame = keyAt(layers, currentLayer, key);
    if (!frame)
        return ids;
    // If figures 3 and 4 become 8 and 9, and 4 hung from 3, then 9 still names 3 as its parent
    // until this loop sets it to 8. A parent that kept its id needs no change.
    for (const int w : targets) {
        for (const auto& [from, to] : ids) {
            if (from != w || to == w || to < 0)
                continue;
            for (Figure& figure : frame->figures) {
                // Only pasted figures are changed: the original 4 in the same key must go on
                // hanging from 3.
                const bool pasted = std::any_of(ids.begin(), ids.end(),
                                                [&](const auto& e) { return e.second == figure.id; });
                if (pasted && figure.attachedFigure == w)
                    figure.attachedFigure = to;
            }
        }
    }
    return ids;
}

// Pastes into every selected key, or into the current key when none is selected.
void Director::pasteFigures() {
    if (!isValidLayer(currentLayer))
        return;
    if (selectedFrames.empty())
        selectedFrames.push_back(currentKey);
    // Figures and target keys are copied first, so the loop does not depend on the clipboard or
    // the selection staying unchanged while figures are added.
    const std::vector<Figure> figures = Clipboard::instance()->figures;
    const std::vector<int> targets = selectedFrames;
    Layer& layer = layers[std::size_t(currentLayer)];
    const std::vector<FxClip> clipsBefore = layer.fxClips;
    const int nextClipBefore = layer.nextFxClipId;
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int key : targets) {
        const Frame* frame = keyAt(layers, currentLayer, key);
        if (!frame)
            continue;
        // Keys that no longer exist were skipped above, before anything was stored, so keys,
        // before and after keep the same length.
        before.push_back(*frame);
        for (const auto& [from, to] : addFiguresToKey(figures, key)) {
            // A figure that kept its id already finds its clips in the layer; duplicating them
            // would give it each clip twice.
            if (to >= 0 && to != from) {
                Layer& owner = layers[std::size_t(currentLayer)];
                duplicateFxClipsForFigure(owner.fxClips, owner.nextFxClipId, from, to);
            }
        }
        updateThumbnail(key);
        after.push_back(*keyAt(layers, currentLayer, key));
        keys.push_back(key);
    }
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
    if (keys.empty())
        return;
    // The duplicated effect clips undo with the figures, as one step.
    const Layer& changed = layers[std::size_t(currentLayer)];
    // The id counter is compared as well, so that undo also puts back the next free clip id.
    const bool clipsAdded =
        changed.fxClips != clipsBefore || changed.nextFxClipId != nextClipBefore;
    // The figures have to be the newest entry when LinkFirst is set, and the clips when LinkLast
    // is set.
    Undo::instance()->addFrames(keys, before, after);
    if (clipsAdded) {
        Undo::instance()->setTopEntryMode(LinkFirst);
        Undo::instance()->addLayerFxKeysWithClips(currentLayer, changed.fxKeys, changed.fxKeys,
                                                  clipsBefore, nextClipBefore, changed.fxClips,
                                                  changed.nextFxClipId);
        Undo::instance()->setTopEntryMode(LinkLast);
    }
}

// A null image or a missing current key ends this silently, while an oversized or unreadable
// picture brings a message. All these checks come before the image lists are touched.
void Director::pasteImage(const QImage& image, QPointF position) {
    if (image.isNull() || !keyAt(layers, currentLayer, currentKey))
        return;
    if (image.width() > maxPastedImageSide || image.height() > maxPastedImageSide) {
        showFrameMessage(tr("The image on the clipboard is too large to paste.\nImages can be "
                            "at most %1 pixels wide and high.")
                             .arg(maxPastedImageSide));
        return;
    }
    Image picture;
    if (!picture.setFromPixmap(QPixmap::fromImage(image))) {
        showFrameMessage(tr("An error occurred importing the image"));
        return;
    }
    // Saved before the picture and its group are added, so that undo can restore both lists.
    const std::vector<Image> imagesBefore = images;
    const std::vector<ImageGroup> groupsBefore = imageGroups;
    const int imageId = nextImageId(images);
    picture.id = imageId;
    images.push_back(picture);
    const int groupId = nextImageGroupId(imageGroups);
    ImageGroup group;
    group.groupId = groupId;
    group.addImageId(imageId, false);
    imageGroups.push_back(group);

    Segment segment;
    segment.id = 1;
    segment.parent = -1;
    segment.imageGroupId = groupId;
    segment.imageIndex = 0;
    // The image hangs on a single root segment as long as the picture is high: 300 by 200 pixels
    // give the vector (0, 200).
    segment.setVector(QPointF(0.0, image.height()));
    segment.updateAngleAndLength();
    Figure figure;
    figure.location = position;
    figure.segments.push_back(segment);
    addFigure(std::move(figure), false, -1, true, false, false, false, -1);
    // Comes after addFigure so that the grown image lists are recorded together with the figure
    // that uses them.
    Undo::instance()->attachImages(imagesBefore, images, groupsBefore, imageGroups);
}
