/*
 * Chooses by keyboard focus between QSlider's own wheel handling and ignoring the event.
 */
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QWheelEvent>

WheelUnlessFocusedSlider::WheelUnlessFocusedSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

// An ignored wheel event travels on to the parent widget.
void WheelUnlessFocusedSlider::wheelEvent(QWheelEvent* event) {
    if (hasFocus())
        QSlider::wheelEvent(event);
    else
        event->ignore();
}
