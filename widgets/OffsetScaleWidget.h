#pragma once

#include <QStringList>
#include <QWidget>

// A horizontal tick scale for choosing one of a list of steps, such as a
// camera's exposure compensation; it can also hold a range of whole numbers
// and report the chosen one. Click or drag along the scale.
class OffsetScaleWidget : public QWidget {
    Q_OBJECT

public:
    explicit OffsetScaleWidget(QWidget* parent = nullptr);

    // None of the setters emits.
    void setLabel(const QString& label);
    void setItems(const QStringList& items);
    // The numbers a..b as items ("+n" above 0); the value stays when it lies
    // in the new range.
    void setIntegerRange(int a, int b);
    // Only in integer-range mode.
    void setValue(int value);
    int value() const;
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QString currentText() const;
    QStringList items() const { return m_items; }
    // 0: steps whose text is a whole number are major; 1: every n-th step;
    // 2: none.
    void setTickMode(int mode, int n);
    int tickMode() const { return m_tickMode; }
    int tickStep() const { return m_tickStep; }

    QRect bodyRect() const;
    QRectF scaleRect() const;
    double xForIndex(int index) const;
    int indexAtX(double x) const;
    bool isMajorTick(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Both carry the new current index, together and in this order.
    void valueChanged(int index);
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int labelColumnWidth() const;
    void pickAt(double x);

    QString m_label;
    QStringList m_items;
    int m_current = 0;
    bool m_integerRange = false;
    int m_rangeStart = 0;
    int m_tickMode = 0;
    int m_tickStep = 3;
    bool m_dragging = false;
};
