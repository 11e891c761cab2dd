/*
 * Resolves the stored selection ids against the figures in the current key, and carries out a few
 * small commands on that selection. The ids are looked up afresh on each call, so one that the key
 * does not hold gives -1 or false. The segment queries need exactly one selected figure, whereas
 * unlinking works on the first of several. Only unlinking edits the key, inside one undo frame
 * edit.
 */
#include "core/Director.h"

#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

namespace {

const Figure* selectedFigureAtCurrentKey(const Director& director) {
    // None or several selected figures give null, as does a missing key or a figure absent from
    // it, so callers need a single null check.
    if (director.selection().selectedFigureIds.size() != 1)
        return nullptr;
    const Frame* key =
        keyAt(director.layers, director.currentLayer, director.playback().currentKey);
    return key ? key->findFigure(director.selection().selectedFigureIds.front()) : nullptr;
}

} // namespace

int SelectionService::selectedSegmentId() const {
    const Figure* figure = selectedFigureAtCurrentKey(m_director);
    if (!figure)
        return -1;
    int candidate = selectedSegment;
    const CanvasInputService& input = m_director.canvasInput();
    // An explicitly selected segment wins. Only without one does the active drawing stroke supply
    // its segment, preferring a complete edit target.
    if (candidate < 0 && input.activeDrawingStrokeIndex >= 0)
        candidate = input.drawingStrokeEditTarget.isComplete()
                        ? input.drawingStrokeEditTarget.segmentId
                        : input.activeDrawingStrokeSegment;
    // A lone bare limb stands for its figure.
    if (candidate < 0 && figure->segments.size() == 1 && figure->segments.front().isBareLimb())
        candidate = figure->segments.front().id;
    // The candidate may come from state that outlives a key change, so it counts only if this
    // figure holds it.
    return figure->segmentIndex(candidate) >= 0 ? candidate : -1;
}

bool SelectionService::selectionFitsKey(const Frame* key) const {
    if (!key)
        return false;
    // The selected segment belongs to the first figure, so only that one is checked for it. An
    // empty selection fits any existing key.
    for (std::size_t i = 0; i < selectedFigureIds.size(); ++i) {
        const Figure* figure = key->findFigure(selectedFigureIds[i]);
        if (!figure ||
            (i == 0 && selectedSegment >= 0 && figure->segmentIndex(selectedSegment) < 0))
            return false;
    }
    return true;
}

bool SelectionService::canRipOffSelectedSegment() const {
    const Figure* figure = selectedFigureAtCurrentKey(m_director);
    if (!figure || selectedSegment < 0 || figure->segments.size() < 2)
        return false;
    const int index = figure->segmentIndex(selectedSegment);
    if (index < 0)
        return false;
    // A segment can stand alone unless it is the figure's only root.
    return figure->segments[std::size_t(index)].parent != -1 ||
           !m_director.figures().segmentIsSoleRoot(*figure, selectedSegment);
}

void SelectionService::deselectTimelineRow() {
    // The comparison depends on enumerator order: ScenePropertyKey and higher values drop the
    // whole selection, lower ones lose only their scene row.
    if (timelineSelection.kind >= TimelineRowSelection::ScenePropertyKey)
        timelineSelection.reset();
    timelineSelection.sceneRow = TimelineRowSelection::NoSceneRow;
    emit m_director.propTweenStateUpdated(false, 0);
}

bool SelectionService::unlinkSelectedSegment() {
    if (selectedFigureIds.empty() || selectedSegment < 0)
        return false;
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    Figure* figure = key ? key->findFigure(selectedFigureIds.front()) : nullptr;
    std::vector<int>* group = figure ? figure->coMoveGroupOf(selectedSegment) : nullptr;
    if (!group)
        return false;
    Undo::instance()->beginFrameEdit(*key, m_director.playback().currentKey,
                                     m_director.currentLayer);
    // The group pointer refers into the figure, so the erase comes before normalizing, which may
    // rearrange the groups.
    std::erase(*group, selectedSegment);
    figure->normalizeCoMoveGroups();
    Undo::instance()->commitFrameEdit(*key);
    m_director.markModified();
    return true;
}

void SelectionService::topBarAttachFigureModeChanged(bool active) {
    m_director.tools().attachFigureModeActive = active;
    m_director.updateTopBar();
}

void SelectionService::topBarJoinFiguresModeChanged(bool active) {
    m_director.tools().joinFiguresModeActive = active;
    m_director.updateTopBar();
}
