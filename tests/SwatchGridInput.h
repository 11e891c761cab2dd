#pragma once

#include "color/PalettePanelWidget.h"
#include "color/SwatchGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>

// A user's input on a swatch of a grid, at the swatch's place. The grid is
// scrolled to the swatch first, as a user scrolls before clicking.
inline QPoint swatchPlace(SwatchGrid* grid, int index) {
    const QRect r = grid->swatchRect(index);
    QWidget* viewport = grid->parentWidget();
    if (auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr)
        area->ensureVisible(r.center().x(), r.center().y(), r.width(), r.height());
    return r.center();
}

inline void clickSwatch(SwatchGrid* grid, int index) {
    QTest::mouseClick(grid, Qt::LeftButton, {}, swatchPlace(grid, index));
}

// As a window system delivers one: press, release, double-click, release.
inline void doubleClickSwatch(SwatchGrid* grid, int index) {
    const QPoint at = swatchPlace(grid, index);
    QTest::mouseClick(grid, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(grid->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &twice);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, at);
}

// The right click's menu request; a MenuAnswer answers the menu it opens.
inline void rightClickSwatch(SwatchGrid* grid, int index) {
    const QPoint at = swatchPlace(grid, index);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &event);
}

// The tooltip the pointer resting on the swatch shows.
inline QString swatchToolTip(SwatchGrid* grid, int index) {
    const QPoint at = swatchPlace(grid, index);
    QHelpEvent event(QEvent::ToolTip, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A swatch payload dragged over a swatch and dropped there (a real drag runs
// a platform loop that tests cannot drive). Whether the drop was taken.
inline bool dropSwatchPayload(SwatchGrid* grid, int index, const QByteArray& payload) {
    QMimeData data;
    data.setData(PalettePanelWidget::swatchDragMimeType(), payload);
    const QPoint at = swatchPlace(grid, index);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &drop);
    return drop.isAccepted();
}
