/*
 * Edits an x/y pair through a pad and two number fields. Mouse input on the pad, edits in the
 * fields and the value and range setters all meet in applyValue, which clamps, stores, refreshes
 * the display and emits valueChanged if asked to. The pad is a plain child QWidget: this class's
 * event filter handles its mouse events and paints it. Pointer input and painting share padArea,
 * so the knob is drawn where the pointer put it.
 */
#include "widgets/XYPadWidget.h"

#include "widgets/DialFace.h"
#include "widgets/NumericLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Differences below this count as no change, so rounding noise in the doubles neither repaints nor
// reports.
constexpr double sameValue = 1e-9;

NumericLineEdit* axisField(QWidget* parent) {
    auto* field = new NumericLineEdit(parent);
    field->useDecimalValidator();
    field->setDecimals(2);
    field->setDragStep(0.01);
    field->setFixedWidth(48);
    field->tabNavigation = true;
    return field;
}

} // namespace

XYPadWidget::XYPadWidget(QWidget* parent)
    : QWidget(parent)
    , m_pad(new QWidget(this))
    , m_xField(axisField(this))
    , m_yField(axisField(this)) {
    m_pad->setCursor(Qt::PointingHandCursor);
    m_pad->setFocusPolicy(Qt::NoFocus);
    m_pad->setFixedSize(m_padSize);
    // Without the filter the pad would neither draw its face nor react to the mouse.
    m_pad->installEventFilter(this);
    m_xRow = makeFieldRow(tr("X:"), m_xField);
    m_yRow = makeFieldRow(tr("Y:"), m_yField);
    m_xField->setRange(m_xMin, m_xMax);
    m_yField->setRange(m_yMin, m_yMax);
    m_xField->setValue(m_x);
    m_yField->setValue(m_y);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_pad, 0, Qt::AlignVCenter);
    auto* fields = new QVBoxLayout();
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(2);
    fields->addStretch();
    fields->addWidget(m_xRow);
    fields->addWidget(m_yRow);
    fields->addStretch();
    layout->addLayout(fields);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleDescription(tr("Two-axis position pad."));

    // A field's edit is applied with updateFields off, so the text being typed is not rewritten
    // under the cursor. The other axis keeps its stored value.
    connect(m_xField, &NumericLineEdit::valueChanged, this, [this](double value, bool dragging) {
        if (!m_updatingFields)
            applyValue(value, m_y, dragging, true, false);
    });
    connect(m_yField, &NumericLineEdit::valueChanged, this, [this](double value, bool dragging) {
        if (!m_updatingFields)
            applyValue(m_x, value, dragging, true, false);
    });
}

// The field was created as a child of the whole widget; here the row becomes its parent and so its
// owner.
QWidget* XYPadWidget::makeFieldRow(const QString& label, NumericLineEdit* field) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(label, row), 0, Qt::AlignRight | Qt::AlignVCenter);
    field->setParent(row);
    layout->addWidget(field);
    return row;
}

void XYPadWidget::setXRange(double a, double b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (std::abs(lo - m_xMin) < sameValue && std::abs(hi - m_xMax) < sameValue)
        return;
    m_xMin = lo;
    m_xMax = hi;
    m_xField->setRange(lo, hi);
    m_yField->setRange(m_yMin, m_yMax);
    // Pulls the old value into the new bounds: 0.8 becomes 0.5 when the range shrinks to
    // -0.5..0.5, and no signal is sent.
    applyValue(m_x, m_y, false, false, true);
}

void XYPadWidget::setYRange(double a, double b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (std::abs(lo - m_yMin) < sameValue && std::abs(hi - m_yMax) < sameValue)
        return;
    m_yMin = lo;
    m_yMax = hi;
    m_xField->setRange(m_xMin, m_xMax);
    m_yField->setRange(lo, hi);
    applyValue(m_x, m_y, false, false, true);
}

void XYPadWidget::setValue(double x, double y) {
    applyValue(x, y, false, false, true);
}

// Clamps to the ranges in force now, so set those first: a default of 5 given while the range is
// -1..1 is stored as 1 and stays 1 when the range is widened later.
void XYPadWidget::setDefaultValue(double x, double y) {
    m_defaultX = std::clamp(x, m_xMin, m_xMax);
    m_defaultY = std::clamp(y, m_yMin, m_yMax);
}

// The round shape limits pointer input only. A value from setValue or a field may still lie in a
// corner outside the circle.
void XYPadWidget::setCircular(bool circular) {
    if (circular == m_circular)
        return;
    m_circular = circular;
    m_pad->update();
}

void XYPadWidget::setPadSize(const QSize& size) {
    const QSize bounded(std::max(size.width(), 16), std::max(size.height(), 16));
    if (bounded == m_padSize)
        return;
    m_padSize = bounded;
    m_pad->setFixedSize(bounded);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tells the parent's layout that sizeHint has changed.
    updateGeometry();
    m_pad->update();
}

// The 4 and the 2 repeat the layout spacings set in the constructor and have to change with them.
QSize XYPadWidget::sizeHint() const {
    const QSize xRow = m_xRow->sizeHint();
    const QSize yRow = m_yRow->sizeHint();
    return {m_padSize.width() + std::max(xRow.width(), yRow.width()) + 4,
            std::max(m_padSize.height(), xRow.height() + yRow.height() + 2)};
}

// The one place that writes m_x and m_y. notify is off for the setters, so only user input is
// reported; updateFields is off when a field is itself the source.
void XYPadWidget::applyValue(double x, double y, bool dragging, bool notify, bool updateFields) {
    x = std::clamp(x, m_xMin, m_xMax);
    y = std::clamp(y, m_yMin, m_yMax);
    const bool changed = std::abs(x - m_x) >= sameValue || std::abs(y - m_y) >= sameValue;
    m_x = x;
    m_y = y;
    if (changed) {
        if (updateFields) {
            // While the flag is up, the handlers connected to the fields ignore their signals, so
            // this write-back is not taken for a new edit.
            m_updatingFields = true;
            m_xField->setValue(x);
            m_yField->setValue(y);
            m_updatingFields = false;
        }
        m_pad->update();
    }
    // A release always reports the final value.
    if (notify && (changed || !dragging))
        emit valueChanged(m_x, m_y, dragging);
}

// The inset leaves room for the rim, whose pen is 2 wide: a 50 by 50 pad gives an area from 2.5 to
// 47.5 on each axis.
QRectF XYPadWidget::padArea() const {
    return QRectF(m_pad->rect()).adjusted(2.5, 2.5, -2.5, -2.5);
}

// Maps a point in pad coordinates to fractions of the area, u from the left and v from the top,
// then to the ranges. v is subtracted from the maximum because widget y grows downwards. With
// ranges of -1..1, the top right corner gives u = 1 and v = 0, so x = 1 and y = 1.
void XYPadWidget::setValueFromPoint(const QPointF& point, bool dragging) {
    const QRectF r = padArea();
    if (r.width() <= 0.0 || r.height() <= 0.0)
        return;
    double u = (point.x() - r.left()) / r.width();
    double v = (point.y() - r.top()) / r.height();
    if (m_circular) {
        const double dx = 2.0 * (u - 0.5);
        const double dy = 2.0 * (v - 0.5);
        const double m = std::hypot(dx, dy);
        // A point outside the circle is moved along its radius to the edge: that same corner has m
        // = 1.414 and ends at about x = 0.707, y = 0.707.
        if (m > 1.0) {
            u = dx / m * 0.5 + 0.5;
            v = dy / m * 0.5 + 0.5;
        }
    }
    u = std::clamp(u, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    applyValue(m_xMin + (m_xMax - m_xMin) * u, m_yMax - (m_yMax - m_yMin) * v, dragging, true,
               true);
}

// Returning true ends the event here; false lets the pad handle it as a plain widget would.
bool XYPadWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pad)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !isEnabled())
            return false;
        m_dragging = true;
        setValueFromPoint(mouse->position(), true);
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !mouse->buttons().testFlag(Qt::LeftButton) || !isEnabled())
            return false;
        setValueFromPoint(mouse->position(), true);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_dragging)
            return false;
        // Cleared first, then the point is applied once more as the final, non-dragging value.
        m_dragging = false;
        setValueFromPoint(mouse->position(), false);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !isEnabled())
            return false;
        // Qt sends another release after a double-click. With m_dragging false that release is
        // passed over, so the pointer position does not replace the default.
        m_dragging = false;
        applyValue(m_defaultX, m_defaultY, false, true, true);
        return true;
    }
    case QEvent::Paint:
        // Returning true after this keeps the pad's own paintEvent from running. paintPad may be
        // called only from here, as a QPainter can open on a widget only during that widget's
        // paint event.
        paintPad();
        return true;
    default:
        return false;
    }
}

void XYPadWidget::paintPad() {
    QPainter painter(m_pad);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = padArea();
    const DialFace colours = dialFace(*this);
    painter.setPen(QPen(colours.rim, 2.0));
    painter.setBrush(colours.face);
    if (m_circular)
        painter.drawEllipse(r);
    else
        painter.drawRoundedRect(r, 4, 4);

    QColor axis = colours.rim;
    axis.setAlpha(isEnabled() ? 110 : 60);
    painter.setPen(QPen(axis, 1.0, Qt::DotLine));
    // The zero line is drawn only if the range contains 0; the strict comparison also avoids
    // dividing by an empty range.
    if (m_xMin <= 0.0 && 0.0 <= m_xMax && m_xMax > m_xMin) {
        const double x = r.left() + r.width() * (0.0 - m_xMin) / (m_xMax - m_xMin);
        painter.drawLine(QPointF(x, r.top() + 2), QPointF(x, r.bottom() - 2));
    }
    if (m_yMin <= 0.0 && 0.0 <= m_yMax && m_yMax > m_yMin) {
        // Measured from the top, where the maximum lies: for a range of -1..3 the line is 3/4 of
        // the way down.
        const double y = r.top() + r.height() * m_yMax / (m_yMax - m_yMin);
        painter.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }

    // An empty range has no position to compute, so the knob sits in the middle of that axis.
    const double tx = m_xMax > m_xMin ? (m_x - m_xMin) / (m_xMax - m_xMin) : 0.5;
    const double ty = m_yMax > m_yMin ? (m_yMax - m_y) / (m_yMax - m_yMin) : 0.5;
    const QPointF knob(r.left() + r.width() * tx, r.top() + r.height() * ty);
    const QColor knobColour = isEnabled() ? m_knobColor : palette().color(QPalette::Mid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColour);
    painter.drawEllipse(knob, 4.0, 4.0);
    if (m_dragging) {
        QColor ring = m_knobColor;
        ring.setAlpha(90);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(knob, 8.0, 8.0);
    }
}
