/*
 * Draws colour swatches in two shapes: a rounded icon with an optional link badge, and a round
 * disc painted straight into a caller's painter. Both put a checkerboard below the paint where
 * transparency should show and the outline above it. The badge and the disc save and restore the
 * painter, so a caller can draw many in a row with its own settings intact. The tool test at the
 * end is a plain lookup that answers false for a tool it does not list.
 */
#include "color/SwatchIcon.h"

#include "color/ColorEditWidgets.h"
#include "model/GradientData.h"
#include "model/ToolId.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

QIcon makeSwatchIcon(QSize size, const GradientData& paint, bool linked) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Leaves room for the outline: a 24 pixel icon gets a shape from 1 to 22, and the one-pixel
    // pen reaches half a pixel beyond it.
    const QRectF shape = QRectF(pixmap.rect()).adjusted(1, 1, -2, -2);
    QPainterPath path;
    path.addRoundedRect(shape, 5, 5);
    painter.fillPath(path, checkerboardBrush());
    painter.fillPath(path, paint.toBrush(shape));
    if (linked)
        drawSwatchLinkBadge(painter, shape);
    QPen outline(QColor(140, 140, 140, 220), 1);
    outline.setCapStyle(Qt::SquareCap);
    outline.setJoinStyle(Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // Painting must end before the icon takes the pixmap, which should not be copied while a
    // painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

void drawSwatchLinkBadge(QPainter& painter, const QRectF& rect) {
    if (rect.width() < 4 || rect.height() < 4)
        return;
    // A 21 by 21 shape gives 12 by 8. A 14 by 14 one gives 8 by 5, and the lower limits make it 10
    // by 5, so on a tiny swatch the badge can be larger than the swatch.
    int w = int(rect.width()) * 3 / 5;
    int h = int(rect.height()) * 2 / 5;
    // Small swatches still get links that read as links.
    if (w < 11)
        w = 10;
    if (h < 6)
        h = 5;
    QRectF badge(0, 0, w, h);
    badge.moveCenter(rect.center());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 100));
    painter.drawRoundedRect(badge.adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
    QPen pen(QColor(208, 208, 208), std::max(1.0, h / 6.0 * 1.5));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Two links that overlap by a third of their length nearly fill the badge: w = 10 gives links
    // of 5.94, an overlap of 1.98 and a total of 9.9.
    const double link = w * 0.0625 * 9.5;
    const double overlap = link / 3;
    const double radius = h / 2.0;
    const double left = badge.center().x() - (2 * link - overlap) / 2;
    const double top = badge.center().y() - h / 2.0;
    painter.drawRoundedRect(QRectF(left, top, link, h), radius, radius);
    painter.drawRoundedRect(QRectF(left + link - overlap, top, link, h), radius, radius);
    painter.restore();
}

void paintSwatchDisc(QPainter& painter, const QRect& r, const GradientData& paint, bool ring) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = paint.firstColor();
    if (c.alpha() < 255) {
        // Built at the first translucent disc, as a QPixmap needs the application object, then
        // shared by later ones.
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
        // Anchors the pattern to the disc; otherwise it would start at the painter's origin and
        // look different in each swatch.
        painter.setBrushOrigin(r.topLeft());
        painter.drawEllipse(r);
    }
    const QRect inner = r.adjusted(1, 1, -2, -2);
    painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(paint.isGradient() ? paint.toBrush(QRectF(inner)) : QBrush(c));
    painter.drawEllipse(inner);
    if (ring) {
        // Under 18 pixels the ring is one pixel wide and falls exactly on the grey outline,
        // covering it. From 18 on it is two wide and set one pixel further in.
        const int w = r.width() < 18 ? 1 : 2;
        painter.setPen(QPen(Qt::white, w));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(r.adjusted(w, w, -(w + 1), -(w + 1)));
    }
    painter.restore();
}

bool toolHasColorSlots(int toolId) {
    switch (toolId) {
    case ToolId::Line:
    case ToolId::Circle:
    case ToolId::Draw:
    case ToolId::Fill:
    case ToolId::Bucket:
    case ToolId::Blob:
    case ToolId::Shape:
    case ToolId::Pencil:
    case ToolId::Pen:
        return true;
    default:
        return false;
    }
}
