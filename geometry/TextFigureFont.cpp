#include "geometry/TextFigureFont.h"

#include "model/Figure.h"

#include <algorithm>
#include <cmath>

QFont textFigureFont(const Figure& figure, double scale) {
    // The size is cut to a whole number and kept at 1 or more, since QFont needs a positive one:
    // scale 1.5 gives 54, scale 0.01 gives 1.
    QFont font(figure.font(), std::max(1, int(scale * 36)));
    if (figure.fontStyle() == 1 || figure.fontStyle() == 3)
        font.setWeight(QFont::Bold);
    if (figure.fontStyle() == 2 || figure.fontStyle() == 3)
        font.setItalic(true);
    return font;
}

QFont textFigureFont(const Figure& figure) {
    return textFigureFont(figure, figure.scale);
}

QPolygonF turnedTextBox(const QRectF& box, double degrees) {
    const double a = degrees / 57.295779513;
    const QPointF pivot = box.bottomLeft();
    // With y pointing down, positive degrees turn the box clockwise on screen.
    const auto turn = [&](QPointF p) {
        const QPointF d = p - pivot;
        return QPointF(d.x() * std::cos(a) - d.y() * std::sin(a) + pivot.x(),
                       d.x() * std::sin(a) + d.y() * std::cos(a) + pivot.y());
    };
    return QPolygonF(
        {pivot, turn(box.topLeft()), turn(box.topRight()), turn(box.bottomRight()), pivot});
}

void substituteMissingTextFonts() {
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Inter"));
}
