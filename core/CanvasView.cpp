#include "core/CanvasView.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<CanvasView*>& liveViews() {
    static std::vector<CanvasView*> views;
    return views;
}
} // namespace

CanvasView* CanvasView::current() {
    return liveViews().empty() ? nullptr : liveViews().back();
}

CanvasView::CanvasView() {
    liveViews().push_back(this);
}

CanvasView::~CanvasView() {
    std::erase(liveViews(), this);
}

double sceneTolerance(double screenPixels, double floor) {
    const CanvasView* view = CanvasView::current();
    const double zoom = view ? std::max(view->zoom(), 0.001) : 1.0;
    return std::max(screenPixels / zoom, floor);
}
