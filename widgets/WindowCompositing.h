#pragma once

class QRegion;
class QSize;

// Whether the screen blends a translucent window over what lies below it.
// An X server without a compositing manager does not: such a window shows
// black where it is transparent, and its 32-bit window costs more to make
// and fill than an opaque one. Other platforms always composite.
bool screenCompositesWindows();

// The rounded shape of a popup of this size, for a window that cannot be
// translucent and so is cut to its corners instead.
QRegion roundedWindowShape(const QSize& size, double radius);
