/*
 * Draws the frame ruler and turns mouse input on it into playhead moves, play range changes and
 * the frame menu. A press picks a mode or notes a pending right click, moves act on it, and the
 * release finishes it. Mouse positions get scrollX added before they are compared with ruler
 * positions. The play range is kept as key indices while the ruler is laid out in frames, so small
 * helpers convert both ways. A scrub sets propertiesHeld in the playback service, and each way a
 * scrub can end has to clear it.
 */
#include "timeline/ATScrubBar.h"

#include "core/DirectorWindow.h"
#include "core/Hub.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameCommandMenus.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int barHeight = AdvancedTimeline::rulerHeight;
// A handle is hit this close to its edge, in pixels.
constexpr int handleReach = 8;
// A right press becomes a range selection once it moved this far.
constexpr int rightDragThreshold = 3;

} // namespace

ATScrubBar::ATScrubBar(QWidget* parent)
    : QWidget(parent)
    , hub(Hub::instance()) {
    setFixedHeight(barHeight);
    // Without tracking, moves with no button down would not arrive. The resize cursor over the
    // handles and the detection of a missed release both depend on them.
    setMouseTracking(true);
}

// A negative start means that no range is set. Equal start and end are valid and cover a single
// key.
bool ATScrubBar::rangeValid() const {
    return hub->playback().playRangeStart >= 0 &&
           hub->playback().playRangeEnd >= hub->playback().playRangeStart;
}

int ATScrubBar::rangeStartX() const {
    return hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeStart, hub->currentLayer) *
           timelineCellWidth;
}

int ATScrubBar::rangeEndX() const {
    // The range ends with the last in-between of its end key.
    const int layer = hub->currentLayer;
    const int key = hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeEnd, layer);
    // A key at frame 4 with 3 in-betweens covers frames 4 to 7, so the right edge lies at 8 cell
    // widths.
    return (key + hub->frames().getTweenFrameCount(key, layer) + 1) * timelineCellWidth;
}

// Gives the key that a ruler position belongs to, so a column of in-betweens resolves to its key.
// An empty timeline gives 0.
int ATScrubBar::frameAtX(int x) const {
    const int keys = hub->frames().getMaxKeyCount();
    if (keys <= 0)
        return 0;
    const int frame = std::max(0, x / timelineCellWidth);
    if (frame >= hub->frames().getTotalFramesInLayer(hub->currentLayer))
        return keys - 1;
    return hub->frames().findKeyForFrame(frame, hub->currentLayer, true).key;
}

int ATScrubBar::rangeIndexAtX(int x) const {
    // The Director keeps the play range as key indices (it clamps them to the
    // key count), so a key frame is stored as its index.
    const int keys = hub->frames().getMaxKeyCount();
    if (keys <= 0)
        return 0;
    // Positions past the layer's end are handled before calling frameAtX, which would return keys
    // - 1 for them. That is already an index and must not go through keyIndexOf as a frame.
    if (std::max(0, x / timelineCellWidth) >=
        hub->frames().getTotalFramesInLayer(hub->currentLayer))
        return keys - 1;
    return hub->frames().keyIndexOf(hub->currentLayer, frameAtX(x));
}

bool ATScrubBar::isNearRangeStart(const QPoint& pos) const {
    // The test is strict, so a handle reacts up to 7 pixels to either side of its edge.
    return rangeValid() && std::abs(pos.x() + scrollX - rangeStartX()) < handleReach;
}

bool ATScrubBar::isNearRangeEnd(const QPoint& pos) const {
    return rangeValid() && std::abs(pos.x() + scrollX - rangeEndX()) < handleReach;
}

void ATScrubBar::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The start handle is tested first, so it wins where both handles are within reach.
        if (isNearRangeStart(pos)) {
            m_mode = DraggingStart;
        } else if (isNearRangeEnd(pos)) {
            m_mode = DraggingEnd;
        } else {
            m_mode = Scrubbing;
            // The hold is set before the playhead moves, so the jump made by the press itself
            // already falls under it.
            hub->playback().propertiesHeld = true;
            hub->setPlayheadFrame(std::max(0, (pos.x() + scrollX) / timelineCellWidth), false,
                                  false);
        }
        update();
    } else if (event->button() == Qt::RightButton) {
        if (frameAtX(pos.x() + scrollX) < 0)
            return;
        // The index under the press becomes the fixed end of a possible range selection. Until the
        // mouse moves far enough, the press is only pending and may still turn out to be a menu
        // click.
        rightPressFrame = rangeIndexAtX(pos.x() + scrollX);
        pressPos = pos;
        rightPressPending = true;
        update();
    }
}

void ATScrubBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int x = pos.x() + scrollX;
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        // The release went elsewhere (a popup took the mouse meanwhile).
        if (m_mode == Scrubbing)
            endScrub();
        if (rangeValid() && (isNearRangeStart(pos) || isNearRangeEnd(pos)))
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    // The distance is the sum of both axes: 2 pixels right and 2 down make 4, which exceeds 3 and
    // starts the selection. Clearing the pending flag also keeps the release from opening the
    // menu.
    if ((event->buttons() & Qt::RightButton) && rightPressPending &&
        (pos - pressPos).manhattanLength() > rightDragThreshold) {
        rightPressPending = false;
        m_mode = SelectingRange;
        hub->playback().setPlayRange(rightPressFrame, rightPressFrame);
    }
    const int start = hub->playback().playRangeStart;
    const int end = hub->playback().playRangeEnd;
    switch (m_mode) {
    case Scrubbing:
        hub->setPlayheadFrame(std::max(0, x / timelineCellWidth), false, false);
        break;
    case DraggingStart:
        // The smaller index goes first, so dragging one handle across the other still gives an
        // ordered range, as rangeValid requires.
        hub->playback().setPlayRange(std::min(rangeIndexAtX(x), end),
                                     std::max(rangeIndexAtX(x), end));
        break;
    case DraggingEnd:
        hub->playback().setPlayRange(std::min(start, rangeIndexAtX(x)),
                                     std::max(start, rangeIndexAtX(x)));
        break;
    case SelectingRange:
        // The pressed key stays one end of the range. Pressed at index 5, moving to 3 selects 3 to
        // 5, and moving to 8 selects 5 to 8.
        hub->playback().setPlayRange(std::min(rangeIndexAtX(x), rightPressFrame),
                                     std::max(rangeIndexAtX(x), rightPressFrame));
        break;
    default:
        break;
    }
    update();
}

void ATScrubBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (m_mode == DraggingStart || m_mode == DraggingEnd) {
            m_mode = Idle;
            update();
        } else if (m_mode == Scrubbing) {
            endScrub();
        }
    } else if (event->button() == Qt::RightButton) {
        if (m_mode == SelectingRange) {
            m_mode = Idle;
            rightPressFrame = -1;
            update();
        } else if (rightPressPending) {
            rightPressPending = false;
            showFrameMenu(event->position().toPoint(), event->globalPosition().toPoint());
        }
    }
}

// Mode and hold are cleared before the signal goes out, so its receivers already see the scrub as
// over. A refresh that is still owed is made after they have run.
void ATScrubBar::endScrub() {
    m_mode = Idle;
    hub->playback().propertiesHeld = false;
    emit scrubEnded();
    payOwedPropertiesRefresh();
    update();
}

void ATScrubBar::payOwedPropertiesRefresh() {
    // Ending the scrub refreshes the panel on most paths; one still owed
    // comes now.
    if (hub->playback().propertiesOwed)
        hub->updateProperties();
}

void ATScrubBar::hideEvent(QHideEvent* event) {
    // A scrub cut short by a hidden ruler gets no release.
    if (m_mode == Scrubbing)
        endScrub();
    QWidget::hideEvent(event);
}

// The flag belongs to the playback service and would stay set after this widget is gone. No signal
// is sent and no refresh made during destruction.
ATScrubBar::~ATScrubBar() {
    if (m_mode == Scrubbing)
        hub->playback().propertiesHeld = false;
}

// The base handler is not called, so the second press starts neither a scrub nor a handle drag.
void ATScrubBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    hub->playback().clearPlayRange();
}

void ATScrubBar::contextMenuEvent(QContextMenuEvent* event) {
    // A right click opens the menu on release, once it is clear that the
    // press did not start a range selection; X11 sends this event on press.
    event->accept();
    // A menu asked for by keyboard has no release to wait for, so it opens here.
    if (event->reason() != QContextMenuEvent::Mouse)
        showFrameMenu(event->pos(), event->globalPos());
}

void ATScrubBar::showFrameMenu(const QPoint& pos, const QPoint& globalPos) {
    const int frame = std::max(0, (pos.x() + scrollX) / timelineCellWidth);
    // The menu is shown only if the playback service accepts the frame.
    if (!hub->playback().prepareFrameContextMenu(frame, -1, nullptr))
        return;
    QMenu menu(hub->mainWindow ? static_cast<QWidget*>(hub->mainWindow) : this);
    addPlayRangeActions(&menu, hub);
    addFrameEditActions(&menu, hub);
    // exec returns when the menu closes; the repaint then picks up changes made by the chosen
    // action.
    menu.exec(globalPos);
    update();
}

void ATScrubBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int cw = timelineCellWidth;
    const int w = width();
    painter.fillRect(rect(), QColor(30, 30, 30));
    // From here on drawing uses ruler coordinates, so positions need no scroll correction. The
    // background was filled before this because it covers the widget itself.
    painter.translate(-scrollX, 0);

    if (rangeValid()) {
        const int x0 = rangeStartX();
        const int x1 = rangeEndX();
        painter.fillRect(QRect(x0, 0, x1 - x0, barHeight), QColor(255, 140, 0, 55));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 160, 30, 210));
        painter.drawRoundedRect(QRect(x0 - 5, 1, 10, 20), 3, 3);
        painter.drawRoundedRect(QRect(x1 - 5, 1, 10, 20), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    QFont numbers(QStringLiteral("Arial"));
    numbers.setPointSize(7);
    painter.setFont(numbers);
    // One column more than the division gives covers a cell cut off at the right edge.
    const int lastColumn = (scrollX + w) / cw + 1;
    for (int column = 0; column <= lastColumn; ++column) {
        const int middle = column * cw + cw / 2;
        if (middle < scrollX - cw || middle > scrollX + w + cw)
            continue;
        const int number = column + 1;
        // Columns count from 0 but labels from 1. Number 20 gets a 10 pixel tick, 15 gets 7 and 13
        // gets 4; multiples of 5 also get their number.
        const int tick = number % 10 == 0 ? 10 : number % 5 == 0 ? 7 : 4;
        painter.setPen(number % 10 == 0 ? QColor(160, 160, 160) : QColor(80, 80, 80));
        painter.drawLine(middle, 21 - tick, middle, 21);
        if (number % 5 == 0) {
            painter.setPen(QColor(140, 140, 140));
            painter.drawText(QRect(middle - 10, 2, 20, 10), Qt::AlignCenter,
                             QString::number(number));
        }
    }

    for (const auto& [frame, color] : hub->markers) {
        const int x = frame * cw + 5;
        // The margin of 16 exceeds the flag's width of 10, so a flag partly scrolled out is still
        // drawn.
        if (x < scrollX - 16 || x > scrollX + w + 16)
            continue;
        QPainterPath flag;
        flag.moveTo(x, 0);
        flag.lineTo(x + 10, 0);
        flag.lineTo(x + 10, 14);
        flag.lineTo(x + 5, 10);
        flag.lineTo(x, 14);
        flag.closeSubpath();
        painter.setPen(Qt::black);
        painter.setBrush(color);
        painter.drawPath(flag);
    }

    // The camera is drawn before the playhead, so the yellow line stays on top where they meet.
    paintCameraFrame(painter);

    // While playing, the marker follows the displayed frame; otherwise it follows the playhead.
    // With no keys it rests at frame 0.
    const int frame = hub->frames().getMaxKeyCount() == 0 ? 0
                      : hub->playback().playing           ? hub->playback().displayedFrame
                                                          : hub->playback().playhead;
    const int middle = cw / 2 + cw * frame;
    painter.setPen(Qt::yellow);
    painter.drawLine(middle, 0, middle, height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::yellow);
    painter.drawPolygon(
        QPolygon({QPoint(middle - 5, 0), QPoint(middle + 5, 0), QPoint(middle, 10)}));

    // The base line spans the visible width, so the scroll offset is dropped first.
    painter.resetTransform();
    painter.setPen(QColor(55, 55, 55));
    painter.drawLine(0, 21, w, 21);
}

void ATScrubBar::paintCameraFrame(QPainter& painter) {
    const StopMotionSession* session = StopMotionSession::instance();
    if (!session->isWorkspaceActive() || !session->isLiveViewActive())
        return;
    const int cw = timelineCellWidth;
    const int x = cw * session->cameraAt();
    if (x + cw < scrollX - 8 || x > scrollX + width() + 8)
        return;
    // The image is loaded once, at the first paint that needs it. If it cannot be loaded, an
    // orange outline marks the cell.
    static const QImage camera(QStringLiteral(":/Resources/camera.svg"));
    if (camera.isNull()) {
        painter.setPen(QPen(QColor(220, 140, 60), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(x + 2, 2, cw - 4, 18);
        return;
    }
    const int h = 18;
    // The width follows the image's proportions at a height of 18: a 32 by 24 image becomes 24
    // wide. The inner maximum avoids a division by zero.
    const int w = std::max(8, camera.width() * h / std::max(1, camera.height()));
    // Saving and restoring keeps the opacity from affecting the playhead drawn next.
    painter.save();
    painter.setOpacity(0.95);
    painter.drawImage(QRect(x + (cw - w) / 2, 2, w, h), camera);
    painter.restore();
}
