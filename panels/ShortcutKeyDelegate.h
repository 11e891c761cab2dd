#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QKeySequenceEdit;

// The shortcut column of the Settings table: each row paints its keys and a
// round "clear" mark (the view takes its clicks); only the row being edited
// gets a key editor. An editor widget per row cost most of the page's first
// show.
class ShortcutKeyDelegate : public QStyledItemDelegate {
public:
    // Makes the editor of a row, wired to its command.
    using EditorMaker = std::function<QKeySequenceEdit*(QWidget* parent, const QModelIndex& index)>;
    ShortcutKeyDelegate(EditorMaker makeEditor, QObject* parent);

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    EditorMaker m_makeEditor;
};
