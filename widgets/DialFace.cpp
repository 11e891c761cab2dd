/*
 * Takes the face from the parent's palette, or the widget's own, then picks the rim by brightness.
 */
#include "widgets/DialFace.h"

#include <QWidget>

DialFace dialFace(const QWidget& widget) {
    const QWidget* source = widget.parentWidget() ? widget.parentWidget() : &widget;
    QColor face = source->palette().color(source->backgroundRole());
    if (!face.isValid() || face.alpha() == 0)
        face = widget.palette().color(QPalette::Window);
    if (widget.isEnabled())
        face = face.lighter(112);
    // Weights in thousandths: grey 139 gives 139000, so dark; 140 does not.
    const bool darkFace = 299 * face.red() + 587 * face.green() + 114 * face.blue() < 140000;
    QColor rim = darkFace ? QColor(196, 196, 196) : QColor(96, 96, 96);
    if (!widget.isEnabled())
        rim.setAlpha(170);
    return {face, rim};
}
