// Tweening the current key from another frame: its position or its
// figures.
#include "core/Hub.h"

#include "core/MotionServices.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/IKChain.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <algorithm>

void KeyEditService::tweenFromFrame(bool) {
    tweenFiguresFromFrame(false);
}

void KeyEditService::tweenPositionFromFrame(bool) {
    tweenFiguresFromFrame(true);
}

// Takes an earlier key of the current layer as one end and the current key as the other, then
// rewrites the selected figures in the keys between them. No key is added or moved.
void KeyEditService::tweenFiguresFromFrame(bool positionOnly) {
    if (m_hub.selection().selectedFigureIds.empty() || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const int L = m_hub.currentLayer;
    const int d = m_hub.playback().currentKey;
    const Frame* current = keyAt(m_hub.layers, L, d);
    if (!current)
        return;
    const int m = m_hub.frames().keyIndexOf(L, d);
    const std::optional<TweenFromFrameChoice> choice =
        frameDialogs().tweenFromFrame(std::max(m, 1));
    // Source numbers count from 1; anything below names no key.
    if (!choice || choice->fromKey < 1)
        return;
    const int i = choice->fromKey;
    // m is the current key's place counted from 0 and i the source's counted from 1, so i - 1 has
    // to be below m for the source to come first. On the layer's first key m is 0 and every choice
    // ends here.
    if (i - 1 >= m)
        return;
    const int a = m_hub.frames().keyAtIndex(L, i - 1);
    const Frame source = m_hub.layers[std::size_t(L)].frames.at(a);
    const int type = choice->interpolation;
    const int step = source.tweenStepAmount;
    const int distance = choice->includeTweened ? d - a - 1 : m - i;
    if (choice->includeTweened ? (i == m && m_hub.frames().getTweenFrameCount(a, L) == 0)
                               : distance == 0)
        return;

    std::vector<int> keys;
    std::vector<Frame> before;
    for (const auto& [key, frame] : m_hub.layers[std::size_t(L)].frames) {
        // Both ends are left out, so the two keys being blended stay as they are. keys, before and
        // progress share one order, and index j means the same key in each.
        if (key > a && key < d) {
            keys.push_back(key);
            before.push_back(frame);
        }
    }
    std::vector<double> progress;
    for (std::size_t j = 1; j <= keys.size(); ++j) {
        // Counting tweened frames weighs a key by where it sits: after a source at 0, a key at 4
        // has offset 4. Counting keys alone, that key has offset 1 if it is the first, whatever
        // the gap.
        const int offset = choice->includeTweened ? keys[j - 1] - a : int(j);
        progress.push_back(m_hub.frames().getTweenProgress(distance, offset, type, step));
    }

    std::vector<int> ids;
    for (const int selected : m_hub.selection().selectedFigureIds) {
        // The source key decides which figures are attached together. Two selected figures of one
        // group would list its members twice without the check.
        for (const int id : Utilities::attachmentGroupIds(source, selected)) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    const Frame target = *current;
    for (const int id : ids) {
        const Figure* from = source.findFigure(id);
        const Figure* to = target.findFigure(id);
        if (!from || !to)
            continue;
        for (std::size_t j = 0; j < keys.size(); ++j) {
            Frame& frame = m_hub.layers[std::size_t(L)].frames.at(keys[j]);
            const double x = progress[j];
            Figure* existing = frame.findFigure(id);
            if (positionOnly) {
                // A quarter of the way from x 0 to x 100 gives 25. A key without the figure gains
                // none here, while the full blend below adds it.
                if (existing)
                    existing->setLocation(from->location + (to->location - from->location) * x);
            } else {
                Figure result = m_hub.frames().interpolateFigure(*from, *to, x, true);
                applyAnchorIK(result, *from, *to, x, motionServices().isMotionDrivenFigure(id));
                if (existing) {
                    // Image and clip choices stay the key's own.
                    for (Segment& segment : result.segments) {
                        if (segment.imageGroupId == -1 && segment.segGroupId == -1)
                            continue;
                        // Matched by id, as the key's own figure may hold the segment at another
                        // index; if it has none, the blended choice stays.
                        const int own = existing->segmentIndex(segment.id);
                        if (own < 0)
                            continue;
                        const Segment& kept = existing->segments[std::size_t(own)];
                        if (segment.imageGroupId != -1)
                            segment.imageIndex = kept.imageIndex;
                        if (segment.segGroupId != -1)
                            segment.segGroupFrame = kept.segGroupFrame;
                    }
                    *existing = std::move(result);
                } else {
                    frame.figures.push_back(std::move(result));
                }
            }
            m_hub.buildFigure(frame, L, id);
        }
    }
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    std::vector<Frame> after;
    for (const int key : keys) {
        Frame& frame = m_hub.layers[std::size_t(L)].frames.at(key);
        // Attachments are settled once every figure is blended, and the copy for redo is taken
        // after that, so redo brings back the final state.
        shapes.updateAttachmentsInFrame(frame, true, false);
        m_hub.updateThumbnail(key);
        after.push_back(frame);
    }
    // Neighbouring keys with tweened frames between them can come this far with no key to rewrite,
    // and then no undo step is added.
    if (!keys.empty())
        Undo::instance()->addFramesWithState(keys, before, after, L, -1, {}, {});
    tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    tellKeysContentChanged(L, keys);
    m_hub.markModified();
}
