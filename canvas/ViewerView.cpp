// The view: pan, zoom and rotation chosen by the user, the camera framing in
// preview, the point mappings between widget and scene, and navigation.
#include "canvas/Viewer.h"

#include "geometry/ClipPlacement.h"
#include "geometry/Utilities.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"

#include <QCursor>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Zoom stays where the painter's coordinates remain meaningful: far enough out
// to see a whole scene as a thumbnail, far enough in to place single pixels.
constexpr double minimumZoom = 0.01;
constexpr double maximumZoom = 64.0;
constexpr double degreesPerRadian = 57.295779513;

bool viewFlipped() {
    return StopMotionSession::instance()->isWorkspaceActive() &&
           StopMotionHost::instance()->flipHoriz;
}

} // namespace

void Viewer::setZoom(double value) {
    zoom = std::clamp(value, minimumZoom, maximumZoom);
}

QPointF Viewer::mapToCanvas(const QPointF& q) const {
    QPointF d = q - QPointF(viewportWidth / 2, viewportHeight / 2);
    const bool framed = cameraFramingInForce();
    const double cz = framed ? cameraZoom : 1.0;
    const double cr = framed ? cameraRotation : 0.0;
    const QPointF co = framed ? cameraOffset : QPointF();
    const double a = cr - effectiveViewRotation();
    if (a != 0.0)
        d = Utilities::rotateVector(a / degreesPerRadian, d);
    const double s = cz * zoom;
    if (s != 0.0)
        d /= s;
    QPointF result = co + d;
    if (viewFlipped())
        result.setX(-result.x());
    return result;
}

QPointF Viewer::screenToScenePoint(const QPointF& p) const {
    const bool framed = cameraFramingInForce();
    const double cz = framed ? cameraZoom : 1.0;
    const double cr = framed ? cameraRotation : 0.0;
    const QPointF co = framed ? cameraOffset : QPointF();
    const double x = viewFlipped() ? -p.x() : p.x();
    QPointF v((x - co.x()) * cz * zoom, (p.y() - co.y()) * cz * zoom);
    const double a = effectiveViewRotation() - cr;
    if (a != 0.0)
        v = Utilities::rotateVector(a / degreesPerRadian, v);
    return v + viewCenter;
}

double Viewer::canvasToViewLength(double length) const {
    return length * zoom * (cameraFramingInForce() ? cameraZoom : 1.0);
}

double Viewer::viewToCanvasLength(double length) const {
    return length / std::max(zoom * (cameraFramingInForce() ? cameraZoom : 1.0), 1e-6);
}

double Viewer::effectiveViewRotation() const {
    if (playingSnapshot || cameraPreviewShown || previewFrameShown || exportRendering ||
        figureImageRendering)
        return 0.0;
    return viewRotation;
}

int Viewer::outputWidth() const {
    return exportRendering ? std::max(1, int(std::lround(sceneWidth * exportScale))) : sceneWidth;
}

int Viewer::outputHeight() const {
    return exportRendering ? std::max(1, int(std::lround(sceneHeight * exportScale))) : sceneHeight;
}

void Viewer::applyViewTransform(QPainter& painter, bool viewOnly) const {
    painter.resetTransform();
    QPaintDevice* device = painter.device();
    double margin = 0.0;
    if (renderer.painterTargets().figureFxDepth > 0 && renderer.canvasTargets.pad > 0 && device &&
        (device == renderer.painterTargets().figureFxDevice ||
         device == renderer.canvasTargets.mainPaintDevice.get() ||
         device == renderer.canvasTargets.groupPaintDevice.get() ||
         device == renderer.clipMasks.clipMaskPaintDevice.get() ||
         device == renderer.clipMasks.softIsolatePaintDevice.get())) {
        margin = renderer.canvasTargets.pad / std::max(device->devicePixelRatioF(), 1.0);
        painter.translate(margin, margin);
    }
    const auto cameraFraming = [&] {
        if (cameraZoom == 1.0 && std::abs(cameraOffset.x()) <= 1e-12 &&
            std::abs(cameraOffset.y()) <= 1e-12 && cameraRotation == 0.0)
            return;
        painter.rotate(-cameraRotation);
        painter.scale(cameraZoom, cameraZoom);
        painter.translate(-cameraOffset);
    };
    if (viewOnly) {
        painter.translate(viewCenter - targetOrigin);
        if (!playingSnapshot && !cameraPreviewShown && !previewFrameShown && !exportRendering &&
            !figureImageRendering && viewRotation != 0.0)
            painter.rotate(viewRotation);
        painter.scale(effectiveZoom, effectiveZoom);
    } else if (figureImageRendering) {
        // The middle of the picture in logical pixels; a padded target's
        // picture lies inside its margin.
        const double ratio = device ? std::max(device->devicePixelRatioF(), 1.0) : 1.0;
        const int w = device ? int(std::lround(device->width() / ratio - 2 * margin)) : 0;
        const int h = device ? int(std::lround(device->height() / ratio - 2 * margin)) : 0;
        painter.translate(w / 2 - targetOrigin.x(), h / 2 - targetOrigin.y());
        if (previewScale != 1.0)
            painter.scale(previewScale, previewScale);
        applyGroupPlacements(painter);
    } else if (exportRendering) {
        painter.translate(outputWidth() * 0.5 - targetOrigin.x(),
                          outputHeight() * 0.5 - targetOrigin.y());
        if (exportScale != 1.0)
            painter.scale(exportScale, exportScale);
        cameraFraming();
        applyGroupPlacements(painter);
    } else {
        painter.translate(viewCenter - targetOrigin);
        if (const double rotation = effectiveViewRotation(); rotation != 0.0)
            painter.rotate(rotation);
        painter.scale(effectiveZoom, effectiveZoom);
        if (cameraFramingInForce())
            cameraFraming();
        applyGroupPlacements(painter);
    }
    if (!exportRendering && !figureImageRendering && viewFlipped())
        painter.scale(-1, 1);
}

void Viewer::applyGroupPlacements(QPainter& painter) const {
    if (!clipDrawing().insideClip || clipDrawing().clipWarpActive)
        return;
    const auto apply = [&painter](const std::array<double, 7>& numbers) {
        painter.setTransform(placementTransform(placementFromNumbers(numbers)), true);
    };
    for (const auto& placement : clipDrawing().parentClipTransforms)
        apply(placement);
    apply(clipDrawing().clipTransform);
}

void Viewer::updateViewCenter() {
    viewCenter = QPointF(viewportWidth / 2 + viewOffset.x(), viewportHeight / 2 + viewOffset.y());
    // Whole widget pixels across the scene; a scene narrower than a pixel at
    // this zoom keeps the plain zoom rather than vanishing.
    const double whole = std::trunc(sceneWidth * zoom);
    effectiveZoom = sceneWidth > 0 && whole > 0 ? whole / sceneWidth : zoom;
}

void Viewer::zoomIn(bool) {
    const double next = std::min(zoom + 0.1, maximumZoom);
    viewOffset *= next / zoom;
    setZoom(next);
    updateViewCenter();
    viewSettled = true;
    invalidateOnionSkins();
    update();
}

void Viewer::zoomOut(bool) {
    double next = zoom - 0.1;
    if (next < minimumZoom)
        next = zoom;
    viewOffset *= next / zoom;
    setZoom(next);
    updateViewCenter();
    viewSettled = true;
    invalidateOnionSkins();
    update();
}

void Viewer::actualSize(bool) {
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
    if (sceneWidth > 0 && sceneHeight > 0)
        setZoom(std::min(aw / sceneWidth, ah / sceneHeight));
    fitZoom = zoom;
    viewFitted = true;
    viewOffset = QPointF();
    viewRotation = 0.0;
    fitLiveViewImage();
    updateViewCenter();
    invalidateOnionSkins();
    clearRenderCaches();
    update();
}

void Viewer::fitViewer(bool) {
    viewOffset = QPointF();
    setZoom(fitZoom);
    viewRotation = 0.0;
    fitLiveViewImage();
    updateViewCenter();
    invalidateOnionSkins();
    clearRenderCaches();
    update();
}

void Viewer::setViewRotation(double degrees, const QPointF& pivot, bool finalize) {
    double a = std::fmod(degrees, 360.0);
    if (a > 180.0)
        a -= 360.0;
    if (a <= -180.0)
        a += 360.0;
    if (std::abs(a) < 0.05)
        a = 0.0;
    const double d = a - viewRotation;
    if (d == 0.0)
        return;
    const QPointF v = pivot - viewCenter;
    const QPointF turned = QTransform().rotate(d).map(v);
    viewRotation = a;
    viewOffset += v - turned;
    updateViewCenter();
    if (finalize) {
        invalidateOnionSkins();
        clearRenderCaches();
        update();
    }
}

void Viewer::rotateViewBy(double delta) {
    const QPointF cursor = mapFromGlobal(QCursor::pos());
    const bool inside = cursor.x() >= 0 && cursor.x() < viewportWidth && cursor.y() >= 0 &&
                        cursor.y() < viewportHeight;
    setViewRotation(viewRotation + delta, inside ? cursor : viewCenter, true);
}

void Viewer::rotateViewLeft(bool) {
    rotateViewBy(-15.0);
}

void Viewer::rotateViewRight(bool) {
    rotateViewBy(15.0);
}

void Viewer::resetViewRotation(bool) {
    setViewRotation(0.0, viewCenter, true);
}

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
    if (event->phase() != Qt::NoScrollPhase ||
        (event->pointingDevice() &&
         event->pointingDevice()->type() == QInputDevice::DeviceType::TouchPad)) {
        if (!event->pixelDelta().isNull())
            panBy(event->pixelDelta());
        event->accept();
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    const double old = zoom;
    double next = zoom + steps * 0.1 * zoom;
    if (next <= 0.0)
        next = old;
    setZoom(next);
    const QPointF anchor = event->position() - QPointF(viewportWidth * 0.5, viewportHeight * 0.5);
    viewOffset = anchor - (zoom / old) * (anchor - viewOffset);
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
    onionFollowUpQueued = false;
    if (viewSettled)
        update();
}
