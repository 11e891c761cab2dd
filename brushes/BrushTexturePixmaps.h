#pragma once

#include <QColor>
#include <QPixmap>

// Texture images coloured for painting: tinted tiles of textured stroke brushes
// and built-in fill textures (cached for the run), coloured fill tiles, and the
// swatches of the colour picker's texture grid. GUI thread only.

// How the GPU fill shader combines a fill texture with the paint:
// 0 multiply colour and coverage, 1 multiply colour only, 2 the texture's own
// colour, 3 as 0 for a colour-keeping texture tinted with the fill colour.
int fillTextureColorMode(int id, bool tintWithFillColor);

// The texture's alpha filled with the colour; null for ids that are no texture
// brush. Cached per id and colour; returned by value.
QPixmap tintedBrushTexture(int id, const QColor& colour);

// A fill texture prepared for painting a fill with a painter; not cached.
QPixmap tintedFillTexturePixmap(int id, const QColor& colour);

// A size x size swatch of the texture for the texture grid.
QPixmap fillTexturePreviewPixmap(int id, int size);

// Colours a grey-level tile by its brightness: the red channel L and alpha A
// of each pixel become (c x L + 127) / 255 for each colour channel c and
// (ca x A + 127) / 255 for alpha. An invalid colour counts as opaque black.
QPixmap colourByBrightness(const QPixmap& tile, const QColor& colour);

// The pixmap's alpha filled with the colour (source-in).
QPixmap fillMaskWithColour(const QPixmap& mask, const QColor& colour);
