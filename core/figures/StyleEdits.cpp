/*
 * Applies the writes that style commands have in common and records them for undo. The two edit
 * functions take the change as a callback, copy each key they touch before and after it runs, and
 * hand both lists over as one step. They do not ask for a canvas redraw themselves; a command such
 * as setColor calls closingRefresh once its write is done.
 */
#include "core/figures/StyleEdits.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/KeysToEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/SceneKeyService.h"

#include <algorithm>

FillPaintData fillPaintOfGradient(GradientData gradient) {
    FillPaintData paint;
    // The stops are counted before the move below, which may leave the source gradient empty.
    paint.paintMode =
        gradient.stops.size() >= 2 ? FillPaintData::Gradient : FillPaintData::FirstColor;
    paint.paint = std::move(gradient);
    return paint;
}

void closingRefresh(Hub& hub) {
    if (hub.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    tellKeysContentChanged(hub.currentLayer, keysToEdit(hub));
    hub.markModified();
}

void editBackgroundKeys(Hub& hub, const std::function<void(BackgroundKey&)>& write) {
    // On an in-between every selected key names the playhead: it is written
    // and recorded once, so undo brings back its state from before the call.
    std::vector<int> frames;
    for (const int frame : hub.sceneKeys().backgroundTargetFrames()) {
        if (std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    std::vector<PropKeyframeFrameSnapshot> before;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (const int frame : frames) {
        // This snapshot has to come before ensureBackgroundKey, which may create the key: taken
        // later, undo would keep a key that the edit itself had made.
        before.push_back(hub.propKeyframes.keysAt(frame));
        write(hub.sceneKeys().ensureBackgroundKey(frame));
        hub.sceneKeys().updateBackgroundThumbnails(frame);
        after.push_back(hub.propKeyframes.keysAt(frame));
    }
    if (frames.empty())
        return;
    hub.sceneKeys().recordPropKeyEdit(frames, std::move(before), std::move(after));
    tellKeysContentChanged(-1, frames);
    tellOnionSkinsChanged();
}

bool editFirstSelectedFigure(Hub& hub, bool anyFigure, const std::function<void(Figure&)>& write) {
    if (hub.selection().selectedFigureIds.empty())
        return false;
    const int id = hub.selection().selectedFigureIds.front();
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : hub.selection().selectedFrames) {
        Frame* key = keyAt(hub.layers, hub.currentLayer, k);
        Figure* figure = key ? key->findFigure(id) : nullptr;
        // A skipped key adds to none of the three lists, so keys, before and after stay matched by
        // position.
        if (!figure || (!anyFigure && !figure->segments.empty()))
            continue;
        before.push_back(*key);
        write(*figure);
        figure->invalidateRenderCache();
        hub.updateThumbnail(k);
        // Copied only after the write and the cache invalidation, so the after state is the key as
        // the edit left it.
        after.push_back(*key);
        keys.push_back(k);
    }
    if (keys.empty())
        return false;
    Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                         hub.currentLayer, -1, QPointF(), QPointF());
    return true;
}

DrawingStroke* strokeByIdOrIndex(Segment& segment, int index, const QString& id) {
    if (!id.isEmpty()) {
        for (DrawingStroke& stroke : segment.drawingStrokes) {
            if (stroke.strokeId == id)
                return &stroke;
        }
    }
    // Also reached when an id was given but matched no stroke, so the result may carry a different
    // id. The pointer refers into the segment's own list and should not be kept across changes to
    // that list.
    if (index >= 0 && index < int(segment.drawingStrokes.size()))
        return &segment.drawingStrokes[std::size_t(index)];
    return nullptr;
}
