#pragma once

#include "model/ThickCubic.h"

#include <QPainterPath>

// The painter path of a piece: move to p0, cubic through cp1 and cp2 to p3.
QPainterPath cubicPath(const ThickCubic& cubic);
