#pragma once

#include <QFont>

class QColor;
class QPainter;
class QString;
class QWidget;

// The camera-setting rows (value wheels, offset scales, the stop-motion
// panel's labels) share one caption column so that they line up.

// The column's width for a widget font: the widest bracketed setting name
// in bold, plus 10.
int cameraSettingLabelWidth(const QFont& font);
// The font made bold with at least the given point size (or its pixels, for
// a pixel-sized font).
QFont boldFont(const QFont& font, int minimumPointSize);
// "[caption]" left-aligned and vertically centred in the column.
void paintCameraSettingCaption(QPainter& painter, const QWidget& widget, const QString& caption,
                               const QColor& color);
