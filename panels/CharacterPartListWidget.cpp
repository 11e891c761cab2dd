/*
 * Turns mouse presses on a row into one of three things by their x position: an eye toggle, a lock
 * toggle, or a selection that may grow into a drag. A drag runs from press through move to
 * release, with m_pressedRow arming it, m_dragging marking it and m_dropRow placing the line that
 * paintEvent() draws. An eye click reports through itemChanged, a lock click through lockToggled
 * and a finished move through dragReorderFinished. The widget moves only its own rows; the
 * listener has to store the new order.
 */
#include "panels/CharacterPartListWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Width of each click zone: the eye takes x 0 to 21 and the lock 22 to 43. These must cover the
// icons the delegate paints at 4 to 17 and 24 to 37.
constexpr int zoneWidth = 22;

} // namespace

CharacterPartListWidget::CharacterPartListWidget(QWidget* parent)
    : QListWidget(parent) {}

QString CharacterPartListWidget::lockedTip() {
    return tr("Locked — can't be edited or selected on the board.");
}

QString CharacterPartListWidget::activeTip() {
    return tr("The active clip stays visible while you edit it.");
}

// Returns an insertion index from 0 to count(), not a row. For a row 2 that spans y 40 to 59 the
// centre is 49, so y 48 gives 2 and y 49 gives 3. A point that is neither on a row nor above the
// first one means the end.
int CharacterPartListWidget::dropRowAt(QPoint point) const {
    if (count() == 0)
        return 0;
    if (QListWidgetItem* over = itemAt(point)) {
        const QRect rect = visualItemRect(over);
        return row(over) + (point.y() >= rect.center().y() ? 1 : 0);
    }
    if (point.y() < visualItemRect(item(0)).top())
        return 0;
    return count();
}

bool CharacterPartListWidget::event(QEvent* event) {
    // The name editor gets these keys before the application's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && isEditing()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // An accepted override makes Qt deliver the key as an ordinary key press, so no
            // shortcut fires.
            event->accept();
            return true;
        }
    }
    return QListWidget::event(event);
}

void CharacterPartListWidget::mousePressEvent(QMouseEvent* event) {
    // Reset at each press, so only a left press on the name part of a row can start a drag.
    m_pressedRow = -1;
    m_pressPoint = event->position().toPoint();
    QListWidgetItem* pressed = itemAt(m_pressPoint);
    if (event->button() != Qt::LeftButton || !pressed) {
        QListWidget::mousePressEvent(event);
        return;
    }
    const int x = m_pressPoint.x() - visualItemRect(pressed).left();
    if (x < zoneWidth) {
        // Changing the check state emits itemChanged, through which the panel learns of it. The
        // base class is not called, so a click on the eye does not select the row.
        if ((pressed->flags() & Qt::ItemIsUserCheckable) && !pressed->data(ActivePartRole).toBool())
            pressed->setCheckState(pressed->checkState() == Qt::Checked ? Qt::Unchecked
                                                                        : Qt::Checked);
        event->accept();
        return;
    }
    if (x < 2 * zoneWidth) {
        const bool locked = !pressed->data(LockedRole).toBool();
        // setData and setToolTip would each emit itemChanged, which stands for a name or
        // visibility edit. The blocker must be lifted before lockToggled is emitted, or that
        // signal would be lost too.
        QSignalBlocker blocker(this);
        pressed->setData(LockedRole, locked);
        pressed->setToolTip(
            locked ? lockedTip()
                   : (pressed->data(ActivePartRole).toBool() ? activeTip() : QString()));
        blocker.unblock();
        emit lockToggled(pressed->data(PartIndexRole).toInt(), locked);
        event->accept();
        return;
    }
    m_pressedRow = row(pressed);
    QListWidget::mousePressEvent(event);
}

void CharacterPartListWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!m_dragging) {
        if (m_pressedRow < 0 || !(event->buttons() & Qt::LeftButton)) {
            QListWidget::mouseMoveEvent(event);
            return;
        }
        // Small movements are swallowed until the start distance is reached, so a slightly shaky
        // click stays a click and the base class does not begin a selection drag.
        if (isEditing() ||
            (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
            event->accept();
            return;
        }
        m_draggedRow = m_pressedRow;
        m_dragging = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    const int drop = dropRowAt(point);
    // Repaints only when the line moves to another gap, not at each mouse move.
    if (drop != m_dropRow) {
        m_dropRow = drop;
        viewport()->update();
    }
    event->accept();
}

void CharacterPartListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        m_pressedRow = -1;
        QListWidget::mouseReleaseEvent(event);
        return;
    }
    viewport()->unsetCursor();
    m_dropRow = -1;
    m_pressedRow = -1;
    viewport()->update();
    const int source = m_draggedRow >= 0 ? m_draggedRow : currentRow();
    int target = dropRowAt(event->position().toPoint());
    // The drop index was measured with the dragged row still in place, and taking that row out
    // shifts the later ones up. Dragging row 1 to index 3 therefore inserts at 2, while dropping
    // it at 1 or 2 leaves it where it was.
    if (source < target)
        --target;
    // Still dragging: the current-row change below must not switch parts.
    if (source >= 0 && source != target && target >= 0 && target <= count()) {
        // takeItem hands the item over to this function, and insertItem gives it back to the list.
        QListWidgetItem* moved = takeItem(source);
        insertItem(target, moved);
        setCurrentItem(moved);
        // A listener may rebuild the list and delete the item, so moved must not be used after
        // this. m_dragging is cleared only afterwards.
        emit dragReorderFinished();
    }
    m_dragging = false;
    m_draggedRow = -1;
    event->accept();
}

// Abandons the drag with the rows unmoved. With m_pressedRow reset, moving on with the button
// still held does not start another drag.
void CharacterPartListWidget::endDrag() {
    viewport()->unsetCursor();
    m_dropRow = -1;
    m_pressedRow = -1;
    m_draggedRow = -1;
    m_dragging = false;
    viewport()->update();
}

void CharacterPartListWidget::keyPressEvent(QKeyEvent* event) {
    if (m_dragging && event->key() == Qt::Key_Escape) {
        endDrag();
        event->accept();
        return;
    }
    // The keyboard cannot hide the active part either.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && currentItem() &&
        currentItem()->data(ActivePartRole).toBool()) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CharacterPartListWidget::paintEvent(QPaintEvent* event) {
    // The rows are painted first, so the drop line lies on top of them.
    QListWidget::paintEvent(event);
    if (m_dropRow < 0 || count() == 0)
        return;
    // An index of count() has no row of its own, so the line goes to the bottom edge of the last
    // row.
    const int y = m_dropRow < count() ? visualItemRect(item(m_dropRow)).top()
                                      : visualItemRect(item(count() - 1)).bottom();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(123, 44, 191), 2, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(2, y, viewport()->width() - 3, y);
}
