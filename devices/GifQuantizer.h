#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

// One frame reduced to at most 256 palette entries for a GIF: median cut over
// a histogram of the frame's colours, then Floyd–Steinberg error diffusion
// (skipped when the frame has no more colours than the palette holds, so flat
// art keeps its exact colours).
struct IndexedFrame {
    int width = 0;
    int height = 0;
    std::vector<QRgb> palette;
    std::vector<std::uint8_t> indices;
    // The palette entry of pixels with alpha below 128; -1 without one.
    int transparentIndex = -1;
};

// Reduces an ARGB32 (not premultiplied) image. With transparent, the last
// palette entry is kept for pixels whose alpha is below 128 even when no
// pixel needs it; without, alpha is ignored.
IndexedFrame quantizeFrame(const QImage& image, bool transparent);
