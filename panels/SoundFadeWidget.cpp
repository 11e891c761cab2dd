/*
 * Shows a sound strip with its waveform, fade envelope and playhead, and lets the user drag two
 * fade handles and two ramp handles. State is held in milliseconds, and msToPx and pxToMs
 * translate it to the strip given by waveRect. The fade and duration setters, drags and resizes go
 * through applyFades, which enforces the limits, repaints and emits fadesChanged. A press picks a
 * handle, dragTo turns the pointer position into a time, and the release emits once more with the
 * dragging flag off.
 */
#include "panels/SoundFadeWidget.h"

#include "audio/SoundFades.h"
#include "audio/TSoundTrack.h"
#include "widgets/FontSizing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// The handles never come closer than this, in pixels.
constexpr int handleGap = 4;
// Counts to either side of a handle, so its grab zone is 21 pixels wide.
constexpr int grabDistance = 10;
} // namespace

SoundFadeWidget::SoundFadeWidget(QWidget* parent)
    : QWidget(parent) {
    setMinimumHeight(58);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    // Without tracking, moves with no button held would not arrive and mouseMoveEvent could not
    // change the cursor over a handle.
    setMouseTracking(true);
}

SoundFadeWidget::~SoundFadeWidget() = default;

// A widget 216 pixels wide gives a strip 200 wide, columns 8 to 207 and rows 4 to 31. The rows
// below hold the ramp handles and the labels.
QRect SoundFadeWidget::waveRect() const {
    return {8, 4, std::max(width() - 16, 20), 28};
}

// With no known duration the longer fade serves as the scale. The least value is 1, since msToPx
// divides by it.
int SoundFadeWidget::durationMs() const {
    return m_duration > 0 ? m_duration : std::max({m_fadeIn, m_fadeOut, 1});
}

// On a 200 pixel strip with a duration of 1000 ms, 250 ms is 50 pixels. Times beyond the duration
// end at the strip's width.
int SoundFadeWidget::msToPx(int ms) const {
    const int w = waveRect().width();
    if (w <= 0)
        return 0;
    return int(std::lround(w * std::clamp(double(ms) / durationMs(), 0.0, 1.0)));
}

// The reverse of msToPx, in steps of one pixel: at 1000 ms over 200 pixels a drag moves in steps
// of 5 ms.
int SoundFadeWidget::pxToMs(int px) const {
    const int w = waveRect().width();
    if (w <= 0)
        return 0;
    return int(std::lround(double(durationMs()) * std::clamp(px, 0, w) / w));
}

// A stored ramp of 0 means that the whole fade is the ramp. A fade of 300 ms with a ramp of 100 ms
// is silent for 200 ms and then rises for 100 ms.
int SoundFadeWidget::effectiveFadeInRamp() const {
    if (m_fadeIn <= 0)
        return 0;
    return m_fadeInRamp == 0 ? m_fadeIn : std::min(m_fadeInRamp, m_fadeIn);
}

int SoundFadeWidget::effectiveFadeOutRamp() const {
    if (m_fadeOut <= 0)
        return 0;
    return m_fadeOutRamp == 0 ? m_fadeOut : std::min(m_fadeOutRamp, m_fadeOut);
}

int SoundFadeWidget::fadeInX() const {
    return waveRect().left() + msToPx(m_fadeIn);
}

int SoundFadeWidget::fadeOutX() const {
    // right() is the last column of the strip, so no fade-out puts the handle on that column and
    // not past it.
    return waveRect().right() - msToPx(m_fadeOut);
}

int SoundFadeWidget::fadeInRampX() const {
    return fadeInX() - msToPx(effectiveFadeInRamp());
}

int SoundFadeWidget::fadeOutRampX() const {
    return fadeOutX() + msToPx(effectiveFadeOutRamp());
}

int SoundFadeWidget::clampFadeIn(int ms) const {
    const QRect w = waveRect();
    ms = std::clamp(ms, 0, durationMs());
    // On a 200 pixel strip of 1000 ms with a fade-out of 250 ms, the fade-out handle is at column
    // 157. A fade-in of 900 ms would reach 188, so it is cut back to column 153, which is 145
    // pixels or 725 ms.
    if (w.left() + msToPx(ms) > fadeOutX() - handleGap)
        ms = pxToMs(fadeOutX() - handleGap - w.left());
    return ms;
}

int SoundFadeWidget::clampFadeOut(int ms) const {
    const QRect w = waveRect();
    ms = std::clamp(ms, 0, durationMs());
    // The mirror case: with a fade-in of 250 ms its handle is at column 58, which leaves 207 - 58
    // - 4 = 145 pixels, or 725 ms, for the fade-out.
    if (w.right() - msToPx(ms) < fadeInX() + handleGap)
        ms = pxToMs(w.right() - fadeInX() - handleGap);
    return ms;
}

void SoundFadeWidget::setDurationMs(int ms) {
    // Must be set before applyFades, whose limits are computed from it. A shorter duration can
    // shrink the fades and so emit fadesChanged. Zero stands for an unknown duration.
    m_duration = std::max(ms, 0);
    applyFades(m_fadeIn, m_fadeOut, m_fadeInRamp, m_fadeOutRamp, false);
}

void SoundFadeWidget::setFades(int fadeIn, int fadeOut, int fadeInRamp, int fadeOutRamp) {
    applyFades(fadeIn, fadeOut, fadeInRamp, fadeOutRamp, false);
}

void SoundFadeWidget::setSoundTrack(const TSoundTrack* track) {
    // The widget holds its own clone, so later changes to the caller's track do not show. Dropping
    // the image makes the next paint draw it afresh.
    m_track = track ? track->clone() : nullptr;
    m_waveform = QImage();
    m_imageWidth = -1;
    update();
}

void SoundFadeWidget::setPlayheadMs(int ms) {
    // Any negative time becomes -1, the value for no playhead.
    const int playhead = ms < 0 ? -1 : std::clamp(ms, 0, durationMs());
    if (playhead == m_playhead)
        return;
    m_playhead = playhead;
    update();
}

void SoundFadeWidget::clearPlayhead() {
    if (m_playhead < 0)
        return;
    m_playhead = -1;
    update();
}

void SoundFadeWidget::applyFades(int fadeIn, int fadeOut, int fadeInRamp, int fadeOutRamp,
                                 bool dragging) {
    // Each fade is held off the other's stored handle.
    const int in = clampFadeIn(fadeIn);
    const int out = clampFadeOut(fadeOut);
    // Keeps a ramp from being longer than its fade, and drops the ramp when the fade is gone.
    const int inRamp = in == 0 ? 0 : std::clamp(fadeInRamp, 0, in);
    const int outRamp = out == 0 ? 0 : std::clamp(fadeOutRamp, 0, out);
    // Unchanged values emit nothing, so a receiver may pass the reported values back through
    // setFades without starting a loop. The fields are stored before the signal, so a receiver
    // that reads the widget sees the new state.
    if (in != m_fadeIn || out != m_fadeOut || inRamp != m_fadeInRamp || outRamp != m_fadeOutRamp) {
        m_fadeIn = in;
        m_fadeOut = out;
        m_fadeInRamp = inRamp;
        m_fadeOutRamp = outRamp;
        update();
        emit fadesChanged(in, out, inRamp, outRamp, dragging);
    }
    // Shown on every drag step, even when the limits kept the values as they were.
    if (dragging)
        showFadeToolTip();
}

void SoundFadeWidget::showFadeToolTip() {
    const QRect w = waveRect();
    QToolTip::showText(mapToGlobal(QPoint(w.center().x(), w.bottom() + 20)),
                       tr("In: %1 ms (ramp %2 ms)  Out: %3 ms (ramp %4 ms)")
                           .arg(m_fadeIn)
                           .arg(effectiveFadeInRamp())
                           .arg(m_fadeOut)
                           .arg(effectiveFadeOutRamp()),
                       this);
}

SoundFadeWidget::Handle SoundFadeWidget::hitTest(const QPoint& point) const {
    const QRect w = waveRect();
    const auto near = [&point](int x) { return std::abs(point.x() - x) <= grabDistance; };
    const bool belowStrip = point.y() >= w.bottom() + 1 && point.y() <= w.bottom() + 18;
    const bool onStrip = point.y() >= w.top() - 4 && point.y() <= w.bottom() + 4;
    // The two bands overlap just under the strip, rows 32 to 35, and there a ramp handle wins
    // because it is tested first. A ramp handle can be hit only while its fade is above zero,
    // which is also when it is painted.
    if (m_fadeIn > 0 && belowStrip && near(fadeInRampX()))
        return FadeInRampHandle;
    if (m_fadeOut > 0 && belowStrip && near(fadeOutRampX()))
        return FadeOutRampHandle;
    if (onStrip && near(fadeInX()))
        return FadeInHandle;
    if (onStrip && near(fadeOutX()))
        return FadeOutHandle;
    return NoHandle;
}

void SoundFadeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    Handle handle = hitTest(point);
    // A press elsewhere on the strip takes the nearer fade handle; at equal distance it takes the
    // fade-in handle.
    if (handle == NoHandle && waveRect().contains(point))
        handle = std::abs(point.x() - fadeOutX()) < std::abs(point.x() - fadeInX()) ? FadeOutHandle
                                                                                    : FadeInHandle;
    if (handle == NoHandle) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragHandle = handle;
    // Moves the handle to the pointer at once, so a click without any movement already sets a
    // time.
    dragTo(point.x());
    event->accept();
}

void SoundFadeWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The cursor is left alone while a button is held, so it does not flicker when the pointer
    // outruns the handle.
    if (isEnabled() && !m_pressed && event->buttons() == Qt::NoButton)
        setCursor(hitTest(point) != NoHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (!isEnabled() || !event->buttons().testFlag(Qt::LeftButton) || m_dragHandle == NoHandle) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(point.x());
    event->accept();
}

void SoundFadeWidget::dragTo(int x) {
    const QRect w = waveRect();
    switch (m_dragHandle) {
    case FadeInHandle: {
        const int t = pxToMs(std::clamp(x - w.left(), 0, w.width()));
        // A fade of 300 ms with a ramp of 100 ms dragged to 50 ms gets a ramp of 50 ms. A fade of
        // 300 ms with ramp 0 dragged to 500 ms gets a stored ramp of 300 ms, so the first 200 ms
        // are silent. Starting from no fade the ramp stays 0 and covers the whole new fade.
        int ramp = m_fadeInRamp;
        if (t < ramp)
            ramp = t;
        // A whole-fade ramp keeps its curve's length: the silent part grows.
        if (m_fadeInRamp == 0 && t > 0 && m_fadeIn > 0)
            ramp = std::min(t, effectiveFadeInRamp());
        applyFades(t, m_fadeOut, ramp, m_fadeOutRamp, true);
        break;
    }
    case FadeOutHandle: {
        // Measured from the right edge, so moving left lengthens the fade.
        const int t = pxToMs(std::clamp(w.right() - x, 0, w.width()));
        int ramp = m_fadeOutRamp;
        if (t < ramp)
            ramp = t;
        // As for the fade-in, with the silence at the end: 400 ms with ramp 0 dragged to 600 ms
        // keeps a curve of 400 ms and then 200 ms of silence.
        if (m_fadeOutRamp == 0 && t > 0 && m_fadeOut > 0)
            ramp = std::min(t, effectiveFadeOutRamp());
        applyFades(m_fadeIn, t, m_fadeInRamp, ramp, true);
        break;
    }
    case FadeInRampHandle: {
        // The ramp is the distance back from the fade handle. With that handle at column 108 and
        // the pointer at 68, 40 pixels make 200 ms on a 200 pixel strip of 1000 ms.
        const int ramp = pxToMs(std::clamp(fadeInX() - x, 0, fadeInX() - w.left()));
        applyFades(m_fadeIn, m_fadeOut, ramp, m_fadeOutRamp, true);
        break;
    }
    case FadeOutRampHandle: {
        // The ramp runs forward from the fade-out handle and ends at the strip's right edge at the
        // latest.
        const int ramp = pxToMs(std::clamp(x - fadeOutX(), 0, w.right() - fadeOutX()));
        applyFades(m_fadeIn, m_fadeOut, m_fadeInRamp, ramp, true);
        break;
    }
    case NoHandle:
        break;
    }
}

void SoundFadeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    m_dragHandle = NoHandle;
    QToolTip::hideText();
    // Emitted even when the last move changed nothing, since this is how a receiver learns that
    // the drag is over and the values are final.
    emit fadesChanged(m_fadeIn, m_fadeOut, m_fadeInRamp, m_fadeOutRamp, false);
    event->accept();
}

void SoundFadeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_fadeIn != 0 || m_fadeOut != 0 || m_fadeInRamp != 0 || m_fadeOutRamp != 0) {
        // Zeros need no limits, so applyFades is bypassed. The first click of the pair has already
        // gone through mousePressEvent and may have moved a handle; this clears that too.
        m_fadeIn = m_fadeOut = m_fadeInRamp = m_fadeOutRamp = 0;
        update();
        emit fadesChanged(0, 0, 0, 0, false);
    }
    event->accept();
}

void SoundFadeWidget::resizeEvent(QResizeEvent* event) {
    // The image is one column per strip pixel, so it is dropped and drawn again at the next paint.
    // On a narrower strip the gap takes up more time, so the call below can shorten the fades and
    // emit fadesChanged.
    m_waveform = QImage();
    m_imageWidth = -1;
    // The gap between the handles holds at the new width.
    applyFades(m_fadeIn, m_fadeOut, m_fadeInRamp, m_fadeOutRamp, false);
    QWidget::resizeEvent(event);
}

void SoundFadeWidget::updateWaveformImage(const QRect& strip) {
    if (strip.width() <= 0 || strip.height() <= 0 || !m_track || m_track->sampleCount() <= 0) {
        m_waveform = QImage();
        m_imageWidth = -1;
        return;
    }
    if (!m_waveform.isNull() && m_imageWidth == strip.width())
        return;
    m_waveform = QImage(strip.size(), QImage::Format_ARGB32_Premultiplied);
    m_waveform.fill(Qt::transparent);
    // Recorded before the early return below, so a silent track caches its blank image and is not
    // measured again at each paint.
    m_imageWidth = strip.width();
    double smallest = 0.0;
    double largest = 0.0;
    m_track->minMaxLevel(0, smallest, largest);
    const double peak = std::max(std::abs(smallest), std::abs(largest));
    const double span = m_duration > 0 ? m_duration / 1000.0
                                       : double(m_track->sampleCount()) / m_track->sampleRate();
    // Written as negated comparisons so that a value that is not a number fails as well.
    if (!(peak > 0.0) || !(span > 0.0) || m_track->sampleRate() <= 0)
        return;
    const int width = strip.width();
    const int height = strip.height();
    const double centre = (height - 1) * 0.5;
    // Scales the loudest level of the track to a fixed height, so quiet sounds are visible too. On
    // a strip 28 high the peak reaches 9.9 pixels from the centre line at 13.5.
    const double scale = std::max((height - 6) * 0.45, 2.0) / peak;
    QPainter painter(&m_waveform);
    painter.setPen(QPen(QColor(198, 150, 245, 180), 1.0));
    for (int i = 0; i < width; ++i) {
        // Each column shows the lowest and highest level of its own slice of time: 2 seconds over
        // 200 columns is 10 ms a column.
        m_track->minMaxLevelInRange(double(i) / width * span, double(i + 1) / width * span, 0,
                                    smallest, largest);
        // Rows count downwards, so the largest level gives the upper end of the line.
        const double top = std::clamp(centre - largest * scale, 2.0, height - 3.0);
        const double bottom = std::clamp(centre - smallest * scale, 2.0, height - 3.0);
        painter.drawLine(QPointF(i + 0.5, top), QPointF(i + 0.5, bottom));
    }
}

// Traces the gain from left to right along the top and closes along the bottom edge, so the filled
// area is what remains audible after the fades.
QPolygonF SoundFadeWidget::envelopePolygon() const {
    const QRect w = waveRect();
    const double silence = w.bottom() - 1.5;
    const double full = w.top() + 1.5;
    const auto level = [&](double gain) { return silence - (silence - full) * gain; };
    QPolygonF polygon;
    if (m_fadeIn > 0) {
        polygon << QPointF(w.left(), silence);
        const int rampX = fadeInRampX();
        if (rampX > w.left())
            polygon << QPointF(rampX, silence);
        // One point per pixel of the ramp. At least one step is kept, as n divides below and a
        // very short ramp can fall on a single pixel.
        const int n = fadeInX() - rampX >= 2 ? fadeInX() - rampX : 1;
        for (int i = 0; i <= n; ++i)
            polygon << QPointF(rampX + i, level(fadeInGain(double(i) / n)));
    } else {
        polygon << QPointF(w.left(), full);
    }
    if (m_fadeOut > 0) {
        const int inEnd = m_fadeIn > 0 ? fadeInX() : w.left();
        const int outX = fadeOutX();
        // The flat part at full level between the two fades.
        if (inEnd < outX)
            polygon << QPointF(outX, full);
        const int rampX = fadeOutRampX();
        const int n = rampX - outX >= 2 ? rampX - outX : 1;
        // Starts at 1 because the point at the handle itself belongs to the part before the fade.
        for (int i = 1; i <= n; ++i)
            polygon << QPointF(outX + i, level(fadeOutGain(double(i) / n)));
        // After the ramp the edge drops to silence up to the right end; a ramp that reaches the
        // end closes with its own last level.
        if (rampX < w.right())
            polygon << QPointF(w.right(), silence);
        else
            polygon << QPointF(w.right(), level(fadeOutGain(1.0)));
        polygon << QPointF(w.left(), silence);
    } else {
        polygon << QPointF(w.right(), full) << QPointF(w.right(), silence)
                << QPointF(w.left(), silence);
    }
    return polygon;
}

void SoundFadeWidget::paintFadeHandle(QPainter& painter, int x) const {
    const QRect w = waveRect();
    const bool enabled = isEnabled();
    const QColor pen =
        enabled ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid);
    painter.setPen(QPen(pen, 1.5));
    painter.setBrush(enabled ? QColor(245, 245, 248) : palette().color(QPalette::Mid));
    painter.drawRoundedRect(QRectF(x - 2, w.top() + 1, 4, w.height() - 2), 1.5, 1.5);
    painter.setPen(QPen(pen, 1.0));
    painter.drawLine(QPointF(x, w.top() + 4), QPointF(x, w.bottom() - 4));
}

void SoundFadeWidget::paintRampHandle(QPainter& painter, int x) const {
    const QRect w = waveRect();
    const bool enabled = isEnabled();
    painter.setPen(QPen(
        enabled ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid), 1.0));
    painter.setBrush(enabled ? QColor(214, 180, 250) : palette().color(QPalette::Mid));
    // The tip points up at the strip and the body lies in rows 33 to 43, inside the band that
    // hitTest reserves for ramp handles.
    const QPointF triangle[] = {QPointF(x, w.bottom() + 2), QPointF(x - 5, w.bottom() + 12),
                                QPointF(x + 5, w.bottom() + 12)};
    painter.drawPolygon(triangle, 3);
}

void SoundFadeWidget::paintEvent(QPaintEvent*) {
    const QRect w = waveRect();
    const bool enabled = isEnabled();
    updateWaveformImage(w);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The strip's colour is a darker shade of the parent's background, so it blends with the
    // surrounding panel.
    const QWidget* source = parentWidget() ? parentWidget() : this;
    painter.setPen(QPen(palette().color(QPalette::Mid), 1.0));
    painter.setBrush(source->palette().color(source->backgroundRole()).darker(108));
    QPainterPath strip;
    strip.addRoundedRect(QRectF(w), 3, 3);
    painter.drawPath(strip);

    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? QColor(168, 92, 214, 140) : palette().color(QPalette::Midlight));
    painter.drawPolygon(envelopePolygon());

    // The clip keeps the waveform and playhead inside the rounded corners. It must end before the
    // handles are drawn, because the ramp handles lie below the strip.
    painter.save();
    painter.setClipPath(strip);
    if (!m_waveform.isNull())
        painter.drawImage(w.topLeft(), m_waveform);
    if (m_playhead >= 0) {
        const double x = w.left() + msToPx(m_playhead);
        painter.setPen(QPen(QColor(255, 214, 40), 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(x, w.top() + 2), QPointF(x, w.bottom() - 2));
    }
    painter.restore();

    paintFadeHandle(painter, fadeInX());
    paintFadeHandle(painter, fadeOutX());
    if (m_fadeIn > 0)
        paintRampHandle(painter, fadeInRampX());
    if (m_fadeOut > 0)
        paintRampHandle(painter, fadeOutRampX());

    painter.setFont(resizedFont(font(), -1, 7));
    painter.setPen(palette().color(QPalette::Text));
    // The right half takes the odd pixel: a width of 201 splits into 100 and 101.
    const int half = w.width() / 2;
    const QRect left(w.left(), w.bottom() + 14, half, 14);
    const QRect right(w.left() + half, w.bottom() + 14, w.width() - half, 14);
    painter.drawText(left, Qt::AlignLeft | Qt::AlignVCenter,
                     m_fadeIn > 0
                         ? tr("%1 ms in (%2 ramp)").arg(m_fadeIn).arg(effectiveFadeInRamp())
                         : tr("In"));
    painter.drawText(right, Qt::AlignRight | Qt::AlignVCenter,
                     m_fadeOut > 0
                         ? tr("%1 ms out (%2 ramp)").arg(m_fadeOut).arg(effectiveFadeOutRamp())
                         : tr("Out"));
}
