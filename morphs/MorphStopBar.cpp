#include "morphs/MorphStopBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

MorphStopBar::MorphStopBar(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(42);
    setCursor(Qt::PointingHandCursor);
}

void MorphStopBar::setRange(double minimum, double maximum) {
    m_min = minimum;
    m_max = maximum > minimum ? maximum : minimum + 1.0;
    m_value = std::clamp(m_value, m_min, m_max);
    update();
}

void MorphStopBar::setStops(const std::vector<double>& positions) {
    if (positions == m_stops)
        return;
    m_stops = positions;
    update();
}

void MorphStopBar::setValue(double value) {
    const double clamped = std::clamp(value, m_min, m_max);
    if (std::abs(clamped - m_value) <= 1e-9)
        return;
    m_value = clamped;
    update();
}

void MorphStopBar::setSliderShown(bool shown) {
    m_sliderShown = shown;
    setFixedHeight(shown ? 42 : 24);
    update();
}

void MorphStopBar::setInlineStyle(bool inlineStyle) {
    m_inlineStyle = inlineStyle;
    update();
}

QSize MorphStopBar::sizeHint() const {
    return {160, height()};
}

QRectF MorphStopBar::track() const {
    const double y = m_sliderShown ? height() - 14.0 : height() / 2.0;
    return {8.0, y - 3.0, std::max(1.0, width() - 16.0), 6.0};
}

double MorphStopBar::xForValue(double value) const {
    const QRectF bar = track();
    return bar.left() + (value - m_min) / (m_max - m_min) * bar.width();
}

double MorphStopBar::valueForX(double x) const {
    const QRectF bar = track();
    return std::clamp(m_min + (x - bar.left()) / bar.width() * (m_max - m_min), m_min, m_max);
}

void MorphStopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = track();
    const QColor trackColor = m_inlineStyle ? QColor(70, 70, 76) : QColor(58, 58, 64);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(bar, 3, 3);
    // The part from the channel's rest (0, or the minimum) to the value.
    const double rest = std::clamp(0.0, m_min, m_max);
    QRectF filled(QPointF(std::min(xForValue(rest), xForValue(m_value)), bar.top()),
                  QPointF(std::max(xForValue(rest), xForValue(m_value)), bar.bottom()));
    painter.setBrush(QColor(90, 150, 230));
    painter.drawRoundedRect(filled, 3, 3);
    painter.setBrush(QColor(235, 200, 90));
    for (const double stop : m_stops) {
        if (stop < m_min || stop > m_max)
            continue;
        const double x = xForValue(stop);
        QPainterPath diamond;
        diamond.moveTo(x, bar.top() - 4);
        diamond.lineTo(x + 4, bar.center().y());
        diamond.lineTo(x, bar.bottom() + 4);
        diamond.lineTo(x - 4, bar.center().y());
        diamond.closeSubpath();
        painter.drawPath(diamond);
    }
    painter.setBrush(QColor(240, 240, 240));
    painter.setPen(QPen(QColor(30, 30, 30), 1));
    painter.drawEllipse(QPointF(xForValue(m_value), bar.center().y()), 6, 6);
}

void MorphStopBar::dragTo(double x, bool dragging) {
    m_value = valueForX(x);
    update();
    emit valueChanged(m_value, dragging);
}

void MorphStopBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    dragTo(event->position().x(), true);
}

void MorphStopBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        dragTo(event->position().x(), true);
}

void MorphStopBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    dragTo(event->position().x(), false);
}
