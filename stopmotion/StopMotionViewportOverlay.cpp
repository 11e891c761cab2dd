/*
 * Paints the camera's pictures over the viewport and turns clicks on them back into camera
 * coordinates. The session, the engine, the host and the Canon object hold the state, which is
 * read afresh on each call. Live view, line-up image, captured still and test shot all go through
 * `drawImageFitted`, so they share the geometry of `fitRect`. The focus rectangle and the focus
 * pick use that same rectangle, which keeps a click and its mark on the same spot. The chroma key
 * functions stand apart and work only on the image and settings handed to them.
 */
#include "stopmotion/StopMotionViewportOverlay.h"

#include "devices/Canon.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPreviewWidth = 960;
// Focus positions are kept in a space 1920 units wide whatever the picture's size; its height
// follows the picture's aspect ratio.
constexpr double kReferenceWidth = 1920.0;

// Both accepted formats store a pixel as one 32-bit `QRgb`, which the scan-line loop in
// `differenceImage` relies on. An image already in one of them is returned without a pixel copy.
QImage asArgb(const QImage& image) {
    const QImage::Format format = image.format();
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32
               ? image
               : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Rises from 0 at `edge0` to 1 at `edge1` and is flat at both ends: a quarter of the way gives
// 0.15625, halfway 0.5. Equal or reversed edges become a hard step at `edge1`, which also avoids
// dividing by zero.
double smoothStep(double edge0, double edge1, double x) {
    if (edge0 >= edge1)
        return x >= edge1 ? 1.0 : 0.0;
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Makes pixels near the key colour transparent. Brightness is taken out of both pixel and key, so
// what is compared is mainly hue and saturation; the distance `u` then goes through a soft ramp to
// scale alpha. An empty image gives a null one.
QImage applyChromaKey(const QImage& image, const ChromaKeySettings& settings) {
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    const double kr = settings.color.redF(), kg = settings.color.greenF(),
                 kb = settings.color.blueF();
    const double kl = 0.299 * kr + 0.587 * kg + 0.114 * kb;
    const double kc =
        std::sqrt((kr - kl) * (kr - kl) + (kg - kl) * (kg - kl) + (kb - kl) * (kb - kl));
    const double lo = std::clamp(settings.tolerance, 0.0, 1.0);
    // The tiny minimum keeps `hi` above `lo` even with no softness. With a tolerance of 0.25 and a
    // softness of 0.08, pixels up to a distance of 0.25 vanish, those from 0.33 stay whole, and
    // 0.29 keeps half its alpha.
    const double soft = std::max(std::clamp(settings.softness, 0.0, 1.0), 0.00001);
    const double hi = lo + soft;
    // A black, white or grey key has almost no colour strength, and dividing by `kc` would blow up
    // or divide by zero. Such keys are matched by brightness instead.
    const bool greyKey = kc < 0.04;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = in[x];
            const double r = qRed(pixel) / 255.0, g = qGreen(pixel) / 255.0,
                         b = qBlue(pixel) / 255.0;
            const double l = 0.299 * r + 0.587 * g + 0.114 * b;
            double u = 0.0;
            if (greyKey) {
                const double pc =
                    std::sqrt((r - l) * (r - l) + (g - l) * (g - l) + (b - l) * (b - l));
                // The more colourful the pixel, the closer `u` gets to 1, so a bright yellow is
                // not taken for a white key just because its brightness is near. Nearly grey
                // pixels are judged by brightness difference alone.
                const double w = smoothStep(0.04, 0.2, pc);
                u = std::abs(l - kl) * (1.0 - w) + w;
            } else {
                const double dr = (r - l) - (kr - kl), dg = (g - l) - (kg - kl),
                             db = (b - l) - (kb - kl);
                // Dividing by the key's own strength makes the scale independent of the key: the
                // key colour gives 0 and any grey gives 1. For a pure green key, green at half
                // brightness gives 0.5.
                u = std::sqrt(dr * dr + dg * dg + db * db) / kc;
            }
            const double f = smoothStep(lo, hi, u);
            const int alpha = int(std::lround(qAlpha(pixel) * f));
            // Fully removed pixels lose their colour as well. For partly kept ones the colour
            // stays unscaled, since ARGB32 is not premultiplied; a source alpha of 200 at half
            // strength becomes 100.
            if (alpha < 1)
                out[x] = 0;
            else if (f < 0.999999)
                out[x] = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alpha);
            else
                out[x] = pixel;
        }
    }
    return result;
}

// Shrinks before keying to save work: 3840 x 2160 becomes 960 x 540, a sixteenth of the pixels.
// Smaller images are not enlarged.
QImage chromaKeyPreview(const QImage& image, const ChromaKeySettings& settings) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    const QImage small = image.width() > kPreviewWidth
                             ? image.scaledToWidth(kPreviewWidth, Qt::SmoothTransformation)
                             : image;
    return applyChromaKey(small, settings);
}

StopMotionViewportOverlay::StopMotionViewportOverlay(QObject* parent)
    : QObject(parent) {}

// Applies the same image conditions as `drawLiveView`, and also refuses outside the workspace,
// during playback and while a test shot is shown. `drawLiveView` does not check those three, so
// its caller has to.
bool StopMotionViewportOverlay::showsLiveImage(bool playing) const {
    const StopMotionSession* session = StopMotionSession::instance();
    if (!session->isWorkspaceActive() || StopMotionHost::instance()->testShotShown || playing)
        return false;
    const StopMotion* engine = session->stopMotion();
    if (!session->isCameraAtPlayhead())
        return false;
    if ((engine->liveViewState == 1 || engine->liveViewState == 2) && engine->hasLiveImage &&
        !engine->liveImage.isNull())
        return true;
    return !engine->capturedImage.isNull() && engine->liveViewState == 3;
}

void StopMotionViewportOverlay::drawLiveView(QPainter& painter, const QRectF& frameRect) const {
    StopMotionSession* session = StopMotionSession::instance();
    const StopMotion* engine = session->stopMotion();
    if (!session->isCameraAtPlayhead())
        return;
    if ((engine->liveViewState == 1 || engine->liveViewState == 2) && engine->hasLiveImage &&
        !engine->liveImage.isNull()) {
        // The previous capture joins in only when the overlay is ready and the image is valid;
        // otherwise the live picture is drawn alone, in difference mode too.
        const bool lineUp = engine->liveOverlayReady && engine->lastCaptureValid &&
                            !engine->lastCaptureImage.isNull();
        if (lineUp && StopMotionHost::instance()->differenceMode) {
            // The last capture goes first, so the result takes its size. The line-up opacity plays
            // no part in this mode.
            drawImageFitted(
                painter, frameRect,
                differenceImage(session->keyedLastCaptureImage(), session->keyedLiveViewImage()),
                1.0);
            return;
        }
        drawImageFitted(painter, frameRect, session->keyedLiveViewImage(), 1.0);
        if (lineUp)
            drawImageFitted(painter, frameRect, session->keyedLastCaptureImage(),
                            session->lineUpOpacity());
        return;
    }
    // In state 3 the captured still replaces the live picture, without chroma key or line-up.
    if (!engine->capturedImage.isNull() && engine->liveViewState == 3)
        drawImageFitted(painter, frameRect, engine->capturedImage, 1.0);
}

void StopMotionViewportOverlay::drawImageFitted(QPainter& painter, const QRectF& target,
                                                const QImage& image, double opacity) {
    if (image.isNull() || target.isEmpty())
        return;
    painter.save();
    painter.setOpacity(opacity);
    // The fitted picture can reach beyond the target, so clipping is lifted to show the overflow;
    // `dimOutside` can then shade it. The restore brings the caller's clipping back.
    painter.setClipping(false);
    painter.drawImage(fitRect(target, image.size()), asArgb(image));
    painter.setOpacity(1.0);
    painter.restore();
}

// Covers the target, centred, rather than fitting inside it. A 640 x 480 picture on a 1920 x 1080
// frame becomes 1920 x 1440 and sticks out by 180 above and below. With an empty size the target
// itself is returned.
QRectF StopMotionViewportOverlay::fitRect(const QRectF& target, const QSize& size) {
    if (target.isEmpty() || size.isEmpty())
        return target;
    const QSize scaled = size.scaled(target.size().toSize(), Qt::KeepAspectRatioByExpanding);
    const QPointF centre = target.center();
    return {centre.x() - scaled.width() / 2.0, centre.y() - scaled.height() / 2.0,
            double(scaled.width()), double(scaled.height())};
}

void StopMotionViewportOverlay::dimOutside(QPainter& painter, const QRectF& r) {
    if (r.isEmpty())
        return;
    painter.save();
    painter.setClipping(false);
    painter.setOpacity(0.55);
    const QColor shade(20, 20, 20, 255);
    // The side bands are only as tall as `r`, so they do not overlap the top and bottom ones; the
    // shade is translucent and an overlap would show darker.
    painter.fillRect(QRectF(-4000, r.top() - 4000, 8000, 4000), shade);
    painter.fillRect(QRectF(-4000, r.bottom(), 8000, 4000), shade);
    painter.fillRect(QRectF(r.left() - 4000, r.top(), 4000, r.height()), shade);
    painter.fillRect(QRectF(r.right(), r.top(), 4000, r.height()), shade);
    painter.setOpacity(1.0);
    painter.restore();
}

// Each pixel becomes an opaque grey of its largest channel difference: (200, 100, 50) against
// (180, 130, 50) gives 30, and equal pixels give black. Alpha is ignored, so a pixel cleared by
// the chroma key counts as black. A null input gives a null result, which `drawImageFitted` skips.
QImage StopMotionViewportOverlay::differenceImage(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull())
        return {};
    const QImage first = asArgb(a);
    QImage second = asArgb(b);
    // The loops index both images with the same x and y, so the sizes must match; the second is
    // stretched if need be.
    if (second.size() != first.size())
        second = second.scaled(first.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage result(first.size(), QImage::Format_ARGB32);
    for (int y = 0; y < first.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            const int d =
                std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                          std::abs(qBlue(p[x]) - qBlue(q[x]))});
            out[x] = qRgb(d, d, d);
        }
    }
    return result;
}

bool StopMotionViewportOverlay::showsTestShot() const {
    const StopMotionHost* host = StopMotionHost::instance();
    return StopMotionSession::instance()->isWorkspaceActive() && host->testShotShown &&
           !host->testShotImage.isNull();
}

// Returns whether a test shot was drawn. The picture and shade use the painter's current
// coordinates; the caption and close mark use widget pixels, hence the reset transform, and are
// left out when the widget size is empty.
bool StopMotionViewportOverlay::drawTestShot(QPainter& painter, const QRectF& frameRect,
                                             const QSize& widgetSize) const {
    if (!showsTestShot())
        return false;
    const StopMotionHost* host = StopMotionHost::instance();
    drawImageFitted(painter, frameRect, host->testShotImage, 1.0);
    dimOutside(painter, frameRect);
    if (!widgetSize.isEmpty()) {
        painter.save();
        painter.resetTransform();
        painter.setClipping(false);
        painter.setOpacity(1.0);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(10, 10, std::max(widgetSize.width() - 60, 100), 500),
                         Qt::TextWordWrap, host->testShotCaption);
        const QImage close(QStringLiteral(":/Resources/red_x.png"));
        if (!close.isNull())
            painter.drawImage(QRectF(widgetSize.width() - 40, 10, 30, 30), close);
        painter.restore();
    }
    return true;
}

bool StopMotionViewportOverlay::handleTestShotClose(QPointF position, QSize widgetSize) const {
    StopMotionHost* host = StopMotionHost::instance();
    // The hit area is the 40 x 40 corner around the 30 x 30 mark. In a widget 800 wide it starts
    // at x = 760, y = 0, while the mark starts at (760, 10). This must move along with the mark
    // drawn in `drawTestShot`.
    if (!host->testShotShown || !QRectF(widgetSize.width() - 40, 0, 40, 40).contains(position))
        return false;
    host->clearTestShot();
    return true;
}

void StopMotionViewportOverlay::drawCameraDecor(QPainter& painter, const QRectF& frameRect,
                                                const QSize& widgetSize) const {
    // Shade and focus rectangle go first, in the frame's coordinates. The red dot follows in
    // widget pixels, so zooming or panning the view does not move it.
    dimOutside(painter, frameRect);
    drawFocusRect(painter, frameRect);
    if (widgetSize.isEmpty())
        return;
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setOpacity(1.0);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRectF(12, 12, 12, 12));
    painter.restore();
}

void StopMotionViewportOverlay::drawFocusRect(QPainter& painter, const QRectF& frameRect) const {
    const Canon& canon = Canon::instance();
    const StopMotion* engine = StopMotionSession::instance()->stopMotion();
    const QImage& live = engine->liveImage;
    const int cameraWidth = canon.liveViewCoordinateSize.width();
    if (!canon.pickFocusCheck || !StopMotionSession::instance()->isCameraAtPlayhead() ||
        live.isNull() || cameraWidth <= 0)
        return;
    const QRectF fitted = fitRect(frameRect, live.size());
    if (fitted.isEmpty())
        return;
    // Converts camera units to the 1920-wide space. The zoom rectangle's size needs it; the focus
    // location is already in that space. With a camera width of 5760, `k` is 1/3, so a zoom width
    // of 1152 becomes 384. Centred on x = 960, the rectangle runs from 0.4 to 0.6 of the picture's
    // width.
    const double k = kReferenceWidth / cameraWidth;
    const double x = canon.focusCheckLocation.x(), y = canon.focusCheckLocation.y();
    const double zw = canon.zoomRectSize.width(), zh = canon.zoomRectSize.height();
    const double height = kReferenceWidth * live.height() / live.width();
    const double left = (x - zw * 0.5 * k) / kReferenceWidth;
    const double right = (x + zw * 0.5 * k) / kReferenceWidth;
    const double top = (y - zh * 0.5 * k) / height;
    const double bottom = (y + zh * 0.5 * k) / height;
    // Fractions count across the whole fitted picture, including what sticks out of the frame, not
    // across the frame.
    const auto at = [&fitted](double fx, double fy) {
        return QPointF(fitted.left() + fitted.width() * fx, fitted.top() + fitted.height() * fy);
    };
    QPainterPath path(at(left, top));
    path.lineTo(at(right, top));
    path.lineTo(at(right, bottom));
    path.lineTo(at(left, bottom));
    path.closeSubpath();
    painter.save();
    painter.setClipping(false);
    // A cosmetic pen keeps the outline equally thin at any view zoom.
    QPen pen(Qt::white, 0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// The inverse of the mapping in `drawFocusRect`; `position` must be in the same coordinates as
// `frameRect`. Take a 960 x 640 live image on a 960 x 540 frame at the origin: the picture starts
// 50 above the frame, so a click at (0, 0) becomes (0, 100). False means the click was not used.
bool StopMotionViewportOverlay::pickFocusPoint(QPointF position, const QRectF& frameRect) const {
    StopMotionSession* session = StopMotionSession::instance();
    Canon& canon = Canon::instance();
    const QImage& live = session->stopMotion()->liveImage;
    if (!session->isWorkspaceActive() || !session->isCameraAtPlayhead() || !canon.pickFocusCheck ||
        live.width() < 1 || live.height() < 1)
        return false;
    const QRectF fitted = fitRect(frameRect, live.size());
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return false;
    canon.setFocusCheckLocation(
        QPointF((position.x() - fitted.left()) / fitted.width() * kReferenceWidth,
                (position.y() - fitted.top()) / fitted.height() * kReferenceWidth * live.height() /
                    live.width()));
    return true;
}
