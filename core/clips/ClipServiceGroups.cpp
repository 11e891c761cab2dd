// A clip's handles and box, and figures added to a key of the current layer.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeySpans.h"
#include "core/frames/PlaybackService.h"
#include "geometry/StrokeIdClashes.h"
#include "geometry/Utilities.h"

#include <algorithm>

void ClipService::setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd) {
    for (Group& group : m_hub.groups) {
        if (group.id != clipId)
            continue;
        const bool same = qFuzzyCompare(group.handleStart.x(), handleStart.x()) &&
                          qFuzzyCompare(group.handleStart.y(), handleStart.y()) &&
                          qFuzzyCompare(group.handleEnd.x(), handleEnd.x()) &&
                          qFuzzyCompare(group.handleEnd.y(), handleEnd.y());
        if (same)
            return;
        group.handleStart = handleStart;
        group.handleEnd = handleEnd;
        m_hub.clearGroupCache();
        m_hub.markModified(sceneFramesChange());
        m_hub.redrawCanvasAndTimeline();
        return;
    }
}

void ClipService::setGroupBox(int clipId, double length, double width, QPointF origin) {
    const int index = getGroupIndex(clipId);
    if (index < 0)
        return;
    Group& clip = m_hub.groups[std::size_t(index)];
    if (clip.length == length && clip.width == width && clip.origin == origin)
        return;
    clip.length = length;
    clip.width = width;
    clip.origin = origin;
    m_hub.clearGroupCache();
    m_hub.markModified(sceneFramesChange());
    m_hub.redrawCanvasAndTimeline();
}

int ClipService::addFigure(Figure figure, bool keepId, int frame, bool undo, bool atFront,
                           bool replace, bool noViewerUpdate, int index) {
    const int at = frame < 0 ? m_hub.playback().currentKey : frame;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, at);
    if (!key || !figure.hasContent())
        return -1;
    // An id stays unique among the figures of every layer at that frame, so
    // that picking and attachments never confuse two figures.
    const auto idTaken = [this, at](int id) {
        return std::any_of(m_hub.layers.begin(), m_hub.layers.end(), [at, id](const Layer& layer) {
            const auto it = layer.frames.find(at);
            return it != layer.frames.end() && it->second.findFigure(id);
        });
    };
    if (!replace && !(keepId && figure.id >= 0 && !idTaken(figure.id))) {
        // The id counter starts again with every run; skip ids in use.
        int id = m_hub.utilities->nextFigureId();
        while (idTaken(id))
            id = m_hub.utilities->nextFigureId();
        figure.id = id;
    }
    // A copy pasted, imported or placed beside its original.
    freshenClashingStrokeIds(figure, key->figures);
    const int id = figure.id;
    Undo& history = *Undo::instance();
    Figure* replaced = replace ? key->findFigure(id) : nullptr;
    // A figure new to the key records itself alone, not two copies of the
    // key; a replacement, an open entry or figures that hang on the id (and
    // are built again with it) record the key.
    const bool recordKey =
        undo && (replaced || history.isPending() ||
                 std::any_of(key->figures.begin(), key->figures.end(),
                             [id](const Figure& other) { return other.attachedFigure == id; }));
    if (recordKey)
        history.beginFrameEdit(*key, at, m_hub.currentLayer);
    if (replaced) {
        *replaced = std::move(figure);
        m_hub.frames().invalidateCachedShapes(m_hub.currentLayer, id);
    } else if (index >= 0 && !replace) {
        const auto place = std::min<std::size_t>(std::size_t(index), key->figures.size());
        key->figures.insert(key->figures.begin() + std::ptrdiff_t(place), std::move(figure));
    } else if (atFront) {
        key->figures.insert(key->figures.begin(), std::move(figure));
    } else {
        key->figures.push_back(std::move(figure));
    }
    m_hub.buildFigure(*key, m_hub.currentLayer, id);
    // Before the thumbnail: it renders through the frame caches this drops.
    m_hub.markModified(keyContentChange(m_hub.currentLayer, at));
    m_hub.updateThumbnail(at);
    tellKeyPicturesChanged(m_hub, m_hub.currentLayer, {at});
    if (recordKey) {
        history.commitFrameEdit(*key);
    } else if (const int placed = key->figureIndex(id); undo && placed >= 0) {
        history.addFigureInsert(key->figures[std::size_t(placed)], placed, at, m_hub.currentLayer);
    }
    m_hub.selection().pickPlacedFigure(id);
    if (!noViewerUpdate)
        m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    return id;
}
