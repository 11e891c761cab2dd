// The view: pan, zoom and rotation chosen by the user, the camera framing in
// preview, the point mappings between widget and scene, and navigation.
#include "canvas/Viewer.h"

#include "geometry/ClipPlacement.h"
#include "geometry/Utilities.h"

#include <QCursor>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Zoom stays where the painter's coordinates remain meaningful: far enough out
// to see a whole scene as a thumbnail, far enough in to place single pixels.
constexpr double minimumZoom = 0.01;
// A multiple of 64 shows one scene unit as 64 widget pixels; setZoom clamps to both limits, so
// callers need not check their own results.
constexpr double maximumZoom = 64.0;
// View and camera angles are kept in degrees, and the mappings below divide by this before handing
// them to rotateVector.
constexpr double degreesPerRadian = 57.295779513;

} // namespace

// Changes the zoom alone. viewCenter and effectiveZoom still hold values for the old zoom and pan
// until updateViewCenter runs, so callers follow up with it.
void Viewer::setZoom(double value) {
    frameView.zoom = std::clamp(value, minimumZoom, maximumZoom);
}

// Undoes the framing step by step, working from the middle of the viewport: rotation, scale,
// camera offset, then the mirror. With an 800 by 600 viewport at zoom 2 and no camera framing or
// rotation, (500, 300) becomes (100, 0) and then (50, 0).
QPointF Viewer::mapToCanvas(const QPointF& q) const {
    QPointF d = q - QPointF(viewportWidth / 2, viewportHeight / 2);
    const bool framed = frameView.cameraFramingInForce();
    const double cz = framed ? frameView.cameraZoom : 1.0;
    const double cr = framed ? frameView.cameraRotation : 0.0;
    const QPointF co = framed ? frameView.cameraOffset : QPointF();
    const double a = cr - frameView.effectiveViewRotation();
    if (a != 0.0)
        d = Utilities::rotateVector(a / degreesPerRadian, d);
    const double s = cz * frameView.zoom;
    // A camera zoom of 0 makes the scale 0; the point then keeps its view units instead of
    // becoming infinite.
    if (s != 0.0)
        d /= s;
    QPointF result = co + d;
    if (FrameView::flipped())
        result.setX(-result.x());
    return result;
}

// Goes from scene to widget, the opposite of what the name suggests: mirror, camera offset, scale,
// rotation, and last viewCenter, which already holds the pan. At zoom 2 with viewCenter (400,
// 300), the scene point (50, 0) lands on (500, 300).
QPointF Viewer::screenToScenePoint(const QPointF& p) const {
    const bool framed = frameView.cameraFramingInForce();
    const double cz = framed ? frameView.cameraZoom : 1.0;
    const double cr = framed ? frameView.cameraRotation : 0.0;
    const QPointF co = framed ? frameView.cameraOffset : QPointF();
    const double x = FrameView::flipped() ? -p.x() : p.x();
    QPointF v((x - co.x()) * cz * frameView.zoom, (p.y() - co.y()) * cz * frameView.zoom);
    // The opposite sign of the angle in mapToCanvas; change the two together or points drift apart
    // once the view is turned.
    const double a = frameView.effectiveViewRotation() - cr;
    if (a != 0.0)
        v = Utilities::rotateVector(a / degreesPerRadian, v);
    return v + frameView.viewCenter;
}

double Viewer::canvasToViewLength(double length) const {
    return length * frameView.zoom *
           (frameView.cameraFramingInForce() ? frameView.cameraZoom : 1.0);
}

// The floor keeps the result finite when the camera zoom is 0. Ten view pixels at zoom 2 are 5
// scene units.
double Viewer::viewToCanvasLength(double length) const {
    return length / std::max(frameView.zoom *
                                 (frameView.cameraFramingInForce() ? frameView.cameraZoom : 1.0),
                             1e-6);
}

// Derives viewCenter and effectiveZoom from the viewport size, pan and zoom, so it has to run
// after any of these change.
void Viewer::updateViewCenter() {
    frameView.viewCenter =
        QPointF(viewportWidth / 2 + viewOffset.x(), viewportHeight / 2 + viewOffset.y());
    // Whole widget pixels across the scene; a scene narrower than a pixel at
    // this zoom keeps the plain zoom rather than vanishing.
    const double whole = std::trunc(frameView.sceneWidth * frameView.zoom);
    // A scene 1000 wide at zoom 0.3337 would cover 333.7 pixels; it is cut to 333, which gives
    // 0.333.
    frameView.effectiveZoom =
        frameView.sceneWidth > 0 && whole > 0 ? whole / frameView.sceneWidth : frameView.zoom;
}

void Viewer::zoomIn(bool) {
    const double next = std::min(frameView.zoom + 0.1, maximumZoom);
    // Growing the pan with the zoom keeps the scene point in the middle of the viewport where it
    // is. The ratio needs the old zoom, so this comes before setZoom.
    viewOffset *= next / frameView.zoom;
    setZoom(next);
    updateViewCenter();
    viewSettled = true;
    invalidateOnionSkins();
    update();
}

void Viewer::zoomOut(bool) {
    // A step that would pass the lower limit is dropped whole: 0.05 less 0.1 is negative, so zoom
    // and pan stay as they were.
    double next = frameView.zoom - 0.1;
    if (next < minimumZoom)
        next = frameView.zoom;
    viewOffset *= next / frameView.zoom;
    setZoom(next);
    updateViewCenter();
    viewSettled = true;
    invalidateOnionSkins();
    update();
}

void Viewer::actualSize(bool) {
    // One scene unit covers one device pixel: a display ratio of 2 gives zoom 0.5.
    setZoom(1.0 / devicePixelRatioF());
    viewOffset = QPointF();
    updateViewCenter();
    invalidateOnionSkins();
    update();
}

void Viewer::fitLiveViewImage() {
    // The live camera image is not delivered to the canvas yet, so its size is
    // unknown and the fit stays as it is.
}

void Viewer::fitToViewport() {
    viewportHeight = height();
    viewportWidth = width();
    const double aw = viewportWidth - 20;
    const double ah = viewportHeight - 20;
    if (frameView.sceneWidth > 0 && frameView.sceneHeight > 0)
        setZoom(std::min(aw / frameView.sceneWidth, ah / frameView.sceneHeight));
    fitZoom = frameView.zoom;
    viewFitted = true;
    viewOffset = QPointF();
    frameView.viewRotation = 0.0;
    fitLiveViewImage();
    updateViewCenter();
    invalidateOnionSkins();
    clearRenderCaches();
    update();
}

// Returns to the zoom last kept by fitToViewport, without measuring the widget or the scene again.
void Viewer::fitViewer(bool) {
    viewOffset = QPointF();
    setZoom(fitZoom);
    frameView.viewRotation = 0.0;
    fitLiveViewImage();
    updateViewCenter();
    invalidateOnionSkins();
    clearRenderCaches();
    update();
}

// Brings the angle into the range above -180 up to 180, so 270 becomes -90 and -180 becomes 180,
// then turns the view while the scene point under the pivot stays put. Without finalize neither
// caches nor repaint are touched, and the caller has to see to them.
void Viewer::setViewRotation(double degrees, const QPointF& pivot, bool finalize) {
    double a = std::fmod(degrees, 360.0);
    if (a > 180.0)
        a -= 360.0;
    if (a <= -180.0)
        a += 360.0;
    if (std::abs(a) < 0.05)
        a = 0.0;
    const double d = a - frameView.viewRotation;
    if (d == 0.0)
        return;
    const QPointF v = pivot - frameView.viewCenter;
    // For a pivot 100 right of the centre and a turn of 90 degrees, v is (100, 0) and turned is
    // (0, 100). Moving the centre by (100, -100) brings the turned point back under the pivot.
    const QPointF turned = QTransform().rotate(d).map(v);
    frameView.viewRotation = a;
    viewOffset += v - turned;
    updateViewCenter();
    if (finalize) {
        invalidateOnionSkins();
        clearRenderCaches();
        update();
    }
}

// Turns about the cursor while it is over the viewport, otherwise about viewCenter, where the
// pivot distance is zero and the pan does not change.
void Viewer::rotateViewBy(double delta) {
    const QPointF cursor = mapFromGlobal(QCursor::pos());
    const bool inside = cursor.x() >= 0 && cursor.x() < viewportWidth && cursor.y() >= 0 &&
                        cursor.y() < viewportHeight;
    setViewRotation(frameView.viewRotation + delta, inside ? cursor : frameView.viewCenter, true);
}

void Viewer::rotateViewLeft(bool) {
    rotateViewBy(-15.0);
}

void Viewer::rotateViewRight(bool) {
    rotateViewBy(15.0);
}

void Viewer::resetViewRotation(bool) {
    setViewRotation(0.0, frameView.viewCenter, true);
}

// Leaves the onion skins alone while the view moves; onViewSettled invalidates them once at the
// end.
void Viewer::panBy(const QPointF& delta) {
    if (delta.isNull())
        return;
    viewOffset += delta;
    updateViewCenter();
    viewSettled = false;
    settleTimer.start();
    update();
}

void Viewer::wheelEvent(QWheelEvent* event) {
    // Touchpads and devices that report scroll phases pan by pixels; a plain mouse wheel goes on
    // to zoom.
    if (event->phase() != Qt::NoScrollPhase ||
        (event->pointingDevice() &&
         event->pointingDevice()->type() == QInputDevice::DeviceType::TouchPad)) {
        if (!event->pixelDelta().isNull())
            panBy(event->pixelDelta());
        event->accept();
        return;
    }
    // Qt reports 120 for one notch of a common wheel. The division drops the remainder, so a
    // smaller delta is accepted without zooming.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    const double old = frameView.zoom;
    // Each notch changes the zoom by a tenth of its present value: two notches at 1.0 give 1.2.
    // Ten notches back would reach 0, so the old zoom is kept.
    double next = frameView.zoom + steps * 0.1 * frameView.zoom;
    if (next <= 0.0)
        next = old;
    setZoom(next);
    const QPointF anchor = event->position() - QPointF(viewportWidth * 0.5, viewportHeight * 0.5);
    // Keeps the scene point under the cursor in place. With the cursor 100 right of the middle, no
    // pan and zoom 1 to 1.1, the pan becomes -10. The ratio uses the clamped zoom, so at a limit
    // nothing slides.
    viewOffset = anchor - (frameView.zoom / old) * (anchor - viewOffset);
    updateViewCenter();
    viewSettled = false;
    settleTimer.start();
    event->accept();
    update();
}

void Viewer::onViewSettled() {
    viewSettled = true;
    settleTimer.stop();
    invalidateOnionSkins();
    update();
}

void Viewer::continueOnionRender() {
    // Cleared before the test so that another follow-up can be queued; while the view still moves
    // no repaint is asked for, as onViewSettled does that itself.
    onionFollowUpQueued = false;
    if (viewSettled)
        update();
}
