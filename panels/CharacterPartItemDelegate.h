#pragma once

#include <QStyledItemDelegate>

// Paints a part row as eye, lock and name, and edits the name in place.
class CharacterPartItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Where the name lies in a row.
    static QRect textRect(const QRect& row);
};
