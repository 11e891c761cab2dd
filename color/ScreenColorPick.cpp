/*
 * Takes a still of one screen when built, paints it over that screen and reads the picked pixel
 * from it. A left press maps the global position into the still and emits picked() only for a
 * valid colour; any press then closes the window.
 */
#include "color/ScreenColorPick.h"
#include "widgets/DeferredIcon.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

ScreenColorPick::ScreenColorPick(QScreen* screen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    if (screen) {
        m_screenRect = screen->geometry();
        m_still = screen->grabWindow(0).toImage();
        setGeometry(m_screenRect);
    }
}

QColor ScreenColorPick::colorAt(const QPoint& global) const {
    if (m_still.isNull() || !m_screenRect.contains(global))
        return QColor();
    // The still may have more pixels than the screen has points.
    const double scale = double(m_still.width()) / std::max(1, m_screenRect.width());
    // A screen 100 points wide with a still of 200 pixels gives a scale of 2, so a point 10 right
    // of the screen's left edge reads pixel column 20.
    const QPoint at = ((global - m_screenRect.topLeft()) * scale);
    return m_still.rect().contains(at) ? m_still.pixelColor(at) : QColor();
}

void ScreenColorPick::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_still);
}

void ScreenColorPick::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QColor color = colorAt(event->globalPosition().toPoint());
        if (color.isValid())
            emit picked(color);
    }
    close();
}

void ScreenColorPick::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

QIcon eyedropperIcon() {
    return deferredIcon(QStringLiteral(":/Resources/colorpicker_eyedropper.svg"));
}
