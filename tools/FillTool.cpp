/*
 * Turns a press into a selection or a step in building a polyfill, depending on whether the pick
 * finds a figure. Without one, it selects the polyfill under the pointer or clears the selection.
 * With one, it extends the polyfill being built, selects one that starts at the picked segment,
 * starts a new one, or adds a corner to the selected one. The building flag and the collected
 * corners live in the canvas input, so they last from press to press.
 */
#include "tools/FillTool.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

bool FillTool::press(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    Utilities& shapes = hub->utilities ? *hub->utilities : Utilities::instance();
    SelectionService& selection = hub->selection();
    CanvasInputService& input = hub->canvasInput();
    const PickResult pick = shapes.pickAt(event.position);
    if (pick.figureId == -1) {
        selection.clearPick();
        const PickResult fill = shapes.pickPolyfill(event.position);
        const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
        const Figure* owner = key ? key->findFigure(fill.figureId) : nullptr;
        // The fill is selected only if its figure is in the current key and holds it; a missing
        // key or figure deselects.
        if (owner && owner->polyfillIndex(fill.polyfillId) >= 0) {
            selection.pickFigure(fill.figureId, 0);
            selection.selectedPolyfill = fill.polyfillId;
            hub->playback().setSelectionMode(2);
        } else {
            hub->playback().setSelectionMode(0);
        }
        input.clearDrawingStrokeEditAnchor();
    } else {
        selection.pickFigure(pick.figureId, pick.segmentId);
        hub->playback().setSelectionMode(2);
        std::vector<int>& points = input.polyfills().fillPoints;
        const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
        const Figure* figure = key ? key->findFigure(pick.figureId) : nullptr;
        int existing = -1;
        // Skipped while building, so another polyfill's first corner can be used as an ordinary
        // corner.
        if (!input.polyfills().buildingPolyfill && figure) {
            for (const Polyfill& polyfill : figure->polyfills) {
                if (!polyfill.segmentIds.empty() && polyfill.segmentIds.front() == pick.segmentId) {
                    existing = polyfill.id;
                    break;
                }
            }
        }
        if (input.polyfills().buildingPolyfill) {
            // A repeat of the last corner is ignored, as from a double click. With corners 4 and
            // 7, a press on 7 does nothing, on 4 calls addPolyfill, and on 9 makes it 4, 7, 9.
            if (points.empty() || points.back() != pick.segmentId) {
                if (!points.empty() && points.front() == pick.segmentId)
                    input.polyfills().addPolyfill();
                else
                    points.push_back(pick.segmentId);
            }
        } else if (existing != -1) {
            // A click on a polyfill's first corner selects it.
            selection.selectedPolyfill = existing;
        } else if (selection.selectedPolyfill < 0) {
            input.polyfills().buildingPolyfill = true;
            points = {pick.segmentId};
        } else {
            input.polyfills().appendPolyfillPoint();
        }
    }
    hub->updateProperties();
    hub->updateTopBar();
    hub->redrawCanvasAndTimeline();
    return true;
}
