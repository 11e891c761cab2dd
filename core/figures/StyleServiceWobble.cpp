// The wobble and boil settings of figures, carried into the clips they
// nest.
#include "core/SceneNotices.h"
#include "core/figures/StyleService.h"

#include "core/Hub.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"

#include <algorithm>

namespace {

// One segment that shows a clip is enough. A figure without segments gives false.
bool showsClip(const Figure& figure) {
    return std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& segment) { return segment.segGroupId >= 0; });
}

} // namespace

// Applies the setting to the figures inside the clips that this figure shows, depth first; the
// figure passed in is left to the caller. If clip 3 shows clip 5 and clip 5 shows clip 3, the walk
// enters 3, then 5, and stops at the second 3. It writes straight into the hub's groups, so a copy
// for undo has to be taken before the call.
void StyleService::propagateWobbleSettingToNestedClips(const Figure& figure,
                                                       const FigureWrite& apply,
                                                       std::set<int>& visitedGroups) {
    for (const Segment& segment : figure.segments) {
        const int clipId = segment.segGroupId;
        // Marked before it is entered, so a clip that shows itself ends the recursion.
        if (clipId < 0 || !visitedGroups.insert(clipId).second)
            continue;
        const int index = m_hub.clips().getGroupIndex(clipId);
        if (index < 0)
            continue;
        for (Layer& layer : m_hub.groups[std::size_t(index)].clipLayers) {
            // Covers the clip's keys on its every layer, not just the frame now shown, so the
            // setting holds throughout the clip.
            for (auto& [frame, key] : layer.frames) {
                for (Figure& inner : key.figures) {
                    apply(inner);
                    tellInkMeshesChanged(inner.id);
                    propagateWobbleSettingToNestedClips(inner, apply, visitedGroups);
                }
            }
        }
    }
}

// Runs apply on the selected figures and on the clips they nest, and makes the undo step hold
// both. The frames go in as before and after copies, or through dragSelectedFigures for a drag.
// The groups are copied before the first nested write and attached to the step at its end.
void StyleService::editWobble(const FigureWrite& apply, EditCall call) {
    if (m_hub.selection().selectedFigureIds.empty())
        return;
    Undo& undo = *Undo::instance();
    // Read before dragSelectedFigures is called, because that call can change whether an entry is
    // pending.
    const bool startsStep = call == EditCall::Single || !undo.isPending();
    // Shared by the frames and figures of this call, so a clip shown on ten selected keys is
    // written once.
    std::set<int> visited;
    std::optional<std::vector<Group>> groupsBefore;
    const auto edit = [&](Frame&, Figure& figure) {
        apply(figure);
        m_hub.frames().invalidateMeshCache(m_hub.currentLayer, figure.id);
        m_hub.frames().invalidateCachedPixmaps(m_hub.currentLayer, figure.id);
        tellInkMeshesChanged(figure.id);
        // Copying the groups can be costly, so it is put off until a figure that shows a clip
        // turns up. It must come before the propagation below, and happens at most once per call.
        if (!groupsBefore && showsClip(figure))
            groupsBefore = m_hub.groups;
        propagateWobbleSettingToNestedClips(figure, apply, visited);
    };
    if (call == EditCall::Single) {
        std::vector<int> keys;
        std::vector<Frame> before;
        std::vector<Frame> after;
        for (const int k : m_hub.selection().selectedFrames) {
            Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, k);
            if (!key)
                continue;
            before.push_back(*key);
            for (const int id : m_hub.selection().selectedFigureIds) {
                if (Figure* figure = key->findFigure(id))
                    edit(*key, *figure);
            }
            after.push_back(*key);
            keys.push_back(k);
        }
        if (!keys.empty()) {
            undo.addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                    m_hub.currentLayer, -1, QPointF(), QPointF());
            // Attached after the frames step has been added, so the clip changes go with that
            // step.
            if (groupsBefore)
                undo.attachGroups(std::move(*groupsBefore), m_hub.groups);
        }
    } else {
        // The first call of a drag clears a copy left from an earlier one.
        if (startsStep)
            m_wobbleDragGroups.reset();
        dragSelectedFigures(m_hub, call == EditCall::DragStep, edit);
        // Only the first copy of a drag is kept. If the amplitude goes from 1 to 2 to 3, the first
        // step's copy holds 1; the second step's copy already holds 2 and is ignored.
        if (groupsBefore && !m_wobbleDragGroups)
            m_wobbleDragGroups = std::move(groupsBefore);
        // The copy is attached only once the drag's entry is no longer pending, then released so
        // the next drag starts with none.
        if (call == EditCall::DragEnd && !undo.isPending()) {
            if (m_wobbleDragGroups)
                undo.attachGroups(std::move(*m_wobbleDragGroups), m_hub.groups);
            m_wobbleDragGroups.reset();
        }
    }
    // A moved-from optional still counts as holding a value, so groupsBefore stays true here even
    // after the moves above. That matters on a DragEnd, where m_wobbleDragGroups may just have
    // been reset.
    if (groupsBefore || m_wobbleDragGroups)
        m_hub.clearGroupCache();
    m_hub.markModified();
    // The setting reaches the figures of nested clips, shown on any layer.
    tellSceneFramesChanged();
    if (call == EditCall::DragStep)
        m_hub.redrawCanvas();
    else
        m_hub.redrawCanvasAndTimeline();
}

void StyleService::wobbleChanged(bool value) {
    editWobble([value](Figure& figure) { figure.wobble = value; }, EditCall::Single);
}

void StyleService::wobbleBoilChanged(bool value) {
    editWobble([value](Figure& figure) { figure.wobbleBoil = value; }, EditCall::Single);
}

void StyleService::wobbleAmplitudeChanged(double value, bool dragging) {
    editWobble([value](Figure& figure) { figure.wobbleAmplitude = value; },
               dragging ? EditCall::DragStep : EditCall::DragEnd);
}

void StyleService::wobbleBoilHoldFramesChanged(int frames, bool dragging) {
    // The hold is at least one frame: 0 and -3 both become 1.
    const int hold = std::max(frames, 1);
    editWobble([hold](Figure& figure) { figure.wobbleBoilHoldFrames = hold; },
               dragging ? EditCall::DragStep : EditCall::DragEnd);
}
