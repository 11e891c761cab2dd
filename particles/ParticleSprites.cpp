#include "particles/ParticleSprites.h"

#include "assets/ProjectAssets.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace {

const QLatin1String kProjectPrefix("project:");
const QLatin1String kUserPrefix("user:");
constexpr qint32 kMagic = ('V' << 24) | ('X' << 16) | ('P' << 8) | 'S';
// A sheet beyond this is no sprite: decoding it would only exhaust memory.
constexpr int kMaxSheetSide = 8192;
constexpr qint64 kMaxSpriteFileBytes = 64 * 1024 * 1024;

bool userFolderLoaded = false;

QImage readSheet(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSheetSide || size.height() > kMaxSheetSide)
        return {};
    return reader.read();
}

} // namespace

QHash<QString, ParticleSprite>& particleSpriteRegistry() {
    static QHash<QString, ParticleSprite> registry;
    return registry;
}

void removeProjectSprites() {
    QHash<QString, ParticleSprite>& registry = particleSpriteRegistry();
    for (auto it = registry.begin(); it != registry.end();) {
        if (it.key().startsWith(kProjectPrefix))
            it = registry.erase(it);
        else
            ++it;
    }
}

void registerProjectSprites(const ParticleSpriteMap& sprites) {
    removeProjectSprites();
    for (const auto& [ref, sprite] : sprites)
        if (ref.startsWith(kProjectPrefix))
            particleSpriteRegistry().insert(ref, sprite);
}

const ParticleSprite* findParticleSprite(const QString& ref) {
    QHash<QString, ParticleSprite>& registry = particleSpriteRegistry();
    auto found = registry.constFind(ref);
    if (found == registry.cend() && ref.startsWith(kUserPrefix) && !userFolderLoaded) {
        loadUserParticleSprites();
        found = registry.constFind(ref);
    }
    return found == registry.cend() ? nullptr : &found.value();
}

QString particleSpritesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QLatin1String("/particle_sprites");
}

void loadUserParticleSprites() {
    if (userFolderLoaded)
        return;
    userFolderLoaded = true;
    const QDir folder(particleSpritesFolder());
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.vxsprite")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (info.size() > kMaxSpriteFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        ParticleSprite sprite;
        if (decodeParticleSpriteFile(file.readAll(), sprite))
            particleSpriteRegistry().insert(kUserPrefix + info.completeBaseName(), sprite);
    }
}

QByteArray encodeParticleSpriteFile(const ParticleSprite& sprite) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    sprite.image.save(&buffer, "PNG");
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << qint32(1) << sprite.name << qint32(sprite.columns) << qint32(sprite.rows)
        << qint32(sprite.frameCount) << sprite.coloured << sprite.animated << png;
    return bytes;
}

QByteArray particleSpriteFileBytes(const ParticleSprite& sprite) {
    return sprite.fileBytes.isEmpty() ? encodeParticleSpriteFile(sprite) : sprite.fileBytes;
}

bool decodeParticleSpriteFile(const QByteArray& bytes, ParticleSprite& sprite) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 magic = 0;
    qint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kMagic || version == 0)
        return false;
    qint32 columns = 1;
    qint32 rows = 1;
    qint32 frames = 1;
    QByteArray png;
    in >> sprite.name >> columns >> rows >> frames >> sprite.coloured >> sprite.animated >> png;
    if (in.status() != QDataStream::Ok)
        return false;
    const QImage sheet = readSheet(png);
    if (sheet.isNull())
        return false;
    sprite.image = sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    sprite.columns = std::max(columns, 1);
    sprite.rows = std::max(rows, 1);
    const qint64 cells = qint64(sprite.columns) * sprite.rows;
    sprite.frameCount = frames > cells ? int(std::min<qint64>(cells, INT_MAX)) : std::max(frames, 1);
    sprite.fileBytes = bytes;
    return true;
}

QString adoptEmbeddedParticleSprite(const QString& ref, const QByteArray& bytes,
                                    ParticleSpriteMap& adopted) {
    if (!ref.isEmpty() &&
        (adopted.count(ref) || (!ref.startsWith(kProjectPrefix) && findParticleSprite(ref))))
        return ref;
    ParticleSprite sprite;
    if (!decodeParticleSpriteFile(bytes, sprite))
        return ref;
    const QString id = kProjectPrefix + assetKeyOf(bytes);
    adopted.emplace(id, std::move(sprite));
    return id;
}
