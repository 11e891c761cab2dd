/*
 * Checks the particle sprite library through its free functions: the generated built-in sheets,
 * how references and shape numbers resolve to a sprite, how a registered grid is corrected, how
 * frames are tinted and cached, and how imported pictures are packed. Sprites and tint cache are
 * shared by the whole process, so tests can affect one another: those that register project:
 * sprites remove them at the end, and the one that fills the cache clears it first. Pixels are
 * compared as stored in premultiplied ARGB, where a colour channel does not exceed its alpha.
 */
#include "model/SceneFx.h"
#include "particles/ParticleSprites.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Hashes just the pixel bytes, row by row, because QImage may pad a scan line. Four bytes a pixel
// holds for 32-bit formats only. The first 12 hex digits of the SHA-1 are kept, the length used in
// the table of built-ins.
QByteArray sheetHash(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    image.width() * 4));
    return hash.result().toHex().left(12);
}

// The sprite gets an empty id, so callers set one before they register it. The grid is passed on
// as given, which lets a test try zero, negative or too many cells.
ParticleSprite sheetOf(int width, int height, int columns, int rows, int frames, QColor fill) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return makeParticleSprite(QString(), QStringLiteral("Test"), image, columns, rows, frames);
}

} // namespace

// The built-ins are generated, not stored: a change of their pictures shows
// as a changed checksum here.
TEST(ParticleSpriteLibrary, BuiltinSheetsHaveFixedSizesGridsAndPixels) {
    // Width and height are those of the whole sheet. A cell is width / columns by height / rows:
    // the snowflake's 256 × 64 in 4 × 1 gives cells of 64 × 64.
    struct Builtin {
        const char* id;
        int width, height, columns, rows, frames;
        const char* hash;
    };
    const Builtin builtins[] = {
        {"builtin:circle", 64, 64, 1, 1, 1, "b4570bd553d3"},
        {"builtin:square", 64, 64, 1, 1, 1, "547372f1044a"},
        {"builtin:diamond", 64, 64, 1, 1, 1, "1421c808c149"},
        {"builtin:line", 64, 16, 1, 1, 1, "7e13c1d59bc3"},
        {"builtin:softcircle", 64, 64, 1, 1, 1, "5a85e0c5c252"},
        {"builtin:glow", 64, 64, 1, 1, 1, "9c95c5ce2769"},
        {"builtin:spark", 64, 64, 1, 1, 1, "20799cebdad0"},
        {"builtin:star", 64, 64, 1, 1, 1, "dd6a371cab1a"},
        {"builtin:rainstreak", 64, 8, 1, 1, 1, "b98caefa9ff0"},
        {"builtin:snowdot", 64, 64, 1, 1, 1, "40b183d65e99"},
        {"builtin:snowflake", 256, 64, 4, 1, 4, "e854d2df0593"},
        {"builtin:smokepuff", 256, 256, 2, 2, 4, "84ca2f35b5b8"},
        {"builtin:cartoonpuff", 256, 256, 2, 2, 4, "86d02bc42cbd"},
        {"builtin:glowline", 64, 128, 1, 2, 2, "18a71fcd9a2c"},
    };
    // Zero marks the first entry, which has no predecessor to compare its revision with.
    qint64 previous = 0;
    for (const Builtin& b : builtins) {
        SCOPED_TRACE(b.id);
        const ParticleSprite* sprite = findParticleSprite(QString::fromLatin1(b.id));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->image.size(), QSize(b.width, b.height));
        EXPECT_EQ(sprite->image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(sprite->columns, b.columns);
        EXPECT_EQ(sprite->rows, b.rows);
        EXPECT_EQ(sprite->frameCount, b.frames);
        EXPECT_EQ(sheetHash(sprite->image), QByteArray(b.hash));
        // Generated in this order, one revision each.
        if (previous) {
            EXPECT_EQ(sprite->revision, previous + 1);
        }
        previous = sprite->revision;
        // White: every pixel's colour equals its alpha.
        const QRgb centre = sprite->image.pixel(b.width / b.columns / 2, b.height / b.rows / 2);
        EXPECT_EQ(qRed(centre), qAlpha(centre));
    }
    // Fourteen sheets are found by id above but thirteen are listed: the glow line can be resolved
    // without being in the list.
    EXPECT_EQ(builtinParticleSpriteIds().size(), 13);
    EXPECT_FALSE(builtinParticleSpriteIds().contains(QStringLiteral("builtin:glowline")));
}

TEST(ParticleSpriteLibrary, ReferencesResolveToTheirSpriteOrTheCircle) {
    for (const char* ref : {"", "builtin:nothing", "user:gone", "project:0000"})
        EXPECT_EQ(resolveParticleSprite(QString::fromLatin1(ref)).id,
                  QStringLiteral("builtin:circle"))
            << ref;
    EXPECT_EQ(spriteIdForParticleShape(1), QStringLiteral("builtin:square"));
    EXPECT_EQ(spriteIdForParticleShape(2), QStringLiteral("builtin:diamond"));
    EXPECT_EQ(spriteIdForParticleShape(3), QStringLiteral("builtin:line"));
    // A shape number without a sprite of its own falls back to the circle.
    EXPECT_EQ(spriteIdForParticleShape(7), QStringLiteral("builtin:circle"));
    SceneFx fx;
    fx.particleShape = 2;
    // A reference that finds nothing falls back to the figure of particleShape, here 2 for the
    // diamond, and not straight to the circle. A reference that resolves wins over the shape, as
    // the star shows below.
    fx.particleSpriteRef = QStringLiteral("user:gone");
    EXPECT_EQ(effectiveParticleSpriteRef(fx), QStringLiteral("builtin:diamond"));
    fx.particleSpriteRef = QStringLiteral("builtin:star");
    EXPECT_EQ(effectiveParticleSpriteRef(fx), QStringLiteral("builtin:star"));
    // Seven built-ins start with this text. The smoke puff comes first by name (sm sorts before
    // sn, so, sp, sq and st), although the square and others are generated before it.
    EXPECT_EQ(listParticleSpriteIds(QStringLiteral("builtin:s")).first(),
              QStringLiteral("builtin:smokepuff"));
}

TEST(ParticleSpriteLibrary, RegisteringNormalisesTheGridAndReplacesInPlace) {
    struct GridCase {
        int columns, rows, frames;
        int wantColumns, wantRows, wantFrames;
    };
    // Columns and rows are raised to at least 1, then the frame count is held between 1 and
    // columns × rows: 9 frames in a 3 × 2 grid become 6, while 3 frames in a 1 × 4 grid stay 3.
    for (const GridCase& c :
         {GridCase{0, 0, 0, 1, 1, 1}, GridCase{3, 2, 9, 3, 2, 6}, GridCase{-2, 4, 3, 1, 4, 3}}) {
        ParticleSprite sprite = sheetOf(12, 8, c.columns, c.rows, c.frames, Qt::white);
        sprite.id = QStringLiteral("project:grid");
        registerParticleSprite(sprite);
        const ParticleSprite* stored = findParticleSprite(sprite.id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->columns, c.wantColumns);
        EXPECT_EQ(stored->rows, c.wantRows);
        EXPECT_EQ(stored->frameCount, c.wantFrames);
    }
    const ParticleSprite* stored = findParticleSprite(QStringLiteral("project:grid"));
    // Copied out now, because stored points at the library's own entry and will show the new
    // revision after the replacement.
    const qint64 before = stored->revision;
    // Made to put an entry into the tint cache, so that the check after the replacement can see it
    // emptied.
    const QImage red = tintedParticleSpriteFrame(stored->id, 0, Qt::red, 2);
    EXPECT_FALSE(particleSpriteTintCache().isEmpty());
    ParticleSprite blue = sheetOf(12, 8, 1, 1, 1, Qt::blue);
    blue.id = stored->id;
    registerParticleSprite(blue);
    // Pointers from findParticleSprite must survive a registration under the same id, so the
    // address is compared and not just the content.
    EXPECT_EQ(findParticleSprite(blue.id), stored) << "replaced in place";
    EXPECT_GT(stored->revision, before);
    EXPECT_TRUE(particleSpriteTintCache().isEmpty());
    // Mode 2 keeps the sheet's own colours, so the red tint has no effect. Blue also proves that
    // the picture comes from the new sheet and not from a stale cache entry.
    EXPECT_EQ(tintedParticleSpriteFrame(blue.id, 0, Qt::red, 2).pixel(0, 0), qRgb(0, 0, 255));
    removeProjectParticleSprites();
}

TEST(ParticleSpriteLibrary, TintModesAndFrameClamping) {
    // Two cells: the left half-transparent grey, the right opaque orange.
    QImage sheet(4, 2, QImage::Format_ARGB32_Premultiplied);
    // setPixel stores these values as they are, already premultiplied: 64 at alpha 128 is a mid
    // grey of about 128 at half opacity.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            sheet.setPixel(x, y, x < 2 ? qRgba(64, 64, 64, 128) : qRgba(255, 128, 0, 255));
    ParticleSprite sprite = makeParticleSprite(QStringLiteral("project:tint"), "T", sheet, 2, 1, 2);
    registerParticleSprite(sprite);
    const QColor tint(200, 100, 50);
    // t = ((c & 0xF8) | (c >> 5)) / 255 for 200, 100, 50 gives 206, 99, 49.
    const QRgb colourOnly = tintedParticleSpriteFrame(sprite.id, 0, tint, 0).pixel(0, 0);
    EXPECT_EQ(qAlpha(colourOnly), 128);
    EXPECT_EQ(qRed(colourOnly), 103); // round(128 × 206 / 255)
    // Rounded to nearest, not cut off: 128 × 99 / 255 = 49.7 gives 50, and for blue 128 × 49 / 255
    // = 24.6 gives 25.
    EXPECT_EQ(qGreen(colourOnly), 50);
    EXPECT_EQ(qBlue(colourOnly), 25);
    const QImage multiplied = tintedParticleSpriteFrame(sprite.id, 1, tint, 1);
    // Mode 1 multiplies the sheet's colour by the tint: 255 × 206 / 255 = 206, 128 × 99 / 255 =
    // 49.7 rounded to 50, and 0 stays 0.
    EXPECT_EQ(multiplied.pixel(0, 0), qRgba(206, 50, 0, 255));
    EXPECT_EQ(tintedParticleSpriteFrame(sprite.id, 7, tint, 2).pixel(0, 0), qRgba(255, 128, 0, 255))
        << "an index past the end gives the last frame";
    EXPECT_EQ(tintedParticleSpriteFrame(sprite.id, -1, tint, 2).pixel(0, 0),
              qRgba(64, 64, 64, 128));
    // Unknown modes multiply; colours equal in their top five bits share an entry.
    EXPECT_EQ(tintedParticleSpriteFrame(sprite.id, 1, tint, 9), multiplied);
    // Neither of the next two calls may add an entry. 203, 103, 55 share their top five bits with
    // 200, 100, 50 (200, 96, 48), and in mode 2 the tint is no part of the key, so even an
    // unrelated colour finds the entry made for frame -1, which was clamped to 0.
    const qsizetype entries = particleSpriteTintCache().size();
    tintedParticleSpriteFrame(sprite.id, 0, QColor(203, 103, 55), 0);
    tintedParticleSpriteFrame(sprite.id, 0, QColor(12, 240, 1), 2);
    EXPECT_EQ(particleSpriteTintCache().size(), entries);
    removeProjectParticleSprites();
}

TEST(ParticleSpriteLibrary, TintCacheEmptiesPast1500Entries) {
    particleSpriteTintCache().clear();
    // The index is spread over the top five bits of red, green and blue, so all 1501 colours get
    // their own entry: i = 1500 gives 28, 14 and 1 in units of 8, that is 224, 112, 8.
    for (int i = 0; i < 1501; ++i)
        tintedParticleSpriteFrame(QStringLiteral("builtin:square"), 0,
                                  QColor((i & 31) << 3, ((i >> 5) & 31) << 3, (i >> 10) << 3), 0);
    EXPECT_EQ(particleSpriteTintCache().size(), 1501);
    // The limit is tested before the insertion: 1501 entries are past 1500, so the cache is
    // emptied and holds just the new one. White would need i = 32767, so the loop has not made it
    // already.
    tintedParticleSpriteFrame(QStringLiteral("builtin:square"), 0, QColor(255, 255, 255), 0);
    EXPECT_EQ(particleSpriteTintCache().size(), 1);
}

TEST(ParticleSpriteLibrary, ImportedPicturesPackIntoSheets) {
    struct SheetCase {
        int columns;
        QSize sheet;
    };
    QImage picture(4096, 512, QImage::Format_ARGB32);
    picture.fill(QColor(128, 128, 128));
    // Eight pictures of 512 × 512 shrink to 128 px cells, 8 × 128 = 1024 wide. Thirty-two cells of
    // that size would take 4096, and the sheet comes out 2048 wide with 64 px cells instead.
    for (const SheetCase& c : {SheetCase{8, {1024, 128}}, SheetCase{32, {2048, 64}}}) {
        // A frame count of 0 means the whole grid; the 3 passed further down is taken as it is.
        const ParticleSprite sheet = buildParticleSpriteSheet(picture, c.columns, 1, 0, 128);
        EXPECT_EQ(sheet.image.size(), c.sheet) << c.columns;
        EXPECT_EQ(sheet.frameCount, c.columns);
        EXPECT_FALSE(sheet.coloured);
    }
    // In the 32 × 1 sheet each 16 × 64 picture sits centred in its 64 × 64 cell.
    const ParticleSprite narrow = buildParticleSpriteSheet(picture, 32, 1, 0, 128);
    // The 16 px wide picture covers x = 24 to 39 of the first cell, so 10 and 54 hit the empty
    // margins and 32 the picture.
    EXPECT_EQ(qAlpha(narrow.image.pixel(10, 32)), 0);
    EXPECT_EQ(qAlpha(narrow.image.pixel(32, 32)), 255);
    EXPECT_EQ(qAlpha(narrow.image.pixel(54, 32)), 0);

    // Sampled every 42nd column and 5th row: one saturated sample is enough.
    picture.setPixelColor(2058, 255, QColor(255, 0, 0));
    EXPECT_TRUE(buildParticleSpriteSheet(picture, 8, 1, 3, 128).coloured);
    EXPECT_EQ(buildParticleSpriteSheet(picture, 8, 1, 3, 128).frameCount, 3);

    const QPixmap thumbnail =
        particleSpriteThumbnail(QStringLiteral("builtin:line"), 32, QColor(235, 235, 240));
    // The pixmap is square whatever the shape of the frame. The 64 × 16 line fitted to 32 px is 32
    // × 8, centred in rows 12 to 19, so the corner stays clear and (16, 16) is covered.
    EXPECT_EQ(thumbnail.size(), QSize(32, 32));
    EXPECT_EQ(thumbnail.toImage().pixelColor(0, 0).alpha(), 0) << "the streak sits centred";
    EXPECT_GT(thumbnail.toImage().pixelColor(16, 16).alpha(), 200);
}
