#include "color/SwatchIcon.h"

#include "color/ColorEditWidgets.h"
#include "model/GradientData.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

QIcon makeSwatchIcon(QSize size, const GradientData& paint, bool linked) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF shape = QRectF(pixmap.rect()).adjusted(1, 1, -2, -2);
    QPainterPath path;
    path.addRoundedRect(shape, 5, 5);
    painter.fillPath(path, checkerboardBrush());
    painter.fillPath(path, paint.toBrush(shape));
    if (linked) {
        // A small chain-link dot in the top-right corner.
        const QRectF badge(shape.right() - 8, shape.top() + 1, 7, 7);
        painter.setPen(QPen(QColor(40, 40, 40), 1));
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawEllipse(badge);
    }
    QPen outline(QColor(140, 140, 140, 220), 1);
    outline.setCapStyle(Qt::SquareCap);
    outline.setJoinStyle(Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.end();
    return QIcon(pixmap);
}

void paintSwatchDisc(QPainter& painter, const QRect& r, const GradientData& paint, bool ring) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = paint.firstColor();
    if (c.alpha() < 255) {
        static const QPixmap checker = [] {
            QPixmap squares(12, 12);
            squares.fill(QColor(245, 245, 245));
            QPainter p(&squares);
            p.fillRect(0, 0, 6, 6, QColor(220, 220, 220));
            p.fillRect(6, 6, 6, 6, QColor(220, 220, 220));
            return squares;
        }();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(checker));
        painter.setBrushOrigin(r.topLeft());
        painter.drawEllipse(r);
    }
    const QRect inner = r.adjusted(1, 1, -2, -2);
    painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(paint.isGradient() ? paint.toBrush(QRectF(inner)) : QBrush(c));
    painter.drawEllipse(inner);
    if (ring) {
        const int w = r.width() < 18 ? 1 : 2;
        painter.setPen(QPen(Qt::white, w));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(r.adjusted(w, w, -(w + 1), -(w + 1)));
    }
    painter.restore();
}

bool toolHasColorSlots(int toolId) {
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
