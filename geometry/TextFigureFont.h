#pragma once

#include <QFont>
#include <QPolygonF>
#include <QRectF>

class Figure;

// The font a text figure is drawn with at the scale: its family at 36 points
// per unit of scale, bold for styles 1 and 3, italic for 2 and 3.
QFont textFigureFont(const Figure& figure, double scale);
QFont textFigureFont(const Figure& figure);
// The text box turned by the degrees about its bottom-left corner, closed:
// bottom-left, top-left, top-right, bottom-right, bottom-left.
QPolygonF turnedTextBox(const QRectF& box, double degrees);
// Text figures default to a font this platform lacks; the one shipped with
// the program stands in for it.
void substituteMissingTextFonts();
