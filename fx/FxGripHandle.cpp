/*
 * Turns mouse events on the grip into one drag at a time. A left press only records its position;
 * a move past the start distance begins the drag, and each further move asks for the target again
 * and refreshes the drop indicator. Release and Escape both finish in endDrag, which restores the
 * idle state before it reports a drop.
 */
#include "fx/FxGripHandle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

FxGripHandle::FxGripHandle(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(14, 20);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QWidget::tr("Drag to reorder"));
    setAutoFillBackground(false);
    setAttribute(Qt::WA_StyledBackground, false);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

FxGripHandle::~FxGripHandle() = default;

bool FxGripHandle::sideBefore(QWidget* target, const QPoint& global) {
    // No target counts as before. In a card 41 pixels high the half is 20, so y = 19 is before and
    // y = 20 is after.
    return !target || target->mapFromGlobal(global).y() < target->height() / 2;
}

void FxGripHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPos = event->globalPosition().toPoint();
    m_pressed = true;
    event->accept();
}

void FxGripHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging) {
        if ((global - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        setFocusPolicy(Qt::StrongFocus);
        // Keeps moves and the release coming here while the pointer is over other widgets.
        grabMouse();
        setCursor(Qt::ClosedHandCursor);
        // Focus lets the Escape key reach keyPressEvent during the drag.
        setFocus(Qt::MouseFocusReason);
    }
    m_target = targetAt ? targetAt(global) : nullptr;
    m_dropBefore = sideBefore(m_target, global);
    if (showDropIndicator)
        showDropIndicator(m_target, m_dropBefore);
    event->accept();
}

void FxGripHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_dragging)
        endDrag(false, event->globalPosition().toPoint());
    m_pressed = false;
    event->accept();
}

void FxGripHandle::keyPressEvent(QKeyEvent* event) {
    if (m_dragging && event->key() == Qt::Key_Escape) {
        endDrag(true, QPoint());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FxGripHandle::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void FxGripHandle::leaveEvent(QEvent* event) {
    // The highlight stays for the length of the drag; endDrag works it out afresh from the
    // pointer.
    if (!m_dragging) {
        m_hovered = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void FxGripHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, m_hovered || m_dragging ? 220 : 150));
    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    for (double x : {cx - 2.5, cx + 2.5})
        for (double y : {cy - 4.6, cy, cy + 4.6})
            painter.drawEllipse(QPointF(x, y), 1.4, 1.4);
}

void FxGripHandle::endDrag(bool cancelled, const QPoint& global) {
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_dragging = false;
    m_hovered = underMouse();
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::OpenHandCursor);
    update();
    // The indicator goes before the drop is reported, since the receiver may rearrange the cards.
    if (clearDropIndicators)
        clearDropIndicators();
    if (!cancelled && dropRequested) {
        // m_target is a QPointer, so a card deleted during the drag reads as null here.
        QWidget* target = m_target;
        bool before = m_dropBefore;
        // The card under the pointer went away during the drag: look again.
        if (!target && targetAt && !global.isNull()) {
            target = targetAt(global);
            if (target)
                before = sideBefore(target, global);
        }
        // The target can still be null here, so the receiver has to check it.
        dropRequested(target, before);
    }
    m_target = nullptr;
}
