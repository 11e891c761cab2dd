/*
 * Paints small number badges along the lower edge of a picture, at fixed pixel positions. The
 * count badge depends on whether the picture is a clip; the image group badge is decided
 * separately and can appear beside it.
 */
#include "core/FigureImageBadges.h"

#include "model/Frame.h"
#include "model/ImageGroup.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

void drawFigureImageBadges(QPainter& painter, const Frame& frame,
                           const std::vector<ImageGroup>& imageGroups, int count, bool isClip) {
    painter.save();
    // The fixed coordinates count in untransformed painter units; restore brings the caller's
    // transform back.
    painter.resetTransform();
    painter.setFont(QFont(QStringLiteral("Arial"), 20));
    const QFontMetrics metrics = painter.fontMetrics();
    const QString countText = QString::number(count);
    if (isClip) {
        // The text starts at 34, so a width of text plus 41 leaves 7 pixels after it.
        painter.fillRect(QRect(0, 108, metrics.boundingRect(countText).width() + 41, 32),
                         Qt::darkMagenta);
        painter.setPen(Qt::white);
        painter.drawText(34, 134, countText);
        painter.drawPixmap(QRect(3, 112, 28, 28), QPixmap(QStringLiteral(":/Resources/movie.png")));
    } else if (count > 1) {
        painter.fillRect(QRect(0, 110, 30, 30), Qt::green);
        // A text 16 pixels wide starts at (30 - 16) / 2 - 2 = 5.
        painter.drawText((30 - metrics.horizontalAdvance(countText)) / 2 - 2, 135, countText);
    }
    if (frame.figures.size() == 1 && frame.figures.front().segments.size() == 1) {
        const int groupId = frame.figures.front().segments.front().imageGroupId;
        for (const ImageGroup& group : imageGroups) {
            // A negative id matches no group, and a group with a single image gets no badge.
            if (groupId < 0 || group.groupId != groupId || group.imageIds.size() <= 1)
                continue;
            const QString text = QString::number(group.imageIds.size());
            painter.fillRect(QRect(110, 110, 30, 30), Qt::yellow);
            painter.drawText((30 - metrics.horizontalAdvance(text)) / 2 + 108, 135, text);
        }
    }
    painter.restore();
}
