/*
 * Draws small tool icons in code on a transparent 20 by 20 pixmap, so each can follow the current
 * shape kind or dot size. Both painters work alike: start from a blank pixmap, draw the symbol,
 * add the corner mark on top if wanted, and return the result as an icon.
 */
#include "app/PaintedIcons.h"

#include "geometry/ShapeOutline.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int iconSide = 20;
const QColor iconInk(225, 225, 225, 255);

QPixmap blankIcon() {
    QPixmap pixmap(iconSide, iconSide);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void paintMark(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(iconInk);
    // A triangle with legs of 4.5 pixels, filling the bottom right corner.
    const QPointF corner[] = {QPointF(15.5, 20), QPointF(20, 20), QPointF(20, 15.5)};
    painter.drawPolygon(corner, 3);
}

} // namespace

QIcon paintShapeToolIcon(int shapeKind, bool withMark) {
    QPixmap pixmap = blankIcon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Icons show the plain shapes: a five-pointed star, no rounding.
    const QPainterPath path =
        closedCubicPath(buildShapePath(shapeKind, QRectF(2.5, 2.5, 15, 15), 0, 5, 62));
    // A kind that gives no outline leaves the icon blank, apart from the mark.
    if (!path.isEmpty()) {
        QPen pen(iconInk, 1.6);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    if (withMark)
        paintMark(painter);
    // Painting must be finished before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

QIcon paintDotHandlesIcon(int dotMode, bool withMark) {
    QPixmap pixmap = blankIcon();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Mode 1 gives dots 3 pixels wide, mode 2 gives 1.8, and any other mode the full 6.
    const double radius = dotMode == 1 ? 1.5 : dotMode == 2 ? 0.9 : 3.0;
    const std::pair<QPointF, QColor> dots[] = {{QPointF(6, 10), QColor(45, 140, 255)},
                                               {QPointF(10, 6), QColor(210, 0, 0)},
                                               {QPointF(14, 10), QColor(0, 255, 255)},
                                               {QPointF(10, 14), QColor(0, 128, 0)}};
    for (const auto& [centre, colour] : dots) {
        painter.setBrush(colour);
        painter.drawEllipse(centre, radius, radius);
    }
    if (withMark)
        paintMark(painter);
    painter.end();
    return QIcon(pixmap);
}
