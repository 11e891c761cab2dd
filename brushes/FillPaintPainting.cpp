/*
 * Paints the inside of a path with a solid or gradient paint and, when a texture is chosen, a
 * tiled pixmap over it. paintFillPath picks the route: plain paint, a gradient multiplied by a
 * whitened texture, or a coloured texture brush blended with the paint by opacity. The tile is
 * built in stages, from the pixmap of the texture id through brightness, contrast and saturation
 * to colouring, and a transform then sizes it from pixels to scene units. The helpers keep no
 * state between calls.
 */
#include "brushes/FillPaintPainting.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushIdKinds.h"
#include "brushes/BrushTexturePixmaps.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Settings this close to 1.0 count as neutral, which spares the tile a pass over its pixels.
constexpr double kUnchanged = 0.000001;

// The nearest 32-bit integer, halves away from zero; values beyond the range
// saturate and NaN counts as 0.

QColor validOrBlack(const QColor& colour) {
    return colour.isValid() ? colour : QColor(0, 0, 0, 255);
}

bool isFillTextureTile(int id) {
    return id > 0 && isFillTextureId(id);
}

// Visits every pixel with non-zero alpha of a non-premultiplied copy.
template <typename Visit> QPixmap mapVisiblePixels(const QPixmap& pixmap, Visit visit) {
    // Straight alpha lets visit work on the real colour channels; premultiplied ones would already
    // be darkened by alpha. The 32-bit format is also what makes the QRgb cast of a scan line
    // valid.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = visit(line[x]);
    }
    return QPixmap::fromImage(image);
}

// Expects a value in [0, 1]; adding 0.5 before truncating rounds to nearest, so 0.5 gives 128.
int toChannel(double value) {
    return int(value * 255.0 + 0.5);
}

} // namespace

bool fillTextureHasAdjustments(const FillTextureSettings& settings) {
    return std::abs(settings.brightness - 1.0) > kUnchanged ||
           std::abs(settings.contrast - 1.0) > kUnchanged ||
           std::abs(settings.saturation - 1.0) > kUnchanged;
}

void adjustFillTextureColor(double& r, double& g, double& b, const FillTextureSettings& settings) {
    const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // Clamping after each stage affects the next one. With brightness 2 and contrast 0.5, a
    // channel of 0.8 becomes 1.0 and then 0.75; unclamped, 1.6 would end at 1.0.
    for (double* c : {&r, &g, &b})
        *c = clamp01(*c * settings.brightness);
    for (double* c : {&r, &g, &b})
        *c = clamp01((*c - 0.5) * settings.contrast + 0.5);
    // Taken once, before the loop changes any channel, so all three move toward or away from the
    // same grey. Saturation 0 gives that grey and 1 leaves the colour alone.
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    for (double* c : {&r, &g, &b})
        *c = clamp01(luma + (*c - luma) * settings.saturation);
}

QPixmap applyFillTextureAdjustments(const QPixmap& pixmap, const FillTextureSettings& settings) {
    if (pixmap.isNull() || !fillTextureHasAdjustments(settings))
        return pixmap;
    return mapVisiblePixels(pixmap, [&settings](QRgb pixel) {
        double r = qRed(pixel) / 255.0;
        double g = qGreen(pixel) / 255.0;
        double b = qBlue(pixel) / 255.0;
        adjustFillTextureColor(r, g, b, settings);
        return qRgba(toChannel(r), toChannel(g), toChannel(b), qAlpha(pixel));
    });
}

QPixmap multiplyPixmapByColor(const QPixmap& pixmap, const QColor& colour) {
    if (pixmap.isNull())
        return {};
    const QColor c = validOrBlack(colour);
    // Integer product with rounding. A factor of 255 returns the value unchanged, and 128 x 128
    // gives (16384 + 127) / 255 = 64.
    const auto scale = [](int k, int value) { return (k * value + 127) / 255; };
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Alpha is multiplied too, so a translucent colour thins the texture. Fully
            // transparent pixels are reset to 0, whatever colour they carried.
            line[x] = qAlpha(p) == 0
                          ? 0
                          : qRgba(scale(c.red(), qRed(p)), scale(c.green(), qGreen(p)),
                                  scale(c.blue(), qBlue(p)), scale(c.alpha(), qAlpha(p)));
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap fadePixmapTowardWhite(const QPixmap& pixmap, double strength) {
    const double s = std::clamp(strength, 0.0, 1.0);
    if (pixmap.isNull() || s >= 0.999999)
        return pixmap;
    // Scales the distance from white: at strength 0.5 a channel of 100 becomes 255 - 77 = 178. At
    // strength 0 each visible pixel turns white, which has no effect when multiplied.
    const auto fade = [s](int c) { return 255 + int((c - 255) * s); };
    return mapVisiblePixels(pixmap, [&fade](QRgb p) {
        return qRgba(fade(qRed(p)), fade(qGreen(p)), fade(qBlue(p)), qAlpha(p));
    });
}

QTransform fillTextureTransform(const FillTextureSettings& settings, const QSize& tileSize) {
    const double sx = settings.scaleX == 0.0 ? 1.0 : settings.scaleX;
    const double sy = settings.scaleY == 0.0 ? 1.0 : settings.scaleY;
    QTransform transform;
    // QTransform applies the later call to points first, so the tile is scaled along its own axes
    // and then rotated. In the other order, unequal scales would skew it.
    transform.rotate(settings.rotation);
    // Dividing by the pixel size makes the result independent of tile resolution: scale 50 on a
    // 128 pixel tile gives 0.390625 per pixel, or 50 units across.
    transform.scale(settings.scale * sx / std::max(tileSize.width(), 1),
                    settings.scale * sy / std::max(tileSize.height(), 1));
    return transform;
}

QPixmap adjustedFillTexturePixmap(const FillTextureSettings& settings) {
    if (!isFillTextureTile(settings.textureId))
        return {};
    return applyFillTextureAdjustments(brushTexturePixmap(settings.textureId), settings);
}

QPixmap fillTextureTilePixmap(const FillTextureSettings& settings, const QColor& colour) {
    const QPixmap base = adjustedFillTexturePixmap(settings);
    if (base.isNull())
        return {};
    const int id = settings.textureId;
    if (brushTexturePreservesColor(id))
        return settings.tintWithFillColor ? multiplyPixmapByColor(base, colour) : base;
    if (!isTintableFillTexture(id))
        return fillMaskWithColour(base, validOrBlack(colour));
    // The tinted pixmap below is requested by id and colour alone and so can't reflect
    // adjustments; adjusted tiles are coloured from base instead.
    if (fillTextureHasAdjustments(settings))
        return colourByBrightness(base, colour);
    return tintedFillTexturePixmap(id, colour);
}

QBrush fillTextureBrush(const FillTextureSettings& settings, const QColor& colour) {
    const QColor c = validOrBlack(colour);
    if (isFillTextureTile(settings.textureId)) {
        const QPixmap tile = fillTextureTilePixmap(settings, c);
        if (!tile.isNull()) {
            QBrush brush(tile);
            brush.setTransform(fillTextureTransform(settings, tile.size()));
            return brush;
        }
    }
    return QBrush(c);
}

void paintFillPath(const FillPaintData& original, QPainter& painter, const QPainterPath& path,
                   const QRectF& paintRect) {
    FillPaintData fill = original;
    fill.normalizeMode();
    const QBrush base = fill.paint.toBrush(paintRect);
    const FillTextureSettings& texture = fill.texture;
    if (texture.textureId <= 0) {
        painter.fillPath(path, base);
        return;
    }
    const QColor colour = fill.paint.firstColor();
    const double strength = std::clamp(texture.strength, 0.0, 1.0);
    // Written as a negation so that a NaN strength, which clamp passes through, also ends in the
    // plain fill.
    if (!(strength > 0.0)) {
        painter.fillPath(path, base);
        return;
    }
    const int mode = fillTextureColorMode(texture.textureId, texture.tintWithFillColor);
    if (fill.paintMode == FillPaintData::Gradient && fill.paint.isGradient() && mode != 2) {
        // The gradient shows through a texture that fades toward white.
        QRectF area = paintRect;
        if (!area.isValid() || area.isEmpty())
            area = path.boundingRect();
        const QPixmap tile = fadePixmapTowardWhite(adjustedFillTexturePixmap(texture), strength);
        if (tile.isNull()) {
            painter.fillPath(path, base);
            return;
        }
        QBrush textureBrush(tile);
        textureBrush.setTransform(fillTextureTransform(texture, tile.size()));
        painter.save();
        // Intersecting keeps a clip the caller has already set; the fills below cover the whole
        // rectangle and rely on this clip for the path's shape.
        painter.setClipPath(path, Qt::IntersectClip);
        painter.fillRect(area, base);
        // Multiply needs the gradient already in place: white texture pixels leave it as it is and
        // darker ones darken it.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(area, textureBrush);
        painter.restore();
        return;
    }
    const QBrush brush = fillTextureBrush(texture, colour);
    if (strength >= 0.999999) {
        painter.fillPath(path, brush);
        return;
    }
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    // The paint goes down first at the caller's opacity, then the texture over it. For an opaque
    // texture at strength 0.3 the result is 70% paint and 30% texture.
    painter.fillPath(path, base);
    painter.setOpacity(strength);
    painter.fillPath(path, brush);
    painter.restore();
}
