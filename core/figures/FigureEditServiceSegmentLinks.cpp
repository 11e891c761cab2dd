// Linked segments, which move together: linking, unlinking and the group a
// move takes along.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

// Links are made and removed in the selected keys, else the current key.
std::vector<int> linkKeys(const Hub& hub) {
    if (!hub.selection().selectedFrames.empty())
        return hub.selection().selectedFrames;
    return {hub.playback().currentKey};
}

// The multi-selection by figure: sorted, distinct segment ids.
std::map<int, std::vector<int>> pairsByFigure(const Hub& hub) {
    std::map<int, std::vector<int>> byFigure;
    for (const auto& [figureId, segmentId] : hub.selection().selectedSegmentPairs)
        byFigure[figureId].push_back(segmentId);
    for (auto& [figureId, ids] : byFigure) {
        // std::unique drops only neighbouring duplicates, so the sort must come first: {5, 2, 5}
        // becomes {2, 5, 5} and then {2, 5}. applySegmentLinks also needs the fixed order when it
        // compares the ids with existing groups.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    return byFigure;
}

// Runs the change on each link key holding a figure of the map; the keys it
// changed make one undo step. True when some key changed.
bool changeLinks(Hub& hub, const std::map<int, std::vector<int>>& segmentsByFigure,
                 const std::function<bool(Figure&, const std::vector<int>&)>& change) {
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : linkKeys(hub)) {
        Frame* key = keyAt(hub.layers, hub.currentLayer, k);
        if (!key)
            continue;
        // The copy must be taken before the loop, because change edits the key in place.
        const Frame original = *key;
        bool changed = false;
        for (const auto& [figureId, ids] : segmentsByFigure) {
            // change stands left of || so that it runs for every figure found; with the operands
            // swapped, the first success would skip the remaining figures.
            if (Figure* figure = key->findFigure(figureId))
                changed = change(*figure, ids) || changed;
        }
        if (!changed)
            continue;
        keys.push_back(k);
        before.push_back(original);
        after.push_back(*key);
    }
    if (keys.empty())
        return false;
    // With undo off or a step already pending, no step is added here, but the links stay changed
    // and the notice below still goes out.
    if (!hub.noUndo && !Undo::instance()->isPending())
        Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                             hub.currentLayer, -1, QPointF(), QPointF());
    hub.markModified(layerFramesChange(hub.currentLayer));
    return true;
}

} // namespace

void FigureEditService::linkSelectedSegments() {
    const auto byFigure = pairsByFigure(m_hub);
    // The count is per figure: one segment on each of two figures gives two pairs but no list of
    // two, so nothing can be linked. An empty selection ends here too, since none_of is true for
    // an empty map.
    if (std::none_of(byFigure.begin(), byFigure.end(),
                     [](const auto& entry) { return entry.second.size() >= 2; })) {
        m_hub.showTransientStatus(
            tr("Select 2 or more segments on the same figure (Ctrl/Cmd-drag), then Link "
               "Segments."),
            4000);
        return;
    }
    applySegmentLinks();
    m_hub.showTransientStatus(tr("Segments linked \u2014 drag one to move both (Esc to unlink)."),
                              4000);
    m_hub.redrawCanvasAndTimeline();
}

void FigureEditService::applySegmentLinks() {
    // A cheap early exit on the raw pairs. The same pair twice gets past it, then shrinks to one
    // id in pairsByFigure and is dropped below.
    if (m_hub.selection().selectedSegmentPairs.size() < 2)
        return;
    std::map<int, std::vector<int>> groups = pairsByFigure(m_hub);
    // Figures with one distinct segment fall out while the others are still linked: {1: {3}, 2:
    // {4, 6}} leaves only figure 2.
    std::erase_if(groups, [](const auto& entry) { return entry.second.size() < 2; });
    changeLinks(m_hub, groups, [](Figure& figure, const std::vector<int>& ids) {
        // Only an identical group counts as present: {2, 5} does not match {2, 5, 7}. Returning
        // false keeps a key that already has the link out of the undo step.
        if (std::find(figure.coMoveGroups.begin(), figure.coMoveGroups.end(), ids) !=
            figure.coMoveGroups.end())
            return false;
        figure.addCoMoveGroup(ids);
        return true;
    });
}

void FigureEditService::unlinkSelectedSegments() {
    if (!removeSelectedSegmentLinks()) {
        m_hub.showTransientStatus(tr("No linked segments in the current selection."), 4000);
        return;
    }
    m_hub.showTransientStatus(tr("Segments unlinked."), 4000);
    m_hub.redrawCanvasAndTimeline();
}

bool FigureEditService::removeSelectedSegmentLinks() {
    const SelectionService& selection = m_hub.selection();
    // The current key alone decides which segments count as linked; changeLinks later carries the
    // removal to the selected keys.
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return false;
    std::map<int, std::vector<int>> linked;
    const auto collect = [&](int figureId, int segmentId) {
        const Figure* figure = key->findFigure(figureId);
        // An entry is created only after the tests pass, so an empty map means nothing linked was
        // selected and removeSegmentLinks returns false.
        if (figure && segmentId >= 0 && figure->coMoveGroupOf(segmentId))
            linked[figureId].push_back(segmentId);
    };
    if (!selection.selectedFigureIds.empty())
        collect(selection.selectedFigureIds.front(), selection.selectedSegment);
    for (const auto& [figureId, segmentId] : selection.selectedSegmentPairs)
        collect(figureId, segmentId);
    return removeSegmentLinks(linked);
}

bool FigureEditService::unlinkActiveSegment() {
    const SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty() || selection.selectedSegment < 0)
        return false;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    if (!figure || !figure->coMoveGroupOf(selection.selectedSegment))
        return false;
    return removeSegmentLinks({{figure->id, {selection.selectedSegment}}});
}

bool FigureEditService::removeSegmentLinks(
    const std::map<int, std::vector<int>>& segmentsByFigure) {
    if (segmentsByFigure.empty())
        return false;
    // A whole group goes, not only the named segments.
    return changeLinks(m_hub, segmentsByFigure, [](Figure& figure, const std::vector<int>& ids) {
        return figure.removeCoMoveGroupsContaining(ids);
    });
}

std::vector<int> FigureEditService::resolveCoMoveGroup(const Figure& figure, int segmentId,
                                                       bool none) const {
    if (none || segmentId < 0)
        return {};
    // The pointer leads into the figure's own groups; the caller gets a copy, or an empty list
    // when the segment has no group.
    const std::vector<int>* group = figure.coMoveGroupOf(segmentId);
    return group ? *group : std::vector<int>();
}
