/*
 * Tests how packs on disk become stamps, fill textures and presets in the program's catalogue. The
 * fixture writes packs into a temporary folder tree, scans it and looks up what was registered.
 * Other tests hand asset maps built in memory straight to the intake functions, resolve preset
 * references against known keys, list the pack folders, or replay a corpus of pack files. The
 * catalogue is shared state with running indexes, so tests count from values read beforehand or
 * use the indexes handed back.
 */
#include "assets/ShippedPacks.h"
#include "assets/BrushCategoryIds.h"
#include "assets/BrushPackFormat.h"
#include "assets/PackContainer.h"
#include "assets/ShippedPackIntake.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushCatalogueGuard.h"
#include "brushes/BrushTestSupport.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "model/FillTextureSettings.h"
#include "model/StrokeBrushSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FuzzCorpus.h"

namespace {

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject manifest(const QString& format, const QString& kind) {
    return QJsonObject{{QStringLiteral("format"), format},
                       {QStringLiteral("version"), 7},
                       {QStringLiteral("packKind"), kind}};
}

// Makes one preset in the form used both as an item of a library's entries and as the whole data
// of a preset pack. refId is the reference by which a library preset finds its stamp.
QJsonObject presetEntry(const QString& name, const QString& refId, double spacing) {
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("texture"),
                      QJsonObject{{QStringLiteral("kind"), QStringLiteral("user-stamp")},
                                  {QStringLiteral("id"), refId}}},
                     {QStringLiteral("spacing"), spacing}}}};
}

class ShippedPacksTest : public ::testing::Test {
protected:
    void writePack(const QString& relativePath, const QJsonObject& packManifest,
                   const QJsonObject& data, const PackAssetMap& assets) {
        const QString path = dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        ASSERT_TRUE(writePackFile(path, packManifest, data, assets, &error)) << error.toStdString();
    }

    BrushCatalogueGuard catalogue;
    QTemporaryDir dir;
};

TEST_F(ShippedPacksTest, CategoryFoldersAndTheirPacksAreTakenInInNameOrder) {
    // In Leaves the preset Oak refers to the stamp id oak and sets 0.3. Lost refers to no stamp
    // and must not fall to pine, and the string among the entries is passed over. pine has no
    // metadata, so its id serves as its name.
    const QString brushFormat = QStringLiteral("vx-brush-pack");
    // Two stamps, named from their metadata, with presets found by reference.
    writePack(
        QStringLiteral("Brushes/leafy_things/Leaves.vxbrush"),
        manifest(brushFormat, QStringLiteral("library")),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Leaves")},
                    {QStringLiteral("entries"),
                     QJsonArray{presetEntry(QStringLiteral("Oak"), QStringLiteral("oak"), 0.3),
                                presetEntry(QStringLiteral("Lost"), QStringLiteral("gone"), 9),
                                QStringLiteral("not an object")}}},
        {{QStringLiteral("assets/stamps/oak/0.png"), solidPng(50, 50)},
         {QStringLiteral("assets/stamps/oak/10.png"), solidPng(100, 40)},
         {QStringLiteral("assets/stamps/oak/meta.json"),
          json({{QStringLiteral("displayName"), QStringLiteral(" Oak leaf ")}})},
         {QStringLiteral("assets/stamps/pine/0.png"), solidPng(20, 20)}});
    // One stamp: the pack's name, and a preset pack's settings whatever its reference.
    writePack(QStringLiteral("Brushes/Ink /Blot.vxbrush"),
              manifest(brushFormat, QStringLiteral("preset")),
              presetEntry(QStringLiteral("Blot"), QStringLiteral("elsewhere"), 0.7),
              {{QStringLiteral("assets/stamps/x/0.png"), solidPng(30, 30)},
               {QStringLiteral("assets/stamps/x/meta.json"),
                json({{QStringLiteral("displayName"), QStringLiteral("Ignored")}})}});
    // Not read: a broken image drops the stamp, a wrong format, hidden and loose files.
    writePack(QStringLiteral("Brushes/leafy_things/Broken.vxbrush"),
              manifest(brushFormat, QStringLiteral("library")), {},
              {{QStringLiteral("assets/stamps/bad/0.png"), solidPng(8, 8)},
               {QStringLiteral("assets/stamps/bad/1.png"), QByteArray("not a png")}});
    // The suffix matches the scan, but the manifest names the fill format. The format decides, so
    // no brush comes of it.
    writePack(QStringLiteral("Brushes/leafy_things/Fill.vxbrush"),
              manifest(QStringLiteral("vx-fill-pack"), QStringLiteral("library")), {},
              {{QStringLiteral("assets/stamps/a/0.png"), solidPng(8, 8)}});
    writePack(QStringLiteral("Brushes/leafy_things/.Hidden.vxbrush"),
              manifest(brushFormat, QStringLiteral("library")), {},
              {{QStringLiteral("assets/stamps/a/0.png"), solidPng(8, 8)}});
    writePack(QStringLiteral("Brushes/.secret/Pack.vxbrush"),
              manifest(brushFormat, QStringLiteral("library")), {},
              {{QStringLiteral("assets/stamps/a/0.png"), solidPng(8, 8)}});
    // Packs are taken from the category folders and not from the scanned folder itself, so this
    // one is left out.
    writePack(QStringLiteral("Brushes/Loose.vxbrush"),
              manifest(brushFormat, QStringLiteral("library")), {},
              {{QStringLiteral("assets/stamps/a/0.png"), solidPng(8, 8)}});
    // A folder without packs still becomes a category.
    QDir().mkpath(dir.filePath(QStringLiteral("Brushes/Empty Shelf")));

    const int first = nextStampBrushIndex();
    scanShippedPackFolder(dir.filePath(QStringLiteral("Brushes")), {QStringLiteral("*.vxbrush")},
                          true);
    // Of all the stamps written, just Blot, oak and pine count. Indexes are given out in turn,
    // which makes the scan order visible below.
    ASSERT_EQ(nextStampBrushIndex(), first + 3);
    // "Empty Shelf" < "Ink " < "leafy_things"; Blot, then Leaves' stamps by id.
    const int blot = first;
    const int oak = first + 1;
    const int pine = first + 2;
    EXPECT_EQ(shippedStampName(blot), QStringLiteral("Blot"));
    EXPECT_EQ(shippedStampName(oak), QStringLiteral("Oak leaf"));
    EXPECT_EQ(shippedStampName(pine), QStringLiteral("pine"));
    EXPECT_EQ(shippedStampCategory(oak), QStringLiteral("leafy_things"));
    EXPECT_EQ(shippedStampSourceKey(oak), QStringLiteral("leafy_things/Leaves/oak"));
    // 0.png and 10.png make two variants, so the image numbers need not be consecutive.
    EXPECT_EQ(stampVariantCount(oak), 2);
    EXPECT_EQ(stampCellSize(oak), 128) << "the largest image's cell for every variant";

    // One object serves both lookups, so the second has to replace 0.3 with 0.7. Blot gets its
    // settings although its reference, elsewhere, names no stamp: a preset pack describes its one
    // stamp.
    StrokeBrushSettings preset(0);
    ASSERT_TRUE(findPackBrushPreset(oak, preset));
    EXPECT_DOUBLE_EQ(effectiveSpacing(preset), 0.3);
    ASSERT_TRUE(findPackBrushPreset(blot, preset));
    EXPECT_DOUBLE_EQ(effectiveSpacing(preset), 0.7);
    EXPECT_FALSE(findPackBrushPreset(pine, preset));

    EXPECT_TRUE(bundledBrushCategories().contains(QStringLiteral("leafy_things")));
    EXPECT_TRUE(bundledBrushCategories().contains(QStringLiteral("Empty Shelf")));
    EXPECT_FALSE(bundledBrushCategories().contains(QStringLiteral("Ink"), Qt::CaseInsensitive));
    EXPECT_FALSE(bundledBrushCategories().contains(QStringLiteral(".secret")));
}

TEST_F(ShippedPacksTest, FillPacksRegisterTexturesAndTheirDefaults) {
    // The reference joins category, pack and texture id with underscores, Paper_Fibres_weave, and
    // must still lead to the texture weave of the pack Fibres in Paper.
    QJsonObject settings{
        {QStringLiteral("texture"),
         QJsonObject{{QStringLiteral("kind"), QStringLiteral("user-tile")},
                     {QStringLiteral("id"), QStringLiteral("Paper_Fibres_weave")}}},
        {QStringLiteral("scale"), 64.0},
        {QStringLiteral("tintWithFillColor"), true}};
    // TILE.PNG checks that the image is found whatever its letter case. dots has neither tile.json
    // nor a preset, so it shows what a texture gets without them.
    writePack(QStringLiteral("Textures/Paper/Fibres.vxfill"),
              manifest(QStringLiteral("vx-fill-pack"), QStringLiteral("library")),
              QJsonObject{{QStringLiteral("entries"),
                           QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Weave")},
                                                  {QStringLiteral("settings"), settings}}}}},
              {{QStringLiteral("assets/textures/weave/TILE.PNG"), solidPng(16, 8, Qt::gray)},
               {QStringLiteral("assets/textures/weave/tile.json"),
                json({{QStringLiteral("displayName"), QStringLiteral("Weave")},
                      {QStringLiteral("preserveColor"), true}})},
               {QStringLiteral("assets/textures/dots/tile.png"), solidPng(4, 4, Qt::gray)}});

    const QList<int> before = packFillTextureIds();
    scanShippedPackFolder(dir.filePath(QStringLiteral("Textures")), {QStringLiteral("*.vxfill")},
                          false);
    const QList<int> after = packFillTextureIds();
    ASSERT_EQ(after.size(), before.size() + 2);
    // New ids are added at the end, in the order of the texture names in the pack: dots before
    // weave.
    const int dots = after[before.size()];
    const int weave = after[before.size() + 1];
    EXPECT_EQ(shippedBrushTextureName(dots), QString()) << "a fill texture, not a brush";
    EXPECT_EQ(packFillTextureCategory(weave), QStringLiteral("Paper"));
    EXPECT_TRUE(brushTexturePreservesColor(weave));
    EXPECT_FALSE(brushTexturePreservesColor(dots));
    EXPECT_EQ(brushTextureTileSizePx(weave), 16);
    EXPECT_TRUE(bundledFillCategories().contains(QStringLiteral("Paper")));

    FillTextureSettings defaults;
    ASSERT_TRUE(findPackFillPreset(weave, defaults));
    // The textual reference from the pack has been turned into the id the texture was registered
    // under.
    EXPECT_EQ(defaults.textureId, weave);
    EXPECT_EQ(defaults.scale, 64.0);
    EXPECT_TRUE(defaults.tintWithFillColor);
    EXPECT_FALSE(findPackFillPreset(dots, defaults));
}

// A stamp of a dot and a bar: its tip is the two masks side by side, each in
// a cell of the stamp's size, and each variant is its own mask.
TEST(ShippedPackIntake, AStampsTipIsItsVariantsSideBySide) {
    const BrushCatalogueGuard catalogue;
    const auto shape = [](QRect opaque) {
        QImage image(40, 40, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so it must be cleared before the shape is drawn.
        image.fill(Qt::transparent);
        // QRect::bottom() and right() are the last row and column inside the rectangle, hence the
        // inclusive loops. The dot covers 15 to 24 both ways, the bar all 40 columns of rows 18 to
        // 21.
        for (int y = opaque.top(); y <= opaque.bottom(); ++y)
            for (int x = opaque.left(); x <= opaque.right(); ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    PackAssetMap assets;
    assets.insert(QStringLiteral("assets/stamps/pair/0.png"), shape(QRect(15, 15, 10, 10)));
    assets.insert(QStringLiteral("assets/stamps/pair/1.png"), shape(QRect(0, 18, 40, 4)));
    ShippedPackAssets out;
    registerShippedStamps(assets, QStringLiteral("Test"), QStringLiteral("pair"),
                          QStringLiteral("Pair"), out);
    ASSERT_EQ(out.brushIndexes.size(), 1);
    const int id = out.brushIndexes.front();
    ASSERT_EQ(stampVariantCount(id), 2);
    const QImage tip = stampTipPixmap(id).toImage();
    const int cell = stampCellSize(id);
    // Fatal, because the samples below would otherwise read outside the image.
    ASSERT_EQ(tip.size(), QSize(2 * cell, cell));
    // Middle, and the far left of the bar's row, in each cell.
    const int middle = cell / 2;
    // A twentieth of the cell lies well left of the dot, which starts at 15 of 40, but inside the
    // bar, which starts at 0. With a cell of 100 the samples would be x = 50 and 5, and 150 and
    // 105 in the second half.
    const int barEdge = cell / 20;
    for (int v = 0; v < 2; ++v) {
        const QImage variant = stampVariantPixmap(id, v).toImage();
        ASSERT_EQ(variant.size(), QSize(cell, cell)) << v;
        for (const QPoint at : {QPoint(middle, middle), QPoint(barEdge, middle)})
            EXPECT_EQ(qAlpha(tip.pixel(v * cell + at.x(), at.y())), qAlpha(variant.pixel(at)))
                << "variant " << v << " at " << at.x() << "," << at.y();
    }
    // Tip and variants could agree and still be blank or in the wrong order, so these checks fix
    // what each half shows: the dot on the left, the bar on the right.
    EXPECT_GT(qAlpha(tip.pixel(middle, middle)), 200) << "the dot";
    EXPECT_EQ(qAlpha(tip.pixel(barEdge, middle)), 0) << "beside the dot";
    EXPECT_GT(qAlpha(tip.pixel(cell + barEdge, middle)), 200) << "the bar reaches the edge";
}

// Small packs are made on the calling thread, big ones side by side: both
// register the same pictures, in the order of the stamps' ids.
TEST(ShippedPackIntake, APacksStampsAreTheSameMadeAloneOrTogether) {
    const BrushCatalogueGuard catalogue;
    // Each k gives another shape: the bar is 6 + 2k wide and 20 - k high, so 6 by 20 for k = 0 and
    // 28 by 9 for k = 11. A picture that landed on the wrong stamp would not match.
    const auto bar = [](int k) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 10; y < 30 - k; ++y)
            for (int x = 5; x < 11 + 2 * k; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // Must be enough to count as a big pack, or both sides of the comparison take the same path.
    // The drawing sets an upper limit too: at k = 15 the bar would reach column 40, outside the
    // image.
    constexpr int kStamps = 12;
    // Two digits keep text order and number order the same. Without the zero s10 would come before
    // s2, and brushIndexes[k] would no longer be stamp k.
    const auto stampPath = [](int k) {
        return QStringLiteral("assets/stamps/s%1/0.png").arg(k, 2, 10, QLatin1Char('0'));
    };
    PackAssetMap together;
    for (int k = 0; k < kStamps; ++k)
        together.insert(stampPath(k), bar(k));
    ShippedPackAssets all;
    registerShippedStamps(together, QStringLiteral("Test"), QStringLiteral("together"),
                          QStringLiteral("Together"), all);
    ASSERT_EQ(all.brushIndexes.size(), kStamps);
    for (int k = 0; k < kStamps; ++k) {
        const int id = all.brushIndexes[k];
        // In a pack of several stamps, one without metadata is named by its id. Alone it would
        // take the pack's name, so below just the pictures are compared.
        EXPECT_EQ(stampBrushName(id), QStringLiteral("s%1").arg(k, 2, 10, QLatin1Char('0')));
        PackAssetMap alone;
        alone.insert(stampPath(k), bar(k));
        ShippedPackAssets one;
        registerShippedStamps(alone, QStringLiteral("Test"), QStringLiteral("alone%1").arg(k),
                              QStringLiteral("Alone"), one);
        ASSERT_EQ(one.brushIndexes.size(), 1);
        EXPECT_EQ(stampVariantPixmap(one.brushIndexes.front(), 0).toImage(),
                  stampVariantPixmap(id, 0).toImage())
            << "stamp " << k;
    }
}

TEST(ShippedPackIntake, PresetsResolveThroughTheirSourceKeys) {
    const BrushCatalogueGuard catalogue;
    ShippedPackAssets assets;
    // Keys join the trimmed parts with slashes and leave out empty ones, which gives Cat/Pack/leaf
    // here and plain Pack for the next. 7 and 8 are just numbers to find again; no brush is
    // registered under them.
    assets.remember(shippedAssetSourceKey(QStringLiteral(" Cat "), QStringLiteral("Pack"),
                                          QStringLiteral(" leaf ")),
                    7);
    assets.remember(shippedAssetSourceKey(QString(), QStringLiteral("Pack"), QString()), 8);
    assets.brushIndexes = {7, 8};
    EXPECT_EQ(assets.indexBySourceKey[0].first, QStringLiteral("Cat/Pack/leaf"));
    EXPECT_EQ(assets.indexBySourceKey[1].first, QStringLiteral("Pack"));

    const auto settingsNaming = [](const QString& id) {
        return QJsonObject{{QStringLiteral("texture"),
                            QJsonObject{{QStringLiteral("kind"), QStringLiteral("user-stamp")},
                                        {QStringLiteral("id"), id}}}};
    };
    struct Case {
        const char* id;
        const char* presetName;
        int expected;
    };
    // The cases run from the strictest match to the loosest. other/leaf matches no key as a whole,
    // but its last part, leaf, ends Cat/Pack/leaf. The name Pack ends just the second key, hence
    // 8.
    const Case cases[] = {
        {"Cat/Pack/leaf", "", 7}, // exact key
        {"cat/pack/LEAF", "", 7}, // equal ignoring case
        {"Pack/leaf", "", 7},     // the key ends with it
        {"other/leaf", "", 7},    // its last part ends a key
        {"nothing", "Pack", 8},   // the preset's name ends a key
        {"nothing", "", -1},      // two brushes: no guess
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveShippedBrushIndex(settingsNaming(QLatin1String(c.id)), assets,
                                           QLatin1String(c.presetName)),
                  c.expected)
            << c.id;
    // Both keys are still remembered. The fallback goes by the number of brushIndexes, not of
    // keys, so one index is enough for it.
    assets.brushIndexes = {7};
    EXPECT_EQ(resolveShippedBrushIndex(settingsNaming(QStringLiteral("nothing")), assets, {}), 7)
        << "a pack's only brush";
}

} // namespace

TEST(ShippedPackFolders, TheInstalledDataFolderIsReadBesideTheProgramsOwn) {
    const QString installed =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Textures";
    ASSERT_TRUE(QDir().mkpath(installed));
    QStringList folders = shippedPackFolders(QStringLiteral("Textures"));
    EXPECT_TRUE(folders.contains(installed)) << folders.join(", ").toStdString();
    // removeDuplicates returns how many items it took out, so 0 means that no folder is listed
    // twice.
    EXPECT_EQ(folders.removeDuplicates(), 0);
    // Removed before the second call, which shows that the list is made afresh and names this
    // folder just while it exists.
    QDir(installed).removeRecursively();
    EXPECT_FALSE(shippedPackFolders(QStringLiteral("Textures")).contains(installed));
}

// A file taken in at start-up as both kinds of pack: only the kind its
// manifest names registers anything, and damaged packs pass over quietly.
TEST(ShippedPackFolders, FuzzCorpusRegistersOneKindAtMost) {
    const BrushCatalogueGuard catalogue;
    const auto inputs = fuzzCorpus("shipped_pack");
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        // The same bytes go out under either suffix. The file is closed when the lambda returns,
        // so it is complete before readShippedPack opens it.
        const auto write = [&](const QString& file) {
            QFile out(dir.filePath(file));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            return out.fileName();
        };
        // Taken anew for each input, because one guard spans the whole loop and earlier inputs may
        // have registered something.
        const int stampsBefore = nextStampBrushIndex();
        const qsizetype texturesBefore = packBrushTextureIds().size();
        const qsizetype fillsBefore = packFillTextureIds().size();
        readShippedPack(write(QStringLiteral("Replay.vxbrush")), QStringLiteral("Replay"), true);
        readShippedPack(write(QStringLiteral("Replay.vxfill")), QStringLiteral("Replay"), false);
        const bool brushes =
            nextStampBrushIndex() > stampsBefore || packBrushTextureIds().size() > texturesBefore;
        const qsizetype fills = packFillTextureIds().size() - fillsBefore;
        EXPECT_FALSE(brushes && fills > 0);
        // A reader that registered nothing at all would pass the check above. These two seeds show
        // that each kind does get through.
        if (name == QLatin1String("seed-fill-library.vxfill")) {
            EXPECT_EQ(fills, 1);
        }
        if (name == QLatin1String("seed-library-with-assets.vxbrush")) {
            EXPECT_TRUE(brushes);
        }
    }
}
