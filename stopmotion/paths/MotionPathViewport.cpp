/*
 * Turns mouse input on the canvas into new, selected, moved and resized paths in the host, and
 * draws the paths over the view. A press starts a drag and notes what was grabbed, moves update
 * it, and the release adds the new shape or finishes the move. Changes announced by the host lead
 * to rebuildGeometry, which works out outlines and step marks and stores them in the host for
 * draw. The handle rectangles that draw records are the ones the next press is tested against.
 */
#include "stopmotion/paths/MotionPathViewport.h"

#include "core/CanvasView.h"
#include "stopmotion/StopMotionHost.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <climits>
#include <cmath>

namespace {

StopMotionHost* host() {
    return StopMotionHost::instance();
}

bool isShapeTool(int tool) {
    return tool == StopMotionHost::Line || tool == StopMotionHost::Rectangle ||
           tool == StopMotionHost::Circle;
}

// Marks a shape drag whose pointer has not moved yet, so a plain click neither previews nor adds a
// shape.
const QPointF notMoved(-1, -1);

// Clamps before converting, because converting a double outside the range of int is undefined:
// 1e12 becomes INT_MAX.
int truncated(double v) {
    return v <= double(INT_MIN) ? INT_MIN : v >= double(INT_MAX) ? INT_MAX : int(v);
}

} // namespace

MotionPathViewport::MotionPathViewport(QWidget* canvas)
    : QObject(canvas)
    , m_canvas(canvas) {
    // The host setters called by rebuildGeometry must not emit pathsChanged themselves, or this
    // would recurse.
    connect(host(), &StopMotionHost::pathsChanged, this, [this] {
        rebuildGeometry();
        repaint();
    });
    connect(host(), &StopMotionHost::newPathSelected, this, [this](int path) {
        m_selectedIndex = path;
        repaint();
    });
}

void MotionPathViewport::rebuildGeometry() {
    // Works on a copy and writes back only the derived outline and marks. Copies of a MotionPath
    // drop a resize drag under way, so writing whole paths back would break the drag.
    std::vector<MotionPath> paths = host()->paths();
    rebuildMotionPathGeometry(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        host()->setPathOutline(int(i), paths[i].outline);
        host()->setPathStepMarks(int(i), paths[i].stepMarks);
    }
}

void MotionPathViewport::repaint() {
    if (m_canvas)
        m_canvas->update();
}

bool MotionPathViewport::takesInput() const {
    // Relies on the order of the tool values: only tools numbered above Bypass take input.
    return host()->pathsOverlayVisible && host()->activePathTool > StopMotionHost::Bypass;
}

// Gives scene coordinates, or the plain widget position when there is no current view.
QPointF MotionPathViewport::canvasPoint(QMouseEvent* event) const {
    const CanvasView* view = CanvasView::current();
    return view ? view->scenePoint(event->position()) : event->position();
}

// Returns false when the event is not used here, and true once a press has been taken.
bool MotionPathViewport::mousePress(QMouseEvent* event) {
    if (!takesInput() || !(event->buttons() & Qt::LeftButton))
        return false;
    m_currentPoint = canvasPoint(event);
    m_dragging = false;
    switch (host()->activePathTool) {
    case StopMotionHost::Move: {
        const QPoint p(truncated(m_currentPoint.x()), truncated(m_currentPoint.y()));
        const auto in = [&](std::initializer_list<int> handles) {
            for (int h : handles) {
                if (!m_handleRects[std::size_t(h)].isNull() &&
                    m_handleRects[std::size_t(h)].contains(p))
                    return true;
            }
            return false;
        };
        // Handles are numbered row by row without the centre: 0 1 2, then 3 4, then 5 6 7. A
        // corner sets two sides, so handle 0 grabs top and left.
        m_grabTop = in({0, 1, 2});
        m_grabBottom = in({5, 6, 7});
        m_grabLeft = in({0, 3, 5});
        m_grabRight = in({2, 4, 7});
        // Handles come before the search for a path, so one lying over another path still resizes
        // the selected path.
        if (m_selectedIndex >= 0 && (m_grabTop || m_grabBottom || m_grabLeft || m_grabRight)) {
            m_dragging = true;
            break;
        }
        const std::vector<MotionPath>& paths = host()->paths();
        int hit = -1;
        // Goes from last to first because later paths are drawn on top. The box is widened by 8 on
        // each side, so a level line, whose box has no height, can still be hit.
        for (int i = int(paths.size()) - 1; i >= 0 && hit < 0; --i) {
            const QPainterPath& outline = paths[std::size_t(i)].outline;
            if (!outline.isEmpty() &&
                outline.boundingRect().adjusted(-8, -8, 8, 8).contains(m_currentPoint))
                hit = i;
        }
        // A press on empty space gives -1, which clears the selection.
        if (hit != m_selectedIndex) {
            host()->selectPath(hit);
            m_selectedIndex = hit;
        }
        m_dragging = hit >= 0;
        break;
    }
    case StopMotionHost::FreePath:
        m_dragging = true;
        m_freeDraw.beginStroke(m_currentPoint);
        break;
    default:
        m_dragStart = m_currentPoint;
        m_dragEnd = notMoved;
        m_dragging = true;
        break;
    }
    repaint();
    return true;
}

void MotionPathViewport::moveOrResize(const QPointF& point, Qt::KeyboardModifiers modifiers,
                                      bool finish) {
    // Kept before the update because a move is passed on as a difference: from (10, 10) to (13,
    // 12) shifts the path by (3, 2). A resize gets the pointer position itself.
    const QPointF old = m_currentPoint;
    m_currentPoint = point;
    if (m_selectedIndex >= 0) {
        if (m_grabTop || m_grabBottom || m_grabLeft || m_grabRight)
            host()->resizePath(m_selectedIndex, m_grabTop, m_grabBottom, m_grabLeft, m_grabRight,
                               m_currentPoint, modifiers == Qt::ShiftModifier, finish);
        else
            host()->translatePath(m_selectedIndex, m_currentPoint - old);
    }
    rebuildGeometry();
}

bool MotionPathViewport::mouseMove(QMouseEvent* event) {
    if (!takesInput() || !m_dragging || !(event->buttons() & Qt::LeftButton))
        return false;
    const int tool = host()->activePathTool;
    if (tool == StopMotionHost::FreePath) {
        m_currentPoint = canvasPoint(event);
        m_freeDraw.addPoint(m_currentPoint);
    } else if (tool == StopMotionHost::Move) {
        moveOrResize(canvasPoint(event), event->modifiers(), false);
    } else if (isShapeTool(tool)) {
        m_dragEnd = canvasPoint(event);
    }
    repaint();
    return true;
}

bool MotionPathViewport::mouseRelease(QMouseEvent* event) {
    if (!takesInput())
        return false;
    const int tool = host()->activePathTool;
    if (tool == StopMotionHost::FreePath && m_dragging && event->button() == Qt::LeftButton) {
        m_currentPoint = canvasPoint(event);
        m_freeDraw.finishStroke();
        // A knot takes three points, so a stroke with a single knot is dropped and one with two
        // knots, 6 points, is kept.
        if (m_freeDraw.curvePoints().size() > 4) {
            MotionPath path;
            path.type = FreeMotionPath;
            path.setPoints(m_freeDraw.curvePoints());
            path.rawPoints = m_freeDraw.samples();
            host()->addPath(path);
        }
        // Empties the samples after they have been used, which also ends the preview that draw
        // shows.
        m_freeDraw.clear();
    } else if (m_dragging) {
        if (isShapeTool(tool) && m_dragEnd != notMoved) {
            MotionPath path;
            if (tool == StopMotionHost::Line) {
                path.type = LineMotionPath;
                path.setPoints({m_dragStart, m_dragEnd});
            } else {
                // Puts the corners in order whichever way the drag went: (50, 40) to (10, 20)
                // gives (10, 20) and (50, 40). A line keeps its ends as drawn.
                const QRectF box = QRectF(m_dragStart, m_dragEnd).normalized();
                path.type =
                    tool == StopMotionHost::Rectangle ? RectangleMotionPath : EllipseMotionPath;
                path.setPoints({box.topLeft(), box.bottomRight()});
            }
            host()->addPath(path);
        } else if (tool == StopMotionHost::Move) {
            // Applies the last pointer position and tells the host that a resize is finished.
            moveOrResize(canvasPoint(event), event->modifiers(), true);
        }
    }
    m_dragging = false;
    m_dragEnd = notMoved;
    m_grabTop = m_grabBottom = m_grabLeft = m_grabRight = false;
    repaint();
    return true;
}

void MotionPathViewport::draw(QPainter& painter) {
    if (!host()->pathsOverlayVisible)
        return;
    const std::vector<MotionPath>& paths = host()->paths();
    const int tool = host()->activePathTool;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    // A cosmetic pen keeps its width in pixels at any zoom.
    const auto cosmetic = [](const QColor& color, int width) {
        QPen pen(color, width);
        pen.setCosmetic(true);
        return pen;
    };
    if (m_dragging && m_dragEnd != notMoved && isShapeTool(tool)) {
        painter.setPen(cosmetic(Qt::green, 2));
        const QRectF box = QRectF(m_dragStart, m_dragEnd).normalized();
        if (tool == StopMotionHost::Line)
            painter.drawLine(m_dragStart, m_dragEnd);
        else if (tool == StopMotionHost::Rectangle)
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
    }
    if (tool == StopMotionHost::FreePath && !m_freeDraw.samples().empty()) {
        painter.setPen(cosmetic(Qt::blue, 2));
        const std::vector<QPointF>& samples = m_freeDraw.samples();
        painter.drawPolyline(samples.data(), int(samples.size()));
    }

    for (std::size_t i = 0; i < paths.size(); ++i) {
        const MotionPath& path = paths[i];
        const QPen pen = cosmetic(path.color, std::max(path.width, 1));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path.outline);
        for (const MotionPathStepMark& mark : path.stepMarks) {
            // Saved and restored for each mark so that the shifts and turns do not add up. The
            // line is 30 long and stands across the path: at angle 0 it is vertical.
            painter.save();
            painter.translate(mark.position);
            painter.rotate(mark.angle);
            painter.drawLine(QPointF(0, 15), QPointF(0, -15));
            painter.restore();
        }
        // The step is checked against the marks actually built, since it can lie outside them, for
        // example at -1.
        if (host()->pathPlaybackRunning && int(i) == host()->selectedPath &&
            path.currentStep >= 0 && path.currentStep < int(path.stepMarks.size())) {
            const QPointF dot = path.stepMarks[std::size_t(path.currentStep)].position;
            if (dot != QPointF(0, 0)) {
                // Chooses a fill that contrasts with the path colour: pure red has 0.299 and gets
                // white, yellow has 0.886 and gets near black.
                const double luminance = 0.299 * path.color.redF() + 0.587 * path.color.greenF() +
                                         0.114 * path.color.blueF();
                const int level = luminance > 0.55 ? 20 : 255;
                painter.setBrush(QColor(level, level, level));
                painter.setPen(cosmetic(path.color, 2));
                painter.drawEllipse(dot, 12.0, 12.0);
                painter.setBrush(Qt::NoBrush);
            }
        }
        if (int(i) == m_selectedIndex) {
            const QRectF box = path.outline.boundingRect();
            QPen frame(QColor(150, 150, 150, 150), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(frame);
            painter.drawRect(box);
            if (tool == StopMotionHost::Move) {
                const double xs[3] = {box.left(), box.left() + box.width() / 2, box.right()};
                const double ys[3] = {box.top(), box.top() + box.height() / 2, box.bottom()};
                std::size_t h = 0;
                painter.setPen(QPen(Qt::black));
                painter.setBrush(Qt::white);
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 3; ++c) {
                        if (r == 1 && c == 1)
                            continue;
                        // Centres a 10 by 10 square on the point, so x = 100 starts at 95. The
                        // order of filling must match the handle numbers used in mousePress.
                        m_handleRects[h] = QRect(int(xs[c] - 5), int(ys[r] - 5), 10, 10);
                        painter.drawRect(m_handleRects[h++]);
                    }
                }
                painter.setBrush(Qt::NoBrush);
            }
        }
    }
    painter.restore();
}
