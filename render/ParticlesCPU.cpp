// The painter route of the particle renderer: plain shapes or tinted sprite
// frames, and the maximum and merge passes done per pixel on the CPU.
#include "render/ParticlesCPU.h"

#include "particles/ParticleBatch.h"
#include "particles/ParticleSprites.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// An alpha of 0.002 is about half a step of an 8-bit channel (0.002 * 255 = 0.51), so fainter
// particles are skipped, as are those without length or width.
bool drawable(const ParticleInstance& p) {
    return p.alpha > 0.002f && p.halfLength > 0.0f && p.halfWidth > 0.0f;
}

float clamp01f(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The device's area in device pixels: 400 by 300 at ratio 2 gives 800 by 600. The painter must
// have a device, which the callers check first.
QRect deviceRect(QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const double ratio = device->devicePixelRatioF();
    return QRect(0, 0, int(std::lround(device->width() * ratio)),
                 int(std::lround(device->height() * ratio)));
}

// Square root of the area scale: stretching by 2 and 8 gives 4. Rotation does not change it, and
// abs() takes care of mirroring.
double transformScale(const QTransform& t) {
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// Draws an image made in device pixels at its place, in the batch's blend.
void compositeDeviceImage(QPainter& painter, QImage image, QPoint at, int blendMode) {
    // Tagging the image with the ratio and dividing its place by it keeps pixels one to one: at
    // ratio 2, device pixel (300, 100) is drawn at (150, 50).
    const double ratio = painter.device()->devicePixelRatioF();
    image.setDevicePixelRatio(ratio);
    painter.save();
    // The image's pixels already hold the painter's transform, so it must not apply again. The
    // painter's opacity stays set and takes effect here.
    painter.resetTransform();
    painter.setCompositionMode(particleCompositionMode(blendMode));
    painter.drawImage(QPointF(at) / ratio, image);
    painter.restore();
}

// Smooth step from 0 at lo to 1 at hi, which must lie above lo. Alpha 51 is 0.2; between 0.1 and
// 0.5 that gives s = 0.25 and a coverage of 0.15625.
double smoothCoverage(int alpha, double lo, double hi) {
    const double s = std::clamp((alpha / 255.0 - lo) / (hi - lo), 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so opposite offsets stay mirror images.
int roundHalfAway(double v) {
    return int(std::lround(v));
}

} // namespace

QPainter::CompositionMode particleCompositionMode(int blendMode) {
    switch (blendMode) {
    case ParticleBatch::Additive:
        return QPainter::CompositionMode_Plus;
    case ParticleBatch::Screen:
        return QPainter::CompositionMode_Screen;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

void drawParticlesCPU(QPainter& painter, const ParticleBatch& batch, int blendMode,
                      const ParticleInstance* begin, const ParticleInstance* end) {
    const QString id = resolveParticleSprite(batch.spriteRef).id;
    // Untinted built-in shapes are drawn as vectors; any other sprite or tint mode goes through an
    // image frame.
    const bool plain =
        batch.tintMode == 0 &&
        (id == QLatin1String("builtin:circle") || id == QLatin1String("builtin:square") ||
         id == QLatin1String("builtin:diamond") || id == QLatin1String("builtin:line"));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(particleCompositionMode(blendMode));
    painter.setPen(Qt::NoPen);
    // setTransform and setOpacity replace the old value, so each particle starts again from these
    // two. At painter opacity 0.5, a particle of alpha 0.5 draws at 0.25.
    const QTransform base = painter.transform();
    const double opacity = painter.opacity();
    for (const ParticleInstance* p = begin; p != end; ++p) {
        if (!drawable(*p))
            continue;
        // Moving before turning makes the particle rotate about its own centre, the origin of
        // rect.
        QTransform t = base;
        t.translate(p->x, p->y);
        if (p->rotation != 0.0f)
            t.rotateRadians(p->rotation);
        painter.setTransform(t);
        const QRectF rect(-p->halfLength, -p->halfWidth, 2.0 * p->halfLength, 2.0 * p->halfWidth);
        const QColor colour =
            QColor::fromRgbF(clamp01f(p->red), clamp01f(p->green), clamp01f(p->blue));
        painter.setOpacity(opacity * clamp01f(p->alpha));
        if (plain) {
            painter.setBrush(colour);
            if (id == QLatin1String("builtin:circle"))
                painter.drawEllipse(rect);
            else if (id == QLatin1String("builtin:square"))
                painter.drawRect(rect);
            else if (id == QLatin1String("builtin:diamond"))
                painter.drawPolygon(QPolygonF({{0, -p->halfWidth},
                                               {p->halfLength, 0},
                                               {0, p->halfWidth},
                                               {-p->halfLength, 0}}));
            else
                painter.drawRoundedRect(rect, p->halfWidth, p->halfWidth);
        } else {
            painter.drawImage(rect, tintedParticleSpriteFrame(batch.spriteRef, int(p->frame),
                                                              colour, batch.tintMode));
        }
    }
    painter.restore();
}

// Draws each particle alone into a scratch image and keeps the largest value per channel, so
// overlaps do not build up: two particles of alpha 128 stay at 128 where they cross.
void drawParticlesMaxCPU(QPainter& painter, const ParticleBatch& batch) {
    if (!painter.device())
        return;
    const QRect device = deviceRect(painter);
    const QTransform D = painter.deviceTransform();
    const double scale = transformScale(D);
    std::vector<QRect> rects(batch.instances.size());
    QRect united;
    QSize largest;
    for (std::size_t i = 0; i < batch.instances.size(); ++i) {
        const ParticleInstance& p = batch.instances[i];
        if (!drawable(p))
            continue;
        // Half the diagonal, as the particle may be turned, plus a pixel for soft edges: halves of
        // 3 and 4 at scale 2 give 5 * 2 + 1 = 11.
        const double half = std::hypot(p.halfLength, p.halfWidth) * scale + 1.0;
        const QPointF centre = D.map(QPointF(p.x, p.y));
        // Skipped particles and those off the device keep an empty rect, which the second loop
        // passes over.
        rects[i] = QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half)
                       .toAlignedRect()
                       .intersected(device);
        united |= rects[i];
        // Grows width and height separately, so one scratch image holds whichever particle is
        // drawn.
        largest = largest.expandedTo(rects[i].size());
    }
    if (united.isEmpty())
        return;
    QImage accumulation(united.size(), QImage::Format_ARGB32_Premultiplied);
    accumulation.fill(Qt::transparent);
    QImage scratch(largest, QImage::Format_ARGB32_Premultiplied);
    for (std::size_t i = 0; i < batch.instances.size(); ++i) {
        const QRect& r = rects[i];
        if (r.isEmpty())
            continue;
        // Clears just the part this particle uses. Remains of earlier ones outside it are never
        // read, since the copy below stays within r.
        for (int y = 0; y < r.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(scratch.scanLine(y)), r.width(), 0u);
        {
            QPainter one(&scratch);
            one.setClipRect(QRect(0, 0, r.width(), r.height()));
            // The device transform applies first, then the shift that brings r's corner to the
            // scratch origin. The clip above was set before it and so is in scratch pixels.
            one.setTransform(D * QTransform::fromTranslate(-r.x(), -r.y()));
            // Normal blending here; the batch's own blend mode applies once, when the accumulated
            // image is drawn.
            drawParticlesCPU(one, batch, ParticleBatch::Normal, &batch.instances[i],
                             &batch.instances[i] + 1);
        }
        for (int y = 0; y < r.height(); ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            QRgb* to = reinterpret_cast<QRgb*>(accumulation.scanLine(r.y() - united.y() + y)) +
                       (r.x() - united.x());
            for (int x = 0; x < r.width(); ++x) {
                const QRgb s = from[x];
                if (!s)
                    continue;
                const QRgb d = to[x];
                // Premultiplied colours never exceed their alpha, and the maximum of each channel
                // keeps it so.
                to[x] = qRgba(std::max(qRed(s), qRed(d)), std::max(qGreen(s), qGreen(d)),
                              std::max(qBlue(s), qBlue(d)), std::max(qAlpha(s), qAlpha(d)));
            }
        }
    }
    compositeDeviceImage(painter, accumulation, united.topLeft(), batch.blendMode);
}

// Paints the whole batch into one image, then turns its alpha into coverage through a smooth
// threshold, so neighbouring particles run together into one shape. Outline and shading are worked
// out from that coverage.
void drawParticlesMergedCPU(QPainter& painter, const ParticleBatch& batch) {
    if (!painter.device())
        return;
    const QRect device = deviceRect(painter);
    const QTransform D = painter.deviceTransform();
    const double scale = transformScale(D);
    QRectF bounds;
    for (const ParticleInstance& p : batch.instances) {
        if (p.alpha <= 0.002f)
            continue;
        // 1.42 is just over the square root of 2, so a square with the longer half extent fits at
        // any angle: 10 gives 14.2 against a corner at 14.14.
        const double half = std::max(p.halfLength, p.halfWidth) * scale * 1.42;
        const QPointF centre = D.map(QPointF(p.x, p.y));
        bounds |= QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
    }
    const double outline = std::max(batch.outlineWidth * scale, 0.0);
    // The shade offset is a direction, so it takes the transform's scale and rotation but not its
    // translation.
    const double sx = batch.shadeOffsetX * D.m11() + batch.shadeOffsetY * D.m21();
    const double sy = batch.shadeOffsetX * D.m12() + batch.shadeOffsetY * D.m22();
    // Room for the outline and the shade lookup: a shift of (6, -4) with outline 3 gives 6 + 3 + 2
    // = 11.
    const double margin = std::max(std::abs(sx), std::abs(sy)) + outline + 2.0;
    const QRect R =
        bounds.adjusted(-margin, -margin, margin, margin).toAlignedRect().intersected(device);
    // Empty bounds need their own test, because the margin would turn them into a real rectangle.
    if (bounds.isEmpty() || R.isEmpty())
        return;
    QImage painted(R.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter into(&painted);
        into.setTransform(D * QTransform::fromTranslate(-R.x(), -R.y()));
        drawParticlesCPU(into, batch, ParticleBatch::Normal, batch.instances.data(),
                         batch.instances.data() + batch.instances.size());
    }
    const int w = R.width();
    const int h = R.height();
    // Threshold 0.5 with softness 0.1 ramps from 0.4 to 0.6001. The small addition keeps hi above
    // lo at softness 0, where smoothCoverage would divide by zero.
    const double lo = batch.mergeThreshold - batch.mergeSoftness;
    const double hi = batch.mergeThreshold + batch.mergeSoftness + 0.0001;
    std::vector<double> coverage(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < w; ++x)
            coverage[std::size_t(y) * w + x] = smoothCoverage(qAlpha(line[x]), lo, hi);
    }
    // Outline and shade lookups may fall outside the image, where nothing is covered.
    const auto coverAt = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : coverage[std::size_t(y) * w + x];
    };
    std::vector<QPoint> offsets;
    // An outer ring of 12 samples at the full outline width: for width 4 the first two are (4, 0)
    // and (3, 2).
    if (outline > 0.0) {
        for (int i = 0; i < 12; ++i) {
            const double a = 2.0 * M_PI * i / 12.0;
            offsets.emplace_back(roundHalfAway(std::cos(a) * outline),
                                 roundHalfAway(std::sin(a) * outline));
        }
        // An inner ring at half the width, turned by half a step, finds thin shapes that the outer
        // ring would step over.
        for (int i = 0; i < 8; ++i) {
            const double a = 2.0 * M_PI * (i + 0.5) / 8.0;
            offsets.emplace_back(roundHalfAway(std::cos(a) * outline * 0.5),
                                 roundHalfAway(std::sin(a) * outline * 0.5));
        }
    }
    const QPoint shade(roundHalfAway(sx), roundHalfAway(sy));
    const QColor outlineColour = batch.outlineColor.isValid() ? batch.outlineColor : Qt::black;
    const double oa = outlineColour.alphaF();
    // Needs no clearing, as the loops write each pixel.
    QImage result(R.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double c = coverage[std::size_t(y) * w + x];
            double o = 0.0;
            // A fully covered pixel hides its outline, so the search is skipped. Elsewhere the
            // outline is the highest coverage among the samples, and 1 cannot be beaten.
            if (!offsets.empty() && c < 1.0) {
                o = c;
                for (const QPoint& d : offsets) {
                    o = std::max(o, coverAt(x + d.x(), y + d.y()));
                    if (o >= 1.0)
                        break;
                }
            }
            double r = 0.0, g = 0.0, b = 0.0;
            const QRgb p = source[x];
            // Dividing by alpha undoes the premultiplying; the test keeps a zero alpha out of the
            // division.
            if (qAlpha(p) > 0 && c > 0.0) {
                const double a = qAlpha(p);
                double lit = 1.0;
                // Darkens where the shifted spot is uncovered: at amount 0.4 the light falls to
                // 0.6 there and stays 1 where coverage is full.
                if (batch.shadeAmount > 0.0f)
                    lit = 1.0 - (1.0 - coverAt(x + shade.x(), y + shade.y())) * batch.shadeAmount;
                r = qRed(p) / a * lit;
                g = qGreen(p) / a * lit;
                b = qBlue(p) / a * lit;
            }
            // The outline lies beneath the shape and fills what it leaves open: coverage 0.25 with
            // a full outline gives 0.75, and an opaque outline colour brings the alpha to 1.
            const double e = (1.0 - c) * o;
            const auto byte = [](double v) { return std::clamp(int(v * 255.0 + 0.5), 0, 255); };
            out[x] = qRgba(byte(r * c + e * outlineColour.redF() * oa),
                           byte(g * c + e * outlineColour.greenF() * oa),
                           byte(b * c + e * outlineColour.blueF() * oa), byte(e * oa + c));
        }
    }
    compositeDeviceImage(painter, result, R.topLeft(), batch.blendMode);
}
