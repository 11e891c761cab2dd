#pragma once

#include <QRectF>
#include <QSize>

class QPainter;
class QWidget;

// What the stop-motion workspace draws on the canvas: the live camera image in
// place of the stop-motion layer, its overlays and a test shot. The capture
// side does not deliver images yet, so nothing is shown.
class StopMotionViewportOverlay {
public:
    explicit StopMotionViewportOverlay(QWidget* canvas);

    bool showsLiveImage(bool playing) const;
    // True when a test shot is on show and was drawn.
    bool drawTestShot(QPainter& painter, const QRectF& cameraRect, const QSize& widgetSize);
    void drawLiveOverlays(QPainter& painter, const QRectF& cameraRect, const QSize& widgetSize);
    void drawLiveImage(QPainter& painter, const QRectF& cameraRect);
    // A press on the close box of a test shot closes it; true when it did.
    bool closeTestShotAt(QPointF widgetPoint, QSize widgetSize);
    // Moves the live view's focus to the pressed point; true when it did.
    bool pickLiveViewFocus(QPointF scenePoint, const QRectF& cameraRect);
};
