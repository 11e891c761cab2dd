#include "core/Hub.h"

#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/motion/MotionService.h"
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

void clearCanvasSelection(Hub& director) {
    director.selection().selectedFigureIds.clear();
    director.selection().selectedSegmentPairs.clear();
    director.selection().selectedSegment = -1;
    director.selection().selectedPolyfill = -1;
    director.selection().primaryFigureId = -1;
}

// The viewer's update refreshes the timeline too: one refresh per change.
// Onion skins are told of layers that moved in the list; a layer added at
// the end moves none.
void refreshLayerList(Hub& director, bool layersMoved = true) {
    director.frames().updateLayerButtons();
    director.markModified();
    if (layersMoved)
        tellOnionSkinsChanged();
    director.updateViewer(false);
}

// A take holds its layer by place in the list: it ends, and is recorded on
// that layer, before the list changes under it.
void endTakeBeforeLayerEdit(Hub& director) {
    if (director.motion().isMotionRecording())
        director.motion().setMotionRecording(false);
}

} // namespace

QColor LayerService::newLayerColor(int layerCount) {
    return layerPalette[std::size_t(std::max(layerCount, 0)) % layerPalette.size()];
}

void LayerService::addContentLayer() {
    const int count = int(m_director.layers.size());
    Layer layer;
    Frame start;
    start.tweenType =
        m_director.frames().settingsStore() ? m_director.defaultInterpolation() : Linear;
    layer.frames[0] = std::move(start);
    layer.visible = true;
    layer.name = QStringLiteral("Layer %1").arg(count + 1);
    layer.color = newLayerColor(count);
    m_director.layers.push_back(layer);
    Undo::instance()->addLayerInsert(std::move(layer), count);
    if (count < 3)
        if (QAction* action = Commands::instance()->find(QStringLiteral("layer%1").arg(count)))
            action->setToolTip(tr("Layer %1; hold for visibility").arg(count + 1));
    m_director.currentLayer = count;
    // The figures picked on the previous layer are not on the new one.
    clearCanvasSelection(m_director);
    refreshLayerList(m_director, false);
    m_director.updateProperties();
}

void LayerService::deleteContentLayer(int layerIndex) {
    if (!m_director.isValidLayer(layerIndex) || m_director.layers.size() < 2)
        return;
    endTakeBeforeLayerEdit(m_director);
    Undo::instance()->addLayerDelete(m_director.layers[std::size_t(layerIndex)], layerIndex,
                                     m_director.currentLayer);
    m_director.layers.erase(m_director.layers.begin() + layerIndex);
    // A layer deleted below the current one leaves the same layer current.
    if (layerIndex < m_director.currentLayer)
        --m_director.currentLayer;
    m_director.currentLayer =
        std::clamp(m_director.currentLayer, 0, int(m_director.layers.size()) - 1);
    clearCanvasSelection(m_director);
    refreshLayerList(m_director);
}

void LayerService::duplicateContentLayer(int layerIndex) {
    if (!m_director.isValidLayer(layerIndex))
        return;
    endTakeBeforeLayerEdit(m_director);
    Layer copy = m_director.layers[std::size_t(layerIndex)];
    copy.name += tr(" copy");
    copy.uid = newLayerUid();
    m_director.layers.insert(m_director.layers.begin() + layerIndex + 1, copy);
    Undo::instance()->addLayerInsert(std::move(copy), layerIndex + 1);
    m_director.currentLayer = layerIndex + 1;
    clearCanvasSelection(m_director);
    refreshLayerList(m_director);
}

bool LayerService::switchToLayer(int layerIndex) {
    if (layerIndex == m_director.currentLayer)
        return true;
    if (!m_director.isValidLayer(layerIndex))
        return false;
    if (!m_director.layers[std::size_t(layerIndex)].visible) {
        m_director.keys().showFrameMessage(
            tr("This layer is hidden. \nPress and hold to show the layer."));
        return false;
    }
    m_director.selection().selectedFigureIds.clear();
    m_director.selection().selectedPolyfill = -1;
    m_director.selection().selectedSegment = -1;
    m_director.currentLayer = layerIndex;
    m_director.selection().selectedSegmentPairs.clear();
    m_director.playback().syncCurrentKeyFromPlayhead();
    tellSceneChange({SceneChange::CurrentLayer, -1});
    m_director.updateViewer(false);
    return true;
}

void LayerService::toggleLayerVisibility(int layerIndex) {
    if (!m_director.isValidLayer(layerIndex))
        return;
    const bool visible = m_director.layers[std::size_t(layerIndex)].visible;
    int current = m_director.currentLayer;
    if (visible) {
        const int visibleCount =
            int(std::count_if(m_director.layers.begin(), m_director.layers.end(),
                              [](const Layer& each) { return each.visible; }));
        if (visibleCount < 2) {
            m_director.keys().showFrameMessage(tr("At least one layer needs to be visible."));
            return;
        }
        // A hidden current layer hands over to the lowest visible one.
        if (layerIndex == m_director.currentLayer) {
            for (int i = 0; i < int(m_director.layers.size()); ++i) {
                if (i != layerIndex && m_director.layers[std::size_t(i)].visible) {
                    current = i;
                    break;
                }
            }
        }
    }
    if (!m_director.noUndo)
        Undo::instance()->addLayerVisibility(layerIndex, !visible, m_director.currentLayer,
                                             current);
    restoreLayerVisibility(layerIndex, !visible, current);
}

void LayerService::restoreLayerVisibility(int layerIndex, bool visible, int current) {
    if (!m_director.isValidLayer(layerIndex))
        return;
    m_director.layers[std::size_t(layerIndex)].visible = visible;
    if (m_director.isValidLayer(current) && current != m_director.currentLayer) {
        clearCanvasSelection(m_director);
        m_director.currentLayer = current;
        m_director.playback().syncCurrentKeyFromPlayhead();
    }
    // Visibility is saved with the project.
    refreshLayerList(m_director);
}

void LayerService::showCamera(bool on) {
    if (cameraShown == on)
        return;
    cameraShown = on;
    m_director.updateViewer(false);
}

void LayerService::showBackground(bool on) {
    if (backgroundShown == on)
        return;
    backgroundShown = on;
    m_director.updateViewer(false);
}

void LayerService::showFx(bool on) {
    if (m_director.display().showSceneFx == on)
        return;
    m_director.display().showSceneFx = on;
    m_director.updateViewer(false);
}

void LayerService::moveLayer(int fromIndex, int toIndex) {
    if (!m_director.isValidLayer(fromIndex) || !m_director.isValidLayer(toIndex) ||
        fromIndex == toIndex)
        return;
    endTakeBeforeLayerEdit(m_director);
    Undo::instance()->addLayerMove(fromIndex, toIndex, m_director.currentLayer);
    Undo::instance()->moveLayer(fromIndex, toIndex);
    if (m_director.currentLayer == fromIndex)
        m_director.currentLayer = toIndex;
    else if (fromIndex < toIndex && fromIndex < m_director.currentLayer &&
             m_director.currentLayer <= toIndex)
        --m_director.currentLayer;
    else if (fromIndex > toIndex && toIndex <= m_director.currentLayer &&
             m_director.currentLayer < fromIndex)
        ++m_director.currentLayer;
    clearCanvasSelection(m_director);
    refreshLayerList(m_director);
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
    const std::vector<int> ids = m_director.selection().selectedFigureIds;
    if (ids.empty())
        return;
    // Only keys the target layer also has take part, so that no figure is
    // taken out without a place to go.
    if (!m_director.isValidLayer(targetLayer) || !m_director.isValidLayer(m_director.currentLayer))
        return;
    const int sourceLayer = m_director.currentLayer;
    const bool sameLayer = targetLayer == sourceLayer;
    std::vector<int> keys;
    std::vector<Frame> sourceBefore;
    std::vector<Frame> sourceAfter;
    std::vector<Frame> targetBefore;
    std::vector<Frame> targetAfter;
    for (const int key : m_director.selection().selectedFrames) {
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        Frame* source = keyAt(m_director.layers, sourceLayer, key);
        const Frame* target = keyAt(m_director.layers, targetLayer, key);
        if (!source || !target)
            continue;
        std::vector<int> moving;
        for (const int id : ids) {
            if (!source->findFigure(id))
                continue;
            for (const int member : Utilities::attachmentGroupIds(*source, id)) {
                if (source->findFigure(member) &&
                    std::find(moving.begin(), moving.end(), member) == moving.end())
                    moving.push_back(member);
            }
        }
        if (moving.empty())
            continue;
        keys.push_back(key);
        sourceBefore.push_back(*source);
        targetBefore.push_back(*target);
        for (const int id : moving) {
            Frame* from = keyAt(m_director.layers, sourceLayer, key);
            Figure figure = *from->findFigure(id);
            from->figures.erase(from->figures.begin() + from->figureIndex(id));
            m_director.currentLayer = targetLayer;
            m_director.clips().addFigure(std::move(figure), true, key, false, false, false, true,
                                         -1);
            m_director.currentLayer = sourceLayer;
        }
        m_director.updateThumbnail(key);
        sourceAfter.push_back(*keyAt(m_director.layers, sourceLayer, key));
        targetAfter.push_back(*keyAt(m_director.layers, targetLayer, key));
    }
    if (!keys.empty()) {
        // One step over both layers.
        Undo* undo = Undo::instance();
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
    m_director.selection().selectedFigureIds.clear();
    tellOnionSkinsChanged();
    m_director.updateViewer(false);
    m_director.markModified();
}
