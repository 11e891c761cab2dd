#pragma once

#include "color/PalettePanelWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>

// A swatch payload dragged onto a button of the panel, as its event filter
// sees it (a real drag runs a platform loop that tests cannot drive).
// Whether the drop was taken.
inline bool dropSwatchPayload(PalettePanelWidget* panel, QToolButton* target,
                              const QByteArray& payload) {
    QMimeData data;
    data.setData(PalettePanelWidget::swatchDragMimeType(), payload);
    QObject* filter = panel;
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    filter->eventFilter(target, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    filter->eventFilter(target, &drop);
    return drop.isAccepted();
}
