#pragma once

#include <QWidget>

// A small round dial for a direction in degrees, 0 at 3 o'clock and 90
// straight down. Click or drag to point the needle; a double-click restores
// the default direction.
class AngleWheelWidget : public QWidget {
    Q_OBJECT

public:
    explicit AngleWheelWidget(QWidget* parent = nullptr);

    // Reduced into [0, 360); emits nothing.
    void setAngle(double degrees);
    double angle() const { return m_angle; }
    void setDefaultAngle(double degrees);
    double defaultAngle() const { return m_defaultAngle; }
    // The text in the dial's middle: whole degrees and the degree sign.
    QString angleText() const;

signals:
    void angleChanged(double angle, bool dragging);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setAngleFromPoint(const QPointF& point, bool dragging);

    double m_angle = 0.0;
    double m_defaultAngle = 0.0;
    bool m_dragging = false;
};

// Degrees reduced into [0, 360).
double wrapDegrees(double degrees);
