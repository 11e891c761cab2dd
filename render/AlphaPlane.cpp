// The alpha channel of a picture, for the tracers and meshers that read coverage.
#include "render/AlphaPlane.h"

QImage argb32Image(const QImage& image) {
    const QImage::Format format = image.format();
    // Premultiplying changes only the colour bytes, so alpha reads the same from both formats, and
    // returning the image shares its pixels.
    if (format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

std::vector<std::uint8_t> alphaPlane(const QImage& image) {
    const QImage pixels = argb32Image(image);
    const std::size_t width = std::size_t(pixels.width());
    const std::size_t height = std::size_t(pixels.height());
    std::vector<std::uint8_t> alpha(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        // Rows are fetched one by one and packed without padding: pixel (2, 1) of a picture 10
        // wide lands at index 12.
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(int(y)));
        for (std::size_t x = 0; x < width; ++x)
            alpha[y * width + x] = std::uint8_t(qAlpha(line[x]));
    }
    return alpha;
}
