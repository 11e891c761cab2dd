/*
 * Records a lasso in the canvas's live stroke between press and release, then passes its points to
 * the canvas input for selection. The drawing flag ties the steps together: move, release and
 * cancel decline unless a press has set it.
 */
#include "tools/LassoFallback.h"

#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "strokes/Drawing.h"
#include "tools/StrokeInput.h"
#include "tools/ToolCanvas.h"

bool LassoFallback::press(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    const Qt::KeyboardModifiers held = exactModifiers(event);
    // Exactly one of the two modifiers must be held; Control with Shift is declined.
    if (!hub || !canvas || (held != Qt::ControlModifier && held != Qt::ShiftModifier))
        return false;
    drawing = true;
    // Fixed at the press, so letting go of the key during the drag does not change the kind of
    // selection.
    shiftLasso = held == Qt::ShiftModifier;
    canvas->showLiveLasso();
    // The lasso follows the pointer as it is, whatever the brush stabilises.
    Drawing& path = canvas->liveStroke();
    path.clear();
    path.setStabilizer(0, 0);
    path.beginStroke(event.position, 1.0, 0);
    return true;
}

bool LassoFallback::move(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!drawing || !canvas)
        return false;
    canvas->liveStroke().addPoint(event.position, event.pressure, 0);
    return true;
}

bool LassoFallback::release(const ToolPointerEvent& event) {
    ToolCanvas* canvas = ToolCanvas::current();
    if (!drawing || !canvas)
        return false;
    drawing = false;
    Drawing& path = canvas->liveStroke();
    path.finishStroke(event.position, event.pressure, hub->toolSettings().getToolPressureEnabled(),
                      0);
    // Thins the finished path before it is used for selecting.
    path.simplify(20);
    hub->canvasInput().lassoSelect(path.points(), shiftLasso);
    canvas->endLiveStroke();
    return true;
}

bool LassoFallback::cancel() {
    if (!drawing)
        return false;
    // The flag drops even without a canvas, so a later move cannot continue this lasso.
    drawing = false;
    if (ToolCanvas* canvas = ToolCanvas::current())
        canvas->endLiveStroke();
    return true;
}
