// The background picture under a frame's layers, on screen and in renders.
#include "render/SceneBackground.h"

#include <QPainter>
#include <QPixmap>
#include <QRectF>

void drawBackgroundImage(QPainter& painter, const QPixmap& pixmap, int width, int height) {
    if (pixmap.isNull())
        return;
    QRectF target(-(width / 2), -(height / 2), width, height);
    if (width >= 1 && height >= 1 && pixmap.width() > 0 && pixmap.height() > 0) {
        const double w = double(height) * pixmap.width() / pixmap.height();
        target = QRectF(-w / 2, -height / 2.0, w, height);
    }
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}
