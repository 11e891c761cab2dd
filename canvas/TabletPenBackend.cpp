/*
 * Turns Qt's pen and eraser tablet events into samples for the sink. start() puts the object on
 * the application as an event filter; eventFilter() then has sampleOf() translate presses, moves
 * and releases and consumes them, until stop() or the destructor removes the filter. The buttons
 * held at the previous event are kept between calls, because one event alone cannot tell whether a
 * press begins a stroke.
 */
#include "canvas/TabletPenBackend.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include <algorithm>

namespace {

bool isPen(const QTabletEvent& event) {
    const QPointingDevice::PointerType type = event.pointerType();
    return type == QPointingDevice::PointerType::Pen ||
           type == QPointingDevice::PointerType::Eraser;
}

} // namespace

TabletPenBackend::TabletPenBackend(PointerSink* sink)
    : m_sink(sink) {}

TabletPenBackend::~TabletPenBackend() {
    stop();
}

bool TabletPenBackend::start() {
    if (m_installed)
        return true;
    // The filter hangs on the application object, and eventFilter() calls the sink without testing
    // it for null, so both must exist.
    if (!m_sink || !QCoreApplication::instance())
        return false;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
    return true;
}

void TabletPenBackend::stop() {
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
    // Forgotten so that the first press after another start() counts as Down, even if the pen was
    // held when the filter went.
    m_buttons = Qt::NoButton;
}

PenSample TabletPenBackend::sampleOf(const QTabletEvent& event) const {
    PenSample sample;
    const bool eraser = event.pointerType() == QPointingDevice::PointerType::Eraser;
    sample.kind = eraser ? PenSample::Eraser : PenSample::Tip;
    sample.eraser = eraser;
    sample.globalPos = event.globalPosition();
    const Qt::MouseButtons held = event.buttons();
    sample.inContact = held & Qt::LeftButton;
    sample.barrel = held & Qt::RightButton;
    sample.middleButton = held & Qt::MiddleButton;
    sample.pressure = std::clamp(double(event.pressure()), 0.0, 1.0);
    sample.tiltX = event.xTilt();
    sample.tiltY = event.yTilt();
    sample.rotation = event.rotation();
    sample.timestampUs = qint64(event.timestamp()) * 1000;
    sample.pointerId = event.pointingDevice() ? event.pointingDevice()->systemId() : 0;
    switch (event.type()) {
    case QEvent::TabletPress:
        // m_buttons still holds the state before this event. The tip pressed from nothing gives
        // Down; the right button added while the tip is held gives Move, and so does its release,
        // since the tip is still in held. Only the release that leaves nothing held gives Up.
        sample.phase = m_buttons == Qt::NoButton ? PenSample::Down : PenSample::Move;
        break;
    case QEvent::TabletRelease:
        sample.phase = held == Qt::NoButton ? PenSample::Up : PenSample::Move;
        break;
    default:
        sample.phase = PenSample::Move;
        break;
    }
    return sample;
}

bool TabletPenBackend::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        auto* tablet = static_cast<QTabletEvent*>(event);
        if (!isPen(*tablet))
            return QObject::eventFilter(watched, event);
        const PenSample sample = sampleOf(*tablet);
        // Stored after sampleOf(), which compares with the old buttons, and before the sink runs,
        // so that a stop() called from the sink is not undone.
        m_buttons = tablet->buttons();
        m_lastGlobal = sample.globalPos;
        m_pointerId = sample.pointerId;
        m_sink->handlePenSample(sample);
        // Accepted, so that Qt makes no mouse events of it besides the sink's.
        event->accept();
        return true;
    }
    case QEvent::TabletLeaveProximity: {
        auto* tablet = static_cast<QTabletEvent*>(event);
        if (!isPen(*tablet))
            return QObject::eventFilter(watched, event);
        PenSample left;
        left.kind = tablet->pointerType() == QPointingDevice::PointerType::Eraser
                        ? PenSample::Eraser
                        : PenSample::Tip;
        left.phase = PenSample::Leave;
        // Position and id come from the last sample read; timestampUs stays 0, as for other
        // made-up samples.
        left.globalPos = m_lastGlobal;
        left.pointerId = m_pointerId;
        m_buttons = Qt::NoButton;
        m_sink->handlePenSample(left);
        return QObject::eventFilter(watched, event);
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
