/*
 * Paints the picture area and the trim strip of the capture window and handles the mouse on the
 * strip. The stage reads plain fields that the window sets before asking for a repaint: in review
 * it draws the rendered preview, otherwise the camera image with the live figure, the gesture ring
 * and the countdown on top. The timeline keeps its frame count, trim range and playhead as frame
 * indices and converts them to and from pixels along one track rectangle. Its setters just clamp
 * and repaint, while mouse drags report back through the trimChanged and playheadMoved callbacks,
 * so the window can call the setters from its own handlers without a loop.
 */
#include "motion/MotionCaptureWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QColor stageBackground(20, 20, 20);

// One line of the live figure: its points (-1 is the shoulder centre), the
// body-part switch that weighs it and the part whose colour it takes.
struct StageBone {
    int from, to, group, colourPart;
};
// Lines are drawn in table order. As an example, {3, 5, 2, 3} joins points 3 and 5, dims with
// switch 2 and takes the colour of part 3.
constexpr std::array<StageBone, 17> stageBones{{
    {1, 2, 1, 1},
    {9, 10, 1, 1},
    {1, 9, 1, 1},
    {2, 10, 1, 1},
    {-1, 0, 0, 0},
    {1, 3, 2, 2},
    {3, 5, 2, 3},
    {5, 7, 2, 4},
    {2, 4, 3, 5},
    {4, 6, 3, 6},
    {6, 8, 3, 7},
    {9, 11, 4, 8},
    {11, 13, 4, 9},
    {13, 15, 4, 10},
    {10, 12, 5, 11},
    {12, 14, 5, 12},
    {14, 16, 5, 13},
}};

// Gives no point when tracking has none. For -1 it uses the middle of points 1 and 2, or the one
// that is valid: (0.4, 0.3) and (0.6, 0.3) give (0.5, 0.3).
std::optional<QPointF> stagePoint(const TakeFrame& frame, int point) {
    if (point >= 0)
        return frame.pointValid[point] ? std::optional(frame.points[point]) : std::nullopt;
    if (frame.pointValid[1] && frame.pointValid[2])
        return (frame.points[1] + frame.points[2]) / 2.0;
    if (frame.pointValid[1])
        return frame.points[1];
    if (frame.pointValid[2])
        return frame.points[2];
    return std::nullopt;
}

// Scales to the largest size that keeps the proportions and centres it. A 640 by 480 image in a
// 400 by 400 area becomes 400 by 300 with 50 free above and below.
QRectF fitted(const QSizeF& size, const QRectF& area) {
    const QSizeF scaled = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

} // namespace

MotionCaptureWindow::Stage::Stage(QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(360, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, stageBackground);
    setPalette(colours);
    setAutoFillBackground(true);
}

// A sixth of the shorter side within limits: 480 gives 80, while 300 would give 50 and is raised
// to 72.
int MotionCaptureWindow::Stage::holdRingSide() const {
    return std::clamp(std::min(height(), width()) / 6, 72, 140);
}

int MotionCaptureWindow::Stage::countdownSide() const {
    return std::clamp(std::min(height(), width()) / 3, 120, 320);
}

void MotionCaptureWindow::Stage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), stageBackground);
    if (showPreview && !previewImage.isNull()) {
        // The image can hold more pixels than logical units, so 800 pixels at a ratio of 2 are
        // laid out as 400.
        const double ratio = previewImage.devicePixelRatio();
        const QSizeF logical(std::round(previewImage.width() / ratio),
                             std::round(previewImage.height() / ratio));
        const QRectF area(width() * 0.1, height() * 0.1, width() * 0.8, height() * 0.8);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fitted(logical, area), previewImage);
        // The preview replaces the live layers, so the ring and the countdown are not drawn over
        // it.
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (!cameraImage.isNull()) {
        const QRectF shown = fitted(cameraImage.size(), QRectF(rect()));
        // The image is flipped here but the figure's points are drawn as they come; the window
        // gives the tracker the same mirror setting so that both agree.
        painter.drawImage(shown, mirrored ? cameraImage.mirrored(true, false) : cameraImage);
        if (hasLiveFrame && liveFrame.hasPose) {
            // Points are fractions of the image, so they are placed inside the fitted rectangle
            // and not the widget: x = 0.5 lands in its middle.
            const auto place = [&](const QPointF& point) {
                return QPointF(shown.left() + shown.width() * point.x(),
                               shown.top() + shown.height() * point.y());
            };
            for (const StageBone& bone : stageBones) {
                const std::optional<QPointF> from = stagePoint(liveFrame, bone.from);
                const std::optional<QPointF> to = stagePoint(liveFrame, bone.to);
                if (!from || !to)
                    continue;
                // A part that is switched off stays visible as a thin, faint line.
                const bool on = partSwitches[std::size_t(bone.group)];
                QColor colour = partColor(bone.colourPart);
                if (!on)
                    colour.setAlpha(70);
                QPen pen(colour, on ? 3.0 : 1.5);
                pen.setCapStyle(Qt::RoundCap);
                painter.setPen(pen);
                painter.drawLine(place(*from), place(*to));
            }
        }
    }
    if (gestureProgress > 0) {
        const int side = holdRingSide();
        const QRectF circle((width() - side) / 2.0, 0.3 * side, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawEllipse(circle);
        // One value serves as pen width and as distance from the disc edge; a side of 80 gives 8.
        const int inset = std::max(5, side / 10);
        const QRectF ring = circle.adjusted(inset, inset, -inset, -inset);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 80), inset));
        painter.drawEllipse(ring);
        QPen arc(QColor(235, 64, 52), inset);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 90 * 16 puts the start at the top, and the negative span runs clockwise:
        // progress 0.25 gives -1440, a quarter turn.
        painter.drawArc(ring, 90 * 16, -int(gestureProgress * 360 * 16));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(std::max(12, side / 5));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, MotionCaptureWindow::tr("REC"));
    }
    if (countdown > 0) {
        const int side = countdownSide();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(2 * side / 3);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(countdown));
    }
}

MotionCaptureWindow::Timeline::Timeline(QWidget* parent)
    : QWidget(parent) {
    setMinimumHeight(36);
    setMouseTracking(true);
}

// The 8 pixel side margins leave room for the trim handles, which reach 4 pixels past the track
// ends. The minimum width of 10 keeps the rectangle valid in a very narrow widget.
QRectF MotionCaptureWindow::Timeline::track() const {
    return QRectF(8, 10, std::max(10, width() - 16), 16);
}

int MotionCaptureWindow::Timeline::topFrame() const {
    return frameCount >= 2 ? frameCount - 1 : 0;
}

// Spreads the frames evenly, with the last one on the right edge: 101 frames on a 700 pixel track
// put frame 50 at 8 + 350 = 358. The early return avoids dividing by zero.
double MotionCaptureWindow::Timeline::frameX(int frame) const {
    const QRectF area = track();
    if (frameCount < 2)
        return area.left();
    return area.left() + area.width() * frame / (frameCount - 1);
}

// The order matters: topFrame reads the new count, and the end is clamped against the new start,
// so start <= end <= top holds afterwards. A playhead beyond a shorter take is pulled back.
void MotionCaptureWindow::Timeline::setRange(int count, int start, int end) {
    frameCount = std::max(count, 0);
    const int top = topFrame();
    trimStart = std::clamp(start, 0, top);
    trimEnd = std::clamp(end, trimStart, top);
    playhead = std::clamp(playhead, 0, top);
    update();
}

void MotionCaptureWindow::Timeline::setPlayhead(int frame) {
    playhead = std::clamp(frame, 0, topFrame());
    update();
}

void MotionCaptureWindow::Timeline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF area = track();
    painter.setBrush(QColor(50, 50, 50));
    painter.drawRoundedRect(area, 3, 3);
    if (frameCount <= 1)
        return;
    const double start = frameX(trimStart);
    const double end = frameX(trimEnd);
    painter.setBrush(QColor(168, 106, 221));
    // A range of few frames in a long take still gets 2 visible pixels.
    painter.drawRoundedRect(QRectF(start, area.top(), std::max(2.0, end - start), area.height()), 3,
                            3);
    painter.setBrush(QColor(243, 243, 243));
    for (const double x : {start, end})
        painter.drawRoundedRect(QRectF(x - 4, area.top() - 3, 8, area.height() + 6), 2, 2);
    painter.setPen(QPen(QColor(255, 210, 80), 2));
    const double x = frameX(playhead);
    painter.drawLine(QPointF(x, area.top() - 4), QPointF(x, area.bottom() + 4));
}

void MotionCaptureWindow::Timeline::mousePressEvent(QMouseEvent* event) {
    if (frameCount < 2)
        return;
    const double x = event->position().x();
    // A handle wins over the playhead within 8 pixels, and the start handle wins where the two
    // overlap.
    if (std::abs(x - frameX(trimStart)) <= 8)
        dragMode = 1;
    else if (std::abs(x - frameX(trimEnd)) <= 8)
        dragMode = 2;
    else
        dragMode = 3;
    // Handling the press as a move makes a plain click jump to that frame at once.
    mouseMoveEvent(event);
}

void MotionCaptureWindow::Timeline::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking delivers moves with no button held; drag mode 0 filters them out.
    if (dragMode == 0 || frameCount < 2)
        return;
    const QRectF area = track();
    const double u =
        std::clamp((event->position().x() - area.left()) / std::max(area.width(), 1.0), 0.0, 1.0);
    // Rounds to the nearest frame: 11 frames and u = 0.47 give 4.7, so frame 5. Positions beyond
    // the track were clamped to its ends.
    const int frame = int(std::lround((frameCount - 1) * u));
    if (dragMode == 1) {
        // The dragged handle stops one frame short of the other, so the handles cannot cross or
        // meet while dragging.
        trimStart = std::clamp(frame, 0, std::max(trimEnd - 1, 0));
    } else if (dragMode == 2) {
        trimEnd = std::clamp(frame, std::min(trimStart + 1, frameCount - 1), frameCount - 1);
    } else {
        playhead = frame;
        if (playheadMoved)
            playheadMoved(frame);
    }
    update();
    // Called after the new range is stored, because the window's handler reads trimStart and
    // trimEnd back from here.
    if (dragMode != 3 && trimChanged)
        trimChanged();
}

void MotionCaptureWindow::Timeline::mouseReleaseEvent(QMouseEvent*) {
    dragMode = 0;
}
