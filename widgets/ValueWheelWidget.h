#pragma once

#include <QStringList>
#include <QWidget>

// A horizontal strip of text values side by side, like a thumb wheel: the
// current value sits in the middle under a marker. Drag the strip and it
// snaps to the nearest value, or click a value. An optional caption stands
// in brackets in a column to the left.
class ValueWheelWidget : public QWidget {
    Q_OBJECT

public:
    explicit ValueWheelWidget(QWidget* parent = nullptr);

    // Neither emits.
    void setItems(const QStringList& items);
    void setCurrentIndex(int index);
    void setLabel(const QString& label);
    int currentIndex() const { return m_current; }
    double offset() const { return m_offset; }

    // The width one item takes on the strip, at least 38.
    int itemWidth() const;
    QRect wheelRect() const;
    int indexForOffset(double offset) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Both carry the new current index, always together and in this order.
    void valueChanged(int index);
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int labelColumnWidth() const;
    // Makes the index current, signalling when it changed.
    void choose(int index);

    QString m_label;
    QStringList m_items;
    int m_current = 0;
    double m_offset = 0.0;
    bool m_pressed = false;
    bool m_dragged = false;
    QPoint m_pressPoint;
    double m_offsetAtPress = 0.0;
};
