/*
 * Draws a table cell that holds a key text and a round clear mark, and puts an editor over the key
 * text while a row is edited. Painting, editor placement and the tooltip test derive their areas
 * from clearRect, so the drawn mark, the editor's right edge and the hover area agree. The editor
 * comes from the callback given to the constructor. The two data-transfer overrides do nothing, so
 * no key passes between editor and model here.
 */
#include "panels/ShortcutKeyDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeySequenceEdit>
#include <QPainter>
#include <QToolTip>

namespace {

// The margins the row's editor and clear mark keep inside the cell.
const QMargins cellMargins(4, 2, 6, 2);
constexpr int clearSide = 22;
constexpr int clearGap = 6;

} // namespace

ShortcutKeyDelegate::ShortcutKeyDelegate(EditorMaker makeEditor, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_makeEditor(std::move(makeEditor)) {}

// QRect::right() is the last column inside the rectangle, hence the + 1. A 200 by 30 cell at the
// origin has inner columns 4 to 193 and rows 2 to 27, so the mark covers columns 172 to 193 and
// rows 4 to 25.
QRect ShortcutKeyDelegate::clearRect(const QRect& cell) {
    const QRect inner = cell.marginsRemoved(cellMargins);
    return QRect(inner.right() - clearSide + 1, inner.center().y() - clearSide / 2 + 1, clearSide,
                 clearSide);
}

void ShortcutKeyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem keys = option;
    initStyleOption(&keys, index);
    keys.rect = option.rect.marginsRemoved(cellMargins);
    // The text stops before the mark: with the mark at column 172 the last text column is 166.
    // updateEditorGeometry uses the same sum, so the editor covers exactly the painted text area.
    keys.rect.setRight(clearRect(option.rect).left() - clearGap);
    // Only the local copy of the option gets the placeholder; the model's text stays empty.
    if (keys.text.isEmpty()) {
        // As the key editor shows a command without keys.
        keys.text = QCoreApplication::translate("QKeySequenceEdit", "Press shortcut");
        keys.palette.setColor(QPalette::Text, keys.palette.color(QPalette::PlaceholderText));
    }
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())
        ->drawControl(QStyle::CE_ItemViewItem, &keys, painter, view);

    const QRect mark = clearRect(option.rect);
    const bool hovered = (option.state & QStyle::State_MouseOver) && option.widget &&
                         mark.contains(option.widget->mapFromGlobal(QCursor::pos()));
    // The view hands the same painter on to other cells, so the pen, brush, font and render hint
    // set below must not outlast this call.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = option.palette;
    painter->setPen(QPen(colours.color(QPalette::Mid), 1));
    painter->setBrush(hovered ? QBrush(colours.color(QPalette::Button)) : QBrush(Qt::NoBrush));
    // Half a pixel inward puts the one-pixel outline on pixel centres, so it stays inside the
    // mark.
    painter->drawEllipse(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont bold = option.font;
    bold.setPixelSize(11);
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    painter->setPen(colours.color(QPalette::Active, QPalette::ButtonText));
    painter->drawText(mark, Qt::AlignCenter, QString(QChar(0x2715)));
    painter->restore();
}

QWidget* ShortcutKeyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    // The callback must not be empty, as calling an empty std::function throws.
    return m_makeEditor(parent, index);
}

void ShortcutKeyDelegate::setEditorData(QWidget*, const QModelIndex&) const {
    // The editor is made showing its command's key and applies edits at once.
}

void ShortcutKeyDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void ShortcutKeyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
    QRect area = option.rect.marginsRemoved(cellMargins);
    area.setRight(clearRect(option.rect).left() - clearGap);
    editor->setGeometry(area);
}

// Every key goes to the editor, Escape and Tab included: the editor records
// them, and refuses Escape with a message, as a row's editor always did.
bool ShortcutKeyDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The base class takes keys such as Tab, Return and Escape to commit or close the editor.
    // Returning false before it sees them lets them travel on to the editor; other events, such as
    // a loss of focus, keep the base behaviour.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool ShortcutKeyDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && clearRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           QCoreApplication::translate("SettingsWindow", "Clear shortcut"), view);
        // True marks the event as handled, so the item's own tooltip does not replace this one.
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
