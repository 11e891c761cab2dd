#pragma once

#include <QIcon>
#include <QSize>

class GradientData;

// A rounded swatch of the paint over a checkerboard, so transparency shows;
// a linked swatch carries the link badge.
QIcon makeSwatchIcon(QSize size, const GradientData& paint, bool linked);
