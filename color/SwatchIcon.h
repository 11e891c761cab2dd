#pragma once

#include <QIcon>
#include <QSize>

class GradientData;

// A swatch of the paint on a transparent ground, inset by one pixel; a paint
// tied to a palette swatch carries the linked mark in its corner.
QIcon makeSwatchIcon(const QSize& size, const GradientData& paint, bool linked);

// The tools with stroke and fill colours: line, circle, draw, fill, bucket,
// blob, shape, pencil and pen.
bool toolHasColorSlot(int toolId);
