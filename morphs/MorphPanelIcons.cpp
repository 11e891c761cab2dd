/*
 * Paints the box and arrow icon by hand; docked just swaps the arrow's two ends, and the head is
 * worked out from them.
 */
#include "morphs/MorphPanelIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

QIcon makeFloatDockIcon(bool docked) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(215, 215, 215), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(1.5, 4.5, 10, 10), 2, 2);
    // The arrow runs between the box's middle and the top right corner.
    const QPointF inside(6.5, 9.5);
    const QPointF outside(14.5, 1.5);
    const QPointF from = docked ? outside : inside;
    const QPointF to = docked ? inside : outside;
    painter.drawLine(from, to);
    // A vector 4 pixels long from the tip back along the shaft. The ends lie 8 pixels apart on
    // both axes, so the divisor is not zero; the barbs spread 2.8 pixels to either side.
    const QPointF back = (from - to) / std::hypot(from.x() - to.x(), from.y() - to.y()) * 4.0;
    const QPointF side(-back.y(), back.x());
    QPainterPath head;
    head.moveTo(to + back + side * 0.7);
    head.lineTo(to);
    head.lineTo(to + back - side * 0.7);
    painter.drawPath(head);
    painter.end();
    return QIcon(pixmap);
}
