/*
 * Shows library entries as a grid of cards, four to a row, under full-width section headers, with
 * one current card and thumbnails that can play. Drawing, hit testing, scrolling and the height
 * all start from layoutCells, so they agree on where a card lies. Changes to entries or filter run
 * applyFilter first and updateHeight second, because hidden items take no room in the layout. The
 * widget fixes its own height to its content and leaves scrolling to a surrounding QScrollArea.
 */
#include "motion/LibraryGallery.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the gallery's own painting and the viewport around it, so no edge shows where the
// cards end.
const QColor background(43, 43, 43);

} // namespace

LibraryGallery::LibraryGallery(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAutoFillBackground(false);
}

// Replaces all items, so thumbnails set earlier are dropped and have to be set again. A negative
// id makes a header, which leaves -1 free to mean that no card is current. The signal is sent only
// if the current id really changed, and after the new height is in place.
void LibraryGallery::setEntries(const std::vector<LibraryGalleryEntry>& entries) {
    const int before = m_currentId;
    m_items.clear();
    m_items.reserve(entries.size());
    for (const LibraryGalleryEntry& entry : entries) {
        LibraryGalleryItem item;
        item.id = entry.id;
        item.title = entry.title;
        item.badge = entry.badge;
        item.tooltip = entry.tooltip.isEmpty() ? entry.title : entry.tooltip;
        item.isHeader = entry.id < 0;
        item.duration = entry.duration;
        m_items.push_back(std::move(item));
    }
    applyFilter();
    updateHeight();
    if (m_currentId != before)
        emit currentIndexChanged(m_currentId);
}

// Takes the pixmaps out of the caller's vector and leaves it empty. If no item has the id, the
// vector is left as it was.
void LibraryGallery::setThumbnails(int id, std::vector<QPixmap>& pixmaps) {
    for (LibraryGalleryItem& item : m_items)
        if (item.id == id) {
            item.thumbnails = std::move(pixmaps);
            pixmaps.clear();
            return;
        }
}

void LibraryGallery::setBadge(int id, const QString& badge) {
    for (LibraryGalleryItem& item : m_items)
        if (item.id == id)
            item.badge = badge;
}

void LibraryGallery::setTooltip(int id, const QString& tooltip) {
    for (LibraryGalleryItem& item : m_items)
        if (item.id == id)
            item.tooltip = tooltip;
}

void LibraryGallery::setFilter(const QString& text) {
    if (text == m_filterText)
        return;
    const int before = m_currentId;
    m_filterText = text;
    applyFilter();
    updateHeight();
    if (m_currentId != before)
        emit currentIndexChanged(m_currentId);
}

// Matches titles without regard to case or outer spaces, so " walk " finds "Walk cycle". Headers
// are not matched themselves. If the current card gets hidden, the first visible one takes its
// place, or -1 if there is none; callers compare the id before and after to decide on the signal.
void LibraryGallery::applyFilter() {
    const QString text = m_filterText.trimmed();
    for (LibraryGalleryItem& item : m_items) {
        item.hidden = false;
        if (!item.isHeader && !text.isEmpty() && !item.title.contains(text, Qt::CaseInsensitive))
            item.hidden = true;
    }
    // A header with no visible card before the next header hides too.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].isHeader)
            continue;
        bool any = false;
        for (std::size_t j = i + 1; j < m_items.size() && !m_items[j].isHeader; ++j)
            any = any || !m_items[j].hidden;
        m_items[i].hidden = !any;
    }
    const auto visibleCard = [this](int id) {
        return std::any_of(m_items.begin(), m_items.end(), [id](const LibraryGalleryItem& item) {
            return !item.isHeader && !item.hidden && item.id == id;
        });
    };
    if (!visibleCard(m_currentId)) {
        m_currentId = -1;
        for (const LibraryGalleryItem& item : m_items)
            if (!item.isHeader && !item.hidden) {
                m_currentId = item.id;
                break;
            }
    }
}

std::vector<LibraryGalleryCell> LibraryGallery::layoutCells(int width) const {
    std::vector<LibraryGalleryCell> cells;
    const int w = std::max(width, 26);
    // The 22 pixels are three gaps of 6 and a margin of 2 on either side. A width of 226 gives
    // cards 51 wide, the last ending at 224. The minimum width of 26 leaves one pixel per card.
    const int c = std::max(1, (w - 22) / 4);
    // The label starts right below the thumbnail, which begins 2 pixels down and is 4 smaller than
    // the card. Very small cards use a fixed start of 3 instead.
    const int labelY = c > 5 ? c - 2 : 3;
    // The card ends 3 pixels below its label.
    const int h = labelY + 18;
    int y = 2;
    int column = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const LibraryGalleryItem& item = m_items[i];
        if (item.hidden)
            continue;
        LibraryGalleryCell cell;
        cell.itemIndex = int(i);
        if (item.isHeader) {
            // A header closes a row that is only partly filled. After a full row the column is
            // already 0 and y has moved on, so nothing is added twice.
            if (column > 0) {
                y += h + 6;
                column = 0;
            }
            cell.isHeader = true;
            cell.labelRect = QRect(2, y, w - 4, 20);
            y += 24;
        } else {
            const int x = column * (c + 6);
            const int t = std::max(1, c - 4);
            cell.cellRect = QRect(x + 2, y, c, h);
            cell.thumbRect = QRect(x + 4, y + 2, t, t);
            cell.labelRect = QRect(x + 6, y + labelY, c - 8, 16);
            if (++column == 4) {
                y += h + 6;
                column = 0;
            }
        }
        cells.push_back(cell);
    }
    return cells;
}

// Hidden items have no cells and add no height. One row of cards at width 226 is 67 high from y =
// 2, so its last pixel is 68 and the result 70.
int LibraryGallery::contentHeight(int width) const {
    int bottom = 2;
    for (const LibraryGalleryCell& cell : layoutCells(width)) {
        const QRect& r = cell.isHeader ? cell.labelRect : cell.cellRect;
        bottom = std::max(bottom, r.bottom());
    }
    return bottom + 2;
}

void LibraryGallery::updateHeight() {
    m_fixedHeight = contentHeight(std::max(1, width()));
    setMinimumHeight(m_fixedHeight);
    setMaximumHeight(m_fixedHeight);
    updateGeometry();
    update();
}

// Card size follows the width, so a new width changes the height too. The limits are set only when
// the height differs, which keeps a resize from causing needless further layout.
void LibraryGallery::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int height = contentHeight(std::max(1, width()));
    if (height != m_fixedHeight) {
        m_fixedHeight = height;
        setMinimumHeight(height);
        setMaximumHeight(height);
    }
    update();
}

// Spreads the thumbnails evenly over the duration and repeats. With four of them, a duration of 2
// and a clock of 3, the phase is 1.5 and its fraction 0.5, so index 2 is shown. The negated
// comparison also catches a duration that is not a number.
int LibraryGallery::thumbnailIndex(const LibraryGalleryItem& item, double clock) {
    const int n = int(item.thumbnails.size());
    if (n < 2 || !(item.duration > 0.0f))
        return 0;
    const double phase = clock / item.duration;
    const double fraction = phase - std::floor(phase);
    return std::clamp(int(n * fraction), 0, n - 1);
}

void LibraryGallery::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.fillRect(event->rect(), background);
    QFont font = this->font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const LibraryGalleryCell& cell : layoutCells(width())) {
        // Only what the scroll area shows is drawn, however long the list.
        if (!(cell.isHeader ? cell.labelRect : cell.cellRect).intersects(event->rect()))
            continue;
        const LibraryGalleryItem& item = m_items[std::size_t(cell.itemIndex)];
        if (cell.isHeader) {
            painter.setPen(QColor(138, 138, 138));
            painter.drawText(cell.labelRect, Qt::AlignLeft | Qt::AlignVCenter, item.title);
            continue;
        }
        const bool current = item.id == m_currentId;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(current ? QPen(QColor(123, 44, 191), 1.5) : QPen(QColor(74, 74, 74), 1.0));
        painter.setBrush(current ? QColor(60, 42, 78) : QColor(51, 51, 51));
        painter.drawRoundedRect(cell.cellRect.adjusted(1, 1, -2, -2), 7, 7);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (!item.thumbnails.empty())
            painter.drawPixmap(
                cell.thumbRect,
                item.thumbnails[std::size_t(thumbnailIndex(item, m_animationClock))]);
        // The label clip is added to the clip of the paint event and must be undone before the
        // next card, hence save and restore.
        painter.save();
        painter.setClipRect(cell.labelRect, Qt::IntersectClip);
        QRect titleRect = cell.labelRect;
        if (!item.badge.isEmpty()) {
            const int badgeWidth = metrics.horizontalAdvance(item.badge) + 3;
            // QRect::right() is the last pixel inside the rectangle, so 1 is added to make the
            // badge end flush with the label. The title gets the remaining width and is shortened
            // with an ellipsis.
            const QRect badgeRect(cell.labelRect.right() - badgeWidth + 1, cell.labelRect.y(),
                                  badgeWidth, cell.labelRect.height());
            painter.setPen(QColor(168, 168, 168));
            painter.drawText(badgeRect, Qt::AlignRight | Qt::AlignVCenter, item.badge);
            titleRect.setWidth(std::max(0, cell.labelRect.width() - badgeWidth));
        }
        painter.setPen(QColor(243, 243, 243));
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(item.title, Qt::ElideRight, titleRect.width()));
        painter.restore();
    }
}

// Returns an index into m_items, not an id, or -1 for headers and the gaps between cards.
int LibraryGallery::cardAt(const QPoint& point) const {
    for (const LibraryGalleryCell& cell : layoutCells(width()))
        if (!cell.isHeader && cell.cellRect.contains(point))
            return cell.itemIndex;
    return -1;
}

void LibraryGallery::setCurrentId(int id) {
    select(id, true);
}

// An id that is unknown, hidden or a header falls back to the first visible card, or to -1 without
// one. If that is already the current card, nothing is scrolled or signalled.
void LibraryGallery::select(int id, bool notify) {
    const auto visibleCard = [this](int wanted) {
        return std::any_of(m_items.begin(), m_items.end(),
                           [wanted](const LibraryGalleryItem& item) {
                               return !item.isHeader && !item.hidden && item.id == wanted;
                           });
    };
    int resolved = id;
    if (m_items.empty()) {
        resolved = -1;
    } else if (!visibleCard(id)) {
        resolved = -1;
        for (const LibraryGalleryItem& item : m_items)
            if (!item.isHeader && !item.hidden) {
                resolved = item.id;
                break;
            }
    }
    if (resolved == m_currentId)
        return;
    m_currentId = resolved;
    update();
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            for (const LibraryGalleryCell& cell : layoutCells(width()))
                if (!cell.isHeader && m_items[std::size_t(cell.itemIndex)].id == m_currentId) {
                    const QPoint centre = cell.thumbRect.center();
                    // ensureVisible expects coordinates of the area's content widget, which need
                    // not be the gallery itself, so the point is mapped through the parents first.
                    const QPoint inArea = mapTo(area->widget(), centre);
                    area->ensureVisible(inArea.x(), inArea.y(), 12, 24);
                    break;
                }
            break;
        }
    if (notify)
        emit currentIndexChanged(m_currentId);
}

// A press beside the cards keeps the current selection. The base class is called last and ignores
// the event, so parents get to see it as well.
void LibraryGallery::mousePressEvent(QMouseEvent* event) {
    const int index = cardAt(event->position().toPoint());
    if (index >= 0) {
        setFocus(Qt::MouseFocusReason);
        select(m_items[std::size_t(index)].id, true);
    }
    QWidget::mousePressEvent(event);
}

// Steps count through the visible cards in order and skip headers, so up and down move by four
// cards even where a header has cut a row short. The ends clamp: with six cards, down from the
// fourth goes to the sixth. Other keys go to the base class.
void LibraryGallery::keyPressEvent(QKeyEvent* event) {
    std::vector<int> ids;
    for (const LibraryGalleryItem& item : m_items)
        if (!item.isHeader && !item.hidden)
            ids.push_back(item.id);
    const int n = int(ids.size());
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -4;
        break;
    case Qt::Key_Down:
        step = 4;
        break;
    default:
        break;
    }
    if (n == 0 || step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const auto found = std::find(ids.begin(), ids.end(), m_currentId);
    const int j = found == ids.end() ? 0 : int(found - ids.begin());
    select(ids[std::size_t(std::clamp(j + step, 0, n - 1))], true);
}

bool LibraryGallery::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = cardAt(help->pos());
    // Headers and gaps have no tooltip. An empty text hides a tooltip that is still showing from
    // another card.
    const QString text = index >= 0 ? m_items[std::size_t(index)].tooltip : QString();
    if (!text.isEmpty())
        QToolTip::showText(help->globalPos(), text, this);
    else
        QToolTip::hideText();
    return true;
}

// Adds the time since the last call, scaled by the rate, to the clock shared by all cards: 0.04 s
// at rate 2 adds 0.08. The first call only records the time. Gaps over half a second, or a system
// clock set back, are skipped so that the thumbnails do not leap.
void LibraryGallery::advanceAnimation(double rate) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const double dt = (now - m_lastTickMs) / 1000.0;
    const bool first = m_lastTickMs < 0;
    m_lastTickMs = now;
    if (first || dt <= 0.0 || dt > 0.5)
        return;
    m_animationClock += std::max(rate, 0.0) * dt;
    update();
}

void setupGalleryScrollArea(QScrollArea* area) {
    if (!area)
        return;
    area->setObjectName(QStringLiteral("MotionLibrary"));
    area->setFrameShape(QFrame::NoFrame);
    // The area gives the gallery its own width while the gallery fixes its height, so only
    // vertical scrolling is needed.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QPalette palette = area->viewport()->palette();
    palette.setColor(QPalette::All, QPalette::Window, background);
    area->viewport()->setPalette(palette);
    // The viewport paints its palette colour only with this switched on; it covers the space below
    // a short gallery.
    area->viewport()->setAutoFillBackground(true);
}
