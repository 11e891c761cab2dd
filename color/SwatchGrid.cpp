/*
 * Lays swatches out in eight columns, paints them and turns mouse and keyboard input into signals
 * that carry a swatch index. indexAt and swatchRect map points to indices and back with the same
 * margin and swatch size, so painting, hits, tooltips and menus agree. The mark, the drop target,
 * the press and the keyboard cursor are all indices into the current list. setSwatches resets or
 * clamps them, so a mark has to be set after the list.
 */
#include "color/SwatchGrid.h"

#include "color/SwatchIcon.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>

SwatchGrid::SwatchGrid(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PaletteSwatchGrid"));
    setAutoFillBackground(false);
    // As the swatch buttons were: reached by Tab, never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, moves arrive only while a button is held, and the pointer shape would not
    // follow the swatches.
    setMouseTracking(true);
    setAccessibleName(tr("Swatches"));
}

int SwatchGrid::swatchSizeForWidth(int width) {
    // An eighth of the width, kept within 14 to 24: width 160 gives 20, width 240 gives 24 instead
    // of 30. Width 100 gives 14, so the columns need 112 and run past the edge.
    return width <= 0 ? 14 : std::clamp(width / columns, 14, 24);
}

int SwatchGrid::sideMarginFor(int width, int swatchSize) {
    // Width 200 with swatches of 24 leaves 8 pixels, 4 on each side. When the columns are wider
    // than the grid the margin is 0, and the first column stays visible.
    return std::max(0, (width - columns * swatchSize) / 2);
}

void SwatchGrid::setSwatches(const QList<ColorSwatch>& swatches) {
    m_swatches = swatches;
    // These indices pointed into the old list. The keyboard cursor is kept where possible; for an
    // empty list it is 0, which equals count(), so users of the cursor must still check it against
    // count().
    m_marked = -1;
    m_dropTarget = -1;
    m_pressIndex = -1;
    m_cursor = std::clamp(m_cursor, 0, std::max(0, count() - 1));
    updateGeometry();
    setMinimumHeight(sizeHint().height());
    update();
}

void SwatchGrid::setSwatchSize(int size) {
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    setMinimumHeight(sizeHint().height());
    update();
}

void SwatchGrid::setMarkedIndex(int index) {
    if (index == m_marked)
        return;
    // The exchange stores the new index and yields the old one, so both swatches are repainted. An
    // index of -1 passes harmlessly through updateSwatch.
    updateSwatch(std::exchange(m_marked, index));
    updateSwatch(m_marked);
}

void SwatchGrid::setDropTargetIndex(int index) {
    if (index == m_dropTarget)
        return;
    updateSwatch(std::exchange(m_dropTarget, index));
    updateSwatch(m_dropTarget);
}

QSize SwatchGrid::sizeHint() const {
    // Rounds the row count up: 17 swatches give (17 + 7) / 8 = 3 rows, and an empty list gives
    // height 0.
    return {columns * m_size, (count() + columns - 1) / columns * m_size};
}

QSize SwatchGrid::minimumSizeHint() const {
    // Width 0 lets a layout make the grid narrower than its eight columns; the height is still
    // required in full.
    return {0, sizeHint().height()};
}

int SwatchGrid::sideMargin() const {
    return sideMarginFor(width(), m_size);
}

int SwatchGrid::indexAt(const QPoint& pos) const {
    const int x = pos.x() - sideMargin();
    // Negative offsets must go before the division, which rounds toward zero and would count -5 as
    // column 0.
    if (x < 0 || x >= columns * m_size || pos.y() < 0)
        return -1;
    // With size 20 and margin 4, the point (50, 25) gives x = 46, row 1, column 2, so index 10.
    // The empty places after the last swatch give -1.
    const int index = pos.y() / m_size * columns + x / m_size;
    return index < count() ? index : -1;
}

QRect SwatchGrid::swatchRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    return {sideMargin() + index % columns * m_size, index / columns * m_size, m_size, m_size};
}

QPixmap SwatchGrid::swatchPixmap(int index) const {
    if (index < 0 || index >= count())
        return {};
    QPixmap pixmap(m_size, m_size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSwatchDisc(painter, pixmap.rect(), m_swatches[index].paint, false);
    return pixmap;
}

QString SwatchGrid::toolTipFor(const ColorSwatch& swatch) {
    if (!swatch.name.isEmpty())
        return swatch.name;
    // An unnamed swatch shows its first colour with alpha leading: opaque red reads #FFFF0000.
    return swatch.paint.firstColor().name(QColor::HexArgb).toUpper();
}

void SwatchGrid::updateSwatch(int index) {
    // The drop ring reaches two pixels past the swatch.
    if (index >= 0 && index < count())
        update(swatchRect(index).adjusted(-2, -2, 2, 2));
}

void SwatchGrid::paintEvent(QPaintEvent* event) {
    if (m_swatches.isEmpty())
        return;
    QPainter painter(this);
    // Only the rows the event exposes: a scrolled palette paints what shows.
    const QRect exposed = event->rect();
    // With size 20, an exposed strip from y 30 to 75 paints rows 1 to 3; the last row is also
    // limited by the number of swatches.
    const int firstRow = std::max(0, exposed.top() / m_size);
    const int lastRow = std::min((count() - 1) / columns, exposed.bottom() / m_size);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int i = row * columns; i < std::min(count(), (row + 1) * columns); ++i)
            paintSwatchDisc(painter, swatchRect(i), m_swatches[i].paint, i == m_marked);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // The rings come after all the discs, since the drop ring reaches over neighbours that would
    // otherwise paint across it.
    if (m_dropTarget >= 0 && m_dropTarget < count()) {
        painter.setPen(QPen(QColor(0xa8, 0x6a, 0xdd), 2));
        painter.drawEllipse(QRectF(swatchRect(m_dropTarget)).adjusted(-1, -1, 1, 1));
    }
    if (hasFocus() && m_cursor < count()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(QRectF(swatchRect(m_cursor)).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

bool SwatchGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = indexAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the swatch's rectangle makes the tooltip go away once the pointer leaves
            // that swatch.
            QToolTip::showText(help->globalPos(), toolTipFor(m_swatches[index]), this,
                               swatchRect(index));
        }
        return true;
    }
    return QWidget::event(event);
}

void SwatchGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press beside the swatches stores -1, so neither a drag nor a click can follow from it.
    m_pressIndex = indexAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
}

void SwatchGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const Qt::CursorShape shape = indexAt(pos) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    // Tracking also delivers moves with no button down, hence the button test. The exchange below
    // clears the press before the signal goes out, so further moves do not ask for a second drag.
    if (!m_dragsEnabled || m_pressIndex < 0 || !(event->buttons() & Qt::LeftButton) ||
        (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // A drag is no click: the release that ends it chooses nothing.
    emit swatchDragRequested(std::exchange(m_pressIndex, -1));
}

void SwatchGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the signal, so a slot that replaces the swatches meets no press half done.
    const int pressed = std::exchange(m_pressIndex, -1);
    // As a button: the click lands where the press began.
    if (pressed >= 0 && indexAt(event->position().toPoint()) == pressed)
        emit swatchClicked(pressed);
}

// Qt sends press, release, double-click, release, so the swatch is first reported by swatchClicked
// and then by swatchActivated.
void SwatchGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // The release closing the double-click chooses nothing more.
    m_pressIndex = -1;
    const int index = indexAt(event->position().toPoint());
    if (index >= 0)
        emit swatchActivated(index);
}

void SwatchGrid::contextMenuEvent(QContextMenuEvent* event) {
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    // The menu key acts on the cursor's swatch wherever the pointer is; the signal then carries
    // that swatch's centre as the menu position.
    const int index = keyboard && m_cursor < count() ? m_cursor : indexAt(event->pos());
    if (index < 0)
        return event->ignore();
    emit swatchMenuRequested(index, keyboard ? swatchRect(index).center() : event->pos());
}

void SwatchGrid::keyPressEvent(QKeyEvent* event) {
    if (m_swatches.isEmpty())
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
        return moveCursorTo(m_cursor - 1);
    case Qt::Key_Right:
        return moveCursorTo(m_cursor + 1);
    case Qt::Key_Up:
        // Up from index 3 asks for -5, which moveCursorTo refuses, so the cursor stays. Left and
        // Right step through the list and cross row ends: Left from 8 goes to 7.
        return moveCursorTo(m_cursor - columns);
    case Qt::Key_Down:
        return moveCursorTo(m_cursor + columns);
    case Qt::Key_Home:
        return moveCursorTo(0);
    case Qt::Key_End:
        return moveCursorTo(count() - 1);
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_cursor < count())
            emit swatchClicked(m_cursor);
        return;
    default:
        return QWidget::keyPressEvent(event);
    }
}

void SwatchGrid::moveCursorTo(int index) {
    if (index < 0 || index >= count())
        return;
    updateSwatch(std::exchange(m_cursor, index));
    updateSwatch(m_cursor);
    // Inside the panel's scroll area, the cursor stays in view.
    QWidget* viewport = parentWidget();
    // A scroll area's content widget is a child of its viewport, so the area is the grandparent.
    // Elsewhere the cast gives null and nothing scrolls.
    if (auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr) {
        const QRect r = swatchRect(index);
        // The margins of a whole swatch around the centre also bring part of the neighbouring
        // swatches into view.
        area->ensureVisible(r.center().x(), r.center().y(), r.width(), r.height());
    }
}

void SwatchGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    updateSwatch(m_cursor);
}

void SwatchGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    updateSwatch(m_cursor);
}
