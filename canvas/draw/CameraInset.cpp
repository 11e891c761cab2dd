/*
 * Paints an image at a fixed width in the corner of the paint device, whatever transform, clip or
 * opacity the painter holds, and then restores that state.
 */
#include "canvas/draw/CameraInset.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

void drawCameraInset(QPainter& painter, const QImage& image) {
    if (image.isNull())
        return;
    constexpr int width = 168;
    // A 640 by 480 image becomes 126 high; the outer floor keeps a very wide image at least one
    // pixel high.
    const QRect target(12, 12, width,
                       std::max(1, image.height() * width / std::max(1, image.width())));
    painter.save();
    painter.resetTransform();
    painter.setClipping(false);
    painter.setOpacity(0.92);
    painter.fillRect(target.adjusted(-2, -2, 2, 2), QColor(0, 0, 0, 160));
    painter.drawImage(target, image);
    painter.restore();
}
