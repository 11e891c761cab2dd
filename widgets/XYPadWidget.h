#pragma once

#include <QColor>
#include <QWidget>

class NumericLineEdit;

// Chooses a point in two dimensions: a square or round pad with a draggable
// knob, y pointing up, and an X and a Y field beside it.
class XYPadWidget : public QWidget {
    Q_OBJECT

public:
    explicit XYPadWidget(QWidget* parent = nullptr);

    // Bounds in either order. Re-applies the value, clamped, without
    // reporting.
    void setXRange(double a, double b);
    void setYRange(double a, double b);
    // Clamps and shows the value without reporting.
    void setValue(double x, double y);
    void setDefaultValue(double x, double y);
    void setCircular(bool circular);
    // Each side at least 16.
    void setPadSize(const QSize& size);

    double x() const { return m_x; }
    double y() const { return m_y; }
    QWidget* pad() const { return m_pad; }
    NumericLineEdit* xField() const { return m_xField; }
    NumericLineEdit* yField() const { return m_yField; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void valueChanged(double x, double y, bool dragging);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeFieldRow(const QString& label, NumericLineEdit* field);
    void applyValue(double x, double y, bool dragging, bool notify, bool updateFields);
    void setValueFromPoint(const QPointF& point, bool dragging);
    void paintPad();
    QRectF padArea() const;

    QWidget* m_pad = nullptr;
    NumericLineEdit* m_xField = nullptr;
    NumericLineEdit* m_yField = nullptr;
    QWidget* m_xRow = nullptr;
    QWidget* m_yRow = nullptr;
    QSize m_padSize{50, 50};
    double m_xMin = -1.0;
    double m_xMax = 1.0;
    double m_yMin = -1.0;
    double m_yMax = 1.0;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_defaultX = 0.0;
    double m_defaultY = 0.0;
    QColor m_knobColor{255, 105, 180};
    bool m_dragging = false;
    bool m_circular = false;
    bool m_updatingFields = false;
};
