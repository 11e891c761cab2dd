#include "color/SwatchIcon.h"

#include "model/GradientData.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon makeSwatchIcon(const QSize& size, const GradientData& paint, bool linked) {
    QPixmap pixmap(size.expandedTo(QSize(2, 2)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRectF area = QRectF(pixmap.rect()).adjusted(1, 1, -1, -1);
    painter.fillRect(area, paint.stops.empty() ? QBrush(Qt::white) : paint.toBrush(area));
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
    painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    if (linked) {
        // A corner triangle, visible on any paint.
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(area.width(), area.height()) * 0.5;
        QPainterPath mark;
        mark.moveTo(area.right(), area.top());
        mark.lineTo(area.right() - side, area.top());
        mark.lineTo(area.right(), area.top() + side);
        mark.closeSubpath();
        painter.fillPath(mark, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPath(mark);
    }
    painter.end();
    return QIcon(pixmap);
}

bool toolHasColorSlot(int toolId) {
    switch (toolId) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 11:
    case 13:
    case 15:
    case 16:
    case 17:
        return true;
    default:
        return false;
    }
}
