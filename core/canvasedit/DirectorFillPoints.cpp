/*
 * Turns runs of corner segment ids into polyfills on the first selected figure of the current key,
 * and extends or reads the polyfill that is selected. Corners gather in pendingPolyfillPoints
 * while drawingPolyfill is set; addPolyfill consumes both, and finalizePolyfill calls it when a
 * run is still open. Edits to a figure sit between beginFrameEdit and commitFrameEdit, with the
 * placeholders and the figure rebuilt before the commit. The selected polyfill is an index into
 * the figure's list, so it is checked against that list's size before use.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

void CanvasInputService::deleteLastFillPoint(bool fromUndo) {
    Q_UNUSED(fromUndo);
    // Corners can be taken back only while no polyfill is selected; otherwise the pending list
    // stays as it is. Past this check the list has at least one entry, which pop_back needs.
    if (m_director.tools().activeTool != 5 || m_director.selection().selectedPolyfill != -1 ||
        pendingPolyfillPoints.empty())
        return;
    pendingPolyfillPoints.pop_back();
    if (pendingPolyfillPoints.empty())
        drawingPolyfill = false;
    if (m_director.viewer)
        m_director.viewer->update();
}

void CanvasInputService::addPolyfill() {
    // The corners are copied first because the pending list is cleared at once. Clearing before
    // the checks means that the early returns below end the drawing too.
    const std::vector<int> corners = pendingPolyfillPoints;
    drawingPolyfill = false;
    pendingPolyfillPoints.clear();
    if (corners.empty() || m_director.selection().selectedFigureIds.empty()) {
        if (m_director.viewer)
            m_director.viewer->update();
        return;
    }
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    Figure* figure =
        key ? key->findFigure(m_director.selection().selectedFigureIds.front()) : nullptr;
    // A figure was found only if key is non-null, so key can be dereferenced from here on.
    if (!figure) {
        if (m_director.viewer)
            m_director.viewer->update();
        return;
    }

    Undo::instance()->beginFrameEdit(*key, m_director.playback().currentKey,
                                     m_director.currentLayer);
    Polyfill polyfill;
    polyfill.id = nextPolyfillId(figure->polyfills);
    polyfill.segmentIds = corners;
    polyfill.setGradient(m_director.toolSettings().toolColorSlots[PolyfillSlot].fill.paint);
    figure->polyfills.push_back(polyfill);
    figure->rebuildPolyfillPlaceholders();
    // The new polyfill was appended last, so its index is the size minus one: with three polyfills
    // it is 2.
    m_director.selection().selectedPolyfill = int(figure->polyfills.size()) - 1;
    m_director.buildFigure(*key, m_director.currentLayer, figure->id);
    Undo::instance()->commitFrameEdit(*key);
    m_director.refreshAfterEdit(m_director.playback().currentKey);
}

GradientData CanvasInputService::selectedPolyfillColor() const {
    if (m_director.selection().selectedPolyfill < 0 ||
        m_director.selection().selectedFigureIds.empty())
        return GradientData();
    const Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(m_director.selection().selectedFigureIds.front()) : nullptr;
    if (!figure || m_director.selection().selectedPolyfill >= int(figure->polyfills.size()))
        return GradientData();
    return figure->polyfills[std::size_t(m_director.selection().selectedPolyfill)]
        .effectiveGradient();
}

void CanvasInputService::appendPolyfillPoint() {
    SelectionService& selection = m_director.selection();
    const int segmentId = selection.selectedSegment;
    if (selection.selectedPolyfill < 0 || selection.selectedFigureIds.empty() || segmentId < 0)
        return;
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    if (!figure || selection.selectedPolyfill >= int(figure->polyfills.size()))
        return;
    const std::vector<int>& points =
        figure->polyfills[std::size_t(selection.selectedPolyfill)].segmentIds;
    // Only the two ends of the run are compared. With corners 4, 7, 9 a click on 4 or 9 adds
    // nothing, while 7 is appended again. Returning here, before the undo entry opens, avoids an
    // entry without a change.
    if (!points.empty() && (points.front() == segmentId || points.back() == segmentId))
        return;
    Undo::instance()->beginFrameEdit(*key, m_director.playback().currentKey,
                                     m_director.currentLayer);
    figure->polyfills[std::size_t(selection.selectedPolyfill)].segmentIds.push_back(segmentId);
    figure->rebuildPolyfillPlaceholders();
    m_director.buildFigure(*key, m_director.currentLayer, figure->id);
    Undo::instance()->commitFrameEdit(*key);
    m_director.refreshAfterEdit(m_director.playback().currentKey);
}

SwatchLink CanvasInputService::selectedPolyfillLink() const {
    const ToolSettingsService& settings = m_director.toolSettings();
    // The current tool's link stands in whenever no polyfill can be resolved, be it for lack of a
    // selection, key or figure, or because the index is past the end.
    const SwatchLink fallback = settings.currentToolFillLink();
    if (m_director.selection().selectedPolyfill < 0 ||
        m_director.selection().selectedFigureIds.empty())
        return fallback;
    const Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(m_director.selection().selectedFigureIds.front()) : nullptr;
    if (!figure || m_director.selection().selectedPolyfill >= int(figure->polyfills.size()))
        return fallback;
    return figure->polyfills[std::size_t(m_director.selection().selectedPolyfill)].fillLink;
}

void CanvasInputService::finalizePolyfill() {
    // Does nothing unless a run of corners is open, so it can be called when none was started.
    if (m_director.tools().activeTool == 5 && drawingPolyfill)
        addPolyfill();
}
