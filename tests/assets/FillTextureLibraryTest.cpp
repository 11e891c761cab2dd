/*
 * Checks a list of fill texture presets as it is created, searched, trimmed, saved to a JSON file
 * and loaded back. Presets come in through createPreset, which settles the name and normalises the
 * settings, or through loading, which takes stored values as they are. The fixture's tests work on
 * the one library file in the settings folder, so it is cleared after each test. The last test
 * needs no library: it turns settings into the form used in packs and back, where a texture is
 * named by a reference and not by a number.
 */
#include "assets/FillTextureLibrary.h"
#include "assets/UserStampStore.h"
#include "brushes/BrushCatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class FillTextureLibraryTest : public ::testing::Test {
protected:
    // Runs after each test, also when an assertion ended it early. Files left behind would break
    // the test that first loads with no file present and later counts exactly one file set aside.
    void TearDown() override {
        QFile::remove(fillTextureLibraryFilePath());
        for (const QString& name :
             QDir(settingsFolderPath())
                 .entryList({QStringLiteral("fill-texture-library.corrupt-*")}))
            QFile::remove(settingsFolderPath() + QLatin1Char('/') + name);
    }

    // The settings folder may not exist yet, so it is made first. A failed ASSERT leaves just this
    // helper and not the calling test. The file is closed on return, so the bytes are on disk
    // before the library reads them.
    static void writeLibraryFile(const QByteArray& bytes) {
        QDir().mkpath(settingsFolderPath());
        QFile file(fillTextureLibraryFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Reads the raw JSON without the library's own loader, so a test can see which keys were
    // written. A file that cannot be parsed gives an empty object.
    static QJsonObject savedFile() {
        QFile file(fillTextureLibraryFilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static FillTextureSettings texture(int id) {
        FillTextureSettings settings;
        settings.textureId = id;
        return settings;
    }

    FillTextureLibrary library;
};

TEST_F(FillTextureLibraryTest, NewPresetsGetUniqueNames) {
    const QString first = library.createPreset(texture(3), QString());
    // A name of spaces counts as no name, so this preset also falls back to the texture's name.
    // That is taken by the first, hence the " 2".
    const QString second = library.createPreset(texture(3), QStringLiteral("  "));
    ASSERT_EQ(library.presets.size(), 2);
    EXPECT_EQ(library.findPreset(first)->name, brushTextureName(3));
    EXPECT_EQ(library.findPreset(second)->name, brushTextureName(3) + QStringLiteral(" 2"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), 36) << "a UUID without braces";

    // Texture 0 gives the general name instead of a texture's own. A negative id, in the next
    // check, is refused: the returned id is empty and the list stays at three.
    EXPECT_EQ(library.findPreset(library.createPreset(texture(0), QString()))->name,
              QStringLiteral("Fill texture"));
    EXPECT_TRUE(library.createPreset(texture(-1), QStringLiteral("None")).isEmpty());
    EXPECT_EQ(library.presets.size(), 3);

    // Once " 2" … " 999" are taken, six hex digits of a fresh UUID follow.
    library.presets.clear();
    library.createPreset(texture(1), QStringLiteral("Paper"));
    // Added straight to the list, in lower case. They still block "Paper 2" to "Paper 999", so
    // names are compared without regard to case. The spaces around the requested name are trimmed,
    // and the hex digits follow without a space.
    for (int n = 2; n <= 999; ++n)
        library.presets.append({QString::number(n), QStringLiteral("paper %1").arg(n), texture(1)});
    const QString name =
        library.findPreset(library.createPreset(texture(1), QStringLiteral(" Paper ")))->name;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Paper[0-9a-f]{6}$")).match(name).hasMatch())
        << name.toStdString();
}

TEST_F(FillTextureLibraryTest, FindsPresetsBySettingsWithZeroScalesAsOne) {
    FillTextureSettings settings = texture(2);
    settings.scaleX = 0.0;
    settings.rotation = 30.0;
    const QString id = library.createPreset(settings, QStringLiteral("Canvas"));
    EXPECT_EQ(library.findPreset(id)->settings.scaleX, 1.0) << "stored normalised";
    // The search is made with the raw settings, whose scaleX is still 0, while the preset holds 1.
    // It succeeds because the search normalises its argument too.
    EXPECT_EQ(library.findPresetBySettings(settings), id);
    // A turn of 30.0001 degrees is no longer the same setting, so whatever tolerance the
    // comparison has must be finer than that.
    settings.rotation += 0.0001;
    EXPECT_TRUE(library.findPresetBySettings(settings).isEmpty());

    library.createPreset(texture(2), QStringLiteral("Other"));
    library.createPreset(texture(5), QStringLiteral("Kept"));
    // The result is the number removed, here "Canvas" and "Other". "Kept" uses texture 5 and
    // stays.
    EXPECT_EQ(library.removePresetsUsingTexture(2), 2);
    EXPECT_FALSE(library.containsPreset(id));
    ASSERT_EQ(library.presets.size(), 1);
    EXPECT_TRUE(library.deletePreset(library.presets.front().id));
    EXPECT_FALSE(library.deletePreset(QStringLiteral("missing")));
}

TEST_F(FillTextureLibraryTest, SavedLibraryLoadsBackWithOmittedKeysAsDefaults) {
    FillTextureSettings tinted = texture(4);
    tinted.tintWithFillColor = true;
    tinted.brightness = 1.5;
    tinted.contrast = 1.0000001; // within the tolerance: not written
    tinted.scale = 64.0;
    library.createPreset(tinted, QStringLiteral("Tinted"));
    library.createPreset(texture(6), QStringLiteral("Plain"));
    ASSERT_TRUE(library.saveFillTextureLibrary());

    // A value equal to its default is left out of the file, so a missing key must always read back
    // as that default. Changing a default would alter presets that are already saved.
    const QJsonArray entries = savedFile().value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject first = entries[0].toObject().value(QStringLiteral("settings")).toObject();
    const QJsonObject second = entries[1].toObject().value(QStringLiteral("settings")).toObject();
    EXPECT_TRUE(first.value(QStringLiteral("tintWithFillColor")).toBool());
    EXPECT_TRUE(first.contains(QStringLiteral("brightness")));
    EXPECT_FALSE(first.contains(QStringLiteral("contrast")));
    EXPECT_FALSE(second.contains(QStringLiteral("tintWithFillColor")));
    EXPECT_FALSE(second.contains(QStringLiteral("brightness")));
    EXPECT_EQ(second.value(QStringLiteral("index")).toInt(), 6);

    FillTextureLibrary reloaded;
    ASSERT_TRUE(reloaded.loadFillTextureLibrary());
    ASSERT_EQ(reloaded.presets.size(), 2);
    EXPECT_EQ(reloaded.presets[0].id, library.presets[0].id);
    EXPECT_EQ(reloaded.presets[0].name, QStringLiteral("Tinted"));
    // The tiny difference in contrast was not written, so the preset returns with exactly 1.0. The
    // expected value is adjusted before comparing.
    tinted.contrast = 1.0;
    EXPECT_EQ(reloaded.presets[0].settings, tinted);
    EXPECT_EQ(reloaded.presets[1].settings, texture(6));
}

TEST_F(FillTextureLibraryTest, LoadingKeepsOnlyEntriesWithIdAndTexture) {
    // Two of the six entries survive, "a" and "d". The others lack an index, have a negative one,
    // lack an id or are no object, and they are skipped without failing the load.
    writeLibraryFile(R"({"version": 7, "entries": [
        {"id": "a", "name": "Kept", "settings": {"index": 3, "scale": "big", "rotation": 45}},
        {"id": "b", "name": "No index", "settings": {"scale": 10}},
        {"id": "c", "name": "Negative", "settings": {"index": -2}},
        {"name": "No id", "settings": {"index": 3}},
        {"id": "d", "settings": {"index": 1, "scaleX": 0}},
        "not an object"]})");
    ASSERT_TRUE(library.loadFillTextureLibrary());
    ASSERT_EQ(library.presets.size(), 2);
    EXPECT_EQ(library.presets[0].id, QStringLiteral("a"));
    EXPECT_EQ(library.presets[0].settings.scale, 128.0) << "a key of another type reads as missing";
    EXPECT_EQ(library.presets[0].settings.rotation, 45.0);
    EXPECT_EQ(library.presets[1].name, brushTextureName(1)) << "a missing name is the texture's";
    // Unlike createPreset, loading does not turn a zero scale into 1, so code that uses loaded
    // presets can meet a zero.
    EXPECT_EQ(library.presets[1].settings.scaleX, 0.0) << "taken as stored";
}

TEST_F(FillTextureLibraryTest, UnreadableFileLoadsEmptyAndIsKeptAside) {
    EXPECT_TRUE(library.loadFillTextureLibrary()) << "no file yet";
    EXPECT_TRUE(library.presets.isEmpty());

    writeLibraryFile("{ not json");
    // Puts a preset in memory first, to show that a failed load empties the list and does not keep
    // what was there.
    library.createPreset(texture(1), QStringLiteral("Stale"));
    EXPECT_FALSE(library.loadFillTextureLibrary());
    EXPECT_TRUE(library.presets.isEmpty());
    // The broken file is renamed and not deleted: its old path is free for the next save, and
    // exactly one copy lies beside it.
    EXPECT_FALSE(QFile::exists(fillTextureLibraryFilePath()));
    EXPECT_EQ(QDir(settingsFolderPath())
                  .entryList({QStringLiteral("fill-texture-library.corrupt-*")})
                  .size(),
              1);
}

TEST(FillTextureSettingsJson, PackFormNamesTheTextureByReference) {
    FillTextureSettings settings;
    settings.textureId = 2;
    settings.scaleY = 0.0;
    settings.strength = 0.5;
    const QJsonObject json = packFillTextureSettingsJson(settings);
    EXPECT_FALSE(json.contains(QStringLiteral("index")));
    // Writing the pack form normalises the zero scale, so the value read back is 1. The expected
    // settings are changed to match before the comparison.
    EXPECT_EQ(json.value(QStringLiteral("scaleY")).toDouble(), 1.0);

    FillTextureSettings read;
    ASSERT_TRUE(readPackFillTextureSettings(json, read, nullptr));
    settings.scaleY = 1.0;
    EXPECT_EQ(read, settings);

    QString error;
    // The object holds nothing but a well-formed reference to an unknown id, so the refusal can
    // only come from looking that id up. Here an error string is passed in and must be filled; the
    // successful read above passes nullptr instead.
    EXPECT_FALSE(readPackFillTextureSettings(
        QJsonObject{{QStringLiteral("texture"),
                     QJsonObject{{QStringLiteral("kind"), QStringLiteral("user-tile")},
                                 {QStringLiteral("id"), QStringLiteral("nowhere")}}}},
        read, &error));
    EXPECT_EQ(error, QStringLiteral("Unknown brush texture reference."));
}

} // namespace
