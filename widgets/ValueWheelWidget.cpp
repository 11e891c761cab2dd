/*
 * Shows a row of equally wide cells that slides under a fixed marker. The state is the current
 * index plus m_offset, the distance in pixels from the centre of item 0 to the marker; at rest it
 * equals index times itemWidth(). A press records the starting offset, moves shift the strip and
 * choose the item nearest the marker, and the release snaps the offset back onto an item. Painting
 * and hit testing both work from the same offset.
 */
#include "widgets/ValueWheelWidget.h"

#include "widgets/CameraSettingCaption.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int stripHeight = 26;
constexpr int dragThreshold = 3;
// How far past either end the strip may be pulled, in item widths.
constexpr double overPull = 0.35;
} // namespace

ValueWheelWidget::ValueWheelWidget(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    setMinimumHeight(44);
}

void ValueWheelWidget::setItems(const QStringList& items) {
    m_items = items;
    m_current = m_items.isEmpty() ? 0 : std::clamp(m_current, 0, int(m_items.size()) - 1);
    // The cell width depends on the texts, so the offset is recomputed after the items are
    // replaced, even if the index stays the same.
    m_offset = m_items.isEmpty() ? 0.0 : double(m_current) * itemWidth();
    update();
    updateGeometry();
}

void ValueWheelWidget::setCurrentIndex(int index) {
    m_current = m_items.isEmpty() ? 0 : std::clamp(index, 0, int(m_items.size()) - 1);
    m_offset = m_items.isEmpty() ? 0.0 : double(m_current) * itemWidth();
    update();
}

void ValueWheelWidget::setLabel(const QString& label) {
    if (label == m_label)
        return;
    m_label = label;
    update();
    updateGeometry();
}

int ValueWheelWidget::labelColumnWidth() const {
    return m_label.isEmpty() ? 0 : cameraSettingLabelWidth(font());
}

int ValueWheelWidget::itemWidth() const {
    const QFontMetrics metrics(boldFont(font(), 0));
    int widest = 26;
    for (const QString& item : m_items)
        widest = std::max(widest, metrics.horizontalAdvance(item));
    // All cells are as wide as the widest text plus 12, which lets an index and an offset be
    // converted by one multiplication or division.
    return widest + 12;
}

QRect ValueWheelWidget::wheelRect() const {
    const int left = labelColumnWidth();
    // Moved 2 down from the middle to make room for the marker: at a height of 44 the strip starts
    // at 11 and the marker reaches up to 4.
    return {left, (height() - stripHeight) / 2 + 2, std::max(width() - left - 2, 40), stripHeight};
}

int ValueWheelWidget::indexForOffset(double offset) const {
    const int width = itemWidth();
    if (m_items.isEmpty() || width <= 0)
        return 0;
    // Rounds to the nearest item and clamps: with cells of 38, an offset of 60 gives 1.58 and so
    // item 2, while a strip pulled to -13 still gives item 0.
    return std::clamp(int(std::lround(offset / width)), 0, int(m_items.size()) - 1);
}

QSize ValueWheelWidget::sizeHint() const {
    return {cameraSettingLabelWidth(font()) + 260, 44};
}

QSize ValueWheelWidget::minimumSizeHint() const {
    return {cameraSettingLabelWidth(font()) + 120, 44};
}

void ValueWheelWidget::choose(int index) {
    // Repeated calls with the same index stay silent, so move and release handlers can call this
    // freely. The offset is left to the caller, because during a drag it must not snap.
    if (index == m_current)
        return;
    m_current = index;
    emit valueChanged(index);
    emit currentIndexChanged(index);
}

void ValueWheelWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !isEnabled() || m_items.isEmpty() ||
        !wheelRect().contains(point)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragged = false;
    m_pressPoint = point;
    // Moves are measured from this offset and the press point, so rounding does not build up over
    // a drag.
    m_offsetAtPress = m_offset;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void ValueWheelWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int dx = event->position().toPoint().x() - m_pressPoint.x();
    // Movement under 3 pixels still counts as a click. Once the threshold is passed m_dragged
    // stays set, so returning to the press point does not turn the drag back into a click.
    if (!m_dragged && std::abs(dx) < dragThreshold) {
        event->accept();
        return;
    }
    m_dragged = true;
    if (!m_items.isEmpty()) {
        const double width = itemWidth();
        // Pulling left lowers dx and raises the offset, which brings later items under the marker.
        // With cells of 38 the strip can go 13.3 pixels past either end.
        m_offset = std::clamp(m_offsetAtPress - dx, -overPull * width,
                              (m_items.size() - 1) * width + overPull * width);
        choose(indexForOffset(m_offset));
    } else {
        m_offset = 0.0;
    }
    update();
    event->accept();
}

void ValueWheelWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    setCursor(Qt::OpenHandCursor);
    const QPoint point = event->position().toPoint();
    const QRect strip = wheelRect();
    if (!m_dragged && strip.contains(point)) {
        // The pointer's distance from the marker plus the offset is its place on the strip. With
        // the marker at 150, cells of 38 and item 1 current, a click at 190 gives 40 + 38 = 78,
        // which is item 2.
        const int clicked =
            indexForOffset(point.x() - (strip.left() + strip.width() / 2.0) + m_offset);
        m_offset = double(clicked) * itemWidth();
        choose(clicked);
    }
    if (!m_items.isEmpty()) {
        // After a drag this settles on the nearest item; after a click it finds the item just
        // chosen and does nothing.
        choose(indexForOffset(m_offset));
        // Read from m_current after the signals, so that an index set by a connected slot is kept.
        m_offset = double(m_current) * itemWidth();
    } else {
        m_offset = 0.0;
    }
    update();
    event->accept();
}

void ValueWheelWidget::leaveEvent(QEvent* event) {
    // While the button is held the closed hand stays, even when the drag leaves the widget.
    if (!m_pressed)
        setCursor(Qt::OpenHandCursor);
    QWidget::leaveEvent(event);
}

void ValueWheelWidget::wheelEvent(QWheelEvent* event) {
    // The panel scrolls instead.
    event->ignore();
}

void ValueWheelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    if (!m_label.isEmpty()) {
        const QColor caption(200, 200, 200);
        paintCameraSettingCaption(painter, *this, m_label, enabled ? caption : caption.darker(150));
    }
    const QRect strip = wheelRect();
    if (strip.width() < 8)
        return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(strip), 7, 7);
    painter.setPen(QPen(enabled ? QColor(55, 55, 55) : QColor(40, 40, 40), 1.0));
    painter.setBrush(enabled ? QColor(28, 28, 28) : QColor(22, 22, 22));
    painter.drawPath(shape);

    const double centreX = strip.left() + strip.width() / 2.0;
    QPainterPath marker;
    marker.moveTo(centreX, strip.top() + 1);
    marker.lineTo(centreX - 4.55, strip.top() - 7);
    marker.lineTo(centreX + 4.55, strip.top() - 7);
    marker.closeSubpath();
    painter.fillPath(marker, enabled ? QColor(232, 160, 32) : QColor(70, 70, 70));

    // Clipping starts only now: the marker stands above the strip and would be cut off. From here
    // on it trims the items that reach past the rounded ends.
    painter.setClipPath(shape);
    const QColor plainText = enabled ? QColor(180, 180, 180) : QColor(80, 80, 80);
    if (m_items.isEmpty()) {
        painter.setPen(plainText);
        painter.drawText(strip, Qt::AlignCenter, tr("\u2014"));
        return;
    }
    painter.setFont(boldFont(font(), 10));
    const QFontMetricsF metrics(painter.font());
    const double width = itemWidth();
    // The range reaches a full strip width to either side of the marker, more than is visible, so
    // items cut by the edges are painted too. With an offset of 380, a width of 300 and cells of
    // 38 it runs from 1 to 19, while about 6 to 14 show.
    const int first = std::max(0, int(std::floor((m_offset - strip.width()) / width)) - 1);
    const int last =
        std::min(int(m_items.size()) - 1, int(std::ceil((strip.width() + m_offset) / width)) + 1);
    const double centreY = strip.top() + strip.height() / 2.0;
    for (int i = first; i <= last; ++i) {
        // The inverse of the click calculation: the item whose index times width equals the offset
        // lands on the marker.
        const double x = i * width - m_offset + centreX;
        const QRectF cell(x - width / 2.0, strip.top(), width, strip.height());
        const double advance = metrics.horizontalAdvance(m_items[i]);
        if (i == m_current) {
            const QRectF pill(x - (advance + 12) / 2.0, centreY - 9, advance + 12, 18);
            painter.setPen(Qt::NoPen);
            painter.setBrush(enabled ? QColor(42, 28, 14, 230) : QColor(40, 40, 40, 200));
            painter.drawRoundedRect(pill, 8, 8);
            painter.setPen(enabled ? QColor(232, 160, 32) : QColor(90, 90, 90));
        } else {
            painter.setPen(plainText);
        }
        painter.drawText(cell, Qt::AlignCenter, m_items[i]);
        // The last painted item gets no dot, which also keeps i + 1 inside the list.
        if (i < last) {
            const double nextX = (i + 1) * width - m_offset + centreX;
            const double gapLeft = x + advance / 2.0;
            const double gapRight = nextX - metrics.horizontalAdvance(m_items[i + 1]) / 2.0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(70, 70, 70));
            // The dot sits midway between the two texts, not on the cell border: with cells of 60
            // and texts 20 and 40 wide, the gap runs from 10 to 40 and the dot is at 25, not 30.
            painter.drawEllipse(QPointF((gapLeft + gapRight) / 2.0, centreY), 1.5, 1.5);
        }
    }
}
