/*
 * Draws one entry of the picker and turns a left release on it into chosen with its type id. The
 * icon and name come from the scene or the figure side of the registry, and hovering swaps the
 * style sheet.
 */
#include "fx/FxPickerRow.h"

#include "fx/FxPickerPopup.h"
#include "fx/FxTypeRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

FxPickerRow::FxPickerRow(int pickerKind, int typeId, QWidget* parent)
    : QWidget(parent)
    , m_typeId(typeId) {
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    // The figure and layer pickers share the figure names and icons.
    const bool scene = pickerKind == FxPickerPopup::Scene;
    const QSize iconSize(56, 28);
    auto* icon = new QLabel(this);
    icon->setFixedSize(iconSize);
    icon->setPixmap(scene ? FxTypeRegistry::sceneFxTypeIcon(typeId, iconSize)
                          : FxTypeRegistry::figureFxTypeIcon(typeId, iconSize));
    // Mouse events pass through the labels to the row, which handles them.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAutoFillBackground(false);
    auto* name = new QLabel(scene ? FxTypeRegistry::sceneFxTypeName(typeId)
                                  : FxTypeRegistry::figureFxTypeName(typeId),
                            this);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->setAutoFillBackground(false);
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(icon, 0);
    layout->addWidget(name, 1);
    setHovered(false);
}

void FxPickerRow::setHovered(bool hovered) {
    setStyleSheet(hovered
                      ? QStringLiteral("FxPickerRow { background: #4a4a4a; border-radius: 4px; }"
                                       "FxPickerRow QLabel { background: transparent; }")
                      : QStringLiteral("FxPickerRow { background: transparent; "
                                       "border-radius: 4px; }"
                                       "FxPickerRow QLabel { background: transparent; }"));
}

void FxPickerRow::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void FxPickerRow::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void FxPickerRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release is delivered here even after the pointer left the pressed row, so the position is
    // checked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit chosen(m_typeId);
    // Runs after the receivers of chosen, so they must not delete the row directly.
    QWidget::mouseReleaseEvent(event);
}
