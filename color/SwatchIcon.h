#pragma once

#include <QIcon>
#include <QSize>

class GradientData;
class QPainter;
class QRect;
class QRectF;

// A rounded swatch of the paint over a checkerboard, so transparency shows;
// a linked swatch carries the link badge.
QIcon makeSwatchIcon(QSize size, const GradientData& paint, bool linked);
// Two chain links on a dark plate, centred in the rectangle; nothing in a
// rectangle under 4 pixels either way.
void drawSwatchLinkBadge(QPainter& painter, const QRectF& rect);

// The tools with stroke and fill colours: line, circle, draw, fill, bucket,
// blob, shape, pencil and pen.
bool toolHasColorSlots(int toolId);

// A round palette swatch of the paint filling the square: a checkerboard
// under a translucent colour, a grey outline, and a white ring when marked.
void paintSwatchDisc(QPainter& painter, const QRect& square, const GradientData& paint, bool ring);
