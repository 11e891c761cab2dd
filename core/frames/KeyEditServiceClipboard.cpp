// Copy, cut and paste of keys, layers, figures and images.
#include "core/Hub.h"

#include "core/Clipboard.h"
#include "core/ImageIds.h"
#include "core/MorphServices.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <set>

namespace {

// Another program's content goes only when ours replaces it.
void clearSystemClipboard() {
    // paste() looks for an image on the system clipboard before it looks at the program's own, so
    // an image left there would win over the keys or figures just copied.
    if (QClipboard* system = QGuiApplication::clipboard())
        system->clear(QClipboard::Clipboard);
}

// Focus 2 or 3 alone is not enough: without a selected figure, copy and cut do not take the figure
// path.
bool figureMode(const Hub& hub) {
    return (hub.selection().selectionFocus == 2 || hub.selection().selectionFocus == 3) &&
           !hub.selection().selectedFigureIds.empty();
}

} // namespace

// Selected figures come first, then selected keys under focus 1. In any other state both
// clipboards keep what they hold.
void KeyEditService::copy(bool) {
    Clipboard* clipboard = Clipboard::instance();
    bool copied = false;
    const Frame key = morphServices().keyAtRest(m_hub.currentLayer, m_hub.playback().currentKey);
    if (figureMode(m_hub)) {
        clipboard->clear();
        for (const int id : m_hub.selection().selectedFigureIds) {
            if (const Figure* figure = key.findFigure(id)) {
                clipboard->addFigure(*figure);
                clipboard->contentKind = Clipboard::Figures;
                copied = true;
            }
        }
    } else if (m_hub.selection().selectionFocus == 1) {
        clipboard->clear();
        std::vector<int> keys = m_hub.selection().selectedFrames;
        // The selection can be in any order; sorting stores the keys in ascending time. Each frame
        // is added together with its key number, so the two lists match entry by entry, as the
        // paste commands expect.
        std::sort(keys.begin(), keys.end());
        for (const int k : keys) {
            if (keyAt(m_hub.layers, m_hub.currentLayer, k)) {
                clipboard->addFrame(morphServices().keyAtRest(m_hub.currentLayer, k));
                clipboard->addFrameKey(k);
                clipboard->contentKind = Clipboard::Frames;
                copied = true;
            }
        }
    }
    // When nothing was copied, another program's content stays available.
    if (copied)
        clearSystemClipboard();
}

// Takes all figures of the current key, whatever is selected. The program's clipboard is emptied
// before the key is looked at, so a key without figures leaves it empty.
void KeyEditService::copyLayer(bool) {
    Clipboard* clipboard = Clipboard::instance();
    clipboard->clear();
    const Frame key = morphServices().keyAtRest(m_hub.currentLayer, m_hub.playback().currentKey);
    if (key.figures.empty())
        return;
    for (const Figure& figure : key.figures) {
        clipboard->addFigure(figure);
        clipboard->contentKind = Clipboard::Figures;
    }
    clearSystemClipboard();
}

void KeyEditService::cut(bool) {
    if (m_hub.characterCommands().activeCharacterPartLocked())
        return;
    // The copy has to come first, as the steps below remove what it reads.
    copy(false);
    // Selected keys go exactly as Delete removes them, wherever the playhead is.
    if (m_hub.selection().selectionFocus == 1 && !m_hub.selection().selectedFrames.empty()) {
        // This comes before the in-between check, so selected keys can be cut while the playhead
        // stands inside a tween.
        deleteTimelineSelection();
        return;
    }
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return;
    if (figureMode(m_hub)) {
        // Nothing is removed unless the copy really put figures on the clipboard.
        if (Clipboard::instance()->figures.empty())
            return;
        // The undo step needs the key as it was, so it is opened before the removal and committed
        // after it.
        Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
        m_hub.utilities->removeFigures(*key, m_hub.selection().selectedFigureIds);
        // Effect clips of figures gone from every key of the layer go too,
        // undone with the figures in one step.
        Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
        // Built from all keys of the layer after the removal. A figure with id 7 in keys 0 and 10,
        // cut from key 0, is still found in key 10 and keeps its effect clips.
        std::set<int> remaining;
        for (const auto& [k, frame] : layer.frames) {
            for (const Figure& figure : frame.figures)
                remaining.insert(figure.id);
        }
        const std::vector<FxClip> clipsBefore = layer.fxClips;
        std::vector<FxClip> clipsAfter = clipsBefore;
        pruneFigureFxClips(clipsAfter, remaining);
        const bool clipsPruned = clipsAfter != clipsBefore;
        Undo::instance()->commitFrameEdit(*key);
        if (clipsPruned) {
            // The mode applies to the entry on top of the undo stack, so the order matters: the
            // figure edit is marked first, then the clip edit is added and marked last.
            Undo::instance()->setTopEntryMode(LinkFirst);
            layer.fxClips = clipsAfter;
            tellLayerFramesChanged(m_hub.currentLayer);
            // Effect keys and the next clip id are passed unchanged for before and after; only the
            // clip list differs.
            Undo::instance()->addLayerFxKeysWithClips(m_hub.currentLayer, layer.fxKeys,
                                                      layer.fxKeys, clipsBefore, layer.nextFxClipId,
                                                      layer.fxClips, layer.nextFxClipId);
            Undo::instance()->setTopEntryMode(LinkLast);
        }
        m_hub.updateThumbnail(m_hub.playback().currentKey);
        m_hub.selection().clearPick();
        m_hub.playback().setSelectionMode(1);
        m_hub.updateProperties();
        m_hub.redrawCanvasAndTimeline();
        m_hub.markModified(keyContentChange(m_hub.currentLayer, m_hub.playback().currentKey));
        return;
    }
}

void KeyEditService::paste(bool) {
    if (m_hub.characterCommands().activeCharacterPartLocked())
        return;
    const QClipboard* system = QGuiApplication::clipboard();
    const QMimeData* data = system ? system->mimeData(QClipboard::Clipboard) : nullptr;
    // An image on the system clipboard wins over the program's own content. Our copy commands
    // clear that clipboard, so an image found here arrived after the last successful copy.
    if (data && data->hasImage()) {
        pasteImage(qvariant_cast<QImage>(data->imageData()), QPointF(0, 0));
        return;
    }
    const Clipboard* clipboard = Clipboard::instance();
    if (clipboard->contentKind == Clipboard::Frames && !clipboard->frames.empty())
        pasteFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, pasteTargetFrame(false));
    else if (clipboard->contentKind == Clipboard::Figures && !clipboard->figures.empty())
        pasteFigures();
}

// Works only with copied keys; images and figures are ignored.
void KeyEditService::pasteAfter(bool) {
    const Clipboard* clipboard = Clipboard::instance();
    if (m_hub.characterCommands().activeCharacterPartLocked() ||
        clipboard->contentKind != Clipboard::Frames || clipboard->frames.empty())
        return;
    pasteFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, pasteTargetFrame(true));
}

void KeyEditService::pasteInsert(bool) {
    const Clipboard* clipboard = Clipboard::instance();
    if (m_hub.characterCommands().activeCharacterPartLocked() ||
        clipboard->contentKind != Clipboard::Frames || clipboard->frames.empty())
        return;
    const int t = pasteTargetFrame(false);
    const int length = m_hub.frames().getTotalFramesInLayer(m_hub.currentLayer);
    // Inserting makes sense only inside the layer. With a length of 12, target 11 inserts and
    // target 12 is a plain paste past the end; a layer of length 0 also takes the insert path.
    if (length <= 0 || t < length)
        pasteInsertFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, t);
    else
        pasteFramesAtTotalFrame(clipboard->frames, clipboard->frameKeys, t);
}

// Works in two passes, because a parent's new id may not be known yet when its child is copied.
// The first adds the copies and notes which parents are used, the second re-points the
// attachments.
std::vector<std::pair<int, int>> KeyEditService::addFiguresToKey(const std::vector<Figure>& figures,
                                                                 int key) {
    std::vector<std::pair<int, int>> ids;
    std::vector<int> targets;
    const auto inSet = [&figures](int id) {
        return std::any_of(figures.begin(), figures.end(),
                           [id](const Figure& f) { return f.id == id; });
    };
    for (const Figure& figure : figures) {
        Figure copy = figure;
        if (copy.attachedFigure != -1) {
            if (inSet(copy.attachedFigure)) {
                if (std::find(targets.begin(), targets.end(), copy.attachedFigure) == targets.end())
                    targets.push_back(copy.attachedFigure);
            } else {
                // The parent is not among the figures being added, so the copy is released instead
                // of keeping an id that may mean nothing in this key.
                Utilities::detachFigure(copy);
            }
        }
        ids.emplace_back(figure.id, m_hub.clips().addFigure(std::move(copy), true, key, false,
                                                            false, false, false, -1));
    }
    // The copies hang from the copies of their parents, whatever ids those got.
    Frame* frame = keyAt(m_hub.layers, m_hub.currentLayer, key);
    // Without the key there is nothing to re-point, but the id pairs are still returned.
    if (!frame)
        return ids;
    for (const int w : targets) {
        for (const auto& [from, to] : ids) {
            // Skips other figures, copies that kept their id, and negative ids, which stand for a
            // figure that was not added.
            if (from != w || to == w || to < 0)
                continue;
            for (Figure& figure : frame->figures) {
                // Only the new copies are re-pointed; figures already in the key may rightly hang
                // from the source parent. If parent 4 became 11 and its child 5 became 12, figure
                // 12 changes from 4 to 11 while an older child of 4 stays.
                const bool pasted = std::any_of(
                    ids.begin(), ids.end(), [&](const auto& e) { return e.second == figure.id; });
                if (pasted && figure.attachedFigure == w)
                    figure.attachedFigure = to;
            }
        }
    }
    return ids;
}

void KeyEditService::pasteFigures() {
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return;
    // With no key selected, the paste goes to the current key.
    if (m_hub.selection().selectedFrames.empty())
        m_hub.selection().selectedFrames.push_back(m_hub.playback().currentKey);
    const std::vector<Figure> figures = Clipboard::instance()->figures;
    // A copy of the selection, so the loop is not disturbed if adding figures changes it.
    const std::vector<int> targets = m_hub.selection().selectedFrames;
    Layer& layer = m_hub.layers[std::size_t(m_hub.currentLayer)];
    const std::vector<FxClip> clipsBefore = layer.fxClips;
    const int nextClipBefore = layer.nextFxClipId;
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int key : targets) {
        const Frame* frame = keyAt(m_hub.layers, m_hub.currentLayer, key);
        // Selected frames without a key are skipped before any list grows, so keys, before and
        // after stay the same length.
        if (!frame)
            continue;
        before.push_back(*frame);
        for (const auto& [from, to] : addFiguresToKey(figures, key)) {
            // Effect clips belong to a figure id. A copy with a new id needs clips of its own,
            // while one that kept its id already has them.
            if (to >= 0 && to != from) {
                Layer& owner = m_hub.layers[std::size_t(m_hub.currentLayer)];
                copyFigureFxClips(owner.fxClips, owner.nextFxClipId, from, to);
            }
        }
        m_hub.updateThumbnail(key);
        after.push_back(*keyAt(m_hub.layers, m_hub.currentLayer, key));
        keys.push_back(key);
    }
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    tellKeysContentChanged(m_hub.currentLayer, keys);
    m_hub.markModified();
    if (keys.empty())
        return;
    // The duplicated effect clips undo with the figures, as one step.
    const Layer& changed = m_hub.layers[std::size_t(m_hub.currentLayer)];
    // The next clip id is compared too, so that undo also restores the numbering.
    const bool clipsAdded =
        changed.fxClips != clipsBefore || changed.nextFxClipId != nextClipBefore;
    Undo::instance()->addFrames(keys, before, after);
    if (clipsAdded) {
        tellLayerFramesChanged(m_hub.currentLayer);
        Undo::instance()->setTopEntryMode(LinkFirst);
        Undo::instance()->addLayerFxKeysWithClips(m_hub.currentLayer, changed.fxKeys,
                                                  changed.fxKeys, clipsBefore, nextClipBefore,
                                                  changed.fxClips, changed.nextFxClipId);
        Undo::instance()->setTopEntryMode(LinkLast);
    }
}

void KeyEditService::pasteImage(const QImage& image, QPointF position) {
    if (image.isNull() || !keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey))
        return;
    // Checked on each side before the conversion to a pixmap; exactly 16384 pixels still passes.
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
    // Both lists are copied before the new image and group go in, as they form the before-state
    // handed to undo at the end.
    const std::vector<Image> imagesBefore = m_hub.images;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    const int imageId = sharedImageId(m_hub.images, std::move(picture));
    const int groupId = nextImageGroupId(m_hub.imageGroups);
    ImageGroup group;
    group.groupId = groupId;
    group.addImageId(imageId, false);
    m_hub.imageGroups.push_back(group);

    Segment segment;
    segment.id = 1;
    segment.parent = -1;
    segment.imageGroupId = groupId;
    segment.imageIndex = 0;
    // The picture hangs on a single segment as long as the image is high: an image 200 wide and 80
    // high gives a length of 80. Angle and length are derived from this vector, so it must be set
    // before they are updated.
    segment.setVector(QPointF(0.0, image.height()));
    segment.updateAngleAndLength();
    Figure figure;
    figure.location = position;
    figure.segments.push_back(segment);
    m_hub.clips().addFigure(std::move(figure), false, -1, true, false, false, false, -1);
    Undo::instance()->attachImages(imagesBefore, m_hub.images, groupsBefore, m_hub.imageGroups);
}
