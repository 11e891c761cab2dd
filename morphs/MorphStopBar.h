#pragma once

#include <QPolygonF>
#include <QWidget>

#include <vector>

// A morph channel's value: a rounded bar over the channel's range with the
// rest marked, the value as a knob and, in the stop row under the bar, one
// marker per stop with a small delete button. Dragging the bar blends
// (snapping to the ends, the rest and the stops unless Alt is held);
// dragging a marker moves its stop. The owner sets range, stops and value
// and reacts to the signals.
class MorphStopBar : public QWidget {
    Q_OBJECT

public:
    explicit MorphStopBar(QWidget* parent = nullptr);
    ~MorphStopBar() override;

    // A maximum not above the minimum becomes minimum + 1.
    void setRange(double minimum, double maximum);
    void setStops(const std::vector<double>& positions);
    // Clamped to the range; shows without reporting.
    void setValue(double value);
    // Purple value range and knob instead of grey.
    void setAccent(bool accent);
    // Without the stop row the bar is 24 px high and shows stops as dots.
    void setShowStops(bool show);

    double value() const { return m_currentValue; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double restValue() const;
    const std::vector<double>& stops() const { return m_stops; }
    bool accent() const { return m_accent; }
    bool showsStops() const { return m_showStops; }
    // A blend or a stop drag is under way: owners leave the value alone.
    bool isDragging() const { return m_blendDragging || m_draggedStop >= 0; }

    // Geometry, public for the owners' tests.
    QRect trackRect() const;
    double valueToX(double value) const;
    double xToValue(double x) const;
    QPolygonF markerPolygon(double position) const;
    QRectF deleteButtonRect(int stopIndex) const;
    int deleteButtonAt(const QPointF& point) const;
    int markerAt(const QPointF& point) const;
    bool restMarkerHit(const QPointF& point) const;
    double snappedValue(int x) const;
    QSize sizeHint() const override;

signals:
    void valueChanged(double value, bool dragging);
    void stopMoveRequested(int stopIndex, double newPosition);
    void stopMoveFinished();
    void stopRemoveRequested(int stopIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool storeValue(double value);
    void dragStop(double x);

    double m_min = 0.0;
    double m_max = 1.0;
    double m_currentValue = 0.0;
    std::vector<double> m_stops;
    bool m_showStops = true;
    bool m_accent = false;
    int m_draggedStop = -1;
    bool m_blendDragging = false;
    int m_hoveredDelete = -1;
};
