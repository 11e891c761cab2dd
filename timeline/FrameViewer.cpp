/*
 * Shows the current layer's keys as a strip of thumbnails with a header for scrubbing and the play
 * range, and turns mouse and keyboard input into edits. Two kinds of index are in use: a key index
 * counts the layer's keys, while a display index also counts the live camera cell that a capture
 * session inserts. Scene data is read by key index, and drawing and scrolling go by display index.
 * A press chooses one kind of drag, moves update its preview or the selection, and the release
 * applies it and clears the drag state. Painting reads the scene anew, so edits just need to ask
 * for a repaint.
 */
#include "timeline/FrameViewer.h"

#include "core/Commands.h"
#include "core/DirectorWindow.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/FrameCommandMenus.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// Serves both as the width of the zone at the view's edges that starts scrolling and as the
// distance scrolled per mouse move.
constexpr int autoScrollStep = 24;
// Two pixels stand for one in-between, so a drag reaches 45 at most. The limit matches the one in
// tweenRaise.
constexpr int maxTweenRaise = 90;

// Gives 0 for an invalid current layer, so callers can test the count without checking the layer
// first.
int currentLayerKeyCount(const Hub& hub) {
    return hub.isValidLayer(hub.currentLayer)
               ? int(hub.layers[std::size_t(hub.currentLayer)].frames.size())
               : 0;
}

bool isSelected(const Hub& hub, int key) {
    const std::vector<int>& selected = hub.selection().selectedFrames;
    return std::find(selected.begin(), selected.end(), key) != selected.end();
}

// The tween handle sits 2 px higher per in-between, up to 45.
int tweenRaise(const Hub& hub, int keyIndex) {
    const int key = hub.frames().keyAtIndex(hub.currentLayer, keyIndex);
    // Ten in-betweens give 20 pixels. Sixty give 90, the same as 45 would.
    return 2 * std::min(hub.frames().getTweenFrameCount(key, hub.currentLayer), 45);
}

// Marks are small SVG icons, drawn at their own size.
QPixmap svgPixmap(const QString& path) {
    return QPixmap(path);
}

} // namespace

FrameViewer::FrameViewer(QScrollArea* scrollArea)
    : QWidget(scrollArea)
    , m_scrollArea(scrollArea) {
    setObjectName(QStringLiteral("filmStripFrames"));
    setContentsMargins(0, 0, 0, 0);
    setFixedHeight(stripHeight);
    if (scrollArea)
        setFixedWidth(scrollArea->width());
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button pressed would not arrive, and the cursor could not
    // change over the play range handles.
    setMouseTracking(true);
    setAccessibleName(tr("Frame timeline"));
    setAccessibleDescription(
        tr("Timeline showing frame thumbnails, selection, and playback position."));
    StopMotionSession* session = StopMotionSession::instance();
    connect(session, &StopMotionSession::cameraAtChanged, this, &FrameViewer::onLiveViewChanged);
    connect(session, &StopMotionSession::workspaceActiveChanged, this,
            &FrameViewer::onLiveViewChanged);
    connect(session, &StopMotionSession::liveViewChanged, this, &FrameViewer::onLiveViewChanged);
    // Edits say what they changed; the strip measures, scrolls and repaints itself.
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                // The width is renewed before scrolling, because the scroll area cannot show a
                // cell that lies beyond the strip's edge.
                if (change.parts & SceneChange::KeyCount)
                    updateStripWidth();
                if (change.parts & SceneChange::ShowKey)
                    scrollToFrame(change.keyIndex);
                if (change.parts &
                    (SceneChange::KeyCount | SceneChange::ShowKey | SceneChange::StripPicture))
                    update();
            });
}

// The live cell can appear, vanish or move here. Appearing or vanishing changes the number of
// cells by one, so the strip is measured before it scrolls to the cell.
void FrameViewer::onLiveViewChanged() {
    updateStripWidth();
    const int live = liveCellIndex();
    if (live >= 0)
        ensureCellVisible(live);
    update();
}

// Gives the live cell's display index, or -1 when there is none. It needs an active workspace and
// live view, and the current layer must be the first one with role 1. The index is the number of
// keys before the camera's frame: with keys at 0, 5 and 10 and the camera at 7 it is 2, and the
// key at 10 moves on to cell 3.
int FrameViewer::liveCellIndex() const {
    const StopMotionSession* session = StopMotionSession::instance();
    if (!session || !session->isWorkspaceActive() || !session->isLiveViewActive())
        return -1;
    const Hub& hub = *Hub::instance();
    int layer = -1;
    for (std::size_t i = 0; i < hub.layers.size() && layer < 0; ++i) {
        if (hub.layers[i].role == 1)
            layer = int(i);
    }
    if (layer < 0 || layer != hub.currentLayer)
        return -1;
    const int capture = session->cameraAt();
    const auto& frames = hub.layers[std::size_t(layer)].frames;
    return frames.countBefore(capture);
}

// Keys at or after the live cell are shown one cell further right: with the live cell at 2, key 1
// stays in cell 1 and key 2 is in cell 3. While the camera is at the playhead, the live cell
// stands in for whichever key was asked for.
int FrameViewer::displayIndexOf(int keyIndex) const {
    const int live = liveCellIndex();
    if (live < 0)
        return keyIndex;
    if (StopMotionSession::instance()->isCameraAtPlayhead())
        return live;
    return keyIndex >= live ? keyIndex + 1 : keyIndex;
}

// The first thumbnail sets the cell width for the whole strip, with a minimum for missing or
// narrow ones. A strip shorter than the view is stretched to the view's width, so that its
// background and header fill it.
void FrameViewer::updateStripWidth() {
    const Hub& hub = *Hub::instance();
    const int keys = currentLayerKeyCount(hub);
    const int cells = keys + (liveCellIndex() >= 0 ? 1 : 0);
    const int parentWidth = m_scrollArea ? m_scrollArea->viewport()->width() : width();
    if (cells > 0) {
        const QPixmap first = keys > 0 ? hub.playback().thumbnailAtIndex(0) : QPixmap();
        m_cellWidth = std::max(minimumCellWidth, first.isNull() ? 0 : first.width());
        const int stripWidth = gap + cells * pitch();
        if (stripWidth > parentWidth) {
            setFixedWidth(stripWidth);
            return;
        }
    }
    setFixedWidth(parentWidth);
}

// Takes a key index and turns it into a display index by the same rule as displayIndexOf.
void FrameViewer::scrollToFrame(int keyIndex) {
    const int live = liveCellIndex();
    if (live >= 0)
        keyIndex = StopMotionSession::instance()->isCameraAtPlayhead() ? live
                   : keyIndex >= live                                  ? keyIndex + 1
                                                                       : keyIndex;
    ensureCellVisible(keyIndex);
}

// Expects a display index. The strip is widened first if it ends before the cell's centre, since
// the scroll area cannot go past its widget. With a pitch of 100, cell 3 has its centre at 350 and
// the strip grows to 400. The margin of half a pitch brings the whole cell into view, not just its
// centre.
void FrameViewer::ensureCellVisible(int displayIndex) {
    if (displayIndex < 0)
        return;
    const int p = pitch();
    const int centre = displayIndex * p + p / 2;
    if (width() < centre)
        setFixedWidth(displayIndex * p + (p / 2) * 2);
    if (m_scrollArea)
        m_scrollArea->ensureVisible(centre, 40, p / 2, 20);
    update();
}

// Finds the nearest key for a position and returns -1 only when the layer has no keys. Positions
// beyond either end give the first or last key. With the live cell at 2, cell 3 is key 2, and the
// live cell itself also counts as key 2 as long as such a key exists.
int FrameViewer::keyIndexAtX(int x) const {
    const int keys = currentLayerKeyCount(*Hub::instance());
    if (keys == 0)
        return -1;
    int cell = std::max(0, (x - gap) / pitch());
    const int live = liveCellIndex();
    if (live >= 0 && cell > live)
        --cell;
    return std::clamp(cell, 0, keys - 1);
}

int FrameViewer::rangeIndex(int index) const {
    // The play range holds key indices, as the ruler keeps it: an index that
    // happens to equal a key's frame is still an index.
    return std::clamp(index, 0, std::max(currentLayerKeyCount(*Hub::instance()) - 1, 0));
}

// Returns -1 when no range is set. rangeEndX tests the same condition, so either both have a
// position or neither does.
int FrameViewer::rangeStartX() const {
    const PlaybackService& playback = Hub::instance()->playback();
    if (playback.playRangeStart < 0 || playback.playRangeEnd < playback.playRangeStart)
        return -1;
    return gap + rangeIndex(playback.playRangeStart) * pitch();
}

int FrameViewer::rangeEndX() const {
    const PlaybackService& playback = Hub::instance()->playback();
    if (playback.playRangeStart < 0 || playback.playRangeEnd < playback.playRangeStart)
        return -1;
    // The end lies at the right edge of its key's cell, so a range of a single key still covers
    // that whole cell.
    return gap + rangeIndex(playback.playRangeEnd) * pitch() + m_cellWidth;
}

bool FrameViewer::isOverRangeStartHandle(QPoint point) const {
    const int x = rangeStartX();
    // The handle can be grabbed up to 7 pixels to either side of its position, and only within the
    // header.
    return x >= 0 && point.y() < headerHeight && std::abs(point.x() - x) < 8;
}

bool FrameViewer::isOverRangeEndHandle(QPoint point) const {
    const int x = rangeEndX();
    return x >= 0 && point.y() < headerHeight && std::abs(point.x() - x) < 8;
}

// Returns true when the cell was the live one and has been dealt with, so the caller must not
// select a key as well. A display index of -1 never matches.
bool FrameViewer::selectLiveCell(int displayIndex) {
    const int live = liveCellIndex();
    if (live < 0 || displayIndex != live)
        return false;
    Hub& hub = *Hub::instance();
    const int capture = StopMotionSession::instance()->cameraAt();
    // Quiet: a click on the live cell plays no sound slice. The selection is
    // cleared after the move, which would select the key under the playhead.
    hub.setPlayheadFrame(capture, true, false);
    hub.playback().setFrameSelection({}, false);
    StopMotionHost::instance()->frameNumber = capture;
    return true;
}

// Stricter than keyIndexAtX while there is a live cell: a position past the last key gives -1.
// With 4 keys and the live cell at 2, cell 4 is key 3 and cell 5 is no key. The live cell itself
// is not filtered out, so callers try selectLiveCell first.
int FrameViewer::pressedKeyIndex(int x) const {
    const int cell = m_cellWidth > 0 ? std::max(0, (x - gap) / pitch()) : -1;
    const int live = liveCellIndex();
    if (live < 0 || cell < 0)
        return keyIndexAtX(x);
    const int keys = currentLayerKeyCount(*Hub::instance());
    const int index = cell > live ? cell - 1 : cell;
    return index >= 0 && index < keys ? index : -1;
}

void FrameViewer::scrubToX(int x) {
    const int cell = m_cellWidth > 0 ? std::max(0, (x - gap) / pitch()) : -1;
    if (selectLiveCell(cell))
        return;
    const int index = pressedKeyIndex(x);
    if (index < 0)
        return;
    Hub& hub = *Hub::instance();
    // The old index is read before the selection moves. Comparing the two lets the sound play once
    // per key reached, not on each mouse move within the same cell.
    const int before = hub.frames().keyIndexOf(hub.currentLayer, hub.playback().currentKey);
    hub.playback().selectFrameAtIndex(index, false);
    if (index != before)
        hub.sound().scrubSoundAtFrame(hub.frames().keyAtIndex(hub.currentLayer, index));
}

// While a clip or a character is being edited, the sound, camera and tween marks are neither drawn
// nor open to dragging. Marker ribbons stay visible.
bool FrameViewer::marksHidden() const {
    const Hub& hub = *Hub::instance();
    return hub.clips().clipEditActive || hub.characterCommands().characterWorkspaceActive;
}

void FrameViewer::paintEvent(QPaintEvent* event) {
    const Hub& hub = *Hub::instance();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    m_exposed = event->rect();
    const int keys = currentLayerKeyCount(hub);
    const QPixmap first = keys > 0 ? hub.playback().thumbnailAtIndex(0) : QPixmap();
    if (keys == 0) {
        // An empty strip keeps its last cell width, so that the live cell has a size even with no
        // keys.
        m_cellWidth = std::max(m_cellWidth, minimumCellWidth);
        m_thumbnailWidth = m_cellWidth;
    } else {
        m_thumbnailWidth = first.width();
        m_cellWidth = std::max(m_thumbnailWidth, minimumCellWidth);
    }
    const int p = pitch();
    // Cells outside the exposed area are skipped. With a pitch of 100, an area from 250 that is
    // 300 wide covers cells 2 to 5.
    m_firstVisible = m_exposed.x() / p;
    m_lastVisible = (m_exposed.x() + m_exposed.width()) / p;

    painter.fillRect(m_exposed, QColor(20, 20, 20));
    painter.fillRect(0, 0, width(), headerHeight, QColor(30, 30, 30));
    painter.setPen(QColor(55, 55, 55));
    painter.drawLine(0, headerHeight - 1, width(), headerHeight - 1);
    const int left = rangeStartX();
    const int right = rangeEndX();
    if (left >= 0) {
        painter.fillRect(QRect(left, 4, right - left, 10), QColor(210, 120, 30, 140));
        painter.setPen(QColor(230, 140, 40));
        painter.setBrush(QColor(240, 150, 50));
        painter.drawRoundedRect(QRect(left - 5, 1, 10, 16), 3, 3);
        painter.drawRoundedRect(QRect(right - 5, 1, 10, 16), 3, 3);
        painter.setBrush(Qt::NoBrush);
    }

    const bool hidden = marksHidden();
    const int live = liveCellIndex();
    const bool cameraAtPlayhead = live >= 0 && StopMotionSession::instance()->isCameraAtPlayhead();
    int playheadCell = hub.frames().keyIndexOf(hub.currentLayer, hub.playback().currentKey);
    if (live >= 0)
        playheadCell = cameraAtPlayhead       ? live
                       : playheadCell >= live ? playheadCell + 1
                                              : playheadCell;
    // The playhead stands at the left edge of its cell. A current key that is not found falls back
    // to the first cell.
    const int playheadX = std::max(playheadCell, 0) * p + gap;

    if (keys > 0) {
        if (first.width() < 1 || first.height() < 1)
            return;
        for (int i = 0; i < keys; ++i) {
            const int display = live >= 0 && i >= live ? i + 1 : i;
            if (display < m_firstVisible || display > m_lastVisible)
                continue;
            paintCell(painter, i, display, first, hidden);
        }
    }
    if (live >= 0) {
        const QPixmap camera = svgPixmap(QStringLiteral(":/Resources/camera.svg"));
        if (!camera.isNull()) {
            const int w = m_cellWidth > 0 ? m_cellWidth : minimumCellWidth;
            // An icon wider than the cell is narrowed to fit, and a smaller one is centred: a 72
            // pixel icon in a 100 pixel cell starts 14 pixels in.
            const int v = std::min(w, camera.width());
            painter.drawPixmap(QRect(gap + live * (w + gap) + (w - v) / 2, headerHeight, v, 72),
                               camera, camera.rect());
        }
    }
    painter.setPen(Qt::yellow);
    painter.drawLine(playheadX, 0, playheadX, height());
    painter.setBrush(QColor(QStringLiteral("yellow")));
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

// The index chooses what is drawn and the display index where. The first thumbnail's size is used
// for all cells, so thumbnails of another size are fitted to it.
void FrameViewer::paintCell(QPainter& painter, int index, int display, const QPixmap& first,
                            bool hidden) {
    const Hub& hub = *Hub::instance();
    const int layer = hub.currentLayer;
    const int p = pitch();
    const int key = hub.frames().keyAtIndex(layer, index);
    const QRect cell(gap + display * p, headerHeight, m_cellWidth, first.height());
    const bool playing = hub.playback().playing;
    bool selected = false;
    if (!playing) {
        selected = isSelected(hub, key);
        if (selected)
            painter.fillRect(cell.left(), headerHeight, m_cellWidth, height() - headerHeight,
                             QColor(80, 80, 80));
        // The coloured half of the cell shows the side on which the keys will land. It is the
        // right half when the last selected key comes before the target and the left half
        // otherwise, in line with the target that dropFrames works out.
        if (m_movingFrames && index == m_dropIndex) {
            const std::vector<int>& chosen = hub.selection().selectedFrames;
            const bool after =
                !chosen.empty() && hub.frames().keyIndexOf(layer, chosen.back()) < index;
            painter.fillRect(cell.left() + (after ? m_cellWidth / 2 : 0), headerHeight,
                             m_cellWidth / 2, height() - headerHeight, QColor(180, 30, 180));
        }
    }
    const QPixmap thumbnail = hub.playback().thumbnailAtIndex(index);
    // A key without one (a bake's keys) gets it rendered once it is shown;
    // a failed render leaves an empty one, never asked for again.
    if (!playing && !hub.thumbnails.count(key))
        Hub::instance()->exports().requestThumbnail(key);
    if (!thumbnail.isNull()) {
        const int inset = std::max(0, (m_cellWidth - m_thumbnailWidth) / 2);
        painter.drawPixmap(
            QRect(cell.left() + inset, headerHeight, m_thumbnailWidth, first.height()), thumbnail,
            first.rect());
    }
    painter.setPen(Qt::white);
    painter.drawText(cell.left() + 5, cell.bottom() + 12, QString::number(index + 1));
    if (!hidden) {
        // mousePressEvent computes the areas where these marks can be grabbed on its own. Moving a
        // mark here means moving its area there too.
        const QPoint soundAt(cell.right() - 48, cell.bottom() + 2);
        if (!hub.playback().soundLabelAtIndex(index).isEmpty())
            painter.drawPixmap(soundAt, svgPixmap(QStringLiteral(":/Resources/sound.svg")));
        if (!playing && m_draggingSound && index == m_dropIndex)
            painter.drawPixmap(soundAt, svgPixmap(QStringLiteral(":/Resources/yellow_sound.svg")));
        const QPoint cameraAt(cell.right() - 32, cell.bottom() + 2);
        const bool cameraKey = hub.sceneKeys().hasCameraKeyAt(index);
        if (cameraKey)
            painter.drawPixmap(cameraAt, svgPixmap(QStringLiteral(":/Resources/smallCamera.svg")));
        if (!playing && m_draggingCamera && index == m_dropIndex)
            painter.drawPixmap(cameraAt,
                               svgPixmap(QStringLiteral(":/Resources/yellowSmallCamera.svg")));
        painter.setPen(Qt::green);
        if (cameraKey && hub.playback().hasCameraTweenAt(index)) {
            painter.drawLine(cell.left(), 17, cell.right(), 17);
        } else {
            // A cell without a tweened camera key of its own still gets the line when it lies
            // between two camera keys and the earlier one has a tween. The line starts 9 pixels
            // further left to bridge the space between cells, and it is not drawn after the last
            // camera key.
            const int before = hub.frames().cameraKeyAtOrBefore(index);
            if (before >= 0 && hub.frames().nextCameraKeyAfter(index) >= 0 &&
                hub.playback().hasCameraTweenAt(before))
                painter.drawLine(cell.left() - 9, 17, cell.right(), 17);
        }
    }
    // Drawn before the check for hidden marks, so markers show in each mode. The points form a
    // ribbon 10 pixels wide with a notch at the bottom.
    if (hub.markerCommands().hasMarkerAtIndex(index)) {
        QPainterPath ribbon;
        ribbon.moveTo(cell.left() + 5, headerHeight);
        ribbon.lineTo(cell.left() + 15, headerHeight);
        ribbon.lineTo(cell.left() + 15, 36);
        ribbon.lineTo(cell.left() + 10, 32);
        ribbon.lineTo(cell.left() + 5, 36);
        ribbon.closeSubpath();
        painter.setPen(Qt::black);
        painter.setBrush(hub.markerCommands().markerColorAtIndex(index));
        painter.drawPath(ribbon);
        painter.setBrush(Qt::NoBrush);
    }
    if (hidden)
        return;
    // The in-betweens after the key: a dot raised by their count, and the count.
    const int tweens = hub.frames().getTweenFrameCount(key, layer);
    // During a drag the dot and the number come from the pointer's height, not from the scene,
    // because the new count is written only on release. A height of 37 shows as 18.
    const bool dragged = m_draggingTween && m_tweenDragKey == key;
    const int x = cell.right() + 4;
    if (tweens > 0 || dragged) {
        painter.setPen(QPen(Qt::darkCyan, 1));
        painter.drawLine(x, height() - 5, x, 17);
        painter.setPen(Qt::white);
    }
    painter.setBrush(QColor(Qt::cyan));
    if (dragged) {
        painter.drawEllipse(QPointF(x, height() - m_tweenDragHeight - 5), 3, 3);
        painter.setPen(Qt::cyan);
        painter.drawText(cell.right() - 16, cell.bottom() + 12,
                         QString::number(m_tweenDragHeight / 2));
    } else if (tweens < 1) {
        painter.setPen(QColor(80, 80, 80));
        painter.setBrush(QColor(80, 80, 80));
        painter.drawEllipse(QPointF(x, height() - 5), 3, 3);
    } else {
        painter.setPen(QColor(150, 150, 150));
        // The dot stops rising at 45 in-betweens, but the number beside it is the real count. This
        // position has to agree with tweenRaise, which places the area for grabbing it.
        painter.drawEllipse(QPointF(x, height() - 2 * std::min(tweens, 45) - 5), 3, 3);
        painter.setPen(selected ? QColor(180, 180, 180) : QColor(150, 150, 150));
        painter.drawText(cell.right() - (tweens >= 100 ? 20 : 16), cell.bottom() + 12,
                         QString::number(tweens));
    }
    painter.setBrush(Qt::NoBrush);
}

// The tests run from the most specific target to the most general: live cell, tween handle,
// header, marks and gap, and last the key itself. The first match takes the press, so reordering
// them changes what can be grabbed where they overlap.
void FrameViewer::mousePressEvent(QMouseEvent* event) {
    Hub& hub = *Hub::instance();
    const int keys = currentLayerKeyCount(hub);
    if (hub.playback().playing || (keys == 0 && liveCellIndex() < 0))
        return;
    const QPoint point = event->position().toPoint();
    const int cell = m_cellWidth > 0 ? std::max(0, (point.x() - gap) / pitch()) : -1;
    if (selectLiveCell(cell)) {
        update();
        return;
    }
    const int d = pressedKeyIndex(point.x());
    if (d < 0)
        return;
    const int key = hub.frames().keyAtIndex(hub.currentLayer, d);
    // From here on u gives positions on the strip and d is for looking up scene data. They differ
    // for keys shifted by the live cell.
    const int u = displayIndexOf(d);
    const int p = pitch();
    const int raise = tweenRaise(hub, d);
    const QRect soundMark(u * p + m_cellWidth - 38, marksY, 12, 12);
    const QRect cameraMark(u * p + m_cellWidth - 22, marksY, 12, 12);
    const QRect gapRect(u * p + m_cellWidth + gap, headerHeight, gap, height() - headerHeight);
    // The square's middle lies at height - raise - 5, which is where paintCell draws the dot.
    const QRect tweenHandle(u * p + m_cellWidth + 4, height() - raise - 11, 12, 12);
    const bool hidden = marksHidden();
    const auto startTweenDrag = [&] {
        // Must come first, because it clears the tween flag and key that are set next.
        resetDrags();
        m_draggingTween = true;
        m_tweenDragHeight = raise;
        m_tweenDragKey = key;
        m_pressIndex = d;
    };

    // Comes before the header test, so a handle that has been raised as far as the header can
    // still be grabbed there.
    if (event->button() == Qt::LeftButton && !hidden && tweenHandle.contains(point)) {
        startTweenDrag();
        update();
        return;
    }
    if (event->button() == Qt::LeftButton && point.y() < headerHeight) {
        if (isOverRangeStartHandle(point)) {
            m_draggingRangeStart = true;
            endScrub();
        } else if (isOverRangeEndHandle(point)) {
            m_draggingRangeEnd = true;
            endScrub();
        } else {
            // The live view is paused once at the start of a scrub; endScrub resumes it. The flag
            // keeps the two calls paired.
            if (!m_scrubbing) {
                m_scrubbing = true;
                StopMotionSession::instance()->pauseLiveView(true);
            }
            m_movingFrames = m_draggingSound = m_draggingCamera = m_draggingTween = false;
            m_dropIndex = -1;
            scrubToX(point.x());
            return;
        }
        update();
        return;
    }
    // Starts a range of one key and remembers that key as the fixed end of the drag.
    // contextMenuEvent ignores the header, so no menu interrupts this.
    if (event->button() == Qt::RightButton && point.y() < headerHeight) {
        const int index = keyIndexAtX(point.x());
        if (index >= 0) {
            m_rightDraggingRange = true;
            m_rangeAnchor = index;
            hub.playback().setPlayRange(index, index);
            update();
        }
        return;
    }
    if (!hidden) {
        bool started = false;
        if (soundMark.contains(point) && !hub.playback().soundLabelAtIndex(d).isEmpty()) {
            // A press on the mark also plays the clip that starts at this key. If none is found
            // there, the drag still begins.
            if (const SoundClip* clip = hub.soundClips.findAtStart(key))
                hub.sound().previewSoundClip(clip->id);
            m_draggingSound = started = true;
        } else if (cameraMark.contains(point) && hub.sceneKeys().hasCameraKeyAt(d)) {
            m_draggingCamera = started = true;
        } else if (gapRect.contains(point)) {
            m_movingFrames = false;
            // Within 3 pixels of the dot's height the gap starts a tween drag. Elsewhere in the
            // gap the press just records the key, so that a following drag selects from it and a
            // plain click leaves the selection as it was.
            if (std::abs(height() - 5 - point.y() - raise) < 4)
                startTweenDrag();
            started = true;
        }
        if (started) {
            m_pressIndex = d;
            update();
            return;
        }
    }
    // Pressing a selected key keeps the whole selection, since it may be the start of moving
    // several keys together. If it turns out to be a mere click, dropFrames reduces the selection
    // to that key.
    if (event->modifiers() != Qt::ShiftModifier && isSelected(hub, key)) {
        m_movingFrames = true;
        m_draggingSound = false;
        m_pressIndex = d;
    } else if (event->modifiers() == Qt::ShiftModifier) {
        hub.playback().selectFrameAtIndex(d, true);
    } else {
        hub.playback().selectFrameAtIndex(d, false);
        m_pressIndex = d;
    }
    update();
}

// Scrolls the strip when a left drag nears the edge of the view and returns the position now under
// the pointer. Scrolled to 200 in a 500 pixel view, x 690 is beyond 676, so the bar moves to 224
// and the result is 714. Tween drags are left out because they go up and down.
int FrameViewer::dragStripX(QMouseEvent* event) {
    int x = int(event->position().x());
    if (!(event->buttons() & Qt::LeftButton) || m_draggingTween || !m_scrollArea)
        return x;
    QScrollBar* bar = m_scrollArea->horizontalScrollBar();
    const int before = bar->value();
    if (x < before + autoScrollStep)
        bar->setValue(std::max(bar->minimum(), before - autoScrollStep));
    else if (x > before + m_scrollArea->viewport()->width() - autoScrollStep)
        bar->setValue(std::min(bar->maximum(), before + autoScrollStep));
    // The pointer stays where it is on screen while the strip moves under it.
    return x + bar->value() - before;
}

void FrameViewer::mouseMoveEvent(QMouseEvent* event) {
    // The release went elsewhere (a popup took the mouse meanwhile).
    if (m_scrubbing && !(event->buttons() & Qt::LeftButton))
        endScrub();
    Hub& hub = *Hub::instance();
    const int keys = currentLayerKeyCount(hub);
    if (hub.playback().playing || (keys == 0 && liveCellIndex() < 0))
        return;
    const QPoint point = event->position().toPoint();
    // This call may scroll, so it is made once per move. The left drags that look up a key use x,
    // while point keeps the position before scrolling.
    const int x = dragStripX(event);
    if (event->buttons() & Qt::LeftButton) {
        if (m_scrubbing) {
            scrubToX(x);
            return;
        }
        if (m_draggingRangeStart || m_draggingRangeEnd) {
            const int index = keyIndexAtX(x);
            if (index >= 0) {
                const PlaybackService& playback = hub.playback();
                // The end that is not being dragged is read back from the playback service, and
                // the two are put in order before they are set.
                const int other = m_draggingRangeStart ? rangeIndex(playback.playRangeEnd)
                                                       : rangeIndex(playback.playRangeStart);
                hub.playback().setPlayRange(std::min(index, other), std::max(index, other));
            }
            update();
            return;
        }
    }
    if ((event->buttons() & Qt::RightButton) && m_rightDraggingRange) {
        const int index = keyIndexAtX(point.x());
        if (index >= 0) {
            // The anchor stays put whichever way the pointer goes. Pressed at 5, dragging to 2
            // gives the range 2 to 5, and going on to 7 gives 5 to 7.
            hub.playback().setPlayRange(std::min(index, m_rangeAnchor),
                                        std::max(index, m_rangeAnchor));
            update();
        }
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        if (isOverRangeStartHandle(point) || isOverRangeEndHandle(point))
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
    }
    if (event->buttons() != Qt::LeftButton || keys == 0)
        return;
    const int b = keyIndexAtX(x);
    // Keeps the cell under the pointer in view. A tween drag is vertical, so the strip must not
    // shift sideways during it.
    if (!m_draggingTween)
        ensureCellVisible(displayIndexOf(b));
    const auto setDrop = [this](int index) {
        if (index != m_dropIndex) {
            m_dropIndex = index;
            update();
        }
    };
    if (m_movingFrames) {
        const int key = hub.frames().keyAtIndex(hub.currentLayer, b);
        // Selected keys and the pressed key are no targets. The -1 makes dropFrames leave the keys
        // where they are.
        setDrop(b == m_pressIndex || isSelected(hub, key) ? -1 : b);
        return;
    }
    if (!m_draggingSound && !m_draggingCamera) {
        if (m_draggingTween) {
            // The height is measured up from the dot's resting place, 5 pixels above the bottom,
            // and held between 0 and 90.
            m_tweenDragHeight = std::min(maxTweenRaise, std::max(0, height() - point.y() - 5));
            update();
        } else if (m_pressIndex >= 0) {
            // With no mark or handle held, the drag selects the keys from the pressed one to the
            // one under the pointer.
            hub.playback().dragSelectIndexRange(m_pressIndex, b);
        }
        return;
    }
    setDrop(b == m_pressIndex ? -1 : b);
}

void FrameViewer::dropFrames(int x) {
    Hub& hub = *Hub::instance();
    const int layer = hub.currentLayer;
    const int keys = currentLayerKeyCount(hub);
    const int b = keyIndexAtX(x);
    // Released on the key it was pressed on, the gesture was a click, so that key alone becomes
    // the selection.
    if (b == m_pressIndex)
        hub.playback().selectFrameAtIndex(b, false);
    if (m_dropIndex < 0)
        return;
    int highest = -1;
    for (const int key : hub.selection().selectedFrames)
        highest = std::max(highest, hub.frames().keyIndexOf(layer, key));
    // Moving towards the end aims one key further, so that the keys land after the one they are
    // dropped on. Key 1 dropped on key 4 takes the frame of key 5, while key 5 dropped on key 2
    // takes the frame of key 2 itself.
    const int target = m_dropIndex + (highest < m_dropIndex ? 1 : 0);
    int frame = 0;
    if (target < keys) {
        frame = hub.frames().keyAtIndex(layer, target);
    } else {
        // Just past the layer's last in-between.
        const int last = hub.frames().keyAtIndex(layer, keys - 1);
        // With the last key at frame 20 and three in-betweens after it, the keys go to frame 24.
        frame = last + hub.frames().getTweenFrameCount(last, layer) + 1;
    }
    hub.keyDrags().moveSelectedKeys(frame);
}

// At most one branch runs, matching the drag that the press started. While playing, no drag is
// applied and just a running scrub is ended.
void FrameViewer::mouseReleaseEvent(QMouseEvent* event) {
    Hub& hub = *Hub::instance();
    if (hub.playback().playing) {
        endScrub();
        return;
    }
    const int x = int(event->position().x());
    if (m_draggingRangeStart || m_draggingRangeEnd) {
        m_draggingRangeStart = m_draggingRangeEnd = false;
        update();
    } else if (m_rightDraggingRange) {
        m_rightDraggingRange = false;
        m_rangeAnchor = -1;
        update();
    } else if (m_scrubbing) {
        // The position is taken once more, so the scrub ends on the key under the pointer at
        // release.
        scrubToX(x);
    } else if (currentLayerKeyCount(hub) > 0) {
        if (m_movingFrames)
            dropFrames(x);
        if (m_draggingSound && m_dropIndex >= 0) {
            hub.sound().moveSoundClipToKey(m_pressIndex, m_dropIndex);
            update();
        } else if (m_draggingCamera && m_dropIndex >= 0) {
            hub.keyDrags().moveCameraKeyBetweenCells(m_pressIndex, m_dropIndex);
            update();
        } else if (m_draggingTween && m_tweenDragKey >= 0) {
            // The drag reaches the scene here, as a single edit with the final height: 90 pixels
            // give 45 in-betweens.
            hub.keys().setTweenFrames(m_tweenDragKey, hub.currentLayer, m_tweenDragHeight / 2, true,
                                      true);
            update();
        }
    }
    // Comes last because the branches above still need the drop index and the tween key. It also
    // ends a scrub and so lets the live view run again.
    resetDrags();
    update();
}

// Does nothing unless a scrub is running, so it can be called freely and never resumes a live view
// that this strip did not pause.
void FrameViewer::endScrub() {
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    StopMotionSession::instance()->pauseLiveView(false);
}

void FrameViewer::hideEvent(QHideEvent* event) {
    // A strip hidden mid-scrub gets no release.
    endScrub();
    QWidget::hideEvent(event);
}

// The play range flags are not touched here; the release handler clears those itself.
void FrameViewer::resetDrags() {
    m_movingFrames = m_draggingSound = m_draggingCamera = m_draggingTween = false;
    endScrub();
    m_tweenDragKey = -1;
    m_dropIndex = -1;
}

void FrameViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click in the header clears the play range, whether or not it hits a handle.
    if (event->button() == Qt::LeftButton && event->position().y() < headerHeight) {
        Hub::instance()->playback().clearPlayRange();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void FrameViewer::wheelEvent(QWheelEvent* event) {
    if (Hub::instance()->playback().playing || !m_scrollArea)
        return;
    QScrollBar* bar = m_scrollArea->horizontalScrollBar();
    // The vertical wheel moves the strip sideways. One usual notch of 120 scrolls 80 pixels, to
    // the left when the wheel turns up.
    bar->setValue(int(bar->value() - event->angleDelta().y() / 1.5));
}

void FrameViewer::keyPressEvent(QKeyEvent* event) {
    const auto trigger = [event](const char* id) {
        if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
            action->trigger();
        // The key counts as handled even if the command is missing. Otherwise it would go on to
        // the scroll area, which scrolls by itself on the arrow keys.
        event->accept();
    };
    switch (event->key()) {
    case Qt::Key_Backtab:
        focusNextPrevChild(false);
        event->accept();
        return;
    case Qt::Key_Tab:
        // Shift with Tab goes backwards here too, for platforms that do not report it as Backtab.
        focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    case Qt::Key_Home:
        trigger("first_frame");
        return;
    case Qt::Key_End:
        trigger("last_frame");
        return;
    case Qt::Key_Left:
        trigger("prev_frame");
        return;
    case Qt::Key_Right:
        trigger("next_frame");
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FrameViewer::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus frame is part of paintEvent, so gaining the focus needs a repaint, and so does
    // losing it.
    update();
}

void FrameViewer::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void FrameViewer::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->pos().y() < headerHeight)
        return;
    // Delete after this menu acts on frames, never on a motion path picked before.
    StopMotionHost::instance()->deleteTarget = StopMotionHost::DeleteNothing;
    Hub& hub = *Hub::instance();
    StopMotionSession* session = StopMotionSession::instance();
    QMenu menu(hub.mainWindow ? static_cast<QWidget*>(hub.mainWindow) : this);
    const int cell = m_cellWidth > 0 ? std::max(0, (event->pos().x() - gap) / pitch()) : -1;
    // Uses the display cell, not keyIndexAtX, which would give a neighbouring key for the live
    // cell.
    const bool onLiveCell = liveCellIndex() >= 0 && cell == liveCellIndex();
    if (onLiveCell && session->isWorkspaceActive()) {
        selectLiveCell(cell);
    } else if (currentLayerKeyCount(hub) > 0) {
        const int index = keyIndexAtX(event->pos().x());
        // The key is selected before the menu is built, because the builders read the current
        // selection and the commands act on it later.
        hub.playback().selectFrameAtIndex(index, false);
        hub.playback().setSelectionMode(1);
        addPlayRangeActions(&menu, &hub);
        addStripFrameActions(&menu, &hub, index, marksHidden());
    } else if (!session->isWorkspaceActive()) {
        // An empty strip has a menu only in the capture workspace, where the camera actions can
        // still apply.
        return;
    }
    session->addCameraActions(&menu);
    if (menu.isEmpty())
        return;
    hub.canvasInput().menus().runMenu(menu, event->globalPos());
}
