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

// A round palette swatch of the paint at least 14 pixels across: a
// checkerboard under a translucent colour, a grey outline, and a white ring
// when marked.
QIcon makeSwatchButtonIcon(const GradientData& paint, int size, bool ring);
