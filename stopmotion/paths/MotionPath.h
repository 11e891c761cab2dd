#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <array>
#include <vector>

// The most step marks a path has: a count read from a file cannot make a
// rebuild run for ever.
constexpr int maxMotionPathSteps = 1000;

// The shapes a motion path takes.
enum MotionPathType {
    FreeMotionPath = 0,
    LineMotionPath = 1,
    EllipseMotionPath = 2,
    RectangleMotionPath = 3
};

// Where the moved object stands at one step, and the path's direction there
// in degrees.
struct MotionPathStepMark {
    QPointF position;
    double angle = 0.0;
};

// A path's timing curve is a speed curve (core/frames/SpeedCurves.h): time
// across, distance along the path up.
//
// One cubic segment of a timing curve: knot, handle, handle, knot.
using TimingSegment = std::array<QPointF, 4>;
// The segment's y at abscissa x, found by halving the curve parameter.
double evaluateTimingSegment(const TimingSegment& segment, double x);

// A guide drawn over the stop-motion view (a free-hand curve, a line, an
// ellipse or a rectangle) divided by step marks whose spacing follows a
// timing curve, so that equal steps in time give eased steps in distance.
// A value; a copy never carries a resize drag under way.
class MotionPath {
public:
    MotionPath();
    MotionPath(const MotionPath& other);
    MotionPath& operator=(const MotionPath& other);

    void setInterpPoints(const QList<QPointF>& curve) { interpPoints = curve; }
    void setPoints(const QList<QPointF>& shape) { points = shape; }
    // Moves the shape and the free-hand samples.
    void translate(const QPointF& offset);
    // One pointer move of a drag of the bounding box handle that moves the
    // given sides; keepAspect keeps an ellipse's or rectangle's proportions.
    void resizeByHandle(bool top, bool bottom, bool left, bool right, const QPointF& point,
                        bool keepAspect);
    // Ends the drag: corners put in order, the drag state dropped.
    void finishResize();
    bool resizing() const { return m_dragAspect != -1.0; }

    // The outline from the shape points, and the step marks along it (or
    // along the free-hand samples) placed by the timing curve.
    void rebuildGeometry();

    // Equal in what the project keeps of a path.
    friend bool operator==(const MotionPath& a, const MotionPath& b) {
        return a.type == b.type && a.color == b.color && a.stepCount == b.stepCount &&
               a.text == b.text && a.width == b.width && a.interpPoints == b.interpPoints &&
               a.rawPoints == b.rawPoints && a.points == b.points;
    }

    int type = FreeMotionPath;
    QColor color = Qt::red;
    int stepCount = 10;
    QString text;
    int width = 2;
    int currentStep = 0;
    QList<QPointF> interpPoints;
    QPainterPath outline;
    std::vector<MotionPathStepMark> stepMarks;
    // Free paths only: the free-hand samples.
    std::vector<QPointF> rawPoints;
    // Free path: incoming handle, knot, outgoing handle per knot. Line: the
    // two ends. Ellipse and rectangle: top-left and bottom-right corners.
    QList<QPointF> points;

private:
    void clearDrag();
    void resizeFreePath(bool top, bool bottom, bool left, bool right, const QPointF& point);

    // A resize drag under way: which end of a line lies on each side (left,
    // right, top, bottom), the shape as the drag began, the proportions and,
    // for a free path, the samples' bounds (min x, max x, min y, max y).
    std::array<int, 4> m_lineEdgePoint{-1, -1, -1, -1};
    std::vector<QPointF> m_dragRawPointsSnapshot;
    QList<QPointF> m_dragPointsSnapshot;
    double m_dragAspect = -1.0;
    std::array<double, 4> m_dragBounds{0, 0, 0, 0};
};

// Rebuilds the outline and step marks of every path.
void rebuildMotionPathGeometry(std::vector<MotionPath>& paths);
