/*
 * Checks the binary sprite file and the library entries that come from it. A file is written field
 * by field or by the encoder, decoded, and compared or expected to be refused. The prefix of a
 * reference tells where a sprite lives: "project:" for one adopted from embedded bytes, "user:"
 * for one with its own file in the sprite folder. Adopting, promoting and deleting move sprites
 * between these. The library outlives a single test, so the tests that adopt sprites clear the
 * project ones at the end.
 */
#include "FuzzCorpus.h"

#include "particles/ParticleSprites.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The buffer writes straight into the array, so the PNG is complete as soon as save returns.
QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Split 2 by 1, the 8 by 4 sheet gives two cells of 4 by 4. The fill is opaque, so premultiplying
// changes nothing and the PNG brings back equal pixels.
QImage smallSheet() {
    QImage image(8, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 40, 40, 255));
    return image;
}

// A sprite file written field by field, so that every field can be wrong.
QByteArray spriteFile(qint32 version, qint32 columns, qint32 rows, qint32 frames,
                      const QByteArray& png, qint32 magic = 0x56585053) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Set before the first write, since the stream version governs how Qt types are laid out. The
    // fields carry no names, so their order is the format. The picture goes last, behind its
    // four-byte length.
    out.setVersion(QDataStream::Qt_6_0);
    out << magic << version << QStringLiteral("Leaf") << columns << rows << frames << true << false
        << png;
    return bytes;
}

// The start of a PNG whose header claims a sheet of the given size.
QByteArray pngHeaderClaiming(quint32 width, quint32 height) {
    QByteArray png = pngOf(QImage(1, 1, QImage::Format_ARGB32));
    QDataStream patch(&png, QIODevice::ReadWrite);
    // Width and height stand at byte 16 of a PNG, after the 8-byte signature, the 4-byte chunk
    // length and the 4-byte chunk type. Both are big-endian 32-bit numbers, which is QDataStream's
    // default. ReadWrite keeps the bytes already there.
    patch.device()->seek(16);
    patch << width << height;
    return png;
}

// Skips the five characters of "user:"; "user:ab" leads to "ab.vxsprite".
QString userSpriteFile(const QString& ref) {
    return particleSpritesFolder() + QLatin1Char('/') + ref.mid(5) + QStringLiteral(".vxsprite");
}

} // namespace

// The sprite file harness's inputs: files the writer made, and whatever the
// fuzzer found. Each is refused, or taken in as a usable sheet that reads
// back the same once written again.
TEST(ParticleSpriteFile, FuzzCorpusDecodesToAUsableSheetOrIsRefused) {
    const auto corpus = fuzzCorpus("particle_sprite");
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        ParticleSprite sprite;
        const bool decoded = decodeParticleSpriteFile(bytes, sprite);
        if (name.startsWith(QLatin1String("seed-"))) {
            EXPECT_TRUE(decoded) << name.toStdString();
        }
        if (!decoded)
            continue;
        EXPECT_FALSE(sprite.image.isNull()) << name.toStdString();
        EXPECT_GE(sprite.frameCount, 1) << name.toStdString();
        // Widened before multiplying, because columns times rows of a decoded file need not fit an
        // int.
        EXPECT_LE(qint64(sprite.frameCount), qint64(sprite.columns) * sprite.rows)
            << name.toStdString();
        ParticleSprite again;
        ASSERT_TRUE(decodeParticleSpriteFile(encodeParticleSpriteFile(sprite), again))
            << name.toStdString();
        EXPECT_EQ(again.name, sprite.name);
        EXPECT_EQ(again.frameCount, sprite.frameCount);
        EXPECT_EQ(again.image, sprite.image);
    }
}

TEST(ParticleSpriteFile, VersionsGridsAndHostileFiles) {
    const QByteArray png = pngOf(smallSheet());
    // The grid numbers are compared only for files that decode, so refused cases leave them at 0.
    struct FileCase {
        const char* name;
        QByteArray bytes;
        bool decodes;
        int columns = 0, rows = 0, frames = 0;
    };
    // Kept by itself because two cases below cut it short: one ends two bytes into the picture's
    // length, the other lacks the last ten bytes of the picture.
    const QByteArray good = spriteFile(1, 2, 1, 2, png);
    // Versions from 1 up are read with one layout. A grid of 0 by -3 is raised to 1 by 1, and its
    // 100 frames are then lowered to the single cell. A 70000 by 70000 grid is refused instead:
    // 4,900,000,000 cells do not fit 32 bits and would wrap to 605,032,704, which still looks like
    // room for 5 frames.
    const FileCase cases[] = {
        {"version 1", good, true, 2, 1, 2},
        {"version 7 reads with the same layout", spriteFile(7, 2, 1, 2, png), true, 2, 1, 2},
        {"version 0", spriteFile(0, 2, 1, 2, png), false},
        {"other magic", spriteFile(1, 2, 1, 2, png, 0x56585054), false},
        {"grid normalised", spriteFile(1, 0, -3, 100, png), true, 1, 1, 1},
        {"cut before the picture", good.left(good.size() - png.size() - 2), false},
        {"cut inside the picture", good.left(good.size() - 10), false},
        {"picture no image", spriteFile(1, 1, 1, 1, QByteArray("not a png")), false},
        {"sheet above 8192 px", spriteFile(1, 1, 1, 1, pngHeaderClaiming(9000, 4)), false},
        {"sheet of 2^31 px", spriteFile(1, 1, 1, 1, pngHeaderClaiming(0x7FFFFFFF, 0x7FFFFFFF)),
         false},
        {"columns × rows overflow", spriteFile(1, 70000, 70000, 5, png), false},
        {"empty", QByteArray(), false},
    };
    for (const FileCase& c : cases) {
        ParticleSprite sprite;
        EXPECT_EQ(decodeParticleSpriteFile(c.bytes, sprite), c.decodes) << c.name;
        if (!c.decodes)
            continue;
        EXPECT_EQ(sprite.name, QStringLiteral("Leaf")) << c.name;
        EXPECT_EQ(sprite.columns, c.columns) << c.name;
        EXPECT_EQ(sprite.rows, c.rows) << c.name;
        EXPECT_EQ(sprite.frameCount, c.frames) << c.name;
        EXPECT_TRUE(sprite.coloured);
        EXPECT_EQ(sprite.image.format(), QImage::Format_ARGB32_Premultiplied);
    }
    // What one writes the other reads back.
    ParticleSprite sprite;
    ASSERT_TRUE(decodeParticleSpriteFile(good, sprite));
    // Changed after decoding, so the second read shows that the encoder writes the sprite's
    // current state.
    sprite.animated = true;
    ParticleSprite again;
    ASSERT_TRUE(decodeParticleSpriteFile(encodeParticleSpriteFile(sprite), again));
    EXPECT_EQ(again.image, sprite.image);
    EXPECT_TRUE(again.animated);
}

TEST(ParticleSpriteFile, EmbeddedSpritesAreAdoptedByTheirSha1) {
    const QByteArray bytes = spriteFile(1, 2, 1, 2, pngOf(smallSheet()));
    // The hash covers the whole file, not just the picture, so equal bytes get the same reference
    // wherever they came from.
    const QString expected =
        QStringLiteral("project:") +
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    const QString first = adoptEmbeddedParticleSprite(QStringLiteral("user:elsewhere"), bytes);
    EXPECT_EQ(first, expected);
    // Copied out before the second adoption, so there is an old value to compare with.
    const qint64 revision = findParticleSprite(first)->revision;
    EXPECT_EQ(adoptEmbeddedParticleSprite(QStringLiteral("user:other"), bytes), expected);
    EXPECT_EQ(findParticleSprite(first)->revision, revision) << "the second adoption adds nothing";
    EXPECT_EQ(adoptEmbeddedParticleSprite(QStringLiteral("builtin:star"), bytes),
              QStringLiteral("builtin:star"))
        << "a reference that resolves keeps it";
    // Bytes that do not decode leave the reference as it was, even though it resolves to nothing.
    EXPECT_EQ(adoptEmbeddedParticleSprite(QStringLiteral("user:x"), QByteArray("junk")),
              QStringLiteral("user:x"));
    removeProjectParticleSprites();
    EXPECT_EQ(findParticleSprite(first), nullptr);
}

TEST(ParticleSpriteFile, UserSpritesAreSavedPromotedAndDeletedInTheirFolder) {
    ParticleSprite sprite = buildParticleSpriteSheet(smallSheet(), 2, 1, 2, 128);
    sprite.name = QStringLiteral("Mine");
    const QString ref = saveUserParticleSprite(sprite);
    // The key is 16 lower-case hex digits and doubles as the file's base name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^user:[0-9a-f]{16}$")).match(ref).hasMatch());
    EXPECT_TRUE(QFile::exists(userSpriteFile(ref)));
    EXPECT_TRUE(listParticleSpriteIds(QStringLiteral("user:")).contains(ref));

    const QString project =
        adoptEmbeddedParticleSprite(QString(), encodeParticleSpriteFile(sprite));
    // Unlike adoption, which goes by the hash and finds the same entry again, each promotion makes
    // a new user sprite. A reference that is not a project one comes back unchanged.
    const QString promotedOnce = promoteProjectParticleSprite(project);
    const QString promotedTwice = promoteProjectParticleSprite(project);
    EXPECT_TRUE(promotedOnce.startsWith(QLatin1String("user:")));
    EXPECT_NE(promotedOnce, promotedTwice) << "every promotion is a new file";
    EXPECT_NE(findParticleSprite(project), nullptr) << "the project sprite stays";
    EXPECT_EQ(promoteProjectParticleSprite(QStringLiteral("builtin:glow")),
              QStringLiteral("builtin:glow"));

    // Deleting takes only a key naming a file of the folder.
    const QString outside =
        QDir(particleSpritesFolder()).filePath(QStringLiteral("../keep.vxsprite"));
    QFile keep(outside);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write(encodeParticleSpriteFile(sprite));
    // Closed by hand because keep lives until the test ends, and on some platforms an open file
    // cannot be removed, which would hide a wrong delete.
    keep.close();
    // A path upwards, an empty key, a subfolder, the parent itself, and a reference of another
    // kind: none of them may remove anything.
    for (const char* hostile : {"user:../keep", "user:", "user:a/b", "user:..", "project:keep"})
        deleteUserParticleSprite(QString::fromLatin1(hostile));
    EXPECT_TRUE(QFile::exists(outside));
    deleteUserParticleSprite(ref);
    EXPECT_FALSE(QFile::exists(userSpriteFile(ref)));
    EXPECT_EQ(findParticleSprite(ref), nullptr);
    // Finding a deleted sprite gives null, but resolving it falls back to the built-in circle, so
    // an effect that still refers to it has something to draw.
    EXPECT_EQ(resolveParticleSprite(ref).id, QStringLiteral("builtin:circle"));
    deleteUserParticleSprite(ref); // gone already: nothing happens
    removeProjectParticleSprites();
}
