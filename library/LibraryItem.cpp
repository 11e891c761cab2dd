/*
 * Shows one library entry as an icon button above a name label and turns pointer actions on the
 * button into a drag, a hover preview or a menu. The button only reports through signals, which
 * the constructor wires to the item and its preview. Path and still picture are the shared state:
 * changing either hands both to the preview again, and a drag carries the one and shows the other.
 */
#include "library/LibraryItem.h"

#include "project/ProjectContainer.h"
#include "widgets/HoverPreview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

const QSize iconSize(80, 80);

} // namespace

void LibraryIconButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    emit hoverEntered();
}

void LibraryIconButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    emit hoverLeft();
}

// The base handler is not called and the event stays accepted, so Qt does not pass it on to the
// parent item, whose menu would then open a second time.
void LibraryIconButton::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuClicked(event);
}

LibraryItem::LibraryItem(QWidget* parent)
    : QWidget(parent) {
    m_nameLabel = new QLabel(tr("Name"), this);
    m_nameLabel->setFixedWidth(96);
    m_nameLabel->setContentsMargins(0, 0, 0, 0);
    m_iconButton = new LibraryIconButton(this);
    m_iconButton->setContentsMargins(2, 2, 2, 2);
    // Preview frames go to the button alone and leave m_icon as it is, so a drag keeps the item's
    // own picture.
    m_preview = new HoverPreview(
        [](const QString& path) { return readProjectPreviewReel(path, libraryPreviewLimit); },
        [this](const QPixmap& frame) {
            m_iconButton->setIcon(QIcon(frame));
            m_iconButton->setIconSize(iconSize);
        },
        [this] { return m_iconButton->testAttribute(Qt::WA_UnderMouse); }, this);
    connect(m_iconButton, &QPushButton::pressed, this, &LibraryItem::onPressed);
    connect(m_iconButton, &LibraryIconButton::contextMenuClicked, this,
            &LibraryItem::contextMenuEvent);
    connect(m_iconButton, &LibraryIconButton::hoverEntered, m_preview, &HoverPreview::entered);
    connect(m_iconButton, &LibraryIconButton::hoverLeft, m_preview, &HoverPreview::left);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_iconButton);
    layout->addWidget(m_nameLabel);
    setContentsMargins(0, 0, 0, 0);
}

void LibraryItem::setName(const QString& name) {
    m_name = name;
    // The label is 96 pixels wide, so a name wider than 94 ends in an ellipsis; m_name keeps it
    // whole.
    m_nameLabel->setText(
        m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, m_nameLabel->width() - 2));
    m_iconButton->setAccessibleName(name);
    setAccessibleName(name);
}

void LibraryItem::setPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    setToolTip(path);
    updatePreviewSource();
}

void LibraryItem::setIcon(const QPixmap& icon) {
    m_icon = icon;
    m_iconButton->setFixedSize(88, 88);
    m_iconButton->setIcon(QIcon(icon));
    m_iconButton->setIconSize(iconSize);
    updatePreviewSource();
}

void LibraryItem::updatePreviewSource() {
    // The new figure entry has no file to read a reel from.
    m_preview->setSource(m_path == QLatin1String("zelk") ? QString() : m_path, m_icon);
}

QMimeData* LibraryItem::dragData() const {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), m_path.toUtf8());
    return data;
}

void LibraryItem::onPressed() {
    // The exec below blocks until the drag ends, so the preview is told beforehand that the
    // pointer has left.
    m_preview->left();
    auto* drag = new QDrag(m_dragSource ? m_dragSource : this);
    drag->setMimeData(dragData());
    drag->setPixmap(m_icon);
    // The pointer holds the middle of the top edge: a picture 160 pixels wide gives (80, 0).
    drag->setHotSpot(QPoint(m_icon.width() / 2, 0));
    drag->exec(Qt::MoveAction);
}

void LibraryItem::contextMenuEvent(QContextMenuEvent* event) {
    if (included)
        return;
    QMenu menu;
    QAction* remove = menu.addAction(tr("Delete"));
    QAction* rename = menu.addAction(tr("Rename"));
    // A menu closed without a choice returns null, which matches neither action, so nothing is
    // emitted.
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == remove)
        emit deleteCalled(this);
    else if (chosen == rename)
        emit renameCalled(this);
}
