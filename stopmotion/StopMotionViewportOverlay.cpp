#include "stopmotion/StopMotionViewportOverlay.h"

StopMotionViewportOverlay::StopMotionViewportOverlay(QWidget*) {}

bool StopMotionViewportOverlay::showsLiveImage(bool) const {
    return false;
}

bool StopMotionViewportOverlay::drawTestShot(QPainter&, const QRectF&, const QSize&) {
    return false;
}

void StopMotionViewportOverlay::drawLiveOverlays(QPainter&, const QRectF&, const QSize&) {}

void StopMotionViewportOverlay::drawLiveImage(QPainter&, const QRectF&) {}

bool StopMotionViewportOverlay::closeTestShotAt(QPointF, QSize) {
    return false;
}

bool StopMotionViewportOverlay::pickLiveViewFocus(QPointF, const QRectF&) {
    return false;
}
