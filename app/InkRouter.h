#pragma once

#include "canvas/PenSample.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Routes pen samples: over the canvas they go to the canvas as pen input;
// elsewhere the pen acts as a mouse on the widget under it (press, moves at
// most every 16 ms, release, a context menu for a side-button click). Every
// press first closes pickers and popups it lands outside of, and a running
// eyedropper takes it before anything else.
class InkRouter : public QObject, public PointerSink {
    Q_OBJECT

public:
    // What the canvas is given: samples of strokes and hovering over it,
    // and the end of a hover.
    struct CanvasInput {
        std::function<void(const PenSample&, Qt::KeyboardModifiers)> sample;
        std::function<void()> hoverEnded;
    };

    InkRouter(QWidget* canvas, CanvasInput input, QObject* parent);
    ~InkRouter() override;

    // Owned; stopped and deleted with the router.
    void setBackend(PenInputBackend* backend);
    bool handlePenSample(const PenSample& sample) override;

    // 0 idle or hovering, 1 a stroke on the canvas, 2 the pen acting as a mouse.
    int mode() const { return m_mode; }

    // Finds the widget the display shows at a global point. Tests sharing
    // one display with other test programs look in their own window only.
    using WidgetLocator = std::function<QWidget*(const QPoint&)>;
    void setWidgetLocator(WidgetLocator locate) { m_widgetAt = std::move(locate); }

private:
    bool overCanvas(const QPointF& global) const;
    void press(const PenSample& sample);
    void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& global,
                   Qt::MouseButton button, Qt::MouseButtons buttons);
    void flushPendingMove();
    void release(bool contextMenu);
    void toCanvas(const PenSample& sample);

    QPointer<QWidget> m_canvas;
    CanvasInput m_input;
    WidgetLocator m_widgetAt;
    std::unique_ptr<PenInputBackend> m_backend;
    int m_mode = 0;
    QPointer<QWidget> m_target;
    Qt::MouseButton m_button = Qt::LeftButton;
    QElapsedTimer m_hoverThrottle;
    QTimer m_moveTimer;
    bool m_pendingMove = false;
    QPointF m_pendingPos;
    Qt::MouseButtons m_pendingButtons;
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_dragStarted = false;
    Qt::KeyboardModifiers m_modifiers;
};
