/*
 * Turns stored texture tiles into coloured pixmaps for strokes, fills and preview swatches. Ids
 * below kFirstTextureId are tinted as masks, where just the tile's alpha counts, and the results
 * are kept in the shared brush catalogue state. Higher ids are coloured by the brightness of their
 * pixels, unless the texture keeps its own colours.
 */
#include "brushes/BrushTexturePixmaps.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushCatalogueState.h"
#include "brushes/BrushIdKinds.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

QColor validOrBlack(const QColor& colour) {
    return colour.isValid() ? colour : QColor(0, 0, 0, 255);
}

int scaledChannel(int colourChannel, int value) {
    // Adding 127 before the division rounds to the nearest step instead of down: 200 at value 128
    // gives (25600 + 127) / 255 = 100, and 255 at 255 stays 255.
    return (colourChannel * value + 127) / 255;
}

} // namespace

int fillTextureColorMode(int id, bool tintWithFillColor) {
    if (id >= 1 && id <= 49)
        return 0;
    // Comes after the 1 to 49 test, so those ids give 0 whatever tintWithFillColor says.
    if (brushTexturePreservesColor(id))
        return tintWithFillColor ? 3 : 2;
    if (isUserTileTexture(id))
        return 1;
    if (id < kFirstTextureId)
        return 0;
    if (isProjectTexture(id) || isPackFillTexture(id))
        return 1;
    return 0;
}

QPixmap fillMaskWithColour(const QPixmap& mask, const QColor& colour) {
    QPixmap result(mask.size());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, mask);
    // Source-in weights the colour by the alpha already drawn, so the mask's own colours vanish
    // and the two alphas multiply: 128 over 128 leaves about 64.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    painter.end();
    return result;
}

QPixmap tintedBrushTexture(int id, const QColor& colour) {
    ensureBuiltinTextures();
    if (!isTextureBrushId(id))
        return brushTexturePixmap(0);
    const QPixmap tile = brushTexturePixmap(id);
    if (tile.isNull())
        return brushTexturePixmap(0);
    // The id fills the upper 32 bits and the 8-bit RGBA value the lower 32, so two different pairs
    // cannot share a key.
    const std::uint64_t key = (std::uint64_t(std::int64_t(id)) << 32) | colour.rgba();
    auto& cache = brushCatalogueState().tintedTextureCache;
    const auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    return cache.emplace(key, fillMaskWithColour(tile, colour)).first->second;
}

QPixmap colourByBrightness(const QPixmap& tile, const QColor& colour) {
    if (tile.isNull())
        return {};
    const QColor c = validOrBlack(colour);
    // Unpremultiplied 32-bit pixels are needed twice: red is then the true brightness, not one
    // darkened by alpha, and each pixel is one QRgb for the cast below.
    QImage image = tile.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a == 0) {
                line[x] = 0;
                continue;
            }
            const int l = qRed(line[x]);
            line[x] = qRgba(scaledChannel(c.red(), l), scaledChannel(c.green(), l),
                            scaledChannel(c.blue(), l), scaledChannel(c.alpha(), a));
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap tintedFillTexturePixmap(int id, const QColor& colour) {
    if (id <= 0 || !isFillTextureId(id))
        return {};
    if (brushTexturePreservesColor(id))
        return brushTexturePixmap(id);
    if (id < kFirstTextureId)
        return tintedBrushTexture(id, colour);
    return colourByBrightness(brushTexturePixmap(id), colour);
}

QPixmap fillTexturePreviewPixmap(int id, int size) {
    QPixmap swatch(std::max(size, 0), std::max(size, 0));
    swatch.fill(Qt::transparent);
    if (id <= 0 || !isFillTextureId(id))
        return swatch;
    const QPixmap stored = brushTexturePixmap(id);
    if (stored.isNull())
        return swatch;
    if (id >= kFirstTextureId) {
        const int w = stored.width();
        const int h = stored.height();
        if (size > 0 && w > 0 && h > 0) {
            // The largest centred square is shown, so the texture is not distorted: 300 x 200
            // gives m = 200, taken from x = 50.
            const int m = std::min(w, h);
            QPainter painter(&swatch);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(QRect(0, 0, size, size), stored,
                               QRect((w - m) / 2, (h - m) / 2, m, m));
        }
        return swatch;
    }
    const QPixmap tile = tintedBrushTexture(id, QColor(120, 120, 120, 255));
    if (tile.isNull() || size <= 0)
        return swatch;
    // One tile spans half the swatch but at least 8 pixels: size 48 gives 24, so the pattern
    // repeats twice each way, while size 10 gives 8.
    const double span = std::max(size * 0.5, 8.0);
    QBrush brush(tile);
    brush.setTransform(QTransform::fromScale(span / tile.width(), span / tile.height()));
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(swatch.rect(), brush);
    return swatch;
}
