#include "library/LibraryItem.h"

#include "project/ProjectContainer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>

#include <thread>

namespace {

const QSize iconSize(80, 80);
constexpr int previewLimit = 10;

} // namespace

void LibraryIconButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    emit hoverEntered();
}

void LibraryIconButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    emit hoverLeft();
}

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
    connect(m_iconButton, &QPushButton::pressed, this, &LibraryItem::onPressed);
    connect(m_iconButton, &LibraryIconButton::contextMenuClicked, this,
            &LibraryItem::contextMenuEvent);
    connect(m_iconButton, &LibraryIconButton::hoverEntered, this, &LibraryItem::onIconHoverEntered);
    connect(m_iconButton, &LibraryIconButton::hoverLeft, this, &LibraryItem::onIconHoverLeft);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(220);
    connect(&m_hoverTimer, &QTimer::timeout, this, &LibraryItem::startPreview);
    m_cycleTimer.setInterval(100);
    connect(&m_cycleTimer, &QTimer::timeout, this, &LibraryItem::advancePreview);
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
    resetPreview();
}

void LibraryItem::setIcon(const QPixmap& icon) {
    m_icon = icon;
    m_iconButton->setFixedSize(88, 88);
    m_iconButton->setIcon(QIcon(icon));
    m_iconButton->setIconSize(iconSize);
    resetPreview();
}

QMimeData* LibraryItem::dragData() const {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), m_path.toUtf8());
    return data;
}

void LibraryItem::onPressed() {
    stopPreview();
    auto* drag = new QDrag(m_dragSource ? m_dragSource : this);
    drag->setMimeData(dragData());
    drag->setPixmap(m_icon);
    drag->setHotSpot(QPoint(m_icon.width() / 2, 0));
    drag->exec(Qt::MoveAction);
}

void LibraryItem::contextMenuEvent(QContextMenuEvent* event) {
    if (included)
        return;
    QMenu menu;
    QAction* remove = menu.addAction(tr("Delete"));
    QAction* rename = menu.addAction(tr("Rename"));
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == remove)
        emit deleteCalled(this);
    else if (chosen == rename)
        emit renameCalled(this);
}

bool LibraryItem::hasPreviewSource() const {
    return !m_path.isEmpty() && m_path != QLatin1String("zelk");
}

void LibraryItem::onIconHoverEntered() {
    if (!hasPreviewSource())
        return;
    if (!m_previewsLoaded) {
        m_hoverTimer.start();
    } else if (!m_previewFrames.isEmpty()) {
        m_previewIndex = 0;
        m_cycleTimer.start();
    }
}

void LibraryItem::onIconHoverLeft() {
    stopPreview();
}

void LibraryItem::startPreview() {
    if (!hasPreviewSource() || !m_iconButton->testAttribute(Qt::WA_UnderMouse))
        return;
    if (m_previewsLoaded) {
        if (!m_previewFrames.isEmpty()) {
            m_previewIndex = 0;
            showPreviewFrame(m_previewFrames.first());
            m_cycleTimer.start();
        }
        return;
    }
    // The worker only reads and decodes; pixmaps are made on the GUI thread,
    // and an item gone by then drops the result.
    std::thread([item = QPointer<LibraryItem>(this), path = m_path,
                 generation = m_hoverGeneration] {
        const QList<QImage> images = readProjectPreviewReel(path, previewLimit);
        QMetaObject::invokeMethod(
            qApp,
            [item, images, generation] {
                if (!item)
                    return;
                QList<QPixmap> frames;
                for (const QImage& image : images)
                    frames.append(QPixmap::fromImage(image));
                item->applyPreviewFrames(generation, frames);
            },
            Qt::QueuedConnection);
    }).detach();
}

void LibraryItem::applyPreviewFrames(int generation, const QList<QPixmap>& frames) {
    m_previewsLoaded = true;
    m_previewFrames = frames;
    if (frames.isEmpty())
        return;
    if (generation == m_hoverGeneration || m_iconButton->testAttribute(Qt::WA_UnderMouse)) {
        m_previewIndex = 0;
        showPreviewFrame(frames.first());
        m_cycleTimer.start();
    }
}

void LibraryItem::advancePreview() {
    if (m_previewFrames.isEmpty())
        return;
    m_previewIndex = (m_previewIndex + 1) % int(m_previewFrames.size());
    showPreviewFrame(m_previewFrames.at(m_previewIndex));
}

void LibraryItem::showPreviewFrame(const QPixmap& frame) {
    m_iconButton->setIcon(QIcon(frame));
    m_iconButton->setIconSize(iconSize);
}

void LibraryItem::stopPreview() {
    m_hoverTimer.stop();
    m_cycleTimer.stop();
    ++m_hoverGeneration;
    m_previewIndex = 0;
    if (!m_icon.isNull())
        showPreviewFrame(m_icon);
}

void LibraryItem::resetPreview() {
    stopPreview();
    m_previewFrames.clear();
    m_previewIndex = 0;
    m_previewsLoaded = false;
}
