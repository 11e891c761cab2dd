// The properties panel's polyfill controls: each changes the selected
// polyfill in every selected key, as one undo step.
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/canvasedit/PolyfillEditor.h"
#include "core/figures/KeysToEdit.h"
#include "core/figures/PolyfillEdits.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "model/Figure.h"
#include "model/Frame.h"

#include <algorithm>

namespace {

// The upkeep after an edit that has already been written to the keys: it renews thumbnails, sends
// the notices and redraws, but builds no figure again.
void refreshSelectedKeys(Hub& hub) {
    for (const int key : keysToEdit(hub))
        hub.updateThumbnail(key);
    tellKeysContentChanged(hub.currentLayer, keysToEdit(hub));
    hub.markModified();
    if (!hub.selection().selectedFrames.empty())
        tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
}

// The refresh, which also marks the document modified, runs only when editSelectedPolyfill reports
// success.
void editPolyfills(Hub& hub, const std::function<void(Polyfill&)>& write) {
    if (!hub.selection().selectedFigureIds.empty() && editSelectedPolyfill(hub, write))
        refreshSelectedKeys(hub);
}

} // namespace

void PolyfillEditor::polyfillColorChanged(QColor color) {
    editPolyfills(m_hub, [color](Polyfill& polyfill) { polyfill.setColor(color); });
}

void PolyfillEditor::polyfillOrderChanged(int value) {
    // Negative orders count as 0, so -3 and 0 give the same place.
    const int order = std::max(value, 0);
    const int figureId = m_hub.selection().selectedFigureIds.empty()
                             ? -1
                             : m_hub.selection().selectedFigureIds.front();
    if (figureId == -1)
        return;
    // The new order is written to all the keys first; the loop below then derives the placeholders
    // from it.
    if (!editSelectedPolyfill(m_hub, [order](Polyfill& polyfill) { polyfill.drawOrder = order; }))
        return;
    // Every polyfill of the figure takes its place from its own order again.
    for (const int k : keysToEdit(m_hub))
        if (Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, k))
            if (Figure* figure = key->findFigure(figureId)) {
                // The placeholders must be in their new places before the figure is built from
                // them.
                figure->rebuildPolyfillPlaceholders();
                m_hub.buildFigure(*key, m_hub.currentLayer, figureId);
            }
    refreshSelectedKeys(m_hub);
}

void PolyfillEditor::polyfillStrokeChanged(bool stroke) {
    editPolyfills(m_hub, [stroke](Polyfill& polyfill) { polyfill.strokePath = stroke; });
}

void PolyfillEditor::polyfillStrokeColorChanged(QColor color) {
    editPolyfills(m_hub, [color](Polyfill& polyfill) {
        // The stroke's colour is kept both as a plain colour and as a paint, and both are written
        // so that they agree. A paint without stops has nothing to recolour and is replaced by one
        // made from the colour.
        polyfill.strokeColor = color;
        if (polyfill.strokePaint.stops.empty())
            polyfill.strokePaint = GradientData::fromColor(color);
        else
            polyfill.strokePaint.setColor(color);
    });
}

void PolyfillEditor::polyfillStrokeGradientChanged(GradientData gradient) {
    editPolyfills(m_hub, [&gradient](Polyfill& polyfill) { polyfill.setStrokeGradient(gradient); });
}

// Runs for each step of a drag with dragging set, then once more without it at the release. A
// single call without dragging opens and closes its undo entry by itself.
void PolyfillEditor::polyfillStrokeWidthChanged(int value, bool dragging) {
    SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty())
        return;
    const int figureId = selection.selectedFigureIds.front();
    std::vector<int> keys;
    std::vector<Frame> before;
    for (const int k : keysToEdit(m_hub)) {
        Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, k);
        Figure* figure = key ? key->findFigure(figureId) : nullptr;
        const int index = figure ? figure->polyfillIndex(selection.selectedPolyfill) : -1;
        if (index < 0)
            continue;
        // Both lists grow together, and only for keys that have the polyfill: of keys 3, 8 and 12
        // with none on 8, they hold 3 and 12 and two frames.
        keys.push_back(k);
        // The whole frame is copied before the width is written, as the undo entry opened further
        // down needs the earlier state.
        before.push_back(*key);
        figure->polyfills[std::size_t(index)].strokeWidth = std::max(value, 0);
        // The figure is not built again for a width, so its cached rendering has to be dropped for
        // the new one to show.
        figure->invalidateRenderCache();
    }
    // One drag is one undo step: its first call opens the entry, the release closes it.
    Undo* undo = Undo::instance();
    // Nothing to change and no drag to close: nothing is modified.
    if (keys.empty() && undo->pendingKind() != FramesEditUndo)
        return;
    // Later steps find the entry pending and their own copies go unused. A drag from 4 over 5 to 9
    // therefore goes back to 4 in one undo.
    if (!undo->isPending())
        undo->beginFramesEdit(keys, before, m_hub.currentLayer);
    if (!dragging && undo->pendingKind() == FramesEditUndo) {
        std::vector<Frame> after;
        // The keys come from the entry, not from this call, so the states after the drag belong to
        // the keys it was opened with, even if the selection has changed since.
        for (const int k : undo->pendingEntry()->keys) {
            m_hub.updateThumbnail(k);
            if (const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, k))
                after.push_back(*key);
        }
        undo->commitFramesEdit(after);
    }
    if (!selection.selectedFrames.empty())
        tellOnionSkinsChanged();
    m_hub.redrawCanvasAndTimeline();
    tellKeysContentChanged(m_hub.currentLayer, keys);
    m_hub.markModified();
}
