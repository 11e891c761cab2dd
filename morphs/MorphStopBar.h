#pragma once

#include <QWidget>

#include <vector>

class QSlider;

// A morph channel's weight: a bar from the channel's minimum to its
// maximum, its stops marked on it and the value as a handle. Dragging the
// handle reports every move with dragging true and the release with false.
class MorphStopBar : public QWidget {
    Q_OBJECT

public:
    explicit MorphStopBar(QWidget* parent = nullptr);

    // A maximum not above the minimum becomes minimum + 1; the value is
    // clamped again.
    void setRange(double minimum, double maximum);
    void setStops(const std::vector<double>& positions);
    // Clamped to the range; shows without reporting.
    void setValue(double value);
    double value() const { return m_value; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    const std::vector<double>& stops() const { return m_stops; }
    bool isDragging() const { return m_dragging; }
    // With the slider the bar is 42 px high, without it 24 px.
    void setSliderShown(bool shown);
    // The flat look of the Properties rows.
    void setInlineStyle(bool inlineStyle);

    // Where a value sits on the bar, and the reverse.
    double xForValue(double value) const;
    double valueForX(double x) const;

signals:
    void valueChanged(double value, bool dragging);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    QRectF track() const;
    void dragTo(double x, bool dragging);

    double m_min = 0.0;
    double m_max = 1.0;
    double m_value = 0.0;
    std::vector<double> m_stops;
    bool m_dragging = false;
    bool m_sliderShown = true;
    bool m_inlineStyle = false;
};
