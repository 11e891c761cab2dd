#pragma once

#include <QSlider>

// A slider that takes the mouse wheel only while it has the keyboard focus,
// so a panel full of sliders scrolls instead of changing values under the
// pointer.
class WheelUnlessFocusedSlider : public QSlider {
    Q_OBJECT

public:
    explicit WheelUnlessFocusedSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
