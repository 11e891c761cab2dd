#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QKeySequenceEdit;

// The shortcut column of the Settings table: each row paints its keys and a
// round "clear" mark; only the row being edited gets a key editor. An editor
// widget per row cost most of the page's first show.
class ShortcutKeyDelegate : public QStyledItemDelegate {
public:
    struct Hooks {
        // Makes the editor of a row, wired to its command.
        std::function<QKeySequenceEdit*(QWidget* parent, const QModelIndex& index)> makeEditor;
        // The clear mark of a row was clicked.
        std::function<void(const QModelIndex& index)> clear;
        // A click elsewhere on the row's cell.
        std::function<void(const QModelIndex& index)> edit;
    };
    ShortcutKeyDelegate(Hooks hooks, QObject* parent);

    // Where the clear mark of a cell is.
    static QRect clearRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    Hooks m_hooks;
};
