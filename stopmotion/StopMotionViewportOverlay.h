#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>

class QPainter;

// The chroma key's settings: the key colour and how far from it (tolerance)
// and over how wide a band (softness) pixels fade out, both 0..1.
struct ChromaKeySettings {
    QColor color;
    double tolerance = 0.25;
    double softness = 0.08;
};

double smoothStep(double edge0, double edge1, double x);
// The image with the key colour made transparent, as 32-bit ARGB.
QImage applyChromaKey(const QImage& image, const ChromaKeySettings& settings);
// The same on a copy at most 960 pixels wide.
QImage chromaKeyPreview(const QImage& image, const ChromaKeySettings& settings);

// What the stop-motion workspace draws on the canvas: the live camera image
// in place of the stop-motion layer on the camera frame, the line-up image
// over it (or their difference), the review of the last shot, the camera's
// decorations and a test shot. Keeps no state between calls.
class StopMotionViewportOverlay : public QObject {
    Q_OBJECT

public:
    explicit StopMotionViewportOverlay(QObject* parent = nullptr);

    // Whether the camera picture takes the stop-motion layer's place.
    bool showsLiveImage(bool playing) const;
    void drawLiveView(QPainter& painter, const QRectF& frameRect) const;
    // A test shot takes the layers' place on the canvas.
    bool showsTestShot() const;
    // True when a test shot is on show and was drawn.
    bool drawTestShot(QPainter& painter, const QRectF& frameRect, const QSize& widgetSize) const;
    void drawCameraDecor(QPainter& painter, const QRectF& frameRect, const QSize& widgetSize) const;
    // A press on the close box of a test shot closes it; true when it did.
    bool handleTestShotClose(QPointF widgetPoint, QSize widgetSize) const;
    // Moves the live view's focus to the pressed point; true when it did.
    bool pickFocusPoint(QPointF scenePoint, const QRectF& frameRect) const;

    // The image size scaled to cover the rectangle, centred on it.
    static QRectF fitRect(const QRectF& target, const QSize& size);
    // Opaque grey: the largest channel difference of a and b per pixel.
    static QImage differenceImage(const QImage& a, const QImage& b);
    static void drawImageFitted(QPainter& painter, const QRectF& target, const QImage& image,
                                double opacity);
    static void dimOutside(QPainter& painter, const QRectF& frameRect);

private:
    void drawFocusRect(QPainter& painter, const QRectF& frameRect) const;
};
