/*
 * Draws a life curve as a graph and turns mouse input into edits of it. The curve itself belongs
 * to the owning ParticleCurveEdit: a handler copies the displayed points, changes the copy and
 * hands it to commitPoints, which stores it, reports a change and repaints. The canvas keeps just
 * the dragged and the hovered index, both -1 when there is none. Painting, hit testing and
 * dragging share one pair of mappings between curve units and widget pixels.
 */
#include "particles/ParticleCurveCanvas.h"

#include "particles/ParticleCurveEdit.h"
#include "particles/ParticleMotion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double hitRadius = 8.0;
// In curve units, so a hundredth of the particle's life; hitRadius above is in widget pixels.
constexpr double minimumGap = 0.01;
constexpr std::size_t maximumPoints = 8;

} // namespace

ParticleCurveCanvas::ParticleCurveCanvas(ParticleCurveEdit* owner)
    : QWidget(owner)
    , m_owner(owner) {
    setFixedHeight(64);
    setMouseTracking(true);
    setToolTip(tr("Bottom = start value, top = end value, across = particle life.\nDrag points to "
                  "shape the curve. Double-click adds a point, right-click removes one."));
}

// The 6 pixel margin leaves room for the 3.5 pixel handles on the graph's edge.
QRectF ParticleCurveCanvas::plot() const {
    return QRectF(rect()).adjusted(6, 6, -6, -6);
}

// An empty curve has no points to grab, so its diagonal's ends stand in; moving one of them then
// commits a real two-point curve.
ParticleCurve ParticleCurveCanvas::displayedPoints() const {
    const ParticleCurve& points = m_owner->points();
    return points.size() < 2 ? ParticleCurve{{0, 0}, {1, 1}} : points;
}

QPointF ParticleCurveCanvas::toWidget(const QPointF& point) const {
    const QRectF area = plot();
    return QPointF(area.left() + point.x() * area.width(),
                   area.bottom() - point.y() * area.height());
}

// Inverse of toWidget. Results may fall outside 0 to 1, so callers clamp; the floor of 1 prevents
// a division by zero in a collapsed widget.
QPointF ParticleCurveCanvas::toCurve(const QPointF& position) const {
    const QRectF area = plot();
    return QPointF((position.x() - area.left()) / std::max(area.width(), 1.0),
                   (area.bottom() - position.y()) / std::max(area.height(), 1.0));
}

int ParticleCurveCanvas::hitTest(const QPointF& position) const {
    const ParticleCurve points = displayedPoints();
    int best = -1;
    double bestDistance = hitRadius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double distance = QLineF(toWidget(points[i]), position).length();
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

void ParticleCurveCanvas::mousePressEvent(QMouseEvent* event) {
    const int hit = hitTest(event->position());
    if (event->button() == Qt::LeftButton && hit >= 0) {
        m_dragIndex = hit;
        update();
    } else if (event->button() == Qt::RightButton) {
        ParticleCurve points = displayedPoints();
        // The two ends can't be removed, so at least two points remain.
        if (hit > 0 && hit < int(points.size()) - 1) {
            points.erase(points.begin() + hit);
            m_owner->commitPoints(std::move(points));
        }
    }
}

void ParticleCurveCanvas::mouseMoveEvent(QMouseEvent* event) {
    ParticleCurve points = displayedPoints();
    // Without a valid drag this is plain hovering. The upper bound matters because a right-click
    // during a drag can shorten the curve.
    if (m_dragIndex < 0 || m_dragIndex >= int(points.size())) {
        const int hover = hitTest(event->position());
        if (hover != m_hoverIndex) {
            m_hoverIndex = hover;
            update();
        }
        return;
    }
    const std::size_t i = std::size_t(m_dragIndex);
    QPointF point = toCurve(event->position());
    // Ends keep x at 0 and 1; inner points stop 0.01 short of a neighbour: with the right one at
    // 0.6, a drag to 0.7 gives 0.59.
    if (i == 0) {
        point.setX(0);
    } else if (i == points.size() - 1) {
        point.setX(1);
    } else if (point.x() > points[i + 1].x() - minimumGap) {
        point.setX(points[i + 1].x() - minimumGap);
    } else if (point.x() < points[i - 1].x() + minimumGap) {
        point.setX(points[i - 1].x() + minimumGap);
    }
    point.setY(std::clamp(point.y(), 0.0, 1.0));
    points[i] = point;
    m_owner->commitPoints(std::move(points));
}

void ParticleCurveCanvas::mouseReleaseEvent(QMouseEvent*) {
    m_dragIndex = -1;
    update();
}

void ParticleCurveCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    ParticleCurve points = displayedPoints();
    if (hitTest(event->position()) >= 0 || points.size() >= maximumPoints)
        return;
    QPointF point = toCurve(event->position());
    // Staying in 0.01 to 0.99 keeps the new point between ends at 0 and 1 after the sort.
    point.setX(std::clamp(point.x(), minimumGap, 1.0 - minimumGap));
    point.setY(std::clamp(point.y(), 0.0, 1.0));
    points.push_back(point);
    std::sort(points.begin(), points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    m_owner->commitPoints(std::move(points));
}

void ParticleCurveCanvas::leaveEvent(QEvent*) {
    m_hoverIndex = -1;
    update();
}

void ParticleCurveCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const QRectF area = plot();
    painter.setPen(QPen(palette().mid().color(), 0.5));
    for (double f : {0.25, 0.5, 0.75})
        painter.drawLine(QPointF(area.left() + f * area.width(), area.top()),
                         QPointF(area.left() + f * area.width(), area.bottom()));
    painter.drawLine(QPointF(area.left(), area.center().y()),
                     QPointF(area.right(), area.center().y()));
    painter.drawRect(area);
    QPainterPath curve;
    for (int i = 0; i <= 64; ++i) {
        const double x = i / 64.0;
        // Samples the stored curve, not the displayed points: the empty curve is a straight line,
        // while two stored points would ease between them.
        const QPointF at = toWidget(QPointF(x, sampleParticleCurve(m_owner->points(), x)));
        if (i == 0)
            curve.moveTo(at);
        else
            curve.lineTo(at);
    }
    painter.setPen(QPen(palette().highlight().color(), 1.6));
    painter.drawPath(curve);
    const ParticleCurve points = displayedPoints();
    painter.setPen(QPen(palette().text().color(), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool lit = int(i) == m_hoverIndex || int(i) == m_dragIndex;
        painter.setBrush(lit ? palette().highlight() : palette().button());
        painter.drawEllipse(toWidget(points[i]), 3.5, 3.5);
    }
}
