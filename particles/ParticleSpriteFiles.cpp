// Sprite files (".vxsprite"): the user's sprite folder, and sprites that
// travel embedded in projects and presets.
#include "particles/ParticleSprites.h"

#include "assets/ProjectAssets.h"
#include "io/AtomicFile.h"
#include "particles/UserFolderFiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QUuid>

namespace {

const QLatin1String kProjectPrefix("project:");
const QLatin1String kUserPrefix("user:");
const QLatin1String kSpriteSuffix(".vxsprite");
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
    // The size comes from the image header, before any pixels are decoded; an unreadable header
    // gives an invalid size and so an empty image. A side of exactly 8192 still passes.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSheetSide || size.height() > kMaxSheetSide)
        return {};
    return reader.read();
}

} // namespace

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
        // The size is known from the directory entry, so an oversized file is skipped before
        // readAll would pull it into memory. One bad file does not stop the rest.
        if (info.size() > kMaxSpriteFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        ParticleSprite sprite;
        if (!decodeParticleSpriteFile(file.readAll(), sprite))
            continue;
        // The id comes from the file name, not the contents: k1.vxsprite becomes user:k1, the same
        // id saveUserParticleSprite gave it.
        sprite.id = kUserPrefix + info.completeBaseName();
        registerParticleSprite(std::move(sprite));
    }
}

QString saveUserParticleSprite(ParticleSprite sprite) {
    // Loading the folder first keeps a later first load from reading the new file back and
    // registering it a second time.
    loadUserParticleSprites();
    const QString key = newUserFileKey();
    sprite.id = kUserPrefix + key;
    QDir().mkpath(particleSpritesFolder());
    sprite.fileBytes = encodeParticleSpriteFile(sprite);
    // A sprite that cannot be written still serves this run; projects embed it.
    writeFileAtomically(particleSpritesFolder() + QLatin1Char('/') + key + kSpriteSuffix,
                        sprite.fileBytes);
    return registerParticleSprite(std::move(sprite));
}

void deleteUserParticleSprite(const QString& ref) {
    if (!ref.startsWith(kUserPrefix))
        return;
    const QString key = ref.mid(kUserPrefix.size());
    if (const QString path = userFolderFile(particleSpritesFolder(), key, kSpriteSuffix);
        !path.isEmpty())
        QFile::remove(path);
    // The library entry goes even when there is no file to remove, and the tint cache is cleared
    // so its frames do not outlive the sprite.
    particleSpriteLibrary().remove(ref);
    particleSpriteTintCache().clear();
}

QString promoteProjectParticleSprite(const QString& ref) {
    if (!ref.startsWith(kProjectPrefix))
        return ref;
    const ParticleSprite* sprite = findParticleSprite(ref);
    if (!sprite)
        return ref;
    // Copied by value because saving inserts into the library that sprite points into. The copy
    // gets a fresh user: id, and the project entry stays.
    ParticleSprite copy = *sprite;
    copy.fileBytes.clear();
    return saveUserParticleSprite(std::move(copy));
}

void removeProjectParticleSprites() {
    particleSpriteTintCache().clear();
    // Opening a project without sprites leaves the built-ins to their first use.
    if (!particleSpriteLibraryGenerated())
        return;
    QMap<QString, ParticleSprite>& library = particleSpriteLibrary();
    for (auto it = library.begin(); it != library.end();) {
        if (it.key().startsWith(kProjectPrefix))
            it = library.erase(it);
        else
            ++it;
    }
}

void registerProjectSprites(const ParticleSpriteMap& sprites) {
    removeProjectParticleSprites();
    for (const auto& [ref, sprite] : sprites) {
        if (!ref.startsWith(kProjectPrefix))
            continue;
        ParticleSprite copy = sprite;
        copy.id = ref;
        registerParticleSprite(std::move(copy));
    }
}

QByteArray encodeParticleSpriteFile(const ParticleSprite& sprite) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    sprite.image.save(&buffer, "PNG");
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned here and in the decoder, since the layout QDataStream writes can differ between
    // stream versions. The fields carry no tags, so both sides must keep the same order and
    // integer widths.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << qint32(1) << sprite.name << qint32(sprite.columns) << qint32(sprite.rows)
        << qint32(sprite.frameCount) << sprite.coloured << sprite.animated << png;
    return bytes;
}

// Reuses the bytes a sprite was read from when it has them: encoding again could give different
// bytes, and adoptEmbeddedParticleSprite derives project ids from them.
QByteArray particleSpriteFileBytes(const ParticleSprite& sprite) {
    return sprite.fileBytes.isEmpty() ? encodeParticleSpriteFile(sprite) : sprite.fileBytes;
}

// On false the sprite may be half filled, so callers drop it. The id and revision are not stored
// in the bytes and are set afterwards.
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
    // A hostile grid whose cell count overflows is no sheet.
    const qint64 cells = qint64(sprite.columns) * sprite.rows;
    if (cells > INT_MAX)
        return false;
    // A 4 by 2 grid that claims 20 frames is cut to 8, and one that claims 0 gets 1.
    sprite.frameCount = frames > cells ? int(cells) : std::max(frames, 1);
    sprite.fileBytes = bytes;
    return true;
}

// Collects embedded sprites in adopted rather than in the library. A project: reference counts as
// known only if adopted holds it, because registerProjectSprites drops the library's own project
// sprites. Built-in and user sprites found here win over the embedded copy, and undecodable bytes
// give the reference back unchanged.
QString adoptEmbeddedParticleSprite(const QString& ref, const QByteArray& bytes,
                                    ParticleSpriteMap& adopted) {
    if (!ref.isEmpty() &&
        (adopted.count(ref) || (!ref.startsWith(kProjectPrefix) && findParticleSprite(ref))))
        return ref;
    ParticleSprite sprite;
    if (!decodeParticleSpriteFile(bytes, sprite))
        return ref;
    const QString id = kProjectPrefix + assetKeyOf(bytes);
    sprite.id = id;
    adopted.emplace(id, std::move(sprite));
    return id;
}

// Adopts straight into the library, so a project: reference found there is accepted as it is.
QString adoptEmbeddedParticleSprite(const QString& ref, const QByteArray& bytes) {
    if (!ref.isEmpty() && findParticleSprite(ref))
        return ref;
    ParticleSprite sprite;
    if (!decodeParticleSpriteFile(bytes, sprite))
        return ref;
    const QString id = kProjectPrefix + assetKeyOf(bytes);
    // When the same id comes up again, the registered sprite stays, and with it its revision and
    // the cached tints.
    if (!findParticleSprite(id)) {
        sprite.id = id;
        registerParticleSprite(std::move(sprite));
    }
    return id;
}
