// The fill tool's points: placing and removing the corners of a polyfill,
// its colour and link, and finishing it.
#include "core/Hub.h"

#include "color/ToolFillPaint.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/PolyfillEditor.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

#include <utility>

PolyfillEditor::PolyfillEditor(Hub& hub)
    : m_hub(hub) {}

// Works on one of two things: the corners still being collected, which are in no key and need no
// undo entry, or the selected polyfill of the current key, which is edited as one undo step.
void PolyfillEditor::deleteLastFillPoint(bool fromUndo) {
    Q_UNUSED(fromUndo);
    if (m_hub.tools().activeTool != ToolId::Fill)
        return;
    SelectionService& selection = m_hub.selection();
    // A selected polyfill takes precedence, so collected corners are removed only while none is
    // selected.
    if (buildingPolyfill && selection.selectedPolyfill == -1 && !fillPoints.empty()) {
        fillPoints.pop_back();
        // With its last corner gone the polygon is no longer being built, and finalizePolyfill has
        // nothing to finish.
        if (fillPoints.empty())
            buildingPolyfill = false;
        tellPictureChanged();
        return;
    }
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key && !selection.selectedFigureIds.empty()
                         ? key->findFigure(selection.selectedFigureIds.front())
                         : nullptr;
    // A missing key, figure or polyfill ends up as -1 here, so one test covers them all.
    const int index = figure ? figure->polyfillIndex(selection.selectedPolyfill) : -1;
    if (index < 0)
        return;
    // The selected polyfill loses its last corner; with one left it goes.
    Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
    Polyfill& polyfill = figure->polyfills[std::size_t(index)];
    if (polyfill.segmentIds.size() < 2) {
        // The placeholders go first: polyfill refers into the vector, and its id cannot be read
        // through it after the erase.
        figure->removePolyfillPlaceholders(polyfill.id);
        figure->polyfills.erase(figure->polyfills.begin() + index);
        // Otherwise the selection would go on naming a polyfill that is gone.
        selection.selectedPolyfill = -1;
    } else {
        polyfill.segmentIds.pop_back();
    }
    // The rebuild comes before the commit, so the key handed to the undo entry is already the
    // finished one.
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
    Undo::instance()->commitFrameEdit(*key);
    m_hub.refreshAfterEdit(m_hub.playback().currentKey);
}

// Turns the collected corners, which are segment ids, into a polyfill of the first selected
// figure. With fewer than two corners it returns early and leaves them, and the building flag, as
// they are.
void PolyfillEditor::addPolyfill() {
    SelectionService& selection = m_hub.selection();
    if (fillPoints.size() < 2 || selection.selectedFigureIds.empty())
        return;
    // Taking the corners empties the member in the same step, so no return below can leave them
    // behind for the next polygon.
    const std::vector<int> corners = std::exchange(fillPoints, {});
    // The polygon ends here even when its figure has gone meanwhile.
    buildingPolyfill = false;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    if (!figure) {
        tellPictureChanged();
        return;
    }

    Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
    Polyfill polyfill;
    // The id is drawn from the polyfills the figure already has, so it must be chosen before the
    // new one is added.
    polyfill.id = nextPolyfillId(figure->polyfills);
    polyfill.segmentIds = corners;
    const ToolSettingsService& settings = m_hub.toolSettings();
    applyToolFillPaintToPolyfill(polyfill, settings.toolColorSlots[PolyfillSlot].fill,
                                 settings.toolFillLinks[PolyfillSlot]);
    figure->polyfills.push_back(polyfill);
    // Drawn above every segment until its order is changed.
    figure->insertPolyfillPlaceholder(polyfill.id, int(figure->segments.size()));
    // The new polyfill becomes the selected one, so the next added or deleted point applies to it.
    selection.selectedPolyfill = polyfill.id;
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
    Undo::instance()->commitFrameEdit(*key);
    m_hub.refreshAfterEdit(m_hub.playback().currentKey);
}

// An empty selection, or one that no longer leads to a polyfill in the current key, gives a
// default gradient.
GradientData PolyfillEditor::selectedPolyfillColor() const {
    if (m_hub.selection().selectedPolyfill < 0 || m_hub.selection().selectedFigureIds.empty())
        return GradientData();
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(m_hub.selection().selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->polyfillIndex(m_hub.selection().selectedPolyfill) : -1;
    if (index < 0)
        return GradientData();
    return figure->polyfills[std::size_t(index)].effectiveGradient();
}

void PolyfillEditor::appendPolyfillPoint() {
    SelectionService& selection = m_hub.selection();
    const int segmentId = selection.selectedSegment;
    if (selection.selectedPolyfill < 0 || selection.selectedFigureIds.empty())
        return;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(selection.selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->polyfillIndex(selection.selectedPolyfill) : -1;
    if (index < 0)
        return;
    const std::vector<int>& points = figure->polyfills[std::size_t(index)].segmentIds;
    // Only the two ends are compared. With corners 4, 7 and 9, adding 4 or 9 does nothing, while 7
    // is accepted and the outline passes through it twice.
    if (!points.empty() && (points.front() == segmentId || points.back() == segmentId))
        return;
    // The entry is opened only after all checks have passed, so a refused point leaves no undo
    // entry pending.
    Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
    figure->polyfills[std::size_t(index)].segmentIds.push_back(segmentId);
    figure->rebuildPolyfillPlaceholders();
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
    Undo::instance()->commitFrameEdit(*key);
    m_hub.refreshAfterEdit(m_hub.playback().currentKey);
}

SwatchLink PolyfillEditor::selectedPolyfillLink() const {
    const ToolSettingsService& settings = m_hub.toolSettings();
    // Read up front because each failed lookup below returns it.
    const SwatchLink fallback = settings.currentToolFillLink();
    if (m_hub.selection().selectedPolyfill < 0 || m_hub.selection().selectedFigureIds.empty())
        return fallback;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure =
        key ? key->findFigure(m_hub.selection().selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->polyfillIndex(m_hub.selection().selectedPolyfill) : -1;
    if (index < 0)
        return fallback;
    return figure->polyfills[std::size_t(index)].fillLink;
}

// With a single corner collected, addPolyfill returns at once and the building goes on.
void PolyfillEditor::finalizePolyfill() {
    if (m_hub.tools().activeTool == ToolId::Fill && buildingPolyfill)
        addPolyfill();
}
