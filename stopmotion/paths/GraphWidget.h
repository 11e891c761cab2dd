#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

// Draws and edits a timing curve: a chain of cubic segments over time (x) and
// progress (y), three points per knot (in-handle, knot, out-handle) between
// a lead-in and a lead-out. Knots and handles are dragged, a click on the
// curve adds a knot, the Delete command removes the selected one.
class GraphWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor SplineColor MEMBER splineColor)
    Q_PROPERTY(QColor GraphColor MEMBER graphColor)
    Q_PROPERTY(QColor NonSelectedPointColor MEMBER nonSelectedPointColor)
    Q_PROPERTY(QColor SelectedPointColor MEMBER selectedPointColor)

public:
    explicit GraphWidget(QWidget* parent = nullptr);

    // At least the lead-in, two knots and the lead-out; not clamped.
    void setPoints(const QList<QPointF>& points);
    QList<QPointF> points() const { return m_points; }
    int selectedPoint() const { return m_selected; }
    void setRanges(double x, double y);

    bool removeSelectedControlPoint();
    bool removeControlPoint(int index);
    void setPointAt(int index, QPointF p);
    void offsetPoint(int index, const QPointF& delta);
    // The shown point nearest the graph position over the editable points, and
    // its squared distance in drawing units; -1 when there is none.
    int nearestPointIndex(const QPointF& graphPos, double* distanceSq = nullptr) const;
    // A handle outside the ranges is shown moved onto the border along its
    // handle line.
    QPointF displayedPointAt(int index) const;
    QPointF toGraph(const QPointF& widgetPos) const;
    QPointF toWidget(const QPointF& graphPos) const;

    QSize sizeHint() const override { return {400, 200}; }
    QSize minimumSizeHint() const override { return {100, 100}; }

    QColor splineColor{0xe6, 0xe6, 0xe6};
    QColor graphColor{230, 230, 230, 102};
    QColor nonSelectedPointColor{0x11, 0x11, 0x11};
    QColor selectedPointColor{0x7b, 0x2c, 0xbf};

signals:
    void focusOut();
    void controlPointChanged(bool isDragging);
    void controlPointAdded(int index);
    void controlPointRemoved(int index);
    void firstLastXPostionChanged(double first, double last);
    void updateCurrentPosition(int index, QPointF position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF toDrawing(const QPointF& graphPos) const;
    QPainterPath buildCurvePath() const;
    double percentAtPoint(const QPainterPath& outline, const QPointF& drawingPos) const;
    void insertControlPointAt(double t);
    void dragSelectedPoint(double dx, double dy);
    void moveKnot(int index, double dx, double dy);
    void moveHandle(int index, double dx, double dy);
    void select(int index);
    bool shownMoved(int index) const;

    QList<QPointF> m_points;
    int m_selected = -1;
    int m_pressedButton = 0;
    QPointF m_lastGraphPos;
    double m_xRange = 255;
    double m_yRange = 255;
    double m_minKnotSpacing = 20;
};
