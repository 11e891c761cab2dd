#pragma once

#include <QIcon>
#include <QSize>

class GradientData;

// A rounded swatch of the paint over a checkerboard, so transparency shows;
// a linked swatch carries the link badge.
QIcon makeSwatchIcon(QSize size, const GradientData& paint, bool linked);

// The tools with stroke and fill colours: line, circle, draw, fill, bucket,
// blob, shape, pencil and pen.
bool toolHasColorSlot(int toolId);
