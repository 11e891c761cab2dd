#include "brushes/BrushStripRowWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class RowLook { Selected, Current, Hovered, Plain };

// dropBorder, when given, follows the row's own border declaration.
QString rowStyleSheet(RowLook look, const QString& dropBorder = QString()) {
    const char* background = "rgba(255, 255, 255, 0.04)";
    const char* border = "rgba(255, 255, 255, 0.08)";
    const char* name = "#888888";
    switch (look) {
    case RowLook::Selected:
        background = "rgba(230, 162, 60, 0.22)";
        border = "#e6a23c";
        name = "#f6d9ad";
        break;
    case RowLook::Current:
        background = "rgba(168, 106, 221, 0.20)";
        border = "#a86add";
        name = "#c8ebf0";
        break;
    case RowLook::Hovered:
        background = "rgba(255, 255, 255, 0.07)";
        border = "rgba(255, 255, 255, 0.14)";
        name = "#b0b0b0";
        break;
    case RowLook::Plain:
        break;
    }
    return QStringLiteral("QFrame#BrushStripRow {  background-color: %1;  border: 1px solid %2;%3"
                          "  border-radius: 6px;}"
                          "QLabel#BrushStripRowName { color: %4; background: transparent; }"
                          "QLabel#BrushStripRowPreview { background: transparent; }")
        .arg(QLatin1String(background), QLatin1String(border), dropBorder, QLatin1String(name));
}

} // namespace

QString presetIdFromMimeData(const QMimeData* data) {
    const QString type = QString::fromLatin1(kStrokeBrushPresetMimeType);
    if (!data || !data->hasFormat(type))
        return {};
    return QString::fromUtf8(data->data(type));
}

BrushStripRowWidget::BrushStripRowWidget(const QString& name, int brushIndex, QWidget* parent)
    : QFrame(parent)
    , m_brushId(brushIndex) {
    setObjectName(QStringLiteral("BrushStripRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(55);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 5);
    layout->setSpacing(2);

    auto* header = new QWidget(this);
    header->setAttribute(Qt::WA_TranslucentBackground);
    header->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(4);

    m_nameLabel = new QLabel(name, header);
    m_nameLabel->setObjectName(QStringLiteral("BrushStripRowName"));
    m_nameLabel->setFixedHeight(16);
    m_nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nameLabel->setContentsMargins(0, 0, 0, 0);
    QFont font = m_nameLabel->font();
    font.setPointSize(8);
    font.setWeight(QFont::Medium);
    m_nameLabel->setFont(font);
    headerLayout->addWidget(m_nameLabel, 1, Qt::AlignVCenter);

    m_starButton = new QToolButton(header);
    m_starButton->setObjectName(QStringLiteral("BrushStripRowFavorite"));
    m_starButton->setAutoRaise(true);
    m_starButton->setCheckable(true);
    m_starButton->setFixedSize(16, 16);
    m_starButton->setToolTip(tr("Add or remove favorite"));
    m_starButton->setStyleSheet(
        QStringLiteral("QToolButton#BrushStripRowFavorite {  background: transparent;  border: "
                       "none;  padding: 0px;  margin: 0px;  color: #aaaaaa;}"
                       "QToolButton#BrushStripRowFavorite:checked {  color: #a86add;}"
                       "QToolButton#BrushStripRowFavorite:hover {  color: #dddddd;}"));
    m_starButton->hide();
    headerLayout->addWidget(m_starButton, 0, Qt::AlignVCenter);
    QObject::connect(m_starButton, &QToolButton::clicked, m_starButton, [this] {
        if (onFavoriteToggled)
            onFavoriteToggled(this);
    });
    layout->addWidget(header);

    m_previewLabel = new QLabel(this);
    m_previewLabel->setObjectName(QStringLiteral("BrushStripRowPreview"));
    m_previewLabel->setFixedHeight(28);
    m_previewLabel->setMaximumHeight(28);
    m_previewLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_previewLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_previewLabel->setScaledContents(false);
    m_previewLabel->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_previewLabel);

    updateStyle();
}

void BrushStripRowWidget::setFavoriteVisible(bool visible) {
    m_starButton->setVisible(visible);
}

void BrushStripRowWidget::setFavorite(bool favorite) {
    m_favorite = favorite;
    const QSignalBlocker blocker(m_starButton);
    m_starButton->setChecked(favorite);
    m_starButton->setText(favorite ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
}

void BrushStripRowWidget::setReorderEnabled(bool enabled) {
    m_reorderEnabled = enabled && !m_entryId.isEmpty();
    setAcceptDrops(m_reorderEnabled);
    if (m_reorderEnabled)
        setToolTip(tr("Drag to reorder. Right-click for preset actions."));
}

void BrushStripRowWidget::setCurrent(bool current) {
    if (m_current == current)
        return;
    m_current = current;
    updateStyle();
}

void BrushStripRowWidget::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateStyle();
}

void BrushStripRowWidget::setPreviewPixmap(const QPixmap& pixmap) {
    if (!pixmap.isNull())
        m_previewLabel->setPixmap(pixmap);
}

int BrushStripRowWidget::previewWidth() const {
    // Widths mean nothing until the row has been laid out and shown.
    if (!isVisible())
        return 0;
    if (m_previewLabel->isVisible() && m_previewLabel->width() > 0)
        return m_previewLabel->width();
    return width() > 0 ? std::max(width() - 16, 1) : 0;
}

void BrushStripRowWidget::showDropIndicator(bool show, bool before) {
    m_dropBefore = before;
    if (!show) {
        updateStyle();
        return;
    }
    const RowLook look = m_current   ? RowLook::Current
                         : m_hovered ? RowLook::Hovered
                                     : RowLook::Plain;
    setStyleSheet(rowStyleSheet(look, before
                                          ? QStringLiteral("  border-top: 3px solid #4a90e2;")
                                          : QStringLiteral("  border-bottom: 3px solid #4a90e2;")));
}

void BrushStripRowWidget::updateStyle() {
    const RowLook look = m_selected  ? RowLook::Selected
                         : m_current ? RowLook::Current
                         : m_hovered ? RowLook::Hovered
                                     : RowLook::Plain;
    setStyleSheet(rowStyleSheet(look));
}

void BrushStripRowWidget::hideDropIndicator() {
    m_dropBefore = true;
    updateStyle();
}

bool BrushStripRowWidget::onStarButton(const QPoint& position) const {
    return m_starButton->isVisible() &&
           QRect(m_starButton->mapTo(this, QPoint()), m_starButton->size()).contains(position);
}

QString BrushStripRowWidget::acceptableDropId(const QMimeData* data) const {
    if (!m_reorderEnabled)
        return {};
    const QString id = presetIdFromMimeData(data);
    return id == m_entryId ? QString() : id;
}

void BrushStripRowWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !onStarButton(event->position().toPoint())) {
        m_pressPos = event->position().toPoint();
        m_dragStarted = false;
    }
    QFrame::mousePressEvent(event);
}

void BrushStripRowWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint offset = event->position().toPoint() - m_pressPos;
    if (m_reorderEnabled && !m_entryId.isEmpty() && (event->buttons() & Qt::LeftButton) &&
        offset.manhattanLength() >= QApplication::startDragDistance()) {
        m_dragStarted = true;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kStrokeBrushPresetMimeType), m_entryId.toUtf8());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        drag->setHotSpot(m_pressPos);
        drag->exec(Qt::MoveAction);
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void BrushStripRowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_dragStarted &&
        (onClickedWithModifiers || onClicked) && !onStarButton(event->position().toPoint())) {
        if (onClickedWithModifiers)
            onClickedWithModifiers(this, event->modifiers());
        else
            onClicked();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void BrushStripRowWidget::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    updateStyle();
    QFrame::enterEvent(event);
}

void BrushStripRowWidget::leaveEvent(QEvent* event) {
    m_hovered = false;
    updateStyle();
    QFrame::leaveEvent(event);
}

void BrushStripRowWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int width = previewWidth();
    if (width > 0 && width != m_lastPreviewWidth) {
        m_lastPreviewWidth = width;
        if (onPreviewWidthChanged)
            onPreviewWidthChanged(this);
    }
}

void BrushStripRowWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (onContextMenuRequested) {
        onContextMenuRequested(this, event->globalPos());
        event->accept();
        return;
    }
    QFrame::contextMenuEvent(event);
}

void BrushStripRowWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptableDropId(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    showDropIndicator(true, event->position().y() < height() * 0.5);
    event->acceptProposedAction();
}

void BrushStripRowWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_reorderEnabled) {
        event->ignore();
        return;
    }
    if (acceptableDropId(event->mimeData()).isEmpty()) {
        hideDropIndicator();
        event->ignore();
        return;
    }
    showDropIndicator(true, event->position().y() < height() * 0.5);
    event->acceptProposedAction();
}

void BrushStripRowWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    hideDropIndicator();
    QFrame::dragLeaveEvent(event);
}

void BrushStripRowWidget::dropEvent(QDropEvent* event) {
    hideDropIndicator();
    const QString id = acceptableDropId(event->mimeData());
    if (id.isEmpty()) {
        event->ignore();
        return;
    }
    const bool before = event->position().y() < height() * 0.5;
    if (onReorderRequested)
        onReorderRequested(id, this, before);
    event->acceptProposedAction();
}
