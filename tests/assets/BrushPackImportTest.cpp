// Brush and fill packs coming in: their stamps and tiles join the user's
// stores under the pack's ids, then the presets find them by reference.
#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/BrushPackFormat.h"
#include "assets/FillTexturePacks.h"
#include "assets/ShippedPackIntake.h"
#include "assets/UserStampPacks.h"
#include "assets/UserTileTextureImport.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushTestSupport.h"

#include "FuzzCorpus.h"
#include "MemoryCap.h"
#include "assets/UserStoreMessages.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// QBuffer writes straight into bytes, so the array holds the finished PNG once save returns. It
// takes an image of the caller's own, where solidPng makes one of a single colour.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The index is -1 unless given, so the stamp can be found by its id alone.
QJsonObject stampReference(const QString& id, int index = -1) {
    return {{"kind", "user-stamp"}, {"id", id}, {"index", index}};
}

// Gives each test empty stores and an empty library, and makes the stores the ones that
// importBrushPack and importFillTexturePack fill, since neither takes them as arguments. A test
// can therefore look into stamps and tiles after an import.
class PackImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        brushAssetSources().userStamps = &stamps;
        brushAssetSources().userTileTextures = &tiles;
    }
    // The shared pointers are cleared because the stores end with the fixture. The catalogue lives
    // on, so each stamp and tile is unregistered while the stores still know its index. The files
    // go last, with the whole settings folder.
    void TearDown() override {
        brushAssetSources().userStamps = nullptr;
        brushAssetSources().userTileTextures = nullptr;
        for (const UserStamp& stamp : stamps.stamps)
            removeUserStamp(stamp.brushIndex);
        for (const UserTileTexture& texture : tiles.textures)
            unregisterUserTileTextureBrush(texture.brushIndex);
        QDir(settingsFolderPath()).removeRecursively();
    }

    // Reports a failed write at once, so that a later import error is not mistaken for a fault in
    // the import.
    QString writePack(const QString& name, const QJsonObject& manifest, const QJsonObject& data,
                      const PackAssetMap& assets) {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(writePackFile(path, manifest, data, assets, &error)) << error.toStdString();
        return path;
    }

    // The kind "library" keeps its presets in an "entries" array. A "preset" pack has name and
    // settings at the top level of its data instead.
    QString brushPack(const QString& name, const QJsonArray& entries, const PackAssetMap& assets) {
        return writePack(name, brushPackManifest("library"), {{"entries", entries}}, assets);
    }

    QTemporaryDir dir;
    UserStampStore stamps;
    UserTileTextureStore tiles;
    BrushLibrary library;
};

} // namespace

TEST_F(PackImportTest, PresetsLandOnTheStampsTheyCameWithAndUnknownOnesAreSkipped) {
    const PackAssetMap assets{{"assets/stamps/leaf/0.png", solidPng(40, 40)},
                              {"assets/stamps/leaf/meta.json", compact({{"displayName", "Leaf"}})}};
    // One preset with its stamp in the pack, one whose stamp is nowhere, and one item that is not
    // an object.
    const QJsonArray entries{
        QJsonObject{
            {"name", "Leafy"},
            {"settings", QJsonObject{{"texture", stampReference("leaf")}, {"spacing", 0.5}}}},
        QJsonObject{{"name", "Lost"},
                    {"settings", QJsonObject{{"texture", stampReference("gone")}}}},
        QStringLiteral("not an entry")};
    const QString path = brushPack("Forest.vxbrush", entries, assets);

    const PackImportResult first = importBrushPack(path, library);
    EXPECT_EQ(first.errorMessage, QString());
    EXPECT_EQ(first.importedCount, 1);
    // Counts just the preset with the unknown stamp. The item that is no object is passed over
    // without being counted or warned about, so the two counts add up to two of three entries.
    EXPECT_EQ(first.skippedCount, 1);
    EXPECT_EQ(first.warnings, QStringList{"Unknown brush texture reference."});
    ASSERT_EQ(stamps.stamps.size(), 1);
    const UserStamp leaf = stamps.stamps.front();
    EXPECT_EQ(leaf.id, QStringLiteral("leaf"));
    // The name comes from the stamp's meta.json, not from the pack's file name "Forest".
    EXPECT_EQ(leaf.name, QStringLiteral("Leaf"));
    EXPECT_TRUE(isUserStampBrush(leaf.brushIndex));

    // Saved at once: a fresh store finds the stamp on disk.
    UserStampStore reread;
    // Frees the index in the catalogue first, so that the fresh store can register the stamp at
    // the same number. Saved presets refer to that number.
    removeUserStamp(leaf.brushIndex);
    ASSERT_TRUE(reread.loadUserStamps());
    ASSERT_EQ(reread.stamps.size(), 1);
    EXPECT_EQ(reread.stamps.front().brushIndex, leaf.brushIndex);

    // A second import adds the presets again but not the stamp.
    const PackImportResult second = importBrushPack(path, library);
    EXPECT_EQ(second.importedCount, 1);
    EXPECT_EQ(stamps.stamps.size(), 1);
    ASSERT_EQ(library.entries().size(), 2);
    // Both presets, from the first and the second import, point to the one stamp, and the spacing
    // of 0.5 came along each time.
    for (const BrushLibraryEntry& entry : library.entries()) {
        EXPECT_EQ(entry.settings.brushIndex, leaf.brushIndex);
        EXPECT_DOUBLE_EQ(effectiveValue(entry.settings, BrushSetting::Spacing), 0.5);
    }
}

TEST_F(PackImportTest, PackLevelProblemsAreReported) {
    // Data in the form of a "preset" pack. It is used in the rows that are refused, to show that a
    // sound preset is not taken from them.
    const QJsonObject leafPreset{{"name", "x"},
                                 {"settings", QJsonObject{{"texture", stampReference("leaf")}}}};
    // One pack and the outcome expected of it. A refusal shows in error, while warnings go with an
    // import that went through.
    struct Case {
        const char* what;
        QJsonObject manifest;
        QJsonObject data;
        PackAssetMap assets;
        QString error;
        QStringList warnings;
        int imported;
    };
    // The first two rows succeed with warnings, although nothing could be used. In the second the
    // stamp folder has just a meta.json, so it is reported both as failed and as not recognised.
    // In the third the kind "Preset" is refused because kinds are compared by exact case.
    const Case cases[] = {
        {"assets nobody takes",
         brushPackManifest("library"),
         QJsonObject{{"entries", QJsonArray{}}},
         PackAssetMap{{"assets/other/readme.txt", "hello"}},
         QString(),
         {"Custom brush assets in this pack were not recognized and were ignored."},
         0},
        {"stamp folder without pictures",
         brushPackManifest("library"),
         QJsonObject{{"entries", QJsonArray{}}},
         PackAssetMap{{"assets/stamps/leaf/meta.json", compact({{"displayName", "Leaf"}})}},
         QString(),
         {"No stamp assets could be imported from the pack.",
          "Custom brush assets in this pack were not recognized and were ignored."},
         0},
        {"kind in another case",
         brushPackManifest("Preset"),
         leafPreset,
         PackAssetMap{{"assets/stamps/leaf/0.png", solidPng(8, 8)}},
         "Unsupported stroke brush pack kind.",
         {},
         0},
        {"wrong format",
         QJsonObject{{"format", "vx-fill-pack"}, {"version", 1}},
         leafPreset,
         {},
         "Not a stroke brush pack file.",
         {},
         0},
    };
    // Stores and library are shared by all rows, so the checks after the loop look at the sum of
    // them.
    for (const Case& c : cases) {
        const PackImportResult result =
            importBrushPack(writePack("case.vxbrush", c.manifest, c.data, c.assets), library);
        EXPECT_EQ(result.errorMessage, c.error) << c.what;
        EXPECT_EQ(result.warnings, c.warnings) << c.what;
        EXPECT_EQ(result.importedCount, c.imported) << c.what;
    }
    // The refused kind still kept the stamp it took in first.
    EXPECT_EQ(stamps.stamps.size(), 1);
    EXPECT_TRUE(library.entries().isEmpty());
    // A file that does not exist is reported through the same errorMessage field.
    EXPECT_FALSE(importBrushPack(dir.filePath("missing.vxbrush"), library).errorMessage.isEmpty());
}

TEST(PackBrushSettings, ValuesAreClampedToWhatThePanelCanSet) {
    struct Case {
        const char* key;
        QJsonValue value;
        BrushSetting setting;
        double expected;
    };
    // Pack values are always set, unlike in readStrokeBrushSettingsJson, which leaves a spacing
    // that is no number unset. Here "wide" reads as 0 and is lifted to the smallest spacing, 0.01.
    // 2147483648 is one more than a 32-bit int holds and still has to end at the upper limit 12,
    // while the fraction 2.5 reads as 0 and becomes 1.
    const Case cases[] = {
        {"spacing", 0.0, BrushSetting::Spacing, 0.01},
        {"spacing", -4.0, BrushSetting::Spacing, 0.01},
        {"spacing", "wide", BrushSetting::Spacing, 0.01},
        {"spacing", 99.0, BrushSetting::Spacing, 10.0},
        {"countPerStep", 2147483648.0, BrushSetting::CountPerStep, 12},
        {"countPerStep", 2.5, BrushSetting::CountPerStep, 1},
        {"countPerStep", 3.0, BrushSetting::CountPerStep, 3},
        {"orientationMode", true, BrushSetting::OrientationMode, 0},
        {"endFade", 0.25, BrushSetting::EndFade, 0.25},
    };
    for (const Case& c : cases) {
        // Starts afresh for each row, so isSet below can be true only because of the row's own
        // key.
        StrokeBrushSettings settings(100);
        readPackBrushSettingsJson({{c.key, c.value}}, settings);
        EXPECT_TRUE(settings.isSet(c.setting)) << c.key;
        EXPECT_DOUBLE_EQ(effectiveValue(settings, c.setting), c.expected) << c.key;
    }
}

TEST_F(PackImportTest, StampGroupsKeepTheirVariantOrderAndHostileIdsTouchNothing) {
    // Lies in the settings folder but outside the stamps, where an id such as ".." could lead.
    const QString victim = settingsFolderPath() + "/victim.txt";
    QDir().mkpath(settingsFolderPath());
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();

    // The first group has gaps in its numbers and pictures of three sizes. The other three have
    // ids that are no plain folder name: "..", one with a backslash and one with a NUL character.
    PackAssetMap assets{{"assets/stamps/gaps/0.png", solidPng(10, 10, Qt::black)},
                        {"assets/stamps/gaps/2.png", solidPng(200, 90, Qt::darkGray)},
                        {"assets/stamps/gaps/5.png", solidPng(20, 20, Qt::gray)},
                        {"assets/stamps/../0.png", solidPng(8, 8)},
                        {"assets/stamps/a\\b/0.png", solidPng(8, 8)},
                        {QStringLiteral("assets/stamps/nul") + QChar(0) + "/0.png", solidPng(8, 8)}};
    // 33 pictures are more than a stamp may have. The group is left out as a whole, not cut down
    // to the limit.
    for (int v = 0; v < 33; ++v)
        assets.insert(QStringLiteral("assets/stamps/many/%1.png").arg(v), solidPng(8, 8));

    const UserStampImportResult result = importStampsFromPack(stamps, assets, "Pack");
    // Groups that were left out are no error as long as at least one stamp came in.
    EXPECT_EQ(result.error, QString());
    EXPECT_EQ(result.count, 1);
    ASSERT_EQ(stamps.stamps.size(), 1);
    const UserStamp gaps = stamps.stamps.front();
    EXPECT_EQ(gaps.id, QStringLiteral("gaps"));
    // The group has no meta.json, so the stamp takes the name passed to the import.
    EXPECT_EQ(gaps.name, QStringLiteral("Pack"));
    EXPECT_EQ(gaps.variantCount, 3);
    // All variants share one cell size, 256 here, though the pictures measure 10 by 10, 200 by 90
    // and 20 by 20.
    EXPECT_EQ(gaps.cellSize, 256);
    EXPECT_EQ(stampVariantCount(gaps.brushIndex), 3);
    // Files 0, 1, 2 in the order of the pack's numbers.
    const QDir folder(UserStampStore::stampFolderPath("gaps"));
    // The numbers are closed up on import: the pack's 0, 2 and 5 are stored as 0, 1 and 2, in that
    // order.
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), (QStringList{"0.png", "1.png", "2.png"}));
    // The pack's 2.png of 200 by 90, stored as a square cell.
    EXPECT_EQ(QImage(folder.filePath("1.png")).size(), QSize(256, 256));

    // Only the stamp's own folder was written; nothing else moved.
    EXPECT_EQ(QDir(userStampLibraryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"gaps"});
    EXPECT_TRUE(QFileInfo::exists(victim));

    // The group of 33 alone: nothing could be imported.
    PackAssetMap tooMany;
    for (int v = 0; v < 33; ++v)
        tooMany.insert(QStringLiteral("assets/stamps/many/%1.png").arg(v), solidPng(8, 8));
    // Two different messages: here there were stamp folders but none could be used, while below
    // the pack has no stamp folder at all.
    EXPECT_EQ(importStampsFromPack(stamps, tooMany, "Pack").error,
              QStringLiteral("No stamp assets could be imported from the pack."));
    EXPECT_EQ(importStampsFromPack(stamps, {{"data.txt", "x"}}, "Pack").error,
              QStringLiteral("No stamp assets were found in the pack."));
}

TEST(TileImages, NormalisingScalesDownAndGreyTilesFollowTheAlphaRule) {
    int width = 0;
    int height = 0;
    // The longer side is brought down to 1024 and the other in proportion: 2048 by 512 is halved.
    // For 3000 by 1 the short side would be 0.34 and is held to 1, since an image with no height
    // is empty. A tile that fits already is not changed.
    const struct {
        QSize in;
        QSize out;
    } sizes[] = {{{2048, 512}, {1024, 256}}, {{3000, 1}, {1024, 1}}, {{640, 480}, {640, 480}}};
    for (const auto& s : sizes) {
        QImage image(s.in, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_EQ(normalizeTileImage(image, kMaxTileSide, true, width, height).size(), s.out);
        // The size is also handed back through the two references, which must agree with the
        // image.
        EXPECT_EQ(QSize(width, height), s.out);
    }

    // Opaque levels 60..180 stretch to 0..255.
    QImage ramp(2, 1, QImage::Format_RGB32);
    ramp.setPixel(0, 0, qRgb(60, 60, 60));
    ramp.setPixel(1, 0, qRgb(180, 180, 180));
    // The darkest level goes to 0 and the lightest to 255: (60 - 60) * 255 / 120 = 0 and (180 -
    // 60) * 255 / 120 = 255.
    const QImage stretched = toGreyTile(ramp);
    EXPECT_EQ(stretched.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(stretched.pixel(1, 0), qRgba(255, 255, 255, 255));

    // Real transparency keeps its alpha and its levels unstretched.
    QImage cutout(2, 1, QImage::Format_ARGB32);
    cutout.setPixel(0, 0, qRgba(0, 0, 0, 0));
    cutout.setPixel(1, 0, qRgba(100, 100, 100, 255));
    const QImage kept = toGreyTile(cutout);
    EXPECT_EQ(kept.pixel(0, 0), 0u);
    EXPECT_EQ(qAlpha(kept.pixel(1, 0)), 255);
    // The weights 77, 150 and 29 add up to 256, so the shift by 8 divides them out again and a
    // grey of 100 stays 100.
    EXPECT_EQ(qRed(kept.pixel(1, 0)), (77 * 100 + 150 * 100 + 29 * 100) >> 8);

    // Under 1 % slightly translucent, alpha spanning under 24 levels: opaque.
    QImage almost(20, 10, QImage::Format_ARGB32);
    // One pixel of 200 is translucent, which is 0.5 %, and its alpha of 240 is just 15 levels
    // below 255. Both are under the limits, so such faint alpha is treated as noise and the tile
    // becomes opaque.
    almost.fill(qRgba(90, 90, 90, 255));
    almost.setPixel(0, 0, qRgba(90, 90, 90, 240));
    const QImage opaque = toGreyTile(almost);
    EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 255);
}

TEST_F(PackImportTest, TextureImportsNameUniquelyAndDeleteRemovesTheFolder) {
    // Larger than a tile may be, so the import has to scale it: 2048 by 512 becomes 1024 by 256.
    QImage wood(2048, 512, QImage::Format_RGB32);
    wood.fill(QColor(120, 80, 40));
    const QString file = dir.filePath("bark.tile.png");
    ASSERT_TRUE(wood.save(file));

    const UserTileTextureImportResult first = importTextureImage(tiles, file, "Wood", false);
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(QSize(first.width, first.height), QSize(1024, 256));
    EXPECT_TRUE(isUserTileTexture(first.brushIndex));
    // Trimmed to "wood", which clashes with "Wood" because case is ignored. Textures number their
    // names as "(2)", while the brush library adds a bare " 2".
    EXPECT_EQ(importTextureImage(tiles, file, " wood ", false).name, QStringLiteral("wood (2)"));
    // An empty name is replaced by the file's, less its last ending only: bark.tile.png gives
    // "bark.tile".
    EXPECT_EQ(importTextureImage(tiles, file, "", true).name, QStringLiteral("bark.tile"));
    // A failed import is marked by a brush index of -1.
    EXPECT_EQ(importTextureImage(tiles, dir.filePath("none.png"), "x", false).brushIndex, -1);
    EXPECT_EQ(importTextureImage(tiles, "  ", "x", false).error,
              QStringLiteral("No image file was selected."));

    // Id and folder are looked up before the deletion, because afterwards the store no longer
    // knows the index.
    const QString id = tiles.textureIdForBrushIndex(first.brushIndex);
    const QString folder = QFileInfo(tileImagePath(id)).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(folder));
    QString error;
    EXPECT_TRUE(deleteUserTileTexture(tiles, first.brushIndex, &error));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(isUserTileTexture(first.brushIndex));
    // Deleting a second time is an ordinary failure with a message, not a crash or a silent
    // success.
    EXPECT_FALSE(deleteUserTileTexture(tiles, first.brushIndex, &error));
    EXPECT_EQ(error, QStringLiteral("Custom texture not found."));
}

TEST_F(PackImportTest, PackTexturesTakeThePackNameAndHostileIdsAreSkipped) {
    // "Textures" and "TILE.PNG" show that the fixed parts of the path are matched without regard
    // to case. The last three are refused: an id with a slash in it, an empty one and "..".
    const PackAssetMap assets{{"assets/textures/one/tile.png", solidPng(16, 16, Qt::darkGreen)},
                              {"assets/Textures/two/TILE.PNG", solidPng(16, 16, Qt::darkBlue)},
                              {"assets/textures/a/b/tile.png", solidPng(16, 16)},
                              {"assets/textures//tile.png", solidPng(16, 16)},
                              {"assets/textures/../tile.png", solidPng(16, 16)}};
    // The pack's name serves for both textures, so the second becomes "Walls (2)".
    EXPECT_EQ(importTexturesFromPack(tiles, assets, "Walls"), 2);
    QStringList names;
    for (const UserTileTexture& texture : tiles.textures)
        names.append(texture.id + "=" + texture.name);
    EXPECT_EQ(names, (QStringList{"one=Walls", "two=Walls (2)"}));
    // Both ids are in the store by now, so a repeated import adds nothing.
    EXPECT_EQ(importTexturesFromPack(tiles, assets, "Walls"), 0);
    // Looks at the disk as well: the refused ids have left no folder.
    EXPECT_EQ(QDir(texturesFolderPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"one", "two"}));
}

TEST_F(PackImportTest, FillPacksRoundTripIntoAnEmptySettingsFolder) {
    QImage tile(32, 32, QImage::Format_ARGB32);
    tile.fill(QColor(200, 40, 40));
    const QString file = dir.filePath("brick.png");
    ASSERT_TRUE(tile.save(file));
    const UserTileTextureImportResult brick = importTextureImage(tiles, file, "Brick", true);
    ASSERT_EQ(brick.error, QString());

    FillTextureLibrary fills;
    FillTextureSettings onBrick;
    onBrick.textureId = brick.brushIndex;
    onBrick.rotation = 30;
    // Two presets share one texture, which shows below that it travels and arrives once.
    fills.createPreset(onBrick, "Wall");
    fills.createPreset(onBrick, "Wall again");
    FillTextureSettings builtin;
    // A built-in texture: it needs no image in the pack and must keep its number 3.
    builtin.textureId = 3;
    builtin.tintWithFillColor = true;
    fills.createPreset(builtin, "Wash");
    // Lies in the temporary folder, so it outlasts the removal of the settings folder below.
    const QString pack = dir.filePath("walls.vxfill");
    QString error;
    ASSERT_TRUE(exportFillTexturePack(fills, pack, &error)) << error.toStdString();

    // Another machine: nothing registered, an empty settings folder.
    unregisterUserTileTextureBrush(brick.brushIndex);
    // All three traces have to go: the catalogue entry, the store's list and the files. If one
    // stayed, the import could find the texture there instead of in the pack.
    tiles.textures.clear();
    QDir(settingsFolderPath()).removeRecursively();

    FillTextureLibrary there;
    const PackImportResult result = importFillTexturePack(there, pack);
    EXPECT_EQ(result.errorMessage, QString());
    EXPECT_EQ(result.importedCount, 3);
    ASSERT_EQ(tiles.textures.size(), 1);
    const UserTileTexture arrived = tiles.textures.front();
    EXPECT_EQ(arrived.name, QStringLiteral("Brick"));
    // Brick was imported with true as the last argument, and that choice has to travel with the
    // texture.
    EXPECT_TRUE(arrived.preserveColor);
    EXPECT_TRUE(QFileInfo::exists(userTileTexturesFilePath()));
    ASSERT_EQ(there.presets.size(), 3);
    EXPECT_EQ(there.presets[0].name, QStringLiteral("Wall"));
    // The preset is tied to the index the texture received on arrival, which need not be the
    // number it had when exported.
    EXPECT_EQ(there.presets[0].settings.textureId, arrived.brushIndex);
    EXPECT_DOUBLE_EQ(there.presets[0].settings.rotation, 30);
    EXPECT_EQ(there.presets[2].settings.textureId, 3);
    EXPECT_TRUE(there.presets[2].settings.tintWithFillColor);

    // Again: the presets twice over, the texture once.
    EXPECT_EQ(importFillTexturePack(there, pack).importedCount, 3);
    // The second import appends its presets after the first three, and "Wall" is taken, so the
    // copy is numbered.
    EXPECT_EQ(there.presets[3].name, QStringLiteral("Wall 2"));
    EXPECT_EQ(tiles.textures.size(), 1);

    const QString odd = writePack("odd.vxfill", fillPackManifest("bundle"), {}, {});
    EXPECT_EQ(importFillTexturePack(there, odd).errorMessage,
              QStringLiteral("Unsupported fill texture pack kind."));
    // The pack has no such texture and neither has the store. The preset is skipped with one
    // warning.
    const QJsonObject nowhere{{"kind", "user-tile"}, {"id", "nowhere"}, {"index", -1}};
    const QString unknown =
        writePack("unknown.vxfill", fillPackManifest("preset"),
                  {{"name", "Lost"}, {"settings", QJsonObject{{"texture", nowhere}}}}, {});
    const PackImportResult skipped = importFillTexturePack(there, unknown);
    EXPECT_EQ(skipped.skippedCount, 1);
    EXPECT_EQ(skipped.warnings.size(), 1);
}

TEST_F(PackImportTest, EveryFuzzInputImportsOrGivesAReason) {
    const auto corpus = fuzzCorpus("pack");
    // An empty corpus would otherwise pass without a single import.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Library and stores are kept from one input to the next, so the checks further down must
        // not rely on counts over the whole library.
        const PackImportResult brushes = importBrushPack(path, library);
        // A refused pack adds no preset.
        EXPECT_TRUE(brushes.errorMessage.isEmpty() || brushes.importedCount == 0)
            << name.toStdString();
        // A fresh library for each input. The corpus is made for brush packs, so as a fill pack
        // each input has to be refused with a reason.
        FillTextureLibrary fills;
        const PackImportResult fillResult = importFillTexturePack(fills, path);
        EXPECT_FALSE(fillResult.errorMessage.isEmpty()) << name.toStdString() << " is no fill pack";
        if (name == QLatin1String("seed-library-with-assets.vxbrush")) {
            EXPECT_EQ(brushes.importedCount, 2);
            EXPECT_EQ(brushes.skippedCount, 1);
            // Searched for by id, since inputs handled earlier may have put other stamps in the
            // store.
            const auto leaf = std::find_if(stamps.stamps.begin(), stamps.stamps.end(),
                                           [](const UserStamp& s) { return s.id == "leaf"; });
            ASSERT_NE(leaf, stamps.stamps.end());
            EXPECT_EQ(leaf->variantCount, 2);
            EXPECT_TRUE(findTexture(tiles, "paper").has_value());
            // This import added two presets at the end, so the first of them is second from last.
            const StrokeBrushSettings& first =
                library.entries().at(library.entries().size() - 2).settings;
            // 0.01 and 12 are the ends of the two ranges, so the values in this pack were clamped
            // on the way in.
            EXPECT_DOUBLE_EQ(effectiveValue(first, BrushSetting::Spacing), 0.01);
            EXPECT_EQ(effectiveValue(first, BrushSetting::CountPerStep), 12);
        }
    }
}

// Twelve variants of 64 MiB of pixels each, through every path that makes a
// stamp of several pictures: held at full size until the last is read they
// would take 768 MiB; each is shrunk as it is read. The cap leaves room for
// the image pool's threads.
TEST_F(PackImportTest, EveryStampImportShrinksEachVariantAsItIsRead) {
    QImage big(4096, 4096, QImage::Format_RGB32);
    big.fill(Qt::white);
    // A black square over the middle half, from 1024 to 3071. Scaled down 16 times to 256 it
    // covers 64 to 191, so the pixel at 128 lies inside it and the one at 4 well outside.
    for (int y = 1024; y < 3072; ++y)
        for (int x = 1024; x < 3072; ++x)
            big.setPixel(x, y, qRgb(0, 0, 0));
    const QByteArray bytes = pngOf(big);
    // Lets go of the 64 MiB of pixels before the part under the cap begins. From here on just the
    // encoded bytes are needed.
    big = QImage();
    PackAssetMap assets;
    QStringList files;
    for (int v = 0; v < 12; ++v) {
        // The same encoded bytes serve for all twelve variants, so the picture is compressed once.
        assets.insert(QStringLiteral("assets/stamps/big/%1.png").arg(v), bytes);
        files.append(dir.filePath(QStringLiteral("%1.png").arg(v)));
        QFile file(files.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A solid middle and a clear corner in a cell of the largest size.
    const auto masked = [](int index) {
        const QImage tip = stampVariantPixmap(index, 11).toImage();
        return stampVariantCount(index) == 12 && tip.size() == QSize(256, 256) &&
               qAlpha(tip.pixel(128, 128)) > 200 && qAlpha(tip.pixel(4, 4)) == 0;
    };
    // Each entry runs one import and returns the stamp's brush index, or -1 when the import
    // failed.
    const struct {
        const char* path;
        std::function<int()> import;
    } paths[] = {
        {"pack",
         [&] {
             const UserStampImportResult result = importStampsFromPack(stamps, assets, "Big");
             // front() is this import's stamp only while the store was empty before, so "pack" has
             // to stay the first path.
             return result.count == 1 ? stamps.stamps.front().brushIndex : -1;
         }},
        {"image files",
         [&] {
             const UserStampImportResult result = stamps.importStampImages(files, "Big");
             return result.error.isEmpty() ? result.brushIndex : -1;
         }},
        {"shipped pack",
         [&] {
             ShippedPackAssets out;
             registerShippedStamps(assets, "Shipped", "big", "Big", out);
             return out.brushIndexes.size() == 1 ? out.brushIndexes.front() : -1;
         }},
    };
    // Shrinking scales on Qt's pool, which a forked child of a test that used
    // it waits on for ever: the paths run in a process of their own, which
    // names any that fails.
    EXPECT_TRUE(runsAloneWithinMemory(512 << 20, [&] {
        bool all = true;
        for (const auto& path : paths) {
            const int index = path.import();
            // The index is tested first, so that masked is not asked about a stamp that does not
            // exist. The loop goes on after a failure, so each path that fails is named.
            if (index < 0 || !masked(index)) {
                std::fprintf(stderr, "not shrunk within the cap: %s\n", path.path);
                all = false;
            }
        }
        return all;
    }));
}

// Stores whose files cannot be written (a folder stands where each goes):
// the import says so among its warnings.
TEST_F(PackImportTest, StoresThatCannotBeSavedAreNamedInTheImportsWarnings) {
    // mkpath turns the path of each store file into a folder with something in it, which a save
    // can neither open nor replace.
    for (const QString& store : {userStampsFilePath(), userTileTexturesFilePath()})
        ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/blocked")));
    const QString path = brushPack(
        "blocked.vxbrush", QJsonArray{},
        {{"assets/stamps/dot/0.png", solidPng(16, 16)}, {"assets/textures/felt/tile.png", solidPng(16, 16)}});
    const PackImportResult result = importBrushPack(path, library);
    // Stamp and texture are taken in and can be used for now, though their lists could not be
    // saved. That is why this is a warning and not an error.
    EXPECT_EQ(stamps.stamps.size(), 1);
    EXPECT_EQ(tiles.textures.size(), 1);
    EXPECT_TRUE(result.warnings.contains(unsavedStampsMessage()))
        << result.warnings.join('\n').toStdString();
    EXPECT_TRUE(result.warnings.contains(unsavedTexturesMessage()));
}
