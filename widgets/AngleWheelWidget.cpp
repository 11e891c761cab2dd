/*
 * Keeps an angle within [0, 360) and draws it as a needle with its value as text. Press, move and
 * release all turn the pointer position into an angle through setAngleFromPoint, which reports it
 * with dragging true until the release reports false. Setting the angle from code repaints but
 * emits nothing, so a listener can write a value back without starting a loop.
 */
#include "widgets/AngleWheelWidget.h"

#include "widgets/DialFace.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

// fmod keeps the sign of its input, hence the correction: 725 gives 5, while -90 stays -90 and
// becomes 270.
double wrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    // fmod of a tiny negative number plus 360 can round to 360 itself.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

AngleWheelWidget::AngleWheelWidget(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(74, 74);
    setCursor(Qt::PointingHandCursor);
}

void AngleWheelWidget::setAngle(double degrees) {
    m_angle = wrapDegrees(degrees);
    update();
}

void AngleWheelWidget::setDefaultAngle(double degrees) {
    m_defaultAngle = wrapDegrees(degrees);
}

QString AngleWheelWidget::angleText() const {
    return QString::number(std::lround(m_angle)) + QChar(0x00B0);
}

void AngleWheelWidget::setAngleFromPoint(const QPointF& point, bool dragging) {
    const QPoint d = point.toPoint() - rect().center();
    // The centre has no direction, so the angle stays and nothing is emitted.
    if (d.isNull())
        return;
    // Widget y grows downwards, so atan2 gives 90 for a point straight below the centre without a
    // sign change.
    m_angle = wrapDegrees(std::atan2(double(d.y()), double(d.x())) * 180.0 / std::numbers::pi);
    update();
    emit angleChanged(m_angle, dragging);
}

void AngleWheelWidget::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    setAngleFromPoint(event->position(), true);
    event->accept();
}

void AngleWheelWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled() || !event->buttons().testFlag(Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setAngleFromPoint(event->position(), true);
    event->accept();
}

void AngleWheelWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release that ends a press taken by this dial sets the angle.
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    setAngleFromPoint(event->position(), false);
    event->accept();
}

void AngleWheelWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt still sends a release after the double-click. With the flag cleared, that release can't
    // turn the needle from the default back to the pointer.
    m_dragging = false;
    m_angle = wrapDegrees(m_defaultAngle);
    update();
    emit angleChanged(m_angle, false);
    event->accept();
}

void AngleWheelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(6, 6, -6, -6);
    const DialFace colours = dialFace(*this);
    painter.setPen(QPen(colours.rim, 2.0));
    painter.setBrush(colours.face);
    painter.drawEllipse(circle);

    const QPointF centre = circle.center();
    const double radians = m_angle * std::numbers::pi / 180.0;
    // The 74-pixel widget less 6 on each side leaves a circle of 62, so the needle is 21.7 long
    // and stays inside the rim.
    const QPointF tip =
        centre + QPointF(std::cos(radians), std::sin(radians)) * 0.35 * circle.width();
    const QColor needle = isEnabled() ? QColor(255, 105, 180) : palette().color(QPalette::Mid);
    painter.setPen(QPen(needle, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, tip);

    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? palette().color(QPalette::Highlight)
                                 : palette().color(QPalette::Mid));
    painter.drawEllipse(centre, 3.0, 3.0);

    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter, angleText());
}
