/*
 * Holds the registry of particle sprites and turns its entries into tinted frames, thumbnails and
 * new sheets. The library fills itself with the built-ins on first access, and the user's folder
 * is read when a user: reference or prefix first needs it. Later sprites enter through
 * registerParticleSprite, which normalises the sheet, gives it a new revision and empties the tint
 * cache. Lookups go through findParticleSprite, or through resolveParticleSprite where a fallback
 * is wanted, and tintedParticleSpriteFrame caches each frame it cuts. Library and cache are single
 * shared objects, created on first use.
 */
#include "particles/ParticleSprites.h"

#include "model/SceneFx.h"
#include "particles/ParticleSpriteBuiltins.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QLatin1String kUserPrefix("user:");
const QLatin1String kCircle("builtin:circle");
// Emptied wholesale past this many tinted frames rather than evicting one by one.
constexpr int kMaxTintEntries = 1500;

// Brings the grid to at least 1 by 1 and the frame count into the range from 1 to the number of
// cells: with 4 by 2, 20 frames become 8 and 0 becomes 1. The product is taken in 64 bits because
// two large ints would overflow.
void normaliseGrid(ParticleSprite& sprite) {
    sprite.columns = std::max(sprite.columns, 1);
    sprite.rows = std::max(sprite.rows, 1);
    const qint64 cells = qint64(sprite.columns) * sprite.rows;
    sprite.frameCount = sprite.frameCount > cells ? int(std::min<qint64>(cells, INT_MAX))
                                                  : std::max(sprite.frameCount, 1);
}

// A channel reduced to 5 bits and widened back, as the cache keys it.
double tintChannel(int c) {
    // The low three bits repeat the top three, so 0 stays 0 and 255 stays 255. Each value from 200
    // to 207 gives 206, so colours that share a cache key also share the result.
    return double((c & 0xF8) | (c >> 5)) / 255.0;
}

int roundByte(double value) {
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

qint64 nextParticleSpriteRevision() {
    static qint64 counter = 1;
    return counter++;
}

namespace {

struct SpriteLibrary {
    QMap<QString, ParticleSprite> sprites;
    bool generated = false;
};

SpriteLibrary& spriteLibrary() {
    static SpriteLibrary library;
    return library;
}

} // namespace

QMap<QString, ParticleSprite>& particleSpriteLibrary() {
    SpriteLibrary& library = spriteLibrary();
    if (!library.generated) {
        // Set before generating, so a call that came back here from the generator would not start
        // it again.
        library.generated = true;
        for (ParticleSprite& sprite : generateBuiltinParticleSprites())
            if (!library.sprites.contains(sprite.id))
                library.sprites.insert(sprite.id, std::move(sprite));
    }
    return library.sprites;
}

bool particleSpriteLibraryGenerated() {
    return spriteLibrary().generated;
}

QHash<QString, QImage>& particleSpriteTintCache() {
    static QHash<QString, QImage> cache;
    return cache;
}

// The pointer leads into the library and ends with its entry, so callers copy what they need
// before removing or replacing it. Null means the reference is unknown.
const ParticleSprite* findParticleSprite(const QString& ref) {
    QMap<QString, ParticleSprite>& library = particleSpriteLibrary();
    auto found = library.constFind(ref);
    if (found == library.cend() && ref.startsWith(kUserPrefix)) {
        loadUserParticleSprites();
        found = library.constFind(ref);
    }
    return found == library.cend() ? nullptr : &found.value();
}

const ParticleSprite& resolveParticleSprite(const QString& ref) {
    if (const ParticleSprite* sprite = findParticleSprite(ref))
        return *sprite;
    // Relies on the built-ins containing builtin:circle; there is no second fallback.
    return *findParticleSprite(kCircle);
}

QString registerParticleSprite(ParticleSprite sprite) {
    if (sprite.image.format() != QImage::Format_ARGB32_Premultiplied)
        sprite.image = sprite.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    normaliseGrid(sprite);
    // The revision is part of the tint cache key, so a sprite that replaces one with the same id
    // cannot be served the old frames.
    sprite.revision = nextParticleSpriteRevision();
    const QString id = sprite.id;
    particleSpriteLibrary().insert(id, std::move(sprite));
    particleSpriteTintCache().clear();
    return id;
}

ParticleSprite makeParticleSprite(const QString& id, const QString& name, const QImage& image,
                                  int columns, int rows, int frameCount) {
    ParticleSprite sprite;
    sprite.id = id;
    sprite.name = name;
    sprite.image = image;
    sprite.columns = columns;
    sprite.rows = rows;
    sprite.frameCount = frameCount;
    sprite.revision = nextParticleSpriteRevision();
    return sprite;
}

QImage newSpriteCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QStringList builtinParticleSpriteIds() {
    return {QStringLiteral("builtin:circle"),     QStringLiteral("builtin:softcircle"),
            QStringLiteral("builtin:square"),     QStringLiteral("builtin:diamond"),
            QStringLiteral("builtin:star"),       QStringLiteral("builtin:line"),
            QStringLiteral("builtin:glow"),       QStringLiteral("builtin:spark"),
            QStringLiteral("builtin:rainstreak"), QStringLiteral("builtin:snowdot"),
            QStringLiteral("builtin:snowflake"),  QStringLiteral("builtin:smokepuff"),
            QStringLiteral("builtin:cartoonpuff")};
}

QStringList listParticleSpriteIds(const QString& prefix) {
    if (prefix.startsWith(kUserPrefix))
        loadUserParticleSprites();
    QStringList ids;
    const QMap<QString, ParticleSprite>& library = particleSpriteLibrary();
    // QMap keeps its keys sorted, so those sharing a prefix stand together: start at the first and
    // stop at the first that differs.
    for (auto it = library.lowerBound(prefix); it != library.cend(); ++it) {
        if (!it.key().startsWith(prefix))
            break;
        ids.append(it.key());
    }
    return ids;
}

QString spriteIdForParticleShape(int shape) {
    switch (shape) {
    case 1:
        return QStringLiteral("builtin:square");
    case 2:
        return QStringLiteral("builtin:diamond");
    case 3:
        return QStringLiteral("builtin:line");
    default:
        return kCircle;
    }
}

// An empty or unknown reference falls back to the built-in sprite for the effect's particleShape,
// so the result is not left empty.
QString effectiveParticleSpriteRef(const SceneFx& effect) {
    if (!effect.particleSpriteRef.isEmpty() && findParticleSprite(effect.particleSpriteRef))
        return effect.particleSpriteRef;
    return spriteIdForParticleShape(effect.particleShape);
}

QImage tintedParticleSpriteFrame(const QString& ref, int frame, const QColor& colour,
                                 int tintMode) {
    const ParticleSprite& sprite = resolveParticleSprite(ref);
    // Frames out of range are clamped rather than wrapped: with 8 frames, asking for 10 gives
    // frame 7.
    const int f = std::clamp(frame, 0, std::max(sprite.frameCount, 1) - 1);
    const QRgb rgb = colour.rgb();
    // Five bits per channel make 32768 possible colours. Mode 2 leaves the pixels untinted, so its
    // key ignores the colour and one entry serves them all.
    const int colourKey =
        tintMode == 2 ? 0 : (qRed(rgb) >> 3) << 10 | (qGreen(rgb) >> 3) << 5 | (qBlue(rgb) >> 3);
    const QString key = sprite.id + QLatin1Char('|') + QString::number(sprite.revision) +
                        QLatin1Char('|') + QString::number(f) + QLatin1Char('|') +
                        QString::number(tintMode) + QLatin1Char('|') + QString::number(colourKey);
    QHash<QString, QImage>& cache = particleSpriteTintCache();
    if (const auto hit = cache.constFind(key); hit != cache.cend())
        return hit.value();
    if (cache.size() > kMaxTintEntries)
        cache.clear();
    const int columns = std::max(sprite.columns, 1);
    const int cellWidth = sprite.image.width() / columns;
    const int cellHeight = sprite.image.height() / std::max(sprite.rows, 1);
    QImage cut =
        sprite.image
            .copy((f % columns) * cellWidth, (f / columns) * cellHeight, cellWidth, cellHeight)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tintMode != 2) {
        const double tr = tintChannel(qRed(rgb));
        const double tg = tintChannel(qGreen(rgb));
        const double tb = tintChannel(qBlue(rgb));
        for (int y = 0; y < cut.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(cut.scanLine(y));
            for (int x = 0; x < cut.width(); ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                if (a == 0)
                    continue;
                // The pixels are premultiplied. Mode 0 paints the flat colour through the alpha,
                // so white at alpha 128 gives 128 in each channel. The other branch multiplies the
                // sprite's own channels, which stay at or below alpha because the tint is at most
                // 1.
                if (tintMode == 0)
                    line[x] = qRgba(roundByte(a * tr), roundByte(a * tg), roundByte(a * tb), a);
                else
                    line[x] = qRgba(roundByte(qRed(p) * tr), roundByte(qGreen(p) * tg),
                                    roundByte(qBlue(p) * tb), a);
            }
        }
    }
    cache.insert(key, cut);
    return cut;
}

QPixmap particleSpriteThumbnail(const QString& ref, int size, const QColor& colour) {
    const ParticleSprite& sprite = resolveParticleSprite(ref);
    const QImage frame = tintedParticleSpriteFrame(ref, 0, colour, sprite.coloured ? 2 : 0);
    QPixmap pixmap(std::max(size, 1), std::max(size, 1));
    pixmap.fill(Qt::transparent);
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The longer side fills the square: a 128 by 64 frame at size 22 is drawn 22 by 11, starting
    // 5.5 down.
    const double scale = double(size) / std::max(frame.width(), frame.height());
    const QSizeF drawn(frame.width() * scale, frame.height() * scale);
    painter.drawImage(
        QRectF(QPointF((size - drawn.width()) / 2, (size - drawn.height()) / 2), drawn), frame);
    return pixmap;
}

// Repacks a picture into square cells of g pixels. A 4 by 2 grid over 1000 by 500 gives source
// cells of 250, which a maxCellSize of 128 caps, and so a sheet of 512 by 256. Fewer than 1 frame
// means every cell. The id and revision are left for saving and registering to fill in.
ParticleSprite buildParticleSpriteSheet(const QImage& picture, int columns, int rows, int frames,
                                        int maxCellSize) {
    ParticleSprite sprite;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    sprite.columns = std::max(columns, 1);
    sprite.rows = std::max(rows, 1);
    const qint64 cells = qint64(sprite.columns) * sprite.rows;
    const qint64 wanted = frames < 1 ? cells : frames;
    sprite.frameCount = int(std::max<qint64>(std::min(wanted, cells), 1));
    const int cw = std::max(source.width() / sprite.columns, 1);
    const int ch = std::max(source.height() / sprite.rows, 1);
    const int side = std::max(cw, ch);
    int g = std::min(side, maxCellSize);
    // Halves until both sides fit 2048 or g is down to 16: 32 columns at 128 make 4096, so g
    // becomes 64.
    while (g > 16 && (qint64(sprite.columns) * g > 2048 || qint64(sprite.rows) * g > 2048))
        g /= 2;
    g = std::max(g, 8);
    // A grid past 8192 px a side even at 8 px a cell would be no usable sheet.
    if (qint64(sprite.columns) * g > 8192 || qint64(sprite.rows) * g > 8192)
        return sprite;
    sprite.image = newSpriteCanvas(sprite.columns * g, sprite.rows * g);
    {
        QPainter painter(&sprite.image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF target(double(cw) * g / side, double(ch) * g / side);
        for (int k = 0; k < sprite.frameCount; ++k) {
            const int column = k % sprite.columns;
            const int row = k / sprite.columns;
            const QPointF centre(column * g + g / 2.0, row * g + g / 2.0);
            painter.drawImage(
                QRectF(centre - QPointF(target.width() / 2, target.height() / 2), target), source,
                QRectF(column * cw, row * ch, cw, ch));
        }
    }
    // Colour is judged on channels without premultiplication: pure red at alpha 32 would otherwise
    // read 32, 0, 0, a spread below the threshold of 38.
    const QImage plain = source.convertToFormat(QImage::Format_ARGB32);
    // Samples a coarse grid instead of every pixel: 1000 rows give a step of 10, so at most 100
    // rows are read.
    const int stepY = std::max(plain.height() / 96, 1);
    const int stepX = std::max(plain.width() / 96, 1);
    for (int y = 0; y < plain.height() && !sprite.coloured; y += stepY) {
        const QRgb* line = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        for (int x = 0; x < plain.width(); x += stepX) {
            const QRgb p = line[x];
            if (qAlpha(p) >= 32 && std::max({qRed(p), qGreen(p), qBlue(p)}) -
                                           std::min({qRed(p), qGreen(p), qBlue(p)}) >
                                       38) {
                sprite.coloured = true;
                break;
            }
        }
    }
    return sprite;
}
