/*
 * Turns mouse input into edits of a flat list of cubic control points and paints the curve over a
 * grid. A press picks the nearest shown point or, on the bare curve, splits the segment there;
 * moves drag the selection by the difference between successive graph positions, and the release
 * reports the end of the edit. Points are stored in graph units, while painting and hit tests
 * share a drawing space with y pointing up. The index modulo 3 gives a point's role, so points are
 * inserted and removed in threes. The selection is mirrored into the shared StopMotionHost, whose
 * removal request comes back to the matching graph.
 */
#include "stopmotion/paths/GraphWidget.h"

#include "stopmotion/StopMotionHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Knots sit at 0, 3, 6 and so on, each with its in-handle one before and its out-handle one after.
// The first and last knots of the list belong to the lead-in and lead-out; the curve's own end
// knots are 3 and size - 4, which are 3 and 6 in a list of 10.
bool isKnot(int index) {
    return index % 3 == 0;
}

bool isInHandle(int index) {
    return index % 3 == 2;
}

// The knot a handle belongs to.
int knotOf(int index) {
    return isInHandle(index) ? index + 1 : isKnot(index) ? index : index - 1;
}

// std::clamp requires the lower bound not to exceed the upper, so neither range may be negative.
QPointF clampInto(const QPointF& p, double xRange, double yRange) {
    return {std::clamp(p.x(), 0.0, xRange), std::clamp(p.y(), 0.0, yRange)};
}

} // namespace

GraphWidget::GraphWidget(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("GraphAreaWidget"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button held would not arrive, and mouseMoveEvent could not
    // report the pointer position.
    setMouseTracking(true);
    setAttribute(Qt::WA_KeyCompression);
    StopMotionHost* host = StopMotionHost::instance();
    host->timingGraph = this;
    // The signal reaches every connected graph, so the handler compares the graph it names.
    // Passing this as context ends the connection when the widget is destroyed.
    connect(host, &StopMotionHost::removeGraphPointRequested, this, [this](QObject* graph) {
        if (graph == this)
            removeSelectedControlPoint();
    });
}

// Stored points are not rescaled, so after a change of range they are drawn elsewhere. toDrawing
// divides by both values, so neither may be zero.
void GraphWidget::setRanges(double x, double y) {
    m_xRange = x;
    m_yRange = y;
    update();
}

void GraphWidget::setPoints(const QList<QPointF>& points) {
    m_points = points;
    // From eight points on, size - 4 lies beyond index 3, so the signal carries two different
    // knots.
    if (m_points.size() >= 8)
        emit firstLastXPostionChanged(m_points[3].x(), m_points[m_points.size() - 4].x());
    update();
}

// Keeps the host's copy in step with m_selected, so changes of selection have to go through here.
// -1 means nothing is selected.
void GraphWidget::select(int index) {
    m_selected = index;
    StopMotionHost::instance()->selectedPathPoint = index;
}

// Ignores an index outside the list and limits the point to the ranges. Moving either end knot
// announces the x of both.
void GraphWidget::setPointAt(int index, QPointF p) {
    if (index < 0 || index >= m_points.size())
        return;
    m_points[index] = clampInto(p, m_xRange, m_yRange);
    if (index == 3 || index == m_points.size() - 4)
        emit firstLastXPostionChanged(m_points[3].x(), m_points[m_points.size() - 4].x());
}

void GraphWidget::offsetPoint(int index, const QPointF& delta) {
    if (index >= 0 && index < m_points.size())
        setPointAt(index, m_points[index] + delta);
}

// Shifts x left by one pixel, which toWidget and the painter's translation add back. x stops at 0,
// but y may leave the widget, and buildCurvePath deals with that. With a range of 255 and a width
// of 400, x = 127.5 becomes 200 - 1 = 199.
QPointF GraphWidget::toDrawing(const QPointF& g) const {
    return {std::max(0.0f, float(g.x() / m_xRange * width()) - 1.0f),
            float(g.y() / m_yRange * height())};
}

QPointF GraphWidget::toGraph(const QPointF& w) const {
    return {float((w.x() - 1) / width() * m_xRange),
            float((height() - w.y()) / height() * m_yRange)};
}

QPointF GraphWidget::toWidget(const QPointF& g) const {
    const QPointF d = toDrawing(g);
    return {d.x() + 1, height() - d.y()};
}

bool GraphWidget::shownMoved(int index) const {
    if (isKnot(index))
        return false;
    const QPointF& p = m_points[index];
    return p.x() < 0 || p.x() > m_xRange || p.y() < 0 || p.y() > m_yRange;
}

// With ranges of 255, a knot at (100, 100) and its out-handle at (120, 300), the handle is shown
// at (115.5, 255): the line is cut to 155/200 of its length. The stored point stays as it is.
QPointF GraphWidget::displayedPointAt(int index) const {
    if (!shownMoved(index))
        return m_points[index];
    const QPointF knot = m_points[knotOf(index)];
    QPointF p = m_points[index];
    // Slides p along the line from the knot until the given coordinate.
    const auto onX = [&](double x) {
        if (p.x() != knot.x())
            p = knot + (p - knot) * ((x - knot.x()) / (p.x() - knot.x()));
    };
    const auto onY = [&](double y) {
        if (p.y() != knot.y())
            p = knot + (p - knot) * ((y - knot.y()) / (p.y() - knot.y()));
    };
    // An in-handle points left and an out-handle right, so one vertical border matters for each.
    // The y test follows and uses the point already slid in x, so a handle beyond a corner ends up
    // within both borders.
    if (isInHandle(index) && p.x() < 0)
        onX(0);
    if (!isInHandle(index) && p.x() > m_xRange)
        onX(m_xRange);
    if (p.y() < 0)
        onY(0);
    else if (p.y() > m_yRange)
        onY(m_yRange);
    return p;
}

// Equal distances are settled by rank: a handle in its true place beats a knot, which beats a
// handle moved to the border. A handle lying exactly on its knot can therefore still be picked and
// pulled out.
int GraphWidget::nearestPointIndex(const QPointF& graphPos, double* distanceSq) const {
    int best = -1;
    double bestDistance = 0;
    int bestRank = 0;
    const QPointF target = toDrawing(graphPos);
    // The lead-in, the lead-out and the outer handles of the two end knots are left out. They are
    // not painted as points either.
    for (int i = 3; i <= m_points.size() - 4; ++i) {
        const QPointF d = toDrawing(displayedPointAt(i)) - target;
        const double distance = QPointF::dotProduct(d, d);
        const int rank = isKnot(i) ? 1 : shownMoved(i) ? 2 : 0;
        if (best < 0 || distance < bestDistance || (distance == bestDistance && rank < bestRank)) {
            best = i;
            bestDistance = distance;
            bestRank = rank;
        }
    }
    if (distanceSq)
        *distanceSq = bestDistance;
    return best;
}

QPainterPath GraphWidget::buildCurvePath() const {
    QPainterPath outline;
    if (m_points.isEmpty())
        return outline;
    outline.moveTo(toDrawing(m_points[0]));
    for (int k = 0; k + 3 < m_points.size(); k += 3) {
        const QPointF a = toDrawing(m_points[k]);
        const QPointF b = toDrawing(m_points[k + 3]);
        QPointF h1 = toDrawing(m_points[k + 1]) - a;
        QPointF h2 = toDrawing(m_points[k + 2]) - b;
        // Handles never make a segment run backwards in time.
        h1.setX(std::max(h1.x(), 0.0));
        h2.setX(std::min(h2.x(), 0.0));
        // A handle reaching past the other knot is shortened but keeps its direction. With a.x =
        // 0, b.x = 100 and h1 = (200, 50), the factor 0.5 gives (100, 25).
        if (a.x() + h1.x() > b.x() && h1.x() != 0)
            h1 *= (b.x() - a.x()) / h1.x();
        if (b.x() + h2.x() < a.x() && h2.x() != 0)
            h2 *= (a.x() - b.x()) / h2.x();
        outline.moveTo(a);
        outline.cubicTo(a + h1, b + h2, b);
    }
    // Where the curve leaves the widget's height it runs along the border.
    const QRectF bounds = outline.boundingRect();
    // Only the height is compared, as the tested rectangle takes the widget's full width.
    if (QRectF(rect()).contains(QRectF(0, bounds.top(), width(), bounds.height())))
        return outline;
    const auto inside = [this](const QPointF& p) { return p.y() >= 0 && p.y() <= height(); };
    std::vector<QPointF> edges;
    QPointF previous = outline.pointAtPercent(0);
    QPointF middle = outline.pointAtPercent(1 / 256.0);
    // Walks the outline with a window of three samples. A middle sample outside the height marks
    // an exit if the one before is inside, and a return if the one after is inside; a single stray
    // sample gives both.
    for (int i = 2; i < 256; ++i) {
        const QPointF next = outline.pointAtPercent(i / 256.0);
        if (!inside(middle)) {
            const double edge = middle.y() < 0 ? 0 : height();
            if (inside(previous))
                edges.emplace_back(previous.x(), edge);
            if (inside(next))
                edges.emplace_back(next.x(), edge);
        }
        previous = middle;
        middle = next;
    }
    // An exit and the return after it form a pair joined along the border. A last edge without a
    // partner draws nothing.
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
        outline.moveTo(edges[i]);
        outline.lineTo(edges[i + 1]);
    }
    return outline;
}

// Tries each whole percent of the outline's length and returns the first one within 3 units on
// both axes. 0 means no hit, which is why the search starts at 1 percent.
double GraphWidget::percentAtPoint(const QPainterPath& outline, const QPointF& p) const {
    for (int i = 1; i <= 99; ++i) {
        const QPointF q = outline.pointAtPercent(i / 100.0);
        if (std::abs(q.x() - p.x()) < 3 && std::abs(q.y() - p.y()) < 3)
            return i / 100.0;
    }
    return 0;
}

// Adds a knot with two handles at fraction t of the drawn outline. Nothing changes if the place is
// outside the end knots or within m_minKnotSpacing of a neighbour, since moveKnot keeps that same
// gap.
void GraphWidget::insertControlPointAt(double t) {
    const QPainterPath outline = buildCurvePath();
    const QPointF drawn = outline.pointAtPercent(t);
    const QPointF p(float(drawn.x() / width() * m_xRange), float(drawn.y() / height() * m_yRange));
    int k = -1;
    for (int i = 0; i < m_points.size(); i += 3) {
        if (m_points[i].x() < p.x())
            k = i;
    }
    // k is the last knot left of the new one. 0 or -1 means the lead-in, and size - 4 or more
    // means the lead-out.
    if (k <= 0 || k >= m_points.size() - 4)
        return;
    const QPointF k0 = clampInto(m_points[k], m_xRange, m_yRange);
    const QPointF c1 = clampInto(m_points[k + 1], m_xRange, m_yRange);
    const QPointF c2 = clampInto(m_points[k + 2], m_xRange, m_yRange);
    const QPointF k1 = clampInto(m_points[k + 3], m_xRange, m_yRange);
    if (std::abs(p.x() - k0.x()) <= m_minKnotSpacing ||
        std::abs(k1.x() - p.x()) <= m_minKnotSpacing)
        return;
    // The segment's direction at the new knot: the cubic's derivative at the
    // parameter where the press fell between the two knots.
    const double t0 = percentAtPoint(outline, toDrawing(k0));
    const double t1 = percentAtPoint(outline, toDrawing(k1));
    // With t0 = 0.2, t1 = 0.6 and t = 0.3, s is 0.25. If t1 does not exceed t0, as when
    // percentAtPoint finds neither knot, the middle of the segment is used.
    const double s = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0, 1.0) : 0.5;
    const double u = 1 - s;
    const QPointF derivative = (c1 - k0) * (u * u) + (c2 - c1) * (2 * u * s) + (k1 - c2) * (s * s);
    const double slope = derivative.x() != 0 ? derivative.y() / derivative.x() : 0.0;
    const double dx = 0.063 * m_xRange;
    const double dy = 0.063 * m_yRange * slope;
    // Inserting three times at the same index reverses the order, so the out-handle goes first.
    // For k = 3 the result is in-handle 5, knot 6 and out-handle 7, while the next knot's old
    // in-handle moves to 8.
    m_points.insert(k + 2, QPointF(p.x() + dx, p.y() + dy));
    m_points.insert(k + 2, p);
    m_points.insert(k + 2, QPointF(p.x() - dx, p.y() - dy));
    select(k + 3);
    // The next mouse move measures from here, so the new knot can be dragged within the same
    // press.
    m_lastGraphPos = p;
    emit controlPointAdded(k + 3);
    update();
}

void GraphWidget::mousePressEvent(QMouseEvent* event) {
    m_pressedButton = event->button() == Qt::LeftButton ? 1 : int(event->button());
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    StopMotionHost* host = StopMotionHost::instance();
    const QPointF g = toGraph(event->position());
    double d = 0;
    const int n = nearestPointIndex(g, &d);
    // The end knots cannot be selected or dragged. The first test also catches -1, the result for
    // a list without editable points.
    if (n <= 3 || n >= m_points.size() - 4) {
        select(-1);
        update();
        return;
    }
    // The distance is squared, so a point is hit within about 4.5 drawing units.
    if (d <= 20) {
        select(n);
        m_lastGraphPos = g;
        host->deleteTarget = StopMotionHost::DeleteGraphPoint;
    } else {
        select(-1);
        const QPointF drawing(event->position().x() - 1, height() - event->position().y());
        const double t = percentAtPoint(buildCurvePath(), drawing);
        if (t != 0)
            insertControlPointAt(t);
        if (host->selectedPath >= 0)
            host->deleteTarget = StopMotionHost::DeleteSelectedPath;
    }
    emit updateCurrentPosition(m_selected, m_selected >= 0 ? m_points[m_selected] : g);
    update();
}

void GraphWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF clamped(std::clamp(event->position().x(), 0.0, double(width())),
                          std::clamp(event->position().y(), 0.0, double(height())));
    const QPointF g = toGraph(clamped);
    // Pressing another button during a drag overwrites m_pressedButton, so the drag stops even
    // with the left button still down.
    const bool leftHeld = m_pressedButton == 1 && (event->buttons() & Qt::LeftButton);
    if (leftHeld && m_selected >= 0) {
        dragSelectedPoint(g.x() - m_lastGraphPos.x(), g.y() - m_lastGraphPos.y());
        m_lastGraphPos = g;
    } else if (m_selected < 0) {
        emit updateCurrentPosition(-1, g);
    }
}

// false tells listeners that the drag is over; the moves before it sent true.
void GraphWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedButton == 1 && m_selected >= 0 && event->button() == Qt::LeftButton)
        emit controlPointChanged(false);
    m_pressedButton = 0;
}

void GraphWidget::dragSelectedPoint(double dx, double dy) {
    if (isKnot(m_selected))
        moveKnot(m_selected, dx, dy);
    else
        moveHandle(m_selected, dx, dy);
    update();
    emit updateCurrentPosition(m_selected, m_points[m_selected]);
}

// Moves a knot together with its handles and keeps it at least m_minKnotSpacing from its
// neighbours in x. With x = 120, the next knot at 150 and dx = 25, the step is cut to 10; the y
// part still applies in full.
void GraphWidget::moveKnot(int index, double dx, double dy) {
    const QPointF old = m_points[index];
    const QPointF moved = clampInto(old + QPointF(dx, dy), m_xRange, m_yRange);
    double e = moved.x() - old.x();
    const double f = moved.y() - old.y();
    if (index + 3 < m_points.size() && old.x() + e > m_points[index + 3].x() - m_minKnotSpacing)
        e = m_points[index + 3].x() - m_minKnotSpacing - old.x();
    else if (index >= 3 && old.x() + e < m_points[index - 3].x() + m_minKnotSpacing)
        e = m_points[index - 3].x() + m_minKnotSpacing - old.x();
    if (e == 0 && f == 0)
        return;
    // The handles go through setPointAt and stop at the border by themselves, so near an edge they
    // can end up closer to the knot.
    offsetPoint(index - 1, QPointF(e, f));
    offsetPoint(index + 1, QPointF(e, f));
    m_points[index] = old + QPointF(e, f);
    emit controlPointChanged(true);
}

// Keeps the handle on its own side of the knot and turns the opposite handle into line with it, so
// the curve stays smooth there. The opposite handle keeps its length: with the knot at (100, 100),
// a handle dragged to (130, 140) puts an opposite one of length 25 at (85, 80).
void GraphWidget::moveHandle(int index, double dx, double dy) {
    const int knot = knotOf(index);
    const QPointF k = m_points[knot];
    const bool in = isInHandle(index);
    double x = m_points[index].x() + dx;
    x = in ? std::min(x, k.x()) : std::max(x, k.x());
    setPointAt(index, QPointF(x, m_points[index].y() + dy));
    const int opposite = in ? knot + 1 : knot - 1;
    // The opposite handle of an end knot belongs to the lead-in or lead-out and is left alone.
    const bool endKnot = in ? knot == m_points.size() - 4 : knot == 3;
    if (!endKnot) {
        QPointF v = k - m_points[index];
        const float length = float(std::hypot(v.x(), v.y()));
        // A handle lying on its knot has no direction to copy, and dividing by its length would
        // fail.
        if (std::abs(length) > 1e-5f) {
            if (std::abs(length - 1.0f) > 1e-5f)
                v /= length;
            const QPointF r = m_points[opposite] - k;
            // Written without clamping, so this handle can leave the ranges; displayedPointAt then
            // finds a place to show it.
            m_points[opposite] = k + v * std::hypot(r.x(), r.y());
        }
    }
    emit controlPointChanged(true);
}

bool GraphWidget::removeSelectedControlPoint() {
    return m_selected >= 0 && removeControlPoint(m_selected);
}

// An inner knot goes with both its handles, whichever of the three is given. An index at either
// end of the curve resets that end to its corner instead, so the end knots remain; this also
// returns true.
bool GraphWidget::removeControlPoint(int index) {
    if (index < 0 || m_points.isEmpty())
        return false;
    const int count = int(m_points.size());
    if (index > 4 && index < count - 5) {
        const int inHandle = isKnot(index) ? index - 1 : isInHandle(index) ? index : index - 2;
        m_points.remove(inHandle, 3);
        emit controlPointRemoved(inHandle + 1);
        select(-1);
        update();
        return true;
    }
    if (index >= count - 5) {
        setPointAt(count - 5, QPointF(0.937 * m_xRange, 0.937 * m_yRange));
        for (int i = count - 4; i < count; ++i)
            setPointAt(i, QPointF(m_xRange, m_yRange));
    } else {
        for (int i = 0; i <= 3; ++i)
            setPointAt(i, QPointF(0, 0));
        setPointAt(4, QPointF(0.063 * m_xRange, 0.063 * m_yRange));
    }
    update();
    emit controlPointChanged(false);
    return true;
}

void GraphWidget::focusInEvent(QFocusEvent* event) {
    // Filtering the whole application lets eventFilter see shortcuts sent to other objects.
    // focusOutEvent has to remove the filter again, or shortcuts would stay blocked.
    qApp->installEventFilter(this);
    QWidget::focusInEvent(event);
}

void GraphWidget::focusOutEvent(QFocusEvent* event) {
    emit focusOut();
    qApp->removeEventFilter(this);
    update();
    QWidget::focusOutEvent(event);
}

bool GraphWidget::eventFilter(QObject* watched, QEvent* event) {
    // No application shortcut fires while the graph has the focus.
    if ((event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride) &&
        !watched->inherits("FxSettings")) {
        event->accept();
        return true;
    }
    return false;
}

void GraphWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(graphColor);
    for (int j = 1; j <= 7; ++j) {
        // Integer division keeps the cells equal; any remainder widens the last one.
        painter.drawLine(j * (width() / 8), 0, j * (width() / 8), height());
        painter.drawLine(0, j * (height() / 8), width(), j * (height() / 8));
    }
    // The clip is set before the transform, so it is in widget coordinates. The two calls after it
    // turn drawing units into widget pixels just as toWidget does.
    painter.setClipRect(rect());
    painter.translate(1, height());
    painter.scale(1, -1);
    const QPainterPath outline = buildCurvePath();
    if (!outline.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(splineColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    for (int i = 3; i <= m_points.size() - 4; ++i) {
        painter.setPen(QPen(splineColor, 1));
        // Lines run from an in-handle to its knot and from a knot to its out-handle, except at the
        // last knot. They lead to the stored position, and the clip cuts them at the border.
        if (isInHandle(i) || (isKnot(i) && i < m_points.size() - 4))
            painter.drawLine(toDrawing(m_points[i]), toDrawing(m_points[i + 1]));
        QColor fill = nonSelectedPointColor;
        if (i == m_selected)
            fill = shownMoved(i) ? QColor(Qt::blue) : selectedPointColor;
        painter.setBrush(fill);
        const double radius = isKnot(i) ? 3 : 2;
        painter.drawEllipse(toDrawing(displayedPointAt(i)), radius, radius);
    }
}
