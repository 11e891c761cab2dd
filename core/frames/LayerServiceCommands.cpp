// Layer commands: adding, deleting, duplicating, switching, moving and
// showing layers, and moving figures to another layer.
#include "core/Hub.h"

#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/MorphServices.h"
#include "core/MotionServices.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QAction>

#include <algorithm>
#include <array>

// The scene's layer list: adding, deleting, duplicating, switching, hiding,
// reordering and moving figures between layers.

namespace {

// The colours of new layers, by the number of layers before the new one.
const std::array<QColor, 8> layerPalette{
    QColor(53, 208, 239), QColor(253, 115, 164), QColor(250, 168, 101), QColor(180, 131, 221),
    QColor(180, 224, 88), QColor(253, 226, 87),  QColor(126, 141, 253), QColor(253, 118, 118)};

// The viewer's update refreshes the timeline too: one refresh per change.
// Onion skins are told of layers that moved in the list; a layer added at
// the end moves none.
void refreshLayerList(Hub& hub, bool layersMoved = true) {
    hub.frames().updateLayerButtons();
    hub.markModified(sceneFramesChange());
    if (layersMoved)
        tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
}

// A take holds its layer by place in the list: it ends, and is recorded on
// that layer, before the list changes under it.
void endTakeBeforeLayerEdit() {
    if (motionServices().isMotionRecording())
        motionServices().setMotionRecording(false);
}

} // namespace

QColor LayerService::newLayerColor(int layerCount) {
    // The palette repeats after eight layers: a count of 8 gives the first colour again, and a
    // negative count is taken as 0.
    return layerPalette[std::size_t(std::max(layerCount, 0)) % layerPalette.size()];
}

void LayerService::addContentLayer() {
    const int count = int(m_hub.layers.size());
    Layer layer;
    Frame start;
    // The user's default interpolation is asked for only when there is a settings store; without
    // one the key is Linear.
    start.tweenType = m_hub.frames().settingsStore() ? m_hub.defaultInterpolation() : Linear;
    // A layer needs a key on frame 0, as findKeyInLayer finds no owner for any frame of a layer
    // that starts later.
    layer.frames[0] = std::move(start);
    layer.visible = true;
    layer.name = QStringLiteral("Layer %1").arg(count + 1);
    layer.color = newLayerColor(count);
    // The list gets a copy, because the layer itself is moved into the undo entry on the next
    // line. The old count is the new layer's index.
    m_hub.layers.push_back(layer);
    Undo::instance()->addLayerInsert(std::move(layer), count);
    // Only the first three layers have a button action, layer0 to layer2. The ids count from 0 and
    // the names from 1, so the action layer1 is labelled Layer 2.
    if (count < 3)
        if (QAction* action = Commands::instance()->find(QStringLiteral("layer%1").arg(count)))
            action->setToolTip(tr("Layer %1; hold for visibility").arg(count + 1));
    m_hub.currentLayer = count;
    // The figures picked on the previous layer are not on the new one.
    m_hub.selection().clearPick();
    refreshLayerList(m_hub, false);
    m_hub.updateProperties();
}

void LayerService::deleteContentLayer(int layerIndex) {
    // The last remaining layer cannot be deleted, so there is always one for currentLayer to point
    // at.
    if (!m_hub.isValidLayer(layerIndex) || m_hub.layers.size() < 2)
        return;
    endTakeBeforeLayerEdit();
    // Recorded before the erase, while the layer can still be read and currentLayer still has its
    // old value.
    Undo::instance()->addLayerDelete(m_hub.layers[std::size_t(layerIndex)], layerIndex,
                                     m_hub.currentLayer);
    m_hub.layers.erase(m_hub.layers.begin() + layerIndex);
    // A layer deleted below the current one leaves the same layer current.
    if (layerIndex < m_hub.currentLayer)
        --m_hub.currentLayer;
    // Matters when the current layer was itself the last in the list: with three layers and
    // current 2, deleting 2 leaves current 1. Deleting 0 instead has already lowered current to 1
    // above, which is the same layer in its new place.
    m_hub.currentLayer = std::clamp(m_hub.currentLayer, 0, int(m_hub.layers.size()) - 1);
    m_hub.selection().clearPick();
    refreshLayerList(m_hub);
}

void LayerService::duplicateContentLayer(int layerIndex) {
    if (!m_hub.isValidLayer(layerIndex))
        return;
    endTakeBeforeLayerEdit();
    Layer copy = morphServices().layerAtRest(layerIndex);
    copy.name += tr(" copy");
    // The copy must not share the uid of the layer it was made from.
    copy.uid = newLayerUid();
    // The copy goes directly after its original, and later layers move up one place. The list
    // takes its own copy, since the undo entry takes this one over.
    m_hub.layers.insert(m_hub.layers.begin() + layerIndex + 1, copy);
    Undo::instance()->addLayerInsert(std::move(copy), layerIndex + 1);
    m_hub.currentLayer = layerIndex + 1;
    m_hub.selection().clearPick();
    refreshLayerList(m_hub);
}

bool LayerService::switchToLayer(int layerIndex) {
    // Staying on the current layer counts as success and leaves the picked figures alone.
    if (layerIndex == m_hub.currentLayer)
        return true;
    if (!m_hub.isValidLayer(layerIndex))
        return false;
    if (!m_hub.layers[std::size_t(layerIndex)].visible) {
        m_hub.keys().showFrameMessage(
            tr("This layer is hidden. \nPress and hold to show the layer."));
        return false;
    }
    // The picked figures belong to the layer being left.
    m_hub.selection().clearPick();
    m_hub.currentLayer = layerIndex;
    // The current key was chosen on the old layer, so it is matched to the playhead again, after
    // currentLayer has changed.
    m_hub.playback().syncCurrentKeyFromPlayhead();
    tellSceneChange({SceneChange::CurrentLayer, -1});
    m_hub.redrawCanvasAndTimeline();
    return true;
}

void LayerService::toggleLayerVisibility(int layerIndex) {
    if (!m_hub.isValidLayer(layerIndex))
        return;
    const bool visible = m_hub.layers[std::size_t(layerIndex)].visible;
    // Stays the current layer unless that very layer is being hidden; showing a layer never
    // switches to it.
    int current = m_hub.currentLayer;
    if (visible) {
        const int visibleCount = int(std::count_if(m_hub.layers.begin(), m_hub.layers.end(),
                                                   [](const Layer& each) { return each.visible; }));
        // The layer to be hidden is itself among those counted, so a count of 1 means that it is
        // the last one visible. The check also ensures that the search below finds another.
        if (visibleCount < 2) {
            m_hub.keys().showFrameMessage(tr("At least one layer needs to be visible."));
            return;
        }
        // A hidden current layer hands over to the lowest visible one.
        if (layerIndex == m_hub.currentLayer) {
            for (int i = 0; i < int(m_hub.layers.size()); ++i) {
                if (i != layerIndex && m_hub.layers[std::size_t(i)].visible) {
                    current = i;
                    break;
                }
            }
        }
    }
    // Both the old and the new current layer are recorded, and this has to come before the restore
    // call, which overwrites the old one.
    if (!m_hub.noUndo)
        Undo::instance()->addLayerVisibility(layerIndex, !visible, m_hub.currentLayer, current);
    restoreLayerVisibility(layerIndex, !visible, current);
}

void LayerService::restoreLayerVisibility(int layerIndex, bool visible, int current) {
    if (!m_hub.isValidLayer(layerIndex))
        return;
    m_hub.layers[std::size_t(layerIndex)].visible = visible;
    // The pick and the current key are touched only when the current layer really changes, so
    // hiding some other layer keeps the selection.
    if (m_hub.isValidLayer(current) && current != m_hub.currentLayer) {
        m_hub.selection().clearPick();
        m_hub.currentLayer = current;
        m_hub.playback().syncCurrentKeyFromPlayhead();
    }
    // Visibility is saved with the project.
    refreshLayerList(m_hub);
}

void LayerService::renameLayer(int layerIndex, const QString& name) {
    if (m_hub.isValidLayer(layerIndex))
        changeLayerLook(layerIndex, name, m_hub.layers[std::size_t(layerIndex)].color);
}

void LayerService::setLayerColor(int layerIndex, const QColor& color) {
    if (m_hub.isValidLayer(layerIndex))
        changeLayerLook(layerIndex, m_hub.layers[std::size_t(layerIndex)].name, color);
}

// The name and colour are saved with the scene: a change left out of the
// history would be undone by the undo and redo of the layer's own adding.
void LayerService::changeLayerLook(int layerIndex, const QString& name, const QColor& color) {
    // A reference to the live layer, so the undo entry has to read the old name and colour from it
    // before restoreLayerLook overwrites them. The index is not checked here; renameLayer and
    // setLayerColor do that.
    const Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    if (layer.name == name && layer.color == color)
        return;
    if (!m_hub.noUndo)
        Undo::instance()->addLayerLook(layerIndex, layer.name, layer.color, name, color);
    restoreLayerLook(layerIndex, name, color);
}

// Serves both the first change and its undo and redo, so it writes no history itself. Neither name
// nor colour alters the picture, so only the layer buttons and the timeline are refreshed.
void LayerService::restoreLayerLook(int layerIndex, const QString& name, const QColor& color) {
    if (!m_hub.isValidLayer(layerIndex))
        return;
    Layer& layer = m_hub.layers[std::size_t(layerIndex)];
    layer.name = name;
    layer.color = color;
    m_hub.markModified();
    m_hub.frames().updateLayerButtons();
    tellTimelineChanged();
}

// What is shown here is a matter of the view: the switch neither enters the history nor marks the
// scene as modified, and setting the same value again costs no redraw. The background and effects
// switches work alike.
void LayerService::showCamera(bool on) {
    if (cameraShown == on)
        return;
    cameraShown = on;
    m_hub.redrawCanvasAndTimeline();
}

void LayerService::showBackground(bool on) {
    if (backgroundShown == on)
        return;
    backgroundShown = on;
    m_hub.redrawCanvasAndTimeline();
}

void LayerService::showFx(bool on) {
    if (m_hub.display().showSceneFx == on)
        return;
    m_hub.display().showSceneFx = on;
    m_hub.redrawCanvasAndTimeline();
}

void LayerService::moveLayer(int fromIndex, int toIndex) {
    if (!m_hub.isValidLayer(fromIndex) || !m_hub.isValidLayer(toIndex) || fromIndex == toIndex)
        return;
    endTakeBeforeLayerEdit();
    // The entry is written first because it needs the current layer from before the move. The move
    // itself is done by the undo object's own moveLayer.
    Undo::instance()->addLayerMove(fromIndex, toIndex, m_hub.currentLayer);
    Undo::instance()->moveLayer(fromIndex, toIndex);
    // The current index follows its layer. With layers A B C D and C current at 2, moving A from 0
    // to 3 gives B C D A and current 1; moving D from 3 to 0 gives D A B C and current 3. Outside
    // the moved stretch the index stays.
    if (m_hub.currentLayer == fromIndex)
        m_hub.currentLayer = toIndex;
    else if (fromIndex < toIndex && fromIndex < m_hub.currentLayer && m_hub.currentLayer <= toIndex)
        --m_hub.currentLayer;
    else if (fromIndex > toIndex && toIndex <= m_hub.currentLayer && m_hub.currentLayer < fromIndex)
        ++m_hub.currentLayer;
    m_hub.selection().clearPick();
    refreshLayerList(m_hub);
}

void LayerService::moveToLayer1(bool) {
    moveSelectedFigures(0);
}
void LayerService::moveToLayer2(bool) {
    moveSelectedFigures(1);
}
void LayerService::moveToLayer3(bool) {
    moveSelectedFigures(2);
}

void LayerService::moveSelectedFigures(int targetLayer) {
    // A copy, so that changes to the selection while figures are added cannot disturb the loops
    // below.
    const std::vector<int> ids = m_hub.selection().selectedFigureIds;
    if (ids.empty())
        return;
    // Only keys the target layer also has take part, so that no figure is
    // taken out without a place to go.
    if (!m_hub.isValidLayer(targetLayer) || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int sourceLayer = m_hub.currentLayer;
    const bool sameLayer = targetLayer == sourceLayer;
    std::vector<int> keys;
    std::vector<Frame> sourceBefore;
    std::vector<Frame> sourceAfter;
    std::vector<Frame> targetBefore;
    std::vector<Frame> targetAfter;
    for (const int key : m_hub.selection().selectedFrames) {
        // A frame selected twice is handled once; a second round would record the same key again
        // in the undo step.
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        Frame* source = keyAt(m_hub.layers, sourceLayer, key);
        const Frame* target = keyAt(m_hub.layers, targetLayer, key);
        if (!source || !target)
            continue;
        std::vector<int> moving;
        for (const int id : ids) {
            if (!source->findFigure(id))
                continue;
            // Figures attached to a selected one go with it. Two selected figures of one group
            // bring up the same members, so each id is taken only once.
            for (const int member : Utilities::attachmentGroupIds(*source, id)) {
                if (source->findFigure(member) &&
                    std::find(moving.begin(), moving.end(), member) == moving.end())
                    moving.push_back(member);
            }
        }
        if (moving.empty())
            continue;
        keys.push_back(key);
        // Whole frames are copied before the first figure leaves, one for each entry in keys, so
        // the before and after lists stay in step with it.
        sourceBefore.push_back(*source);
        targetBefore.push_back(*target);
        for (const int id : moving) {
            // Looked up anew for each figure instead of being held across the addFigure call,
            // which edits the layers.
            Frame* from = keyAt(m_hub.layers, sourceLayer, key);
            // Copied out before the erase, which would leave a pointer into the figures list
            // dangling.
            Figure figure = *from->findFigure(id);
            from->figures.erase(from->figures.begin() + from->figureIndex(id));
            // The adding works on the current layer, so the target is made current just for this
            // call and the source is put back before the next figure and the thumbnail.
            m_hub.currentLayer = targetLayer;
            m_hub.clips().addFigure(std::move(figure), true, key, false, false, false, true, -1);
            m_hub.currentLayer = sourceLayer;
        }
        m_hub.updateThumbnail(key);
        sourceAfter.push_back(*keyAt(m_hub.layers, sourceLayer, key));
        targetAfter.push_back(*keyAt(m_hub.layers, targetLayer, key));
    }
    if (!keys.empty()) {
        // One step over both layers.
        Undo* undo = Undo::instance();
        // Within one layer the source entry alone holds the whole change. Across layers the
        // target's entry goes first and the source's last, and the link modes join the two, so
        // their order matters.
        if (!sameLayer) {
            undo->addFramesWithState(keys, std::move(targetBefore), std::move(targetAfter),
                                     targetLayer, -1, QPointF(), QPointF());
            undo->setTopEntryMode(LinkFirst);
        }
        undo->addFramesWithState(keys, std::move(sourceBefore), std::move(sourceAfter), sourceLayer,
                                 -1, QPointF(), QPointF());
        if (!sameLayer)
            undo->setTopEntryMode(LinkLast);
    }
    // Done even when no key took part, so the selection ends empty after every attempt that gets
    // past the checks at the top.
    m_hub.selection().selectedFigureIds.clear();
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    tellKeysContentChanged(sourceLayer, keys);
    if (!sameLayer)
        tellKeysContentChanged(targetLayer, keys);
    m_hub.markModified();
}
