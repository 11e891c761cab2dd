/*
 * Shows one brush as a row of a strip, with name, favourite star and preview, and turns mouse and
 * drag events into calls of its callbacks. The selected, current and hovered flags meet in
 * updateStyle, which picks a look; applyLook stores it and paintEvent paints it from a cached
 * pixmap. A drag carries the row's entry id, and the row it is dropped on reports the wanted move
 * without reordering anything itself. Preview pictures come from outside: the row reports a new
 * width and is handed a pixmap.
 */
#include "color/BrushStripRowWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are indices into kLooks, so both must keep the same order.
enum RowLook { PlainRow, HoveredRow, CurrentRow, SelectedRow };
enum RowDrop { NoDrop, DropBefore, DropAfter };

// Background and border are style sheet text for the frame in rowLookPixmap, while the name is
// painted by hand and needs a real colour.
struct Look {
    const char* background;
    const char* border;
    QColor text;
};
const Look kLooks[] = {
    {"rgba(255, 255, 255, 0.04)", "rgba(255, 255, 255, 0.08)", QColor(0x88, 0x88, 0x88)},
    {"rgba(255, 255, 255, 0.07)", "rgba(255, 255, 255, 0.14)", QColor(0xb0, 0xb0, 0xb0)},
    {"rgba(168, 106, 221, 0.20)", "#a86add", QColor(0xc8, 0xeb, 0xf0)},
    {"rgba(230, 162, 60, 0.22)", "#e6a23c", QColor(0xf6, 0xd9, 0xad)},
};
// Must equal the 3px of the drop borders in rowLookPixmap, since applyLook insets the contents by
// it.
constexpr int kDropBorder = 3;

// A row's background and border, drawn once for each look and size by a
// styled frame and then painted from the pixmap cache: rows under a sheet
// of their own cost the strip a style for every widget in it.
QPixmap rowLookPixmap(int look, int drop, const QSize& size, qreal ratio) {
    // The key names all that changes the picture, for example "BrushStripRow:2:0:200x55@2" for a
    // current row on a display with ratio 2. A value left out would let rows of different kinds
    // share one pixmap.
    const QString key = QStringLiteral("BrushStripRow:%1:%2:%3x%4@%5")
                            .arg(look)
                            .arg(drop)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QString sheet =
        QStringLiteral("QFrame {  background-color: %1;  border: 1px solid %2;  "
                       "border-radius: 6px;}")
            .arg(QLatin1String(kLooks[look].background), QLatin1String(kLooks[look].border));
    // The second rule has the same weight and comes later, so it replaces one edge and leaves the
    // other three as they were.
    if (drop == DropBefore)
        sheet += QStringLiteral("QFrame { border-top: 3px solid #4a90e2; }");
    else if (drop == DropAfter)
        sheet += QStringLiteral("QFrame { border-bottom: 3px solid #4a90e2; }");
    // This frame has no parent and is never shown, so sheets set on the strip do not reach it.
    // Polishing makes its own sheet take effect before it is rendered.
    QFrame frame;
    frame.setAttribute(Qt::WA_StyledBackground);
    frame.setStyleSheet(sheet);
    frame.resize(size);
    frame.ensurePolished();
    // Made in device pixels: 200 by 55 at a ratio of 2 gives 400 by 110, which still paints as 200
    // by 55 once the ratio is set.
    pixmap = QPixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap goes into the cache.
        QPainter painter(&pixmap);
        // Empty flags leave out the window background, which would otherwise fill the corners
        // outside the rounded border.
        frame.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

// The row's name in the colour of its look, which no sheet of the program
// may change.
class BrushStripRowName : public QWidget {
public:
    BrushStripRowName(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text) {
        setAttribute(Qt::WA_NoSystemBackground);
        // A label read its text out; a painted name has to say it.
        setAccessibleName(text);
    }
    void setColor(const QColor& color) {
        if (color == m_color)
            return;
        m_color = color;
        update();
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
    }
    // The full text is also the minimum, so a layout does not squeeze the name below its width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(m_color);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

namespace {

// The favourite star: its glyph in grey, accent when checked, light under
// the pointer, on no background.
class FavoriteStar : public QToolButton {
public:
    explicit FavoriteStar(QWidget* parent)
        : QToolButton(parent) {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // The pointer's colour goes before the checked one. The glyph is the button's text, which
    // setFavorite supplies.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(underMouse()  ? QColor(0xdd, 0xdd, 0xdd)
                       : isChecked() ? QColor(0xa8, 0x6a, 0xdd)
                                     : QColor(0xaa, 0xaa, 0xaa));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// Empty stands for no data or data of another type, and callers treat it as nothing to drop.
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
    // The row paints its own look over the strip.
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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

    m_nameLabel = new BrushStripRowName(name, header);
    m_nameLabel->setObjectName(QStringLiteral("BrushStripRowName"));
    m_nameLabel->setFixedHeight(16);
    m_nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = m_nameLabel->font();
    font.setPointSize(8);
    font.setWeight(QFont::Medium);
    m_nameLabel->setFont(font);
    headerLayout->addWidget(m_nameLabel, 1, Qt::AlignVCenter);

    m_starButton = new FavoriteStar(header);
    m_starButton->setObjectName(QStringLiteral("BrushStripRowFavorite"));
    m_starButton->setAutoRaise(true);
    m_starButton->setCheckable(true);
    m_starButton->setFixedSize(16, 16);
    m_starButton->setToolTip(tr("Add or remove favorite"));
    m_starButton->hide();
    headerLayout->addWidget(m_starButton, 0, Qt::AlignVCenter);
    // The click has already switched the button's checked state, but the glyph changes only
    // through setFavorite. The callback is looked up at the click, so it may be set after
    // construction.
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
    m_previewLabel->setAttribute(Qt::WA_NoSystemBackground);
    layout->addWidget(m_previewLabel);

    // Gives the row its first look. paintEvent uses m_look as an index into kLooks, so one must be
    // set before the first paint.
    updateStyle();
}

void BrushStripRowWidget::setFavoriteVisible(bool visible) {
    m_starButton->setVisible(visible);
}

// Sets state and glyph together, with the button's signals blocked so that a change from the
// program does not look like one by the user.
void BrushStripRowWidget::setFavorite(bool favorite) {
    m_favorite = favorite;
    const QSignalBlocker blocker(m_starButton);
    m_starButton->setChecked(favorite);
    m_starButton->setText(favorite ? QStringLiteral("\u2605") : QStringLiteral("\u2606"));
}

// Without an entry id a row cannot be reordered, so the id has to be set before this call.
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

// A null pixmap is ignored, so the old preview stays until there is a new one.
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
    // While the label is hidden its width is worked out from the row, less the layout's side
    // margins of 8 each: a row of 200 gives 184.
    return width() > 0 ? std::max(width() - 16, 1) : 0;
}

void BrushStripRowWidget::showDropIndicator(bool show, bool before) {
    m_dropBefore = before;
    if (!show) {
        updateStyle();
        return;
    }
    // The indicator shows on the current look, never on the selection's.
    const RowLook look = m_current ? CurrentRow : m_hovered ? HoveredRow : PlainRow;
    // Goes past updateStyle, which always asks for NoDrop. A later updateStyle therefore removes
    // the indicator, and the next drag move brings it back.
    applyLook(look, before ? DropBefore : DropAfter);
}

// The order of the tests is the rank: selected hides current, and current hides hovered.
void BrushStripRowWidget::updateStyle() {
    const RowLook look = m_selected  ? SelectedRow
                         : m_current ? CurrentRow
                         : m_hovered ? HoveredRow
                                     : PlainRow;
    applyLook(look, NoDrop);
}

// Repeated calls with the same look cost nothing, so drag moves can call this freely.
void BrushStripRowWidget::applyLook(int look, int drop) {
    if (look == m_look && drop == m_drop)
        return;
    // Margins are touched only when the indicator changes, because that lays the contents out
    // again. A negative m_look marks the first call, which needs them even though the drop state
    // is the same.
    if (drop != m_drop || m_look < 0) {
        // The border's width insets the contents; the indicator's is wider.
        setContentsMargins(1, drop == DropBefore ? kDropBorder : 1, 1,
                           drop == DropAfter ? kDropBorder : 1);
    }
    m_look = look;
    m_drop = drop;
    m_nameLabel->setColor(kLooks[look].text);
    update();
}

void BrushStripRowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, rowLookPixmap(m_look, m_drop, size(), devicePixelRatioF()));
}

void BrushStripRowWidget::hideDropIndicator() {
    m_dropBefore = true;
    updateStyle();
}

// Compares in the row's coordinates, because the star sits inside the header. A hidden star takes
// up no room for clicks.
bool BrushStripRowWidget::onStarButton(const QPoint& position) const {
    return m_starButton->isVisible() &&
           QRect(m_starButton->mapTo(this, QPoint()), m_starButton->size()).contains(position);
}

// Empty means refuse: reordering is off, the data is foreign, or the row is hovering over itself.
QString BrushStripRowWidget::acceptableDropId(const QMimeData* data) const {
    if (!m_reorderEnabled)
        return {};
    const QString id = presetIdFromMimeData(data);
    return id == m_entryId ? QString() : id;
}

void BrushStripRowWidget::mousePressEvent(QMouseEvent* event) {
    // Remembers where a possible drag starts and clears the mark of the last one, without which
    // the release after a drag would block later clicks.
    if (event->button() == Qt::LeftButton && !onStarButton(event->position().toPoint())) {
        m_pressPos = event->position().toPoint();
        m_dragStarted = false;
    }
    QFrame::mousePressEvent(event);
}

void BrushStripRowWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint offset = event->position().toPoint() - m_pressPos;
    // Short moves stay clicks. Across and down are added: with a start distance of 10, a move of 6
    // and 4 begins the drag.
    if (m_reorderEnabled && !m_entryId.isEmpty() && (event->buttons() & Qt::LeftButton) &&
        offset.manhattanLength() >= QApplication::startDragDistance()) {
        // Set before exec, which does not return until the drag is over, so that a release
        // arriving later is not taken for a click.
        m_dragStarted = true;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kStrokeBrushPresetMimeType), m_entryId.toUtf8());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(grab());
        // The picture is the row itself, so using the press point as hot spot keeps it under the
        // pointer where it was grabbed.
        drag->setHotSpot(m_pressPos);
        // The result is not needed, because the target row reports the move. The method returns at
        // once and does not touch the row again.
        drag->exec(Qt::MoveAction);
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void BrushStripRowWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts at the release, and only without a drag and off the star. If both callbacks
    // are set, only the one with modifiers is called.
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
    // Reports a width once, so changes of height alone cause no new preview. A row not yet visible
    // has width 0 and reports nothing.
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
    // Without a callback the base class leaves the event unaccepted, so the parent can show a
    // menu.
    QFrame::contextMenuEvent(event);
}

void BrushStripRowWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptableDropId(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // The upper half means before this row and the lower half after it: at a height of 55, y = 27
    // is before and y = 28 is after.
    showDropIndicator(true, event->position().y() < height() * 0.5);
    event->acceptProposedAction();
}

void BrushStripRowWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_reorderEnabled) {
        event->ignore();
        return;
    }
    // Asked again at each move, so a drag that may not be dropped here also loses its indicator.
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
    // A drop is not followed by a leave event, so the indicator has to be removed here, even if
    // the drop is then refused.
    hideDropIndicator();
    const QString id = acceptableDropId(event->mimeData());
    if (id.isEmpty()) {
        event->ignore();
        return;
    }
    // Worked out from the drop's own position and not from the last indicator shown. The callback
    // gets the dragged id, this row as the target and the side.
    const bool before = event->position().y() < height() * 0.5;
    if (onReorderRequested)
        onReorderRequested(id, this, before);
    event->acceptProposedAction();
}
