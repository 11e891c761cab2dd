/*
 * Each icon function hands a painting lambda to paintedIcon, which runs it on a fresh transparent
 * pixmap; the shared pen and arrow head keep the icons alike.
 */
#include "widgets/PanelIcons.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

const QColor Ink(215, 215, 215);

template <typename Paint> QIcon paintedIcon(Paint paint) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

QPen inkPen(double width, Qt::PenJoinStyle join) {
    QPen pen(Ink, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(join);
    return pen;
}

} // namespace

void drawArrowHead(QPainter& painter, QPointF from, QPointF to, const QColor& color) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.translate(to);
    // Screen y grows downward, so the minus gives the usual counterclockwise angle. The head is
    // drawn pointing up: an arrow to the right has angle 0 and is turned 90 degrees clockwise, one
    // going up has 90 and is not turned.
    const double angle =
        std::atan2(-(to.y() - from.y()), to.x() - from.x()) * 180.0 / std::numbers::pi;
    painter.rotate(90.0 - angle);
    painter.drawPolygon(QPolygonF({QPointF(0, -3.6), QPointF(2.6, 2.2), QPointF(-2.6, 2.2)}));
    painter.restore();
}

QIcon makeFloatDockIcon(bool docked) {
    return paintedIcon([docked](QPainter& painter) {
        painter.setPen(inkPen(1.4, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(2.5, 7, 7, 6.5), 1.4, 1.4);
        const QPointF box(9.3, 7.3);
        const QPointF corner(13.5, 2.2);
        const QPointF from = docked ? box : corner;
        const QPointF to = docked ? corner : box;
        painter.drawLine(from, to);
        drawArrowHead(painter, from, to, Ink);
    });
}

QIcon makeMenuIcon() {
    return paintedIcon([](QPainter& painter) {
        painter.setPen(inkPen(1.6, Qt::BevelJoin));
        for (const double y : {4.0, 8.0, 12.0})
            painter.drawLine(QPointF(2.5, y), QPointF(13.5, y));
    });
}

QIcon makeRefreshIcon() {
    return paintedIcon([](QPainter& painter) {
        painter.setPen(inkPen(1.6, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counterclockwise: from 25 degrees over 290 to
        // 315, which leaves a gap of 70.
        painter.drawArc(QRectF(2.5, 2.5, 11, 11), 400, 4640);
        const auto onCircle = [](double degrees) {
            const double a = degrees * std::numbers::pi / 180.0;
            return QPointF(8 + 5.5 * std::cos(a), 8 - 5.5 * std::sin(a));
        };
        // Going from 33 to 25 degrees is clockwise, and 25 is where the arc starts.
        drawArrowHead(painter, onCircle(33), onCircle(25), Ink);
    });
}
