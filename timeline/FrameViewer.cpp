#include "timeline/FrameViewer.h"

#include "core/Director.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int minimumCellWidth = 64;

// The thumbnail of the key at that index of the current layer; null when none was rendered.
QPixmap keyThumbnail(const Director& director, int index) {
    const auto it =
        director.thumbnails.find(director.frames().keyAtIndex(director.currentLayer, index));
    return it == director.thumbnails.end() ? QPixmap() : it->second;
}

// Cells are as wide as the first key's thumbnail, never narrower than the minimum.
int cellWidthFor(const QPixmap& first) {
    return std::max(minimumCellWidth, first.isNull() ? 0 : first.width());
}

int currentLayerKeyCount(const Director& director) {
    const int layer = director.currentLayer;
    return layer >= 0 && layer < int(director.layers.size())
               ? int(director.layers[std::size_t(layer)].frames.size())
               : 0;
}

} // namespace

FrameViewer::FrameViewer(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("filmStripFrames"));
    setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Frame timeline"));
    setAccessibleDescription(
        tr("Timeline showing frame thumbnails, selection, and playback position."));
}

void FrameViewer::scrollToFrame(int keyIndex) {
    m_scrolledKeyIndex = qMax(keyIndex, 0);
    update();
}

void FrameViewer::updateStripWidth() {
    const Director& director = *Director::instance();
    const QPixmap first =
        currentLayerKeyCount(director) > 0 ? keyThumbnail(director, 0) : QPixmap();
    m_cellWidth = cellWidthFor(first);
    updateGeometry();
    update();
}

int FrameViewer::scrollOffset() const {
    const int pitch = m_cellWidth + gap;
    const int right = gap + (m_scrolledKeyIndex + 1) * pitch;
    return std::max(0, right - width());
}

void FrameViewer::paintEvent(QPaintEvent* event) {
    const Director& director = *Director::instance();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(event->rect(), QColor(20, 20, 20));
    painter.fillRect(0, 0, width(), headerHeight, QColor(30, 30, 30));
    painter.setPen(QColor(55, 55, 55));
    painter.drawLine(0, headerHeight - 1, width(), headerHeight - 1);

    const int keys = currentLayerKeyCount(director);
    const QPixmap first = keys > 0 ? keyThumbnail(director, 0) : QPixmap();
    if (keys > 0 && (first.width() < 1 || first.height() < 1))
        return;
    m_cellWidth = cellWidthFor(first);
    const int pitch = m_cellWidth + gap;
    const int shift = scrollOffset();
    const int layer = director.currentLayer;
    const bool marksHidden =
        director.clips().clipEditActive || director.clips().characterWorkspaceActive;
    const QPen tweenPen(Qt::darkCyan, 1);
    for (int i = std::max(0, shift / pitch - 1); i < keys; ++i) {
        const QRect cell(gap + i * pitch - shift, headerHeight, m_cellWidth, first.height());
        if (cell.left() > width())
            break;
        const int key = director.frames().keyAtIndex(layer, i);
        const bool selected = !director.playback().playing &&
                              std::find(director.selection().selectedFrames.begin(),
                                        director.selection().selectedFrames.end(),
                                        key) != director.selection().selectedFrames.end();
        if (selected)
            painter.fillRect(cell.left(), headerHeight, m_cellWidth, height() - headerHeight,
                             QColor(80, 80, 80));
        const QPixmap thumbnail = keyThumbnail(director, i);
        if (!thumbnail.isNull()) {
            const int inset = std::max(0, (m_cellWidth - first.width()) / 2);
            painter.drawPixmap(
                QRect(cell.left() + inset, headerHeight, first.width(), first.height()), thumbnail,
                first.rect());
        }
        painter.setPen(Qt::white);
        painter.drawText(cell.left() + 5, cell.bottom() + 12, QString::number(i + 1));
        if (marksHidden)
            continue;
        // The in-betweens after the key: a dot raised by their count, and the count.
        const int tweens = director.frames().getTweenFrameCount(key, layer);
        const int x = cell.right() + 4;
        if (tweens > 0) {
            painter.setPen(tweenPen);
            painter.drawLine(x, height() - 5, x, 17);
        }
        if (tweens < 1) {
            painter.setPen(QColor(80, 80, 80));
            painter.setBrush(QColor(80, 80, 80));
            painter.drawEllipse(QPointF(x, height() - 5), 3, 3);
        } else {
            const int raise = 2 * std::min(tweens, 45);
            painter.setPen(QColor(150, 150, 150));
            painter.setBrush(QColor(Qt::cyan));
            painter.drawEllipse(QPointF(x, height() - raise - 5), 3, 3);
            painter.setPen(selected ? QColor(180, 180, 180) : QColor(150, 150, 150));
            painter.drawText(cell.right() - (tweens >= 100 ? 20 : 16), cell.bottom() + 12,
                             QString::number(tweens));
        }
        painter.setBrush(Qt::NoBrush);
    }

    const int playheadX =
        gap +
        std::max(director.frames().keyIndexOf(layer, director.playback().currentKey), 0) * pitch -
        shift;
    painter.setPen(Qt::yellow);
    painter.drawLine(playheadX, 0, playheadX, height());
    painter.setBrush(QColor(Qt::yellow));
    painter.drawPolygon(QPolygonF(
        {QPointF(playheadX - 4, 0), QPointF(playheadX + 5, 0), QPointF(playheadX + 0.5, 10)}));
    painter.setBrush(Qt::NoBrush);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(83, 133, 166), 2));
        painter.drawLine(2, 2, width() - 3, 2);
        painter.drawLine(2, 2, 2, 20);
        painter.drawLine(width() - 3, 2, width() - 3, 20);
    }
}
