#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

class QPainter;

// The brush outline the canvas shows in place of the system cursor while a
// brush-type tool is current: the brush circle plus the eraser's stabilizer
// string, a straight-line sweep, the width tool's hit path and snap and close
// markers. A transparent child laid over the whole canvas that only paints;
// the canvas sets its geometry and state and repaints it. Positions and radius
// are in the overlay's widget pixels.
class DrawBrushOverlay : public QWidget {
public:
    explicit DrawBrushOverlay(QWidget* parent);

    // Stores everything; the radius is kept at 0.5 or more. Does not repaint.
    void setState(bool visible, const QPointF& centre, double radius, bool eraserLook,
                  const QColor& colour, bool showTipLine, const QPointF& tipPoint, bool showSweep,
                  const QPointF& sweepStart, bool pathMode, const QList<QPointF>& path,
                  bool showSnapMarker, const QPointF& snapPoint, bool showCloseMarker,
                  const QPointF& closePoint);

    bool isOverlayVisible() const { return m_visible; }
    double radius() const { return m_radius; }

    // Draws the current state with the given painter (antialiasing is the
    // caller's); paintEvent runs it on the widget.
    void paintOverlay(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_visible = false;
    QPointF m_centre;
    double m_radius = 1.0;
    bool m_eraserLook = false;
    QColor m_colour = Qt::black;
    bool m_showTipLine = false;
    QPointF m_tipPoint;
    bool m_showSweep = false;
    QPointF m_sweepStart;
    bool m_pathMode = false;
    QList<QPointF> m_path;
    bool m_showSnapMarker = false;
    QPointF m_snapPoint;
    bool m_showCloseMarker = false;
    QPointF m_closePoint;
};
