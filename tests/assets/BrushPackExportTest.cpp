/*
 * Writes presets to brush pack files, reads them back and checks what travelled: the manifest, the
 * settings with their texture reference, and the image files. Built-in brushes go by reference
 * alone, while user and pack images are put in as assets. The fixture's exportAndRead does both
 * steps and leaves the result in manifest, data and assets, which the tests then look at. The last
 * tests check the manifest rules and the filling in of settings without a file.
 */
#include "assets/BrushPackExport.h"
#include "assets/BrushAssetSources.h"
#include "assets/BrushLibrary.h"
#include "assets/BrushPackFormat.h"
#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushCatalogueGuard.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The store is a member, while the catalogue and brushAssetSources() outlive the test, so TearDown
// has to undo what a test registered there.
class BrushPackExportTest : public ::testing::Test {
protected:
    // exportBrushPack takes no store as an argument, so the fixture's own is set here as the
    // source of user stamps.
    void SetUp() override { brushAssetSources().userStamps = &store; }
    void TearDown() override {
        // The store goes away with the fixture, and the shared pointer must not outlast it.
        brushAssetSources().userStamps = nullptr;
        // Takes the stamps out of the catalogue, so that their indexes do not carry over into
        // other tests.
        for (const UserStamp& stamp : store.stamps)
            removeUserStamp(stamp.brushIndex);
        QDir(userStampLibraryPath()).removeRecursively();
    }

    // Exports and reads the pack back; false when the export failed.
    bool exportAndRead(const BrushLibraryEntry& entry, QString* error = nullptr) {
        const QString path = dir.filePath("out.vxbrush");
        // Each export uses the same path. An earlier pack left there would make a failed export
        // look as if it had written something.
        QFile::remove(path);
        if (!exportBrushPack(entry, path, error)) {
            EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written on failure";
            return false;
        }
        // Replaces the members filled by an earlier call. After a failed export they still hold
        // the previous pack.
        EXPECT_TRUE(readPackFile(path, manifest, data, assets, nullptr));
        return true;
    }

    QStringList assetNames() const { return assets.keys(); }

    QTemporaryDir dir;
    UserStampStore store;
    QJsonObject manifest;
    QJsonObject data;
    PackAssetMap assets;
};

QPixmap tip(const QColor& colour) {
    QPixmap pixmap(24, 24);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

TEST_F(BrushPackExportTest, BuiltinBrushTravelsByReferenceWithEveryEffectiveValue) {
    StrokeBrushSettings settings(102);
    // Sets one override of eighteen, so the others in the written settings must come from the
    // brush's defaults.
    settings.setOverride(BrushSetting::CountPerStep, 4);
    ASSERT_TRUE(exportAndRead({"id-1", "Bristly", settings}));
    EXPECT_EQ(manifest.value("format").toString(), QStringLiteral("vx-brush-pack"));
    EXPECT_EQ(manifest.value("version").toInt(), 1);
    EXPECT_EQ(manifest.value("packKind").toString(), QStringLiteral("preset"));
    EXPECT_EQ(manifest.value("createdBy").toString(), QStringLiteral("Vexlora"));
    EXPECT_EQ(data.value("name").toString(), QStringLiteral("Bristly"));
    const QJsonObject written = data.value("settings").toObject();
    EXPECT_EQ(written.size(), 19) << "the texture and all eighteen settings";
    EXPECT_EQ(written.value("countPerStep").toInt(), 4);
    EXPECT_DOUBLE_EQ(written.value("angleOffset").toDouble(), 90.0) << "the brush's own default";
    // The texture is named by a kind and a stable id instead of the number 102.
    const QJsonObject texture = written.value("texture").toObject();
    EXPECT_EQ(texture.value("kind").toString(), QStringLiteral("builtin-stamp"));
    EXPECT_EQ(texture.value("id").toString(), QStringLiteral("stamp/bristle"));
    EXPECT_TRUE(assets.isEmpty());
}

TEST_F(BrushPackExportTest, RefusesWhatItCannotWrite) {
    QString error;
    // An empty id and a negative brush index make the preset itself invalid.
    EXPECT_FALSE(exportAndRead({"", "No id", StrokeBrushSettings(100)}, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid brush preset."));
    EXPECT_FALSE(exportAndRead({"x", "Negative", StrokeBrushSettings(-1)}, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid brush preset."));
    // The preset is well formed here, but no stamp is registered at 4321, so there are no images
    // to put in and the message is another one.
    EXPECT_FALSE(exportAndRead({"x", "Unknown stamp", StrokeBrushSettings(4321)}, &error));
    EXPECT_EQ(error, QStringLiteral("Could not find the custom stamp or texture images to "
                                    "include in this brush pack."));
}

TEST_F(BrushPackExportTest, UserStampCarriesItsFilesEvenWhenTheyAreGone) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString file = dir.filePath("blot.png");
    ASSERT_TRUE(image.save(file));
    // The same picture given twice makes two variants, which become 0.png and 1.png in the pack.
    const UserStampImportResult stamp = store.importStampImages({file, file}, "Blot");
    ASSERT_TRUE(stamp.error.isEmpty());
    const QString folder = "assets/stamps/" + stamp.id + "/";

    ASSERT_TRUE(exportAndRead({"id", "Blot preset", StrokeBrushSettings(stamp.brushIndex)}));
    EXPECT_EQ(assetNames(),
              (QStringList{folder + "0.png", folder + "1.png", folder + "meta.json"}));
    // Holds the stamp's name "Blot", not the name "Blot preset" of the preset that uses it.
    EXPECT_EQ(QJsonDocument::fromJson(assets.value(folder + "meta.json")).object(),
              (QJsonObject{{"displayName", "Blot"}}));
    const QJsonObject texture = data.value("settings").toObject().value("texture").toObject();
    EXPECT_EQ(texture.value("kind").toString(), QStringLiteral("user-stamp"));
    EXPECT_EQ(texture.value("id").toString(), stamp.id);

    // Removes the files while the stamp stays registered, so the second export cannot copy them
    // from disk.
    QDir(UserStampStore::stampFolderPath(stamp.id)).removeRecursively();
    ASSERT_TRUE(exportAndRead({"id", "Blot preset", StrokeBrushSettings(stamp.brushIndex)}));
    EXPECT_EQ(assetNames(), (QStringList{folder + "0.png", folder + "1.png", folder + "meta.json"}))
        << "encoded from the catalogue's images";
}

TEST_F(BrushPackExportTest, PackAssetsComeFromTheCatalogue) {
    const BrushCatalogueGuard catalogue;
    // The last argument is the asset's key. In the pack its slashes become underscores, so
    // "Brushes/nature/p/peb" is the single folder Brushes_nature_p_peb.
    const int stamp =
        registerBundledStampBrush({tip(Qt::white)}, "Pebble", "nature", "Brushes/nature/p/peb");
    const int texture = registerBundledBrushTexture(tip(Qt::gray), "Canvas", "tile", 24, 24, true,
                                                    "Brushes/tile/p/canvas");
    ASSERT_TRUE(exportAndRead({"id", "Pebbles", StrokeBrushSettings(stamp)}));
    EXPECT_EQ(assetNames(), (QStringList{"assets/stamps/Brushes_nature_p_peb/0.png",
                                         "assets/stamps/Brushes_nature_p_peb/meta.json"}));
    ASSERT_TRUE(exportAndRead({"id", "Canvas", StrokeBrushSettings(texture)}));
    // The list is compared in full, so it also shows that the pack carries the assets of its own
    // brush and none of the stamp exported before.
    EXPECT_EQ(assetNames(), (QStringList{"assets/textures/Brushes_tile_p_canvas/tile.json",
                                         "assets/textures/Brushes_tile_p_canvas/tile.png"}));
    const QJsonObject meta =
        QJsonDocument::fromJson(assets.value("assets/textures/Brushes_tile_p_canvas/tile.json"))
            .object();
    EXPECT_EQ(meta.value("displayName").toString(), QStringLiteral("Canvas"));
    // Checks just that the flag is present as true or false, whichever it is.
    EXPECT_TRUE(meta.value("preserveColor").isBool());
}

TEST(BrushPackFormat, ManifestCheck) {
    // Turns the check into one text: empty when the manifest is accepted, otherwise the reason, so
    // that each case is a single comparison.
    const auto check = [](const QJsonObject& manifest) {
        QString error;
        return checkBrushPackManifest(manifest, &error) ? QString() : error;
    };
    // JSON has one number type, so 1.0 is version 1. The text "1", a 2 and a missing version are
    // all refused with the same message.
    EXPECT_EQ(check({{"format", "vx-brush-pack"}, {"version", 1.0}}), QString());
    EXPECT_EQ(check({{"format", "vx-brush-pack"}, {"version", "1"}}),
              QStringLiteral("Unsupported stroke brush pack version."));
    EXPECT_EQ(check({{"format", "vx-brush-pack"}, {"version", 2}}),
              QStringLiteral("Unsupported stroke brush pack version."));
    EXPECT_EQ(check({{"format", "vx-brush-pack"}}),
              QStringLiteral("Unsupported stroke brush pack version."));
    // The version is valid, so the refusal can come from the format alone: it is compared by exact
    // case.
    EXPECT_EQ(check({{"format", "VX-brush-pack"}, {"version", 1}}),
              QStringLiteral("Not a stroke brush pack file."));
    // What brushPackManifest builds must pass the check, which also accepts a null pointer when no
    // reason is wanted.
    EXPECT_TRUE(checkBrushPackManifest(brushPackManifest("preset"), nullptr));
}

TEST(BrushPackFormat, ExplicitSettingsSetEveryOverrideToItsEffectiveValue) {
    StrokeBrushSettings settings(100);
    settings.setOverride(BrushSetting::Spacing, 1.5);
    // Each setting becomes an override, but the values in force stay as they were: spacing 1.5
    // from the preset, the rest from the defaults of brush 100. A pack written this way does not
    // depend on the defaults in force where it is read.
    const StrokeBrushSettings made = explicitStrokeBrushSettings(settings);
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        EXPECT_TRUE(made.isSet(info.setting)) << info.jsonKey;
        EXPECT_DOUBLE_EQ(effectiveValue(made, info.setting), effectiveValue(settings, info.setting));
    }
}
