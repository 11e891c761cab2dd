/*
 * Edits the scene's layer vector and keeps currentLayer, the canvas selection, the undo history
 * and the views in step with it. Edits that shift layer indices also correct currentLayer, since
 * it is a plain index and would otherwise point at a different layer. Undo entries are given the
 * layer data or the old current index before that state is overwritten. Visibility changes pass
 * through restoreLayerVisibility, and figure moves take snapshots of both layers' frames around
 * the change. Most edits end by invalidating onion skins, refreshing the timeline and redrawing
 * the viewer.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/frames/Interpolation.h"
#include "core/Undo.h"
#include "geometry/Utilities.h"
#include "timeline/AdvancedTimeline.h"

#include <QAction>
#include <QIcon>

#include <algorithm>
#include <array>

// The scene's layer list: adding, deleting, duplicating, switching, hiding,
// reordering and moving figures between layers.

namespace {

// The colours of new layers, by the number of layers before the new one.
const std::array<QColor, 8> layerPalette{QColor(53, 208, 239),  QColor(253, 115, 164),
                                         QColor(250, 168, 101), QColor(180, 131, 221),
                                         QColor(180, 224, 88),  QColor(253, 226, 87),
                                         QColor(126, 141, 253), QColor(253, 118, 118)};

// Resets figures, segments and polyfill together, because ids and indices left from one layer mean
// nothing on another. The value -1 stands for no selection. selectedFrames is left as it is.
void clearCanvasSelection(Director& director) {
    director.selectedFigureIds.clear();
    director.selectedSegmentPairs.clear();
    director.selectedSegment = -1;
    director.selectedPolyfill = -1;
    director.primaryFigureId = -1;
}

void refreshLayerList(Director& director) {
    director.updateLayerButtons();
    director.markModified();
    if (director.viewer)
        director.viewer->invalidateOnionSkins();
    if (director.advancedTimeline)
        director.advancedTimeline->refresh();
    director.updateViewer(false);
}

} // namespace

// The layer count before the insertion doubles as the index of the new layer, since it goes to the
// end of the list.
void Director::addContentLayer() {
    const int count = int(layers.size());
    Layer layer;
    Frame start;
    // Without a settings store there is no default to read, so the first key falls back to Linear.
    start.tweenType = settingsStore() ? defaultInterpolation() : Linear;
    // The layer starts with a key at frame 0, so lookups of the current key have something to
    // find.
    layer.frames[0] = std::move(start);
    layer.visible = true;
    layer.name = QStringLiteral("Layer %1").arg(count + 1);
    // The palette wraps: with 8 layers present, 8 % 8 is 0 and the ninth layer gets the first
    // colour again.
    layer.color = layerPalette[std::size_t(count) % layerPalette.size()];
    // The scene takes its copy first; the next line moves the local layer into the undo call,
    // after which its contents can't be relied on.
    layers.push_back(layer);
    Undo::instance()->addLayerInsert(std::move(layer), count);
    // Only layers 0 to 2 are matched with an action here. Action names count from 0 but icons and
    // labels from 1: with count 1, action "layer1" gets layer2.png and the text "Layer 2".
    if (count < 3) {
        if (QAction* action = Commands::instance()->find(QStringLiteral("layer%1").arg(count))) {
            action->setIcon(QIcon(QStringLiteral(":/Resources/layer%1.png").arg(count + 1)));
            action->setToolTip(tr("Layer %1; hold for visibility").arg(count + 1));
            action->setEnabled(true);
            action->setVisible(true);
        }
    }
    markModified();
    currentLayer = count;
    if (viewer)
        viewer->invalidateOnionSkins();
    if (advancedTimeline)
        advancedTimeline->refresh();
    updateViewer(false);
}

// The last remaining layer can't be deleted, so currentLayer has a valid layer to land on
// afterwards.
void Director::deleteContentLayer(int layerIndex) {
    if (!isValidLayer(layerIndex) || layers.size() < 2)
        return;
    // Must come before the erase: it needs the layer's contents and the current index as they
    // were.
    Undo::instance()->addLayerDelete(layers[std::size_t(layerIndex)], layerIndex, currentLayer);
    layers.erase(layers.begin() + layerIndex);
    // A layer deleted below the current one leaves the same layer current.
    if (layerIndex < currentLayer)
        --currentLayer;
    // Covers deleting the current layer at the end of the list: with 3 layers and current 2,
    // deleting 2 leaves 2 layers and the index drops to 1.
    currentLayer = std::clamp(currentLayer, 0, int(layers.size()) - 1);
    clearCanvasSelection(*this);
    refreshLayerList(*this);
}

void Director::duplicateContentLayer(int layerIndex) {
    if (!isValidLayer(layerIndex))
        return;
    // A separate copy is taken because inserting into the vector can move its elements and
    // invalidate references into it.
    Layer copy = layers[std::size_t(layerIndex)];
    copy.name += tr(" copy");
    layers.insert(layers.begin() + layerIndex + 1, copy);
    Undo::instance()->addLayerInsert(std::move(copy), layerIndex + 1);
    currentLayer = layerIndex + 1;
    clearCanvasSelection(*this);
    refreshLayerList(*this);
}

// Returns true if the layer is current afterwards, also when it already was. An invalid or hidden
// layer gives false and leaves the current layer and selection untouched.
bool Director::switchToLayer(int layerIndex) {
    if (layerIndex == currentLayer)
        return true;
    if (!isValidLayer(layerIndex))
        return false;
    if (!layers[std::size_t(layerIndex)].visible) {
        showFrameMessage(tr("This layer is hidden. \nPress and hold to show the layer."));
        return false;
    }
    selectedFigureIds.clear();
    selectedPolyfill = -1;
    selectedSegment = -1;
    currentLayer = layerIndex;
    selectedSegmentPairs.clear();
    // Needs the new currentLayer, because the key under the playhead is looked up in that layer.
    syncCurrentKeyFromPlayhead();
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    return true;
}

// Works out the new state and the layer that should be current, records both, then leaves the
// change to restoreLayerVisibility.
void Director::toggleLayerVisibility(int layerIndex) {
    if (!isValidLayer(layerIndex))
        return;
    const bool visible = layers[std::size_t(layerIndex)].visible;
    int current = currentLayer;
    if (visible) {
        const int visibleCount = int(std::count_if(
            layers.begin(), layers.end(), [](const Layer& each) { return each.visible; }));
        if (visibleCount < 2) {
            showFrameMessage(tr("At least one layer needs to be visible."));
            return;
        }
        // A hidden current layer hands over to the lowest visible one.
        if (layerIndex == currentLayer) {
            // At least two layers are visible here, so the search finds another one. With layers 0
            // hidden, 1 current and 2 visible, hiding 1 makes 2 current.
            for (int i = 0; i < int(layers.size()); ++i) {
                if (i != layerIndex && layers[std::size_t(i)].visible) {
                    current = i;
                    break;
                }
            }
        }
    }
    // Stores the current layer before and after, so that undoing a hide can also bring back the
    // layer that was current.
    if (!noUndo)
        Undo::instance()->addLayerVisibility(layerIndex, !visible, currentLayer, current);
    restoreLayerVisibility(layerIndex, !visible, current);
}

// Sets the given state instead of flipping it, so repeating a call gives the same visibility. An
// invalid current index leaves the current layer alone.
void Director::restoreLayerVisibility(int layerIndex, bool visible, int current) {
    if (!isValidLayer(layerIndex))
        return;
    layers[std::size_t(layerIndex)].visible = visible;
    if (isValidLayer(current) && current != currentLayer) {
        clearCanvasSelection(*this);
        currentLayer = current;
        syncCurrentKeyFromPlayhead();
    }
    // Visibility is saved with the project.
    refreshLayerList(*this);
}

// The view switches for camera, background and effects return early when nothing changes, which
// saves a redraw. They don't call markModified, unlike layer visibility.
void Director::showCamera(bool on) {
    if (cameraShown == on)
        return;
    cameraShown = on;
    updateViewer(false);
}

void Director::showBackground(bool on) {
    if (backgroundShown == on)
        return;
    backgroundShown = on;
    updateViewer(false);
}

void Director::showFx(bool on) {
    if (showSceneFx == on)
        return;
    showSceneFx = on;
    updateViewer(false);
}

void Director::moveLayer(int fromIndex, int toIndex) {
    if (!isValidLayer(fromIndex) || !isValidLayer(toIndex) || fromIndex == toIndex)
        return;
    // Recorded before currentLayer is renumbered below, so the entry holds the old index.
    Undo::instance()->addLayerMove(fromIndex, toIndex, currentLayer);
    // The reordering itself is left to Undo; this method only adjusts currentLayer to follow it.
    Undo::instance()->moveLayer(fromIndex, toIndex);
    // The current layer stays the same layer under its new index. Moving 1 to 3 shifts layers 2
    // and 3 down, so current 2 becomes 1; moving 3 to 1 shifts 1 and 2 up, so current 1 becomes 2.
    if (currentLayer == fromIndex)
        currentLayer = toIndex;
    else if (fromIndex < toIndex && fromIndex < currentLayer && currentLayer <= toIndex)
        --currentLayer;
    else if (fromIndex > toIndex && toIndex <= currentLayer && currentLayer < fromIndex)
        ++currentLayer;
    clearCanvasSelection(*this);
    updateLayerButtons();
    markModified();
    if (viewer)
        viewer->invalidateOnionSkins();
    if (advancedTimeline)
        advancedTimeline->refresh();
    updateViewer(false);
}

void Director::moveToLayer1(bool) { moveSelectedFigures(0); }
void Director::moveToLayer2(bool) { moveSelectedFigures(1); }
void Director::moveToLayer3(bool) { moveSelectedFigures(2); }

// Moves the selected figures, with the figures attached to them, on each selected key that exists
// in both layers. If source and target are the same layer, the figures are taken out and added
// again there.
void Director::moveSelectedFigures(int targetLayer) {
    // A copy, so the loops don't depend on selectedFigureIds staying unchanged while figures are
    // added.
    const std::vector<int> ids = selectedFigureIds;
    if (ids.empty())
        return;
    // Only keys the target layer also has take part, so that no figure is
    // taken out without a place to go.
    if (!isValidLayer(targetLayer) || !isValidLayer(currentLayer))
        return;
    const int sourceLayer = currentLayer;
    const bool sameLayer = targetLayer == sourceLayer;
    std::vector<int> keys;
    std::vector<Frame> sourceBefore;
    std::vector<Frame> sourceAfter;
    std::vector<Frame> targetBefore;
    std::vector<Frame> targetAfter;
    for (const int key : selectedFrames) {
        // A key listed twice in the selection is handled once; a second pass would record a
        // snapshot taken after the first move.
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        Frame* source = keyAt(layers, sourceLayer, key);
        const Frame* target = keyAt(layers, targetLayer, key);
        if (!source || !target)
            continue;
        std::vector<int> moving;
        for (const int id : ids) {
            if (!source->findFigure(id))
                continue;
            // Attached figures travel together. If 4 and 5 are both selected and share the group
            // 4, 5, 6, the duplicate check leaves each of them in the list once.
            for (const int member : Utilities::attachmentGroupIds(*source, id)) {
                if (source->findFigure(member) &&
                    std::find(moving.begin(), moving.end(), member) == moving.end())
                    moving.push_back(member);
            }
        }
        if (moving.empty())
            continue;
        // keys and the snapshot vectors grow in step, so entry i of each belongs to the same key.
        // Skipped keys add nothing to any of them.
        keys.push_back(key);
        sourceBefore.push_back(*source);
        targetBefore.push_back(*target);
        for (const int id : moving) {
            // The frame is looked up again for each figure, because addFigure runs in between and
            // an older pointer might no longer hold.
            Frame* from = keyAt(layers, sourceLayer, key);
            Figure figure = *from->findFigure(id);
            from->figures.erase(from->figures.begin() + from->figureIndex(id));
            // addFigure is given a key but no layer, so currentLayer points at the target during
            // the call and is put back at once for the next lookup.
            currentLayer = targetLayer;
            addFigure(std::move(figure), true, key, false, false, false, true, -1);
            currentLayer = sourceLayer;
        }
        updateThumbnail(key);
        sourceAfter.push_back(*keyAt(layers, sourceLayer, key));
        targetAfter.push_back(*keyAt(layers, targetLayer, key));
    }
    if (!keys.empty()) {
        // One step over both layers.
        Undo* undo = Undo::instance();
        // On a move within one layer the source snapshots already hold the whole change, so a
        // single entry is enough.
        if (!sameLayer) {
            undo->addFramesWithState(keys, std::move(targetBefore), std::move(targetAfter),
                                     targetLayer, -1, QPointF(), QPointF());
            // The link mode applies to the top entry, so it has to be set before the next entry is
            // pushed.
            undo->setTopEntryMode(LinkFirst);
        }
        undo->addFramesWithState(keys, std::move(sourceBefore), std::move(sourceAfter),
                                 sourceLayer, -1, QPointF(), QPointF());
        if (!sameLayer)
            undo->setTopEntryMode(LinkLast);
    }
    selectedFigureIds.clear();
    if (viewer)
        viewer->invalidateOnionSkins();
    updateViewer(false);
    markModified();
}
