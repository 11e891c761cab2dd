/*
 * Draws each part row by hand, taking its state from the roles that CharacterPartListWidget
 * defines. textRect() is shared by painting and by the name editor, so the text does not jump when
 * editing starts. The icon positions must agree with the click zones of the list widget, which
 * tests the mouse position on its own.
 */
#include "panels/CharacterPartItemDelegate.h"

#include "panels/CharacterPartListWidget.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

namespace {

constexpr int iconSide = 14;

} // namespace

// For a row from x 0 to 199 the text starts at 46 and is 148 wide, ending at 193 and leaving 6
// pixels free on the right. A row too narrow for that gets width 0, not a negative one.
QRect CharacterPartItemDelegate::textRect(const QRect& row) {
    // 4 + eye 14 + 6 + lock 14 + 8.
    const int left = row.left() + 46;
    return QRect(left, row.top(), std::max(row.right() - row.left() - 51, 0), row.height());
}

void CharacterPartItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The style should paint only the background and selection. Its own check box, icon and text
    // are removed because they are drawn below at fixed places.
    item.features &=
        ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

    const QRect row = option.rect;
    // Centres the icons vertically: in a row 24 high they start 5 pixels below its top.
    const int top = row.top() + (row.height() - iconSide) / 2;
    const QRect eye(row.left() + 4, top, iconSide, iconSide);
    const QRect lock(eye.right() + 1 + 6, top, iconSide, iconSide);
    const bool active = index.data(CharacterPartListWidget::ActivePartRole).toBool();
    const bool shown = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const bool locked = index.data(CharacterPartListWidget::LockedRole).toBool();
    painter->save();
    // The eye of the active part is dimmed because clicking it has no effect.
    painter->setOpacity(active ? 0.4 : 1.0);
    QIcon(shown ? QStringLiteral(":/Resources/onionskin_eye_open.svg")
                : QStringLiteral(":/Resources/onionskin_eye_closed.svg"))
        .paint(painter, eye);
    // Full opacity has to return before the lock and the name are drawn, or they would be dimmed
    // as well.
    painter->setOpacity(1.0);
    QIcon(locked ? QStringLiteral(":/Resources/lock_closed.svg")
                 : QStringLiteral(":/Resources/lock_open.svg"))
        .paint(painter, lock);
    const bool selected = option.state & QStyle::State_Selected;
    style->drawItemText(painter, textRect(row),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, option.palette,
                        option.state & QStyle::State_Enabled,
                        index.data(Qt::DisplayRole).toString(),
                        selected ? QPalette::HighlightedText : QPalette::Text);
    painter->restore();
}

void CharacterPartItemDelegate::updateEditorGeometry(QWidget* editor,
                                                     const QStyleOptionViewItem& option,
                                                     const QModelIndex&) const {
    // Keeps the editor off the eye and the lock, which stay visible while the name is edited.
    editor->setGeometry(textRect(option.rect));
}
