// Where a drawn frame lands: the view and the render under way.
#include "render/FrameView.h"

#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"

#include <algorithm>
#include <cmath>

double FrameView::effectiveViewRotation() const {
    if (playingSnapshot || cameraPreviewShown || previewFrameShown || exportRendering ||
        figureImageRendering)
        return 0.0;
    return viewRotation;
}

// The base grows with the scale but is capped at 1.0064, reached at scale 6.4, and the power is
// the scale's magnitude. Scale 5 gives 1.005^5, about 1.025; scale -5 gives 0.995^5, about 0.975;
// scale 10 gives 1.0064^10, about 1.066. Magnitudes below 1.00001 count as no zoom.
double FrameView::cameraZoomForScale(double scale) {
    const double magnitude = std::abs(scale);
    return magnitude < 1.00001 ? 1.0 : std::pow(std::min(1.0064, 1 + scale / 1000), magnitude);
}

int FrameView::outputWidth() const {
    return exportRendering ? std::max(1, int(std::lround(sceneWidth * exportScale))) : sceneWidth;
}

int FrameView::outputHeight() const {
    return exportRendering ? std::max(1, int(std::lround(sceneHeight * exportScale))) : sceneHeight;
}

QRectF FrameView::cameraRect() const {
    const double w = sceneWidth / cameraZoom;
    const double h = sceneHeight / cameraZoom;
    // Unzoomed, the halves are integer divisions, so a whole-pixel offset keeps the corner on
    // whole pixels: width 1921 starts at -960, not -960.5.
    if (cameraZoom == 1.0)
        return QRectF(-(sceneWidth / 2) + cameraOffset.x(), -(sceneHeight / 2) + cameraOffset.y(),
                      w, h);
    return QRectF(cameraOffset.x() - w / 2, cameraOffset.y() - h / 2, w, h);
}

CameraSpaceMapping FrameView::cameraSpace(bool enabled) const {
    if (!enabled)
        return {};
    return CameraSpaceMapping::of(cameraRect(), cameraRotation);
}

bool FrameView::flipped() {
    return StopMotionSession::instance()->isWorkspaceActive() &&
           StopMotionHost::instance()->flipHoriz;
}
