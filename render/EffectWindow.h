#pragma once

#include "render/TextureCrop.h"

#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

// The part of an effect chain's content its passes compute, in texture
// coordinates (from the bottom left, as GL has them): what the composite
// shows of the content, grown by how far the passes read (in content
// pixels). Null when that is the whole content or the reach has no bound.
QRectF effectChainWindow(const TextureCrop& shown, QSize content, std::optional<double> reach);

// A reach in a painter's logical pixels as a box on its target of that size in
// device pixels (bottom row first), a pixel wider for rounding; null for an
// empty reach or one off the target.
QRect reachBox(const QRect& reach, double ratio, QSize target);

// What a box of the target (pixels from the bottom left) shows of the content
// under that crop.
TextureCrop cropWithin(const TextureCrop& shown, const QRect& box, QSize target);

// The scissor box of a window on a target of that size, one pixel wider on
// every side for filtered reads; null for a null window.
QRect effectWindowBox(const QRectF& window, QSize target);
