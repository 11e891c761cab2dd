/*
 * Paints a row of ticks with a marker over the chosen one and turns clicks and drags along it into
 * a choice. The state is a list of item texts and m_current, an index into it; in integer-range
 * mode the number is m_rangeStart + m_current. The setters keep m_current a valid index (0 for an
 * empty list) and emit nothing, while the mouse handlers go through pickAt, which emits on a
 * change. Painting and hit testing share scaleRect, and xForIndex and indexAtX must stay inverses
 * of each other.
 */
#include "widgets/OffsetScaleWidget.h"

#include "widgets/CameraSettingCaption.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

OffsetScaleWidget::OffsetScaleWidget(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(36);
    setMinimumWidth(200);
}

void OffsetScaleWidget::setLabel(const QString& label) {
    if (label == m_label)
        return;
    m_label = label;
    update();
    updateGeometry();
}

// The choice is kept by position, not by text: index 5 becomes 2 when the new list has three
// items. Leaving integer-range mode makes value() return 0 and setValue() do nothing; the tick
// mode stays as it was.
void OffsetScaleWidget::setItems(const QStringList& items) {
    m_items = items;
    m_integerRange = false;
    m_current = m_items.isEmpty() ? 0 : std::clamp(m_current, 0, int(m_items.size()) - 1);
    update();
    updateGeometry();
}

void OffsetScaleWidget::setIntegerRange(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    // Read before m_rangeStart changes. A number outside the new range becomes 0 if the range
    // holds 0, else the lower end: coming from 0, 2..5 gives 2 and -5..-2 gives -5.
    int kept = m_integerRange ? m_rangeStart + m_current : 0;
    if (kept < lo || kept > hi)
        kept = (lo > 0 || hi < 0) ? lo : 0;
    m_items.clear();
    for (int n = lo; n <= hi; ++n)
        m_items.append(n > 0 ? QStringLiteral("+%1").arg(n) : QString::number(n));
    m_integerRange = true;
    m_rangeStart = lo;
    m_current = kept - lo;
    // Every item here is a whole number, so mode 0 would make all ticks major; every m_tickStep-th
    // is used instead.
    if (m_tickMode == 0) {
        m_tickMode = 1;
        if (m_tickStep <= 0)
            m_tickStep = 3;
    }
    update();
    updateGeometry();
}

void OffsetScaleWidget::setValue(int value) {
    if (!m_integerRange)
        return;
    // A value outside the range lands on the nearer end: 9 in -3..3 asks for index 12, is clamped
    // to 6 and reads back as 3.
    setCurrentIndex(value - m_rangeStart);
}

int OffsetScaleWidget::value() const {
    return m_integerRange && !m_items.isEmpty() ? m_rangeStart + m_current : 0;
}

void OffsetScaleWidget::setCurrentIndex(int index) {
    m_current = m_items.isEmpty() ? 0 : std::clamp(index, 0, int(m_items.size()) - 1);
    update();
}

QString OffsetScaleWidget::currentText() const {
    return m_items.value(m_current);
}

void OffsetScaleWidget::setTickMode(int mode, int n) {
    m_tickMode = mode;
    // At least 1, since isMajorTick divides by it.
    m_tickStep = n < 2 ? 1 : n;
    update();
}

int OffsetScaleWidget::labelColumnWidth() const {
    return m_label.isEmpty() ? 0 : cameraSettingLabelWidth(font());
}

// The body stays at least 40 pixels wide even when the label leaves less, so scaleRect, 16
// narrower, keeps 24 and indexAtX never divides by zero.
QRect OffsetScaleWidget::bodyRect() const {
    const int left = labelColumnWidth();
    return {left, 0, std::max(width() - left, 40), height()};
}

// The ticks fill y 9 to 19, with the marker above them and the 12-pixel label row from y 20.
QRectF OffsetScaleWidget::scaleRect() const {
    const QRectF body = QRectF(bodyRect()).adjusted(8, 2, -8, 0);
    return {body.left(), body.top() + 7, body.width(), 10};
}

// The first and last items stand on the ends of the scale: seven items over 240 pixels are 40
// apart. A single item sits in the middle, as there is no spacing to divide by.
double OffsetScaleWidget::xForIndex(int index) const {
    const QRectF s = scaleRect();
    if (m_items.size() < 2)
        return s.center().x();
    return s.left() + s.width() * index / double(m_items.size() - 1);
}

// Rounds to the nearest tick and clamps, so a drag past an end holds the end item. With ticks 40
// apart, 50 pixels in gives 1.25 and so index 1.
int OffsetScaleWidget::indexAtX(double x) const {
    if (m_items.size() < 2)
        return 0;
    const QRectF s = scaleRect();
    const double steps = (m_items.size() - 1) * (x - s.left()) / s.width();
    return std::clamp(int(std::lround(steps)), 0, int(m_items.size()) - 1);
}

bool OffsetScaleWidget::isMajorTick(int index) const {
    if (index < 0 || index >= m_items.size())
        return false;
    // Counted from index 0, not from the number 0: the range -5..5 with step 3 marks -5, -2, 1 and
    // 4.
    if (m_tickMode == 1)
        return index % m_tickStep == 0;
    if (m_tickMode == 2)
        return false;
    // Matches "+1", "-2" and "0" but not "+0.3".
    static const QRegularExpression wholeNumber(QStringLiteral("^[+\\-]?\\d+$"));
    return wholeNumber.match(m_items[index].trimmed()).hasMatch();
}

QSize OffsetScaleWidget::sizeHint() const {
    return {labelColumnWidth() + 280, 38};
}

QSize OffsetScaleWidget::minimumSizeHint() const {
    return {labelColumnWidth() + 200, 36};
}

void OffsetScaleWidget::pickAt(double x) {
    const int index = indexAtX(x);
    if (index != m_current) {
        // Set before the signals, so a slot that calls value() or currentText() reads the new
        // choice.
        m_current = index;
        emit valueChanged(index);
        emit currentIndexChanged(index);
    }
    update();
}

void OffsetScaleWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled() || m_items.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    pickAt(event->position().x());
    event->accept();
}

void OffsetScaleWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || m_items.isEmpty()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    pickAt(event->position().x());
    event->accept();
}

void OffsetScaleWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
}

void OffsetScaleWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

void OffsetScaleWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    if (!m_label.isEmpty())
        paintCameraSettingCaption(painter, *this, m_label,
                                  enabled ? QColor(200, 200, 200) : QColor(90, 90, 90));
    const QRect body = bodyRect();
    painter.setPen(QPen(enabled ? QColor(55, 55, 55) : QColor(40, 40, 40), 1.0));
    painter.setBrush(enabled ? QColor(28, 28, 28) : QColor(22, 22, 22));
    painter.drawRoundedRect(QRectF(body).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (m_items.isEmpty()) {
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(body, Qt::AlignCenter, tr("Disabled"));
        return;
    }
    const QColor accent = enabled ? QColor(232, 160, 32) : QColor(70, 70, 70);
    const QColor dim = enabled ? QColor(90, 90, 90) : QColor(50, 50, 50);
    const QColor labelGrey = enabled ? QColor(170, 170, 170) : QColor(80, 80, 80);
    const QRectF s = scaleRect();
    for (int i = 0; i < m_items.size(); ++i) {
        const bool major = isMajorTick(i);
        const double h = (major ? 0.85 : 0.45) * s.height();
        const double top = s.top() + 1 + (s.height() - h) / 2.0;
        const QColor colour = enabled && i <= m_current ? accent : dim;
        painter.setPen(QPen(colour, major ? 1.6 : 1.2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(xForIndex(i), top), QPointF(xForIndex(i), top + h));
    }
    const double x = xForIndex(m_current);
    painter.setPen(QPen(accent, 1.4));
    painter.drawLine(QPointF(x, s.top()), QPointF(x, s.bottom()));
    QPainterPath marker;
    marker.moveTo(x, s.top() - 1);
    marker.lineTo(x - 4, s.top() - 7);
    marker.lineTo(x + 4, s.top() - 7);
    marker.closeSubpath();
    painter.fillPath(marker, accent);

    QFont labelFont = font();
    labelFont.setPixelSize(10);
    painter.setFont(labelFont);
    const QFontMetricsF metrics(labelFont);
    // The row has the same left and right ends as the scale, so the 4-pixel margin below drops the
    // first and last labels unless one of them is current. The current label is drawn wherever it
    // stands.
    const QRectF row(body.left() + 8, s.bottom() + 1, body.width() - 16, 12);
    for (int i = 0; i < m_items.size(); ++i) {
        const bool current = i == m_current;
        if (!current && !isMajorTick(i))
            continue;
        const double centre = xForIndex(i);
        if (!current && (centre < row.left() + 4 || centre > row.right() - 4))
            continue;
        const QString text = current ? QStringLiteral("( %1 )").arg(m_items[i]) : m_items[i];
        const double advance = metrics.horizontalAdvance(text);
        painter.setPen(current && enabled ? accent : labelGrey);
        painter.drawText(QRectF(centre - advance / 2.0, row.top(), advance, row.height()),
                         Qt::AlignCenter, text);
    }
}
