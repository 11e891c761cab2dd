#pragma once

class Figure;

// The largest picture a thumbnail draws on the raster painter: a kept
// thumbnail's size, and the wider ones of wide scenes. Larger pictures are
// where the GL pipeline's parallel rasterising pays for its fixed costs.
constexpr long long kRasterThumbnailPixels = 640 * 72;

// Whether the figure paints the same through the raster painter as through
// the export's GL passes: bare limbs and circles in plain or gradient
// colours, without fills, brushes, text, effects or clips.
bool drawsAlikeOnRaster(const Figure& figure, bool highQuality);
