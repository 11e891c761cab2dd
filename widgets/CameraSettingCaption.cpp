/*
 * Measures and paints the bracketed captions of the setting rows. Both steps use boldFont with the
 * same minimum of 9, so the column is measured in the font it is painted in.
 */
#include "widgets/CameraSettingCaption.h"

#include "widgets/FontSizing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

QFont boldFont(const QFont& font, int minimumPointSize) {
    QFont bold = minimumPointSize > 0 ? resizedFont(font, 0, minimumPointSize) : font;
    bold.setWeight(QFont::Bold);
    return bold;
}

int cameraSettingLabelWidth(const QFont& font) {
    // The brackets are part of the measured text. A caption wider than these has to join the list
    // for the column to fit it.
    static const char* const names[] = {
        "[SHUTTER SPEED]", "[WHITE BALANCE]", "[PICTURE STYLE]", "[IMAGE QUALITY]",
        "[LIVE OFFSET]",   "[APERTURE]",      "[EXPOSURE]",      "[ISO]"};
    const QFontMetrics metrics(boldFont(font, 9));
    int widest = 0;
    for (const char* name : names)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1String(name)));
    return widest + 10;
}

void paintCameraSettingCaption(QPainter& painter, const QWidget& widget, const QString& caption,
                               const QColor& color) {
    painter.save();
    painter.setFont(boldFont(widget.font(), 9));
    painter.setPen(color);
    // Takes off the 10 that the width includes, which keeps that gap free to the right of the
    // caption.
    const QRect column(0, 0, cameraSettingLabelWidth(widget.font()) - 10, widget.height());
    painter.drawText(column, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("[%1]").arg(caption));
    painter.restore();
}
