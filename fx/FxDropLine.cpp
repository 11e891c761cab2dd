/*
 * Shows a bar three pixels high at the top or bottom edge of its parent card, and watches the
 * parent's events to stay aligned when the card is resized.
 */
#include "fx/FxDropLine.h"

#include <QEvent>

FxDropLine::FxDropLine(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QWidget subclass needs this attribute to paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color: #4a90e2; border: none;"));
    hide();
    if (parent)
        parent->installEventFilter(this);
}

void FxDropLine::reposition() {
    QWidget* card = parentWidget();
    if (!card)
        return;
    // A card 40 pixels high puts the bottom line at y 37; one under 4 pixels always uses the top.
    const int y = m_before || card->height() < 4 ? 0 : card->height() - 3;
    setGeometry(0, y, card->width(), 3);
}

bool FxDropLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && isVisible() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        reposition();
    return QWidget::eventFilter(watched, event);
}
