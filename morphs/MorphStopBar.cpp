/*
 * Draws a value slider over a range and turns mouse gestures into signals. Painting and hit tests
 * share one mapping between values and x positions, so they agree on where things are. A press
 * picks the gesture: it asks for a stop's removal, starts a stop drag, jumps to the rest value or
 * starts a blend; moves continue a drag and the release ends it. The gestures set the value
 * through storeValue(), which emits nothing, so the mouse handlers send valueChanged themselves.
 */
#include "morphs/MorphStopBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QColor Purple(123, 44, 191);
const QColor Knob(168, 106, 221);

// Mouse positions in whole pixels, halves away from zero.
int pixel(double x) {
    return int(std::clamp<double>(std::round(x), INT_MIN, INT_MAX));
}

} // namespace

MorphStopBar::MorphStopBar(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(42);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

MorphStopBar::~MorphStopBar() = default;

// Zero when the range holds it, otherwise the end nearest to zero: a range of 0.2 to 1 rests at
// 0.2.
double MorphStopBar::restValue() const {
    if (m_min > 0.0)
        return m_min;
    if (m_max < 0.0)
        return m_max;
    return 0.0;
}

void MorphStopBar::setRange(double minimum, double maximum) {
    if (minimum >= maximum)
        maximum = minimum + 1.0;
    if (qFuzzyCompare(minimum, m_min) && qFuzzyCompare(maximum, m_max))
        return;
    m_min = minimum;
    m_max = maximum;
    m_currentValue = std::clamp(m_currentValue, m_min, m_max);
    update();
}

// The positions must be in ascending order, since dragStop() takes the neighbours in the list as
// limits. They are kept as given, neither sorted nor clamped.
void MorphStopBar::setStops(const std::vector<double>& positions) {
    if (positions == m_stops)
        return;
    m_stops = positions;
    update();
}

// Differences below 1e-9 count as none and cause no repaint. As nothing is emitted here, an owner
// can call setValue() from its valueChanged handler without a loop.
bool MorphStopBar::storeValue(double value) {
    const double clamped = std::clamp(value, m_min, m_max);
    if (std::abs(clamped - m_currentValue) < 1e-9)
        return false;
    m_currentValue = clamped;
    update();
    return true;
}

void MorphStopBar::setValue(double value) {
    storeValue(value);
}

void MorphStopBar::setAccent(bool accent) {
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

void MorphStopBar::setShowStops(bool show) {
    if (show == m_showStops)
        return;
    m_showStops = show;
    setFixedHeight(show ? 42 : 24);
    updateGeometry();
    update();
}

QSize MorphStopBar::sizeHint() const {
    return {200, m_showStops ? 42 : 24};
}

// ---- Geometry ----------------------------------------------------------------------------------

QRect MorphStopBar::trackRect() const {
    // The track is 16 px high in both layouts: 42 - 4 - 22 and 24 - 4 - 4.
    return rect().adjusted(8, 4, -8, m_showStops ? -22 : -4);
}

// The range starts 7 px inside the track's left edge and ends 8 px inside its right one, which
// leaves room for the knob. In a widget 200 px wide the track starts at 8 and is 184 wide, so 0 to
// 1 covers x 15 to 184 and 0.5 lies at 15 + 0.5 * 169 = 99.5.
double MorphStopBar::valueToX(double value) const {
    const QRect track = trackRect();
    const double t =
        m_max - m_min <= 0 ? 0.0 : (std::clamp(value, m_min, m_max) - m_min) / (m_max - m_min);
    const double span = track.width() < 16 ? 0.0 : track.width() - 15;
    return track.left() + 7 + t * span;
}

// The inverse of valueToX(), with x clamped to the same limits, so a drag past either end gives
// that end's value. The early return keeps the divisor at 1 or more.
double MorphStopBar::xToValue(double x) const {
    const QRect track = trackRect();
    if (track.width() < 16)
        return m_min;
    const double clamped =
        std::clamp(x, double(track.left() + 7), double(track.left() + track.width() - 8));
    return m_min + (clamped - track.left() - 7) / (track.width() - 15) * (m_max - m_min);
}

QPolygonF MorphStopBar::markerPolygon(double position) const {
    const double x = valueToX(position);
    const double bottom = trackRect().bottom();
    return QPolygonF(
        {QPointF(x, bottom + 1), QPointF(x - 6.5, bottom + 9), QPointF(x + 6.5, bottom + 9)});
}

QRectF MorphStopBar::deleteButtonRect(int stopIndex) const {
    return {valueToX(m_stops[std::size_t(stopIndex)]) - 5.5, double(height() - 9), 11, 8};
}

int MorphStopBar::deleteButtonAt(const QPointF& point) const {
    if (!m_showStops)
        return -1;
    // Later stops are drawn over earlier ones, so the search runs backwards to find the one on
    // top.
    for (int i = int(m_stops.size()) - 1; i >= 0; --i)
        if (deleteButtonRect(i).contains(point))
            return i;
    return -1;
}

int MorphStopBar::markerAt(const QPointF& point) const {
    if (!m_showStops)
        return -1;
    for (int i = int(m_stops.size()) - 1; i >= 0; --i)
        if (markerPolygon(m_stops[std::size_t(i)]).containsPoint(point, Qt::OddEvenFill))
            return i;
    return -1;
}

bool MorphStopBar::restMarkerHit(const QPointF& point) const {
    return m_showStops && markerPolygon(restValue()).containsPoint(point, Qt::OddEvenFill);
}

// Compares in whole pixels, so the snap distance of 5 px does not depend on the range. On a tie
// the earlier candidate wins. With a stop shown at 99.5, which rounds to 100, a mouse at 96 is 4
// px away and takes the stop's exact value; at 94 it is 6 px away and the stop does not attract
// it.
double MorphStopBar::snappedValue(int x) const {
    double result = xToValue(x);
    int best = 6;
    std::vector<double> candidates{m_min, m_max, restValue()};
    candidates.insert(candidates.end(), m_stops.begin(), m_stops.end());
    for (const double candidate : candidates) {
        const int d = std::abs(pixel(valueToX(candidate)) - x);
        if (d <= 5 && d < best) {
            best = d;
            result = candidate;
        }
    }
    return result;
}

// ---- Mouse -------------------------------------------------------------------------------------

void MorphStopBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at(pixel(event->position().x()), pixel(event->position().y()));
    // The order of these tests decides overlaps: a stop's marker is drawn over the rest marker, so
    // it is tried first. A press that hits none of them, even in the stop row, starts a blend.
    if (const int remove = deleteButtonAt(at); remove >= 0) {
        emit stopRemoveRequested(remove);
    } else if (const int marker = markerAt(at); marker >= 0) {
        m_draggedStop = marker;
        storeValue(m_stops[std::size_t(marker)]);
        emit valueChanged(m_currentValue, true);
    } else if (restMarkerHit(at)) {
        storeValue(restValue());
        emit valueChanged(m_currentValue, false);
    } else {
        m_blendDragging = true;
        const int x = int(at.x());
        storeValue(event->modifiers() & Qt::AltModifier ? xToValue(x) : snappedValue(x));
        emit valueChanged(m_currentValue, true);
    }
    event->accept();
}

// Keeps the stop between its neighbours and on its side of the rest value. The gap is 0.5 % of the
// range: over 0 to 1 with stops at 0.3 and 0.6, the second can go down to 0.305 and up to 1. Over
// -1 to 1 the gap is 0.01, so a stop at -0.4 gets no further up than -0.01.
void MorphStopBar::dragStop(double x) {
    const int i = m_draggedStop;
    const double gap = (m_max - m_min) * 0.005;
    const double position = m_stops[std::size_t(i)];
    double lower = i > 0 ? m_stops[std::size_t(i) - 1] + gap : m_min;
    double upper = i + 1 < int(m_stops.size()) ? m_stops[std::size_t(i) + 1] - gap : m_max;
    // A stop never crosses the rest value.
    const double rest = restValue();
    if (position > rest)
        lower = std::max(lower, rest + gap);
    else if (position < rest)
        upper = std::min(upper, rest - gap);
    // Neighbours closer than two gaps leave no room, and std::clamp needs a lower limit that does
    // not exceed the upper one.
    if (upper < lower)
        upper = lower;
    const double moved = std::clamp(xToValue(x), lower, upper);
    if (std::abs(moved - position) > 1e-9) {
        // The bar's own list changes too, so the marker follows at once and the next move starts
        // from the new position.
        m_stops[std::size_t(i)] = moved;
        emit stopMoveRequested(i, moved);
    }
    storeValue(moved);
    emit valueChanged(m_currentValue, true);
    update();
}

void MorphStopBar::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at(pixel(event->position().x()), pixel(event->position().y()));
    const bool held = event->buttons() & Qt::LeftButton;
    if (m_draggedStop >= 0 && held) {
        dragStop(at.x());
        event->accept();
        return;
    }
    if (m_blendDragging && held) {
        const int x = int(at.x());
        storeValue(event->modifiers() & Qt::AltModifier ? xToValue(x) : snappedValue(x));
        emit valueChanged(m_currentValue, true);
        event->accept();
        return;
    }
    const int hovered = deleteButtonAt(at);
    if (hovered != m_hoveredDelete) {
        m_hoveredDelete = hovered;
        update();
    }
    if (hovered >= 0)
        setToolTip(tr("Delete shape"));
    else if (markerAt(at) >= 0)
        setToolTip(tr("Drag to move this shape"));
    else if (restMarkerHit(at))
        setToolTip(tr("The drawing itself"));
    else
        setToolTip(m_showStops ? tr("Drag to blend — hold Alt for no snapping")
                               : tr("Drag to blend"));
    QWidget::mouseMoveEvent(event);
}

void MorphStopBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag state is cleared before the signals go out, so that isDragging() is already false
    // for their receivers; whether a stop was dragged has to be remembered first.
    const bool stopDrag = m_draggedStop >= 0;
    m_draggedStop = -1;
    m_blendDragging = false;
    event->accept();
    emit valueChanged(m_currentValue, false);
    if (stopDrag)
        emit stopMoveFinished();
}

void MorphStopBar::leaveEvent(QEvent* event) {
    if (m_hoveredDelete >= 0) {
        m_hoveredDelete = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

// ---- Painting ----------------------------------------------------------------------------------

void MorphStopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track = trackRect();
    QPainterPath pill;
    pill.addRoundedRect(QRectF(track), track.height() / 2.0, track.height() / 2.0);
    painter.fillPath(pill, QColor(38, 38, 38));
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);

    const double rest = restValue();
    if (std::abs(valueToX(m_currentValue) - valueToX(rest)) > 0.5) {
        const double low = std::min(m_currentValue, rest);
        const double high = std::max(m_currentValue, rest);
        // At the ends of the range the fill runs to the pill's edge, because valueToX() stops 7 or
        // 8 px short of it and would leave a gap.
        const double left = std::abs(low - m_min) < 1e-4 ? track.left() : valueToX(low);
        const double right =
            std::abs(high - m_max) < 1e-4 ? track.left() + track.width() : valueToX(high);
        painter.save();
        painter.setClipPath(pill);
        painter.fillRect(QRectF(left, track.top(), right - left, track.height()),
                         m_accent ? Purple : QColor(62, 62, 62));
        painter.restore();
    }
    QColor outline(48, 48, 48);
    outline.setAlpha(160);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pill);

    const double centreY = (track.top() + track.bottom()) / 2 + 1;
    if (!m_showStops && !m_stops.empty()) {
        painter.save();
        painter.setClipPath(pill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 200));
        for (const double stop : m_stops)
            painter.drawEllipse(QPointF(valueToX(stop), centreY), 2, 2);
        painter.restore();
    }
    painter.setPen(QPen(QColor(56, 56, 56), 1));
    painter.setBrush(m_accent ? Knob : QColor(118, 118, 118));
    painter.drawEllipse(QPointF(valueToX(m_currentValue), centreY), 6, 6);

    if (!m_showStops)
        return;
    painter.setBrush(QColor(120, 120, 120));
    painter.drawPolygon(markerPolygon(rest));
    for (const double stop : m_stops) {
        const bool current = std::abs(stop - m_currentValue) < 1e-4;
        painter.setPen(current ? QPen(Knob, 2) : QPen(QColor(56, 56, 56), 1));
        painter.setBrush(QColor(200, 200, 200));
        painter.drawPolygon(markerPolygon(stop));
    }
    for (int i = 0; i < int(m_stops.size()); ++i) {
        const QRectF button = deleteButtonRect(i);
        const bool lit =
            i == m_hoveredDelete || std::abs(m_stops[std::size_t(i)] - m_currentValue) < 1e-4;
        painter.setPen(Qt::NoPen);
        painter.setBrush(lit ? QColor(96, 96, 96) : QColor(64, 64, 64));
        painter.drawRoundedRect(button, 2, 2);
        painter.setPen(QPen(QColor(228, 228, 228), 1.2));
        painter.drawLine(QPointF(button.left() + 2, button.center().y()),
                         QPointF(button.right() - 2, button.center().y()));
    }
}
