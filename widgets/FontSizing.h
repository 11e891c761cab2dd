#pragma once

#include <QFont>

// The application font is sized in pixels, where QFont::pointSize() is -1, so
// a size worked out as pointSize() + n is nonsense. This changes whichever
// size the font carries.

// The font grown by `points` (shrunk when negative), never smaller than
// `minimumPoints`. A pixel-sized font moves in whole pixels, a point taken as
// 4/3 px as at the usual 96 dpi; everything but the size is kept.
QFont resizedFont(const QFont& font, qreal points, qreal minimumPoints = 6);
