/*
 * Stores a snapshot of the brush cursor's state and paints it over the canvas. setState replaces
 * the whole snapshot, and paintOverlay reads it on the next paint. Path mode draws a separate,
 * reduced picture and returns early; otherwise the sweep or tip line comes first, then the brush
 * circle, then the markers. Shapes are mostly drawn twice, a wide pale pass under a narrow
 * coloured one, so that they stand out on light and dark content.
 */
#include "brushes/DrawBrushOverlay.h"

#include <QPainter>
#include <QPen>

namespace {

const QColor kHalo(255, 255, 255, 200);

QPen cosmeticPen(const QColor& colour, double width) {
    QPen pen(colour, width);
    // A cosmetic pen keeps its width under a scaled painter, so outlines stay equally thin.
    pen.setCosmetic(true);
    return pen;
}

QPen roundPen(const QColor& colour, double width) {
    // Not cosmetic: these widths scale with the painter, which keeps a sweep band as wide as the
    // circle it joins.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawOverlayMarker(QPainter& painter, const QPointF& at, const QColor& colour) {
    painter.setBrush(Qt::NoBrush);
    // The pale ring is 3.0 wide under a coloured one of 1.8, so 0.6 shows on either side.
    painter.setPen(cosmeticPen(QColor(255, 255, 255, 220), 3.0));
    painter.drawEllipse(at, 5.0, 5.0);
    QColor fill = colour;
    fill.setAlpha(70);
    painter.setBrush(fill);
    painter.setPen(cosmeticPen(colour, 1.8));
    painter.drawEllipse(at, 5.0, 5.0);
}

} // namespace

DrawBrushOverlay::DrawBrushOverlay(QWidget* parent)
    : QWidget(parent) {
    // Mouse input goes on to the widgets beneath, which the overlay would otherwise cover.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void DrawBrushOverlay::setState(bool visible, const QPointF& centre, double radius, bool eraserLook,
                                const QColor& colour, bool showTipLine, const QPointF& tipPoint,
                                bool showSweep, const QPointF& sweepStart, bool pathMode,
                                const QList<QPointF>& path, bool showSnapMarker,
                                const QPointF& snapPoint, bool showCloseMarker,
                                const QPointF& closePoint) {
    m_visible = visible;
    m_centre = centre;
    // A NaN radius from a degenerate zoom also ends up at the floor.
    m_radius = radius > 0.5 ? radius : 0.5;
    m_eraserLook = eraserLook;
    m_colour = colour;
    m_showTipLine = showTipLine;
    m_tipPoint = tipPoint;
    m_showSweep = showSweep;
    m_sweepStart = sweepStart;
    m_pathMode = pathMode;
    m_path = path;
    m_showSnapMarker = showSnapMarker;
    m_snapPoint = snapPoint;
    m_showCloseMarker = showCloseMarker;
    m_closePoint = closePoint;
}

void DrawBrushOverlay::paintEvent(QPaintEvent*) {
    if (!m_visible)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOverlay(painter);
}

void DrawBrushOverlay::paintOverlay(QPainter& painter) const {
    // Tested here as well as in paintEvent because callers can run this with their own painter. It
    // comes before save(), so the early return leaves nothing to restore.
    if (!m_visible)
        return;
    painter.save();
    if (m_pathMode) {
        // The width tool: its hit path and a small circle, nothing else.
        const QColor red(220, 40, 40, 220);
        painter.setBrush(Qt::NoBrush);
        if (m_path.size() > 1) {
            painter.setPen(roundPen(QColor(255, 255, 255, 200), 5.0));
            painter.drawPolyline(m_path.constData(), int(m_path.size()));
            painter.setPen(roundPen(red, 2.0));
            painter.drawPolyline(m_path.constData(), int(m_path.size()));
        }
        // The circle grows from 4 to 5 with the first path point, although a line needs two
        // points.
        const double r = m_path.isEmpty() ? 4.0 : 5.0;
        painter.setPen(cosmeticPen(QColor(255, 255, 255, 200), 3.0));
        painter.drawEllipse(m_centre, r, r);
        painter.setPen(cosmeticPen(red, 1.5));
        painter.drawEllipse(m_centre, r, r);
        painter.restore();
        return;
    }

    const QColor base = m_eraserLook ? QColor(70, 70, 70, 180) : m_colour;
    QColor lineColour = base;
    lineColour.setAlpha(180);
    QColor fillColour = base;
    fillColour.setAlpha(m_eraserLook ? 40 : 24);

    // The sweep takes precedence: with both flags set, the tip line is not drawn.
    if (m_showSweep) {
        painter.setBrush(Qt::NoBrush);
        // The pale band is 3 wider than the coloured one: radius 10 gives 23 under 20, an edge of
        // 1.5 on each side. Round caps make the ends match the brush circle.
        painter.setPen(roundPen(QColor(255, 255, 255, 160), 2.0 * m_radius + 3.0));
        painter.drawLine(m_sweepStart, m_centre);
        QColor band = lineColour;
        band.setAlpha(70);
        painter.setPen(roundPen(band, 2.0 * m_radius));
        painter.drawLine(m_sweepStart, m_centre);
        painter.setPen(cosmeticPen(lineColour, 1.5));
        painter.drawEllipse(m_sweepStart, m_radius, m_radius);
    } else if (m_showTipLine) {
        QPen dashed = cosmeticPen(QColor(70, 70, 70, 200), 1.5);
        dashed.setStyle(Qt::DashLine);
        dashed.setCapStyle(Qt::RoundCap);
        painter.setPen(dashed);
        painter.drawLine(m_tipPoint, m_centre);
    }

    // The brush stays set for both ellipses below, so the fill is laid down twice and looks denser
    // than its alpha: 24 comes out near 46.
    painter.setBrush(fillColour);
    painter.setPen(cosmeticPen(kHalo, 3.0));
    painter.drawEllipse(m_centre, m_radius, m_radius);
    painter.setPen(cosmeticPen(lineColour, 1.5));
    painter.drawEllipse(m_centre, m_radius, m_radius);

    // Markers come last so that the brush circle cannot cover them.
    if (m_showSnapMarker)
        drawOverlayMarker(painter, m_snapPoint, QColor(40, 200, 80, 255));
    if (m_showCloseMarker)
        drawOverlayMarker(painter, m_closePoint, QColor(240, 200, 40, 255));
    painter.restore();
}
