/*
 * Finds the window's canvas and converts screen tolerances to scene units: 8 pixels at zoom 2 are
 * 4 units.
 */
#include "core/CanvasView.h"

#include "core/PanelLinks.h"

#include <algorithm>

CanvasView* CanvasView::shown(const PanelLinks& window) {
    return window.viewer.isNull() ? nullptr : current();
}

double sceneTolerance(double screenPixels, double floor) {
    const CanvasView* view = CanvasView::current();
    // The lower bound keeps a zero zoom out of the division.
    const double zoom = view ? std::max(view->zoom(), 0.001) : 1.0;
    return std::max(screenPixels / zoom, floor);
}
