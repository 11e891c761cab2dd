/*
 * Paints a row of text segments as one rounded button and tracks which of them is current. A mouse
 * press or key press notes a target segment in m_pressed, and the click that the base class makes
 * of it ends in nextCheckState, which selects that target. The Left and Right keys skip this path
 * and call setCurrentIndex, where the index is clamped and the change is announced. Painting and
 * hit testing both take their geometry from segmentRect, so they agree on the edges.
 */
#include "panels/SegmentedToggle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numeric>

namespace {
constexpr int minSegments = 2;
constexpr int maxSegments = 7;
constexpr int textPadding = 12;
} // namespace

SegmentedToggle::SegmentedToggle(QWidget* parent)
    : QAbstractButton(parent), m_texts(minSegments) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedToggle::setSegmentCount(int count) {
    m_texts.resize(std::clamp(count, minSegments, maxSegments));
    // The list already has its new length here, so the clamp in setCurrentIndex works against the
    // new count.
    if (m_current >= segmentCount())
        setCurrentIndex(segmentCount() - 1);
    updateGeometry();
    update();
}

void SegmentedToggle::setSegmentText(int index, const QString& text) {
    if (index < 0 || index >= segmentCount())
        return;
    m_texts[index] = text;
    updateGeometry();
    update();
}

void SegmentedToggle::setEqualSegmentWidths(bool equal) {
    m_equalWidths = equal;
    updateGeometry();
    update();
}

void SegmentedToggle::setCurrentIndex(int index) {
    index = std::clamp(index, 0, segmentCount() - 1);
    if (index == m_current)
        return;
    // Stored before setChecked and the signal, so a slot of either one reads the new index.
    m_current = index;
    if (segmentCount() == 2)
        setChecked(index == 1);
    update();
    emit currentIndexChanged(index);
}

int SegmentedToggle::naturalWidth(int index) const {
    return fontMetrics().horizontalAdvance(m_texts.value(index)) + 2 * textPadding;
}

QSize SegmentedToggle::sizeHint() const {
    int width = 0;
    int widest = 0;
    for (int i = 0; i < segmentCount(); ++i) {
        width += naturalWidth(i);
        widest = std::max(widest, naturalWidth(i));
    }
    // With natural widths of 40 and 60 the hint is 100 wide, or 120 when the segments are equal.
    if (m_equalWidths)
        width = widest * segmentCount();
    return {width, fontMetrics().height() + 12};
}

QRect SegmentedToggle::segmentRect(int index) const {
    // Segments share the widget's width in proportion to their natural widths
    // (equally when asked), so a fixed width never cuts the last one off.
    std::vector<int> weights(segmentCount());
    for (int i = 0; i < segmentCount(); ++i)
        weights[i] = m_equalWidths ? 1 : naturalWidth(i);
    const int total = std::max(1, std::accumulate(weights.begin(), weights.end(), 0));
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += weights[i];
    // Both edges come from running sums, so rounding leaves no gap: three equal segments in 100
    // pixels meet at 33 and 66 and end at 100.
    const int x0 = width() * left / total;
    const int x1 = width() * (left + weights[index]) / total;
    return {x0, 0, x1 - x0, height()};
}

int SegmentedToggle::segmentAt(const QPoint& point) const {
    for (int i = 0; i < segmentCount(); ++i) {
        if (segmentRect(i).contains(point))
            return i;
    }
    return -1;
}

void SegmentedToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = outer.height() / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(outer, radius, radius);

    painter.fillPath(shape, m_inactiveBackground);
    painter.setClipPath(shape);
    painter.fillRect(segmentRect(m_current), m_activeBackground);
    painter.setPen(QPen(m_dividerColor, 1.0));
    for (int i = 1; i < segmentCount(); ++i) {
        // The edges of the current segment get no divider because its fill already marks them, so
        // two segments show none.
        if (i != m_current && i - 1 != m_current) {
            const qreal x = segmentRect(i).left() + 0.5;
            painter.drawLine(QPointF(x, 4), QPointF(x, height() - 4));
        }
    }
    painter.setClipping(false);
    for (int i = 0; i < segmentCount(); ++i) {
        painter.setPen(i == m_current ? m_activeText : m_inactiveText);
        painter.drawText(segmentRect(i), Qt::AlignCenter, m_texts[i]);
    }
    painter.setPen(QPen(hasFocus() ? m_focusBorder : m_borderColor, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void SegmentedToggle::mousePressEvent(QMouseEvent* event) {
    m_pressed = segmentAt(event->position().toPoint());
    QAbstractButton::mousePressEvent(event);
}

void SegmentedToggle::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(m_current - 1);
        return;
    // Clamping makes the arrows stop at the ends, while the step below wraps: from index 2 of 3 it
    // goes to 0.
    case Qt::Key_Right:
        setCurrentIndex(m_current + 1);
        return;
    default:
        // Space (a keyboard click) steps to the next segment.
        m_pressed = (m_current + 1) % segmentCount();
        QAbstractButton::keyPressEvent(event);
    }
}

void SegmentedToggle::nextCheckState() {
    // Without a noted target, as after a press outside the segments, the selection stays.
    if (m_pressed >= 0)
        setCurrentIndex(m_pressed);
    m_pressed = -1;
}
