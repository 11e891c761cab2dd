/*
 * Shows one brush as a row with a name, a favourite star and a preview picture, and turns mouse
 * and drag events into callbacks for its owner. The flags for selected, current and hovered are
 * reduced to one look, which applyLook writes with the drop side into dynamic properties that the
 * style sheet selects on. A drag carries the row's entry id as mime data; the row it is dropped on
 * checks that id and reports it with itself and the side. The callbacks are optional, and each is
 * tested before it is called.
 */
#include "brushes/BrushStripRowWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class RowLook { Selected, Current, Hovered, Plain };

// These names have to match the look values in stripStyleSheet. A name without a rule there would
// leave the row without background and border.
const char* lookName(RowLook look) {
    switch (look) {
    case RowLook::Selected:
        return "selected";
    case RowLook::Current:
        return "current";
    case RowLook::Hovered:
        return "hovered";
    case RowLook::Plain:
        break;
    }
    return "plain";
}

} // namespace

// Holds the rules for every look at once, so a row changes its look through its properties and
// needs no sheet of its own.
QString BrushStripRowWidget::stripStyleSheet() {
    struct Look {
        const char* name;
        const char* background;
        const char* border;
        const char* text;
    };
    const Look looks[] = {
        {"plain", "rgba(255, 255, 255, 0.04)", "rgba(255, 255, 255, 0.08)", "#888888"},
        {"hovered", "rgba(255, 255, 255, 0.07)", "rgba(255, 255, 255, 0.14)", "#b0b0b0"},
        {"current", "rgba(168, 106, 221, 0.20)", "#a86add", "#c8ebf0"},
        {"selected", "rgba(230, 162, 60, 0.22)", "#e6a23c", "#f6d9ad"},
    };
    QString sheet;
    for (const Look& look : looks)
        sheet += QStringLiteral("QFrame#BrushStripRow[look=\"%1\"] {  background-color: %2;  "
                                "border: 1px solid %3;  border-radius: 6px;}"
                                "QFrame#BrushStripRow[look=\"%1\"] QLabel#BrushStripRowName "
                                "{ color: %4; background: transparent; }")
                     .arg(QLatin1String(look.name), QLatin1String(look.background),
                          QLatin1String(look.border), QLatin1String(look.text));
    // After the looks, so that the indicator's side wins over their border.
    sheet += QStringLiteral(
        "QFrame#BrushStripRow[drop=\"before\"] { border-top: 3px solid #4a90e2; }"
        "QFrame#BrushStripRow[drop=\"after\"] { border-bottom: 3px solid #4a90e2; }"
        "QLabel#BrushStripRowPreview { background: transparent; }"
        "QWidget#BrushStripRowHeader { background: transparent; }"
        "QToolButton#BrushStripRowFavorite {  background: transparent;  border: none;  "
        "padding: 0px;  margin: 0px;  color: #aaaaaa;}"
        "QToolButton#BrushStripRowFavorite:checked {  color: #a86add;}"
        "QToolButton#BrushStripRowFavorite:hover {  color: #dddddd;}");
    return sheet;
}

// An empty result stands for no data, another format or an empty id, and acceptableDropId passes
// it on as a refusal.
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
    // The sum of the parts below: margins of 4 and 5, a header of 16, spacing of 2 and a preview
    // of 28. Changing one of them means changing this too.
    setFixedHeight(55);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 5);
    layout->setSpacing(2);

    auto* header = new QWidget(this);
    header->setAttribute(Qt::WA_TranslucentBackground);
    header->setObjectName(QStringLiteral("BrushStripRowHeader"));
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
    m_starButton->hide();
    headerLayout->addWidget(m_starButton, 0, Qt::AlignVCenter);
    // Listens to clicked, which setChecked doesn't emit, so setFavorite can't call back into the
    // owner. A click flips the button's checked state, but the star's text and m_favorite change
    // only when setFavorite is called.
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

    // Gives the row its first look property. applyLook stops short of polishing here if the row
    // hasn't been polished yet.
    updateStyle();
}

void BrushStripRowWidget::setFavoriteVisible(bool visible) {
    m_starButton->setVisible(visible);
}

void BrushStripRowWidget::setFavorite(bool favorite) {
    m_favorite = favorite;
    // Keeps the button's toggled signal quiet while the state is set from code.
    const QSignalBlocker blocker(m_starButton);
    m_starButton->setChecked(favorite);
    m_starButton->setText(favorite ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
}

void BrushStripRowWidget::setReorderEnabled(bool enabled) {
    // A row without an entry id has nothing to put into a drag, so it can't be reordered. The id
    // has to be set before this call to count.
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
    // A null pixmap leaves the preview that is already showing.
    if (!pixmap.isNull())
        m_previewLabel->setPixmap(pixmap);
}

int BrushStripRowWidget::previewWidth() const {
    // Widths mean nothing until the row has been laid out and shown.
    if (!isVisible())
        return 0;
    if (m_previewLabel->isVisible() && m_previewLabel->width() > 0)
        return m_previewLabel->width();
    // Used while the label is hidden or has no width. The 16 is the layout's left and right
    // margins of 8 each, so a row 200 wide gives 184.
    return width() > 0 ? std::max(width() - 16, 1) : 0;
}

void BrushStripRowWidget::showDropIndicator(bool show, bool before) {
    // Kept even when the indicator is being hidden.
    m_dropBefore = before;
    if (!show) {
        updateStyle();
        return;
    }
    // The indicator shows on the current look, never on the selection's.
    const RowLook look = m_current   ? RowLook::Current
                         : m_hovered ? RowLook::Hovered
                                     : RowLook::Plain;
    applyLook(lookName(look), before ? "before" : "after");
}

void BrushStripRowWidget::updateStyle() {
    // The order is the priority: a selected row looks selected even when it is also current and
    // hovered. The empty drop value takes away a drop indicator that was showing.
    const RowLook look = m_selected  ? RowLook::Selected
                         : m_current ? RowLook::Current
                         : m_hovered ? RowLook::Hovered
                                     : RowLook::Plain;
    applyLook(lookName(look), "");
}

void BrushStripRowWidget::applyLook(const char* look, const char* drop) {
    const bool dropChanged = property("drop").toByteArray() != drop;
    // Drag moves come here again and again with the same values, and polishing each time would be
    // wasted work.
    if (property("look").toByteArray() == look && !dropChanged)
        return;
    setProperty("look", QByteArray(look));
    setProperty("drop", QByteArray(drop));
    // The strip's one sheet picks the look by these; only the row and its
    // name follow them, once they have been polished at all.
    if (!testAttribute(Qt::WA_WState_Polished))
        return;
    // Qt doesn't look at property selectors again when a property changes, so the style has to be
    // taken off and put back. The label is included because its colour rule depends on the row's
    // property.
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_nameLabel)}) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    if (dropChanged) {
        // The indicator's wider border moves the contents, as a new sheet did.
        QEvent change(QEvent::StyleChange);
        QApplication::sendEvent(this, &change);
    }
    update();
}

void BrushStripRowWidget::hideDropIndicator() {
    m_dropBefore = true;
    updateStyle();
}

// The button sits inside the header, so its corner is mapped to row coordinates before the test.
// While the star is hidden, its place counts as part of the row.
bool BrushStripRowWidget::onStarButton(const QPoint& position) const {
    return m_starButton->isVisible() &&
           QRect(m_starButton->mapTo(this, QPoint()), m_starButton->size()).contains(position);
}

// Empty means the drop is refused: reordering is off, the data holds no preset id, or the row
// would be dropped on itself.
QString BrushStripRowWidget::acceptableDropId(const QMimeData* data) const {
    if (!m_reorderEnabled)
        return {};
    const QString id = presetIdFromMimeData(data);
    return id == m_entryId ? QString() : id;
}

void BrushStripRowWidget::mousePressEvent(QMouseEvent* event) {
    // A press on the star leaves the start point and the drag flag alone, so it can't become the
    // start of a row drag.
    if (event->button() == Qt::LeftButton && !onStarButton(event->position().toPoint())) {
        m_pressPos = event->position().toPoint();
        m_dragStarted = false;
    }
    QFrame::mousePressEvent(event);
}

void BrushStripRowWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint offset = event->position().toPoint() - m_pressPos;
    // The distance is the sum of both directions: with a start distance of 10, moving 6 across and
    // 5 down counts as 11 and starts the drag.
    if (m_reorderEnabled && !m_entryId.isEmpty() && (event->buttons() & Qt::LeftButton) &&
        offset.manhattanLength() >= QApplication::startDragDistance()) {
        // Set before exec, which returns only once the drag has ended, so that a release arriving
        // afterwards isn't taken for a click.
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
        // Only one of the two callbacks runs, and the one with modifiers goes first.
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
    // previewWidth gives 0 until the row is visible, so early resizes report nothing. A change of
    // height alone doesn't ask the owner for a new preview either.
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
    // The upper half means before this row: at a height of 55 the border is 27.5, so y = 27 is
    // before and y = 28 after.
    showDropIndicator(true, event->position().y() < height() * 0.5);
    event->acceptProposedAction();
}

void BrushStripRowWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_reorderEnabled) {
        event->ignore();
        return;
    }
    if (acceptableDropId(event->mimeData()).isEmpty()) {
        // The indicator is taken down as well, so a refused drag leaves no mark on the row.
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
    // Runs first so that the indicator goes even when the drop is refused. It also resets
    // m_dropBefore, which is why the side is worked out again from the drop position below.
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
