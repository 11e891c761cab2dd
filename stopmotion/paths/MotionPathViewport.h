#pragma once

#include "stopmotion/paths/PathFreeDraw.h"

#include <QObject>
#include <QPointF>
#include <QRect>

#include <array>

class QMouseEvent;
class QPainter;
class QWidget;

// The motion path tools on the canvas: while the paths overlay is shown and
// a path tool above Bypass is active, left-button input draws new paths,
// selects, moves and resizes them. Paints every path with its step marks,
// the playback dot and the selection frame. The paths live in the host.
class MotionPathViewport : public QObject {
public:
    // The canvas widget owns the tools and is repainted when they change.
    explicit MotionPathViewport(QWidget* canvas);

    void draw(QPainter& painter);
    // True when the event was consumed.
    bool mousePress(QMouseEvent* event);
    bool mouseMove(QMouseEvent* event);
    bool mouseRelease(QMouseEvent* event);

    // Recomputes the host's outlines and step marks.
    static void rebuildGeometry();

private:
    bool takesInput() const;
    QPointF canvasPoint(QMouseEvent* event) const;
    void moveOrResize(const QPointF& point, Qt::KeyboardModifiers modifiers, bool finish);
    void repaint();

    QWidget* m_canvas;
    PathFreeDraw m_freeDraw;
    bool m_dragging = false;
    QPointF m_dragStart;
    QPointF m_dragEnd{-1, -1};
    QPointF m_currentPoint;
    int m_selectedIndex = -1;
    bool m_grabTop = false;
    bool m_grabBottom = false;
    bool m_grabLeft = false;
    bool m_grabRight = false;
    // Top-left, top-centre, top-right, middle-left, middle-right, bottom-left,
    // bottom-centre, bottom-right, in canvas units; set by painting.
    std::array<QRect, 8> m_handleRects{};
};
