#pragma once

#include "canvas/PenSample.h"

#include <QObject>
#include <QPointF>

class QTabletEvent;

// The pen as Qt's tablet events bring it: an application-wide event filter
// that takes each tablet event of a pen or eraser before any window or widget
// sees it and hands it to the sink as one sample, so that the sink alone
// decides where the pen acts. Other pointing devices' tablet events pass.
class TabletPenBackend : public QObject, public PenInputBackend {
public:
    explicit TabletPenBackend(PointerSink* sink);
    ~TabletPenBackend() override;

    bool start() override;
    void stop() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PenSample sampleOf(const QTabletEvent& event) const;

    PointerSink* m_sink;
    bool m_installed = false;
    // What the pen held at the last sample: a second button pressed or
    // released while another is held changes a move, not the stroke.
    Qt::MouseButtons m_buttons;
    QPointF m_lastGlobal;
    quint64 m_pointerId = 0;
};
