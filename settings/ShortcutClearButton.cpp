/*
 * Sets up and paints a small round button. The constructor fixes glyph, font and size; paintEvent
 * draws them with the palette and the button's current state, without calling the base class.
 */
#include "settings/ShortcutClearButton.h"

#include <QCoreApplication>
#include <QPainter>

ShortcutClearButton::ShortcutClearButton(QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("ShortcutClearButton"));
    setText(QString(QChar(0x2715)));
    setToolTip(QCoreApplication::translate("SettingsWindow", "Clear shortcut"));
    setAccessibleName(QCoreApplication::translate("SettingsWindow", "Clear shortcut"));
    // Auto-raise makes QToolButton repaint when the mouse enters or leaves, which the hover fill
    // in paintEvent needs.
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(22, 22);
    QFont bold = font();
    bold.setPixelSize(11);
    bold.setWeight(QFont::Bold);
    setFont(bold);
}

void ShortcutClearButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    painter.setPen(QPen(colours.color(QPalette::Mid), 1));
    if (isDown())
        painter.setBrush(colours.color(QPalette::Midlight));
    else if (underMouse())
        painter.setBrush(colours.color(QPalette::Button));
    else
        painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel outline inside the widget: 22 pixels give a circle
    // from 0.5 to 21.5.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(
        colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
