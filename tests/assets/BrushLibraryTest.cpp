/*
 * Exercises the library of brush presets: how names are made unique, how entries are edited and
 * matched, how settings go to JSON and back, and how the library file is loaded and saved. Presets
 * are stored without overrides that equal the brush's default, and names, matching and the saved
 * file all build on that. The store tests work on the one path given by brushLibraryPath(), so
 * their fixture clears it before and after each test.
 */
#include "brushes/BrushTestSupport.h"

#include "FuzzCorpus.h"
#include "assets/BrushLibrary.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushCatalogueGuard.h"
#include "brushes/BrushDefaults.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "brushes/StrokeBrushSettingsJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using B = BrushSetting;

// Sets the override even when the value equals the brush's default, which lets the tests check
// where such an override is dropped.
StrokeBrushSettings withOverride(int index, B setting, double value) {
    StrokeBrushSettings settings(index);
    settings.setOverride(setting, value);
    return settings;
}

// Keeps the order of the library, so comparing the result checks positions as well as names.
QStringList names(const BrushLibrary& library) {
    QStringList result;
    for (const BrushLibraryEntry& entry : library.entries())
        result.append(entry.name);
    return result;
}

QString folder() {
    return QFileInfo(brushLibraryPath()).absolutePath();
}

// Backup names have a part that varies, so they are found by pattern. A folder that does not exist
// gives an empty list.
QStringList backups() {
    return QDir(folder()).entryList({"brush-library.corrupt-*.json"}, QDir::Files);
}

// Opening a file for writing does not create its folder, hence the mkpath. The file is closed when
// the function returns, so a load that follows sees all the bytes. A failed ASSERT leaves this
// helper but not the test that called it.
void writeLibraryFile(const QByteArray& bytes) {
    QDir().mkpath(folder());
    QFile file(brushLibraryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that does
// not open or holds no JSON object gives an empty object, and the caller's comparison then fails.
QJsonObject savedRoot() {
    QFile file(brushLibraryPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Cleans up beforehand as well, in case an earlier run was cut off and left a file, a folder or
// backups behind.
class BrushLibraryStore : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    static void clean() {
        const QString path = brushLibraryPath();
        // The test of a failed save leaves a folder at this path, and QFile::remove cannot delete
        // a folder.
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        QFile::remove(path);
        for (const QString& name : backups())
            QFile::remove(folder() + "/" + name);
    }
};

} // namespace

TEST(BrushLibraryNames, DefaultNamesFollowTheBrush) {
    BrushLibrary library;
    // A blank name counts as none, so the name comes from the brush. The spacing equals the
    // brush's default and is dropped, which is why "(custom)" is not added.
    library.addPreset(withOverride(50, B::Spacing, defaultSpacing(50)), "  ");
    // A spacing of 2.0 differs from the default, so the override stays and the name gets
    // "(custom)".
    library.addPreset(withOverride(50, B::Spacing, 2.0), {});
    library.addPreset(StrokeBrushSettings(0), {});
    EXPECT_EQ(names(library), QStringList({"Light Taper", "Light Taper (custom)", "Ink"}));
    EXPECT_FALSE(library.entries().front().settings.hasOverrides());
    // A negative brush index is refused: the returned id is empty and the library does not grow.
    EXPECT_TRUE(library.addPreset(StrokeBrushSettings(-1), "x").isEmpty());
    EXPECT_EQ(library.entries().size(), 3);

    const QString id = library.entries().front().id;
    // 36 characters are 32 hex digits and four hyphens, a UUID written without braces.
    EXPECT_EQ(id.size(), 36);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f-]{36}$").match(id).hasMatch());
}

TEST(BrushLibraryNames, UniqueWithoutRegardToLetterCase) {
    BrushLibrary library;
    library.addPreset(StrokeBrushSettings(3), "Ink");
    library.addPreset(StrokeBrushSettings(3), "Ink");
    // Trimmed to "Ink" first. "Ink" and "Ink 2" are taken by then, so it becomes "Ink 3".
    library.addPreset(StrokeBrushSettings(3), " Ink ");
    EXPECT_EQ(names(library), QStringList({"Ink", "Ink 2", "Ink 3"}));

    BrushLibrary other;
    other.addPreset(StrokeBrushSettings(3), "Ink");
    // The clash is found without regard to case, yet the new entry keeps the spelling it was
    // given: "ink 2".
    other.addPreset(StrokeBrushSettings(3), "ink");
    EXPECT_EQ(names(other), QStringList({"Ink", "ink 2"}));

    const QString id = other.entries().front().id;
    // An entry does not clash with itself, so changing just the case of its own name adds no
    // number.
    EXPECT_TRUE(other.renamePreset(id, "INK"));
    EXPECT_FALSE(other.renamePreset(id, "   "));
    EXPECT_FALSE(other.renamePreset("no such id", "X"));
    EXPECT_EQ(names(other), QStringList({"INK", "ink 2"}));
    // "Ink 2" clashes with the other entry's "ink 2". The number goes after the whole wanted name,
    // giving "Ink 2 2" and not "Ink 3".
    EXPECT_TRUE(other.renamePreset(id, "Ink 2"));
    EXPECT_EQ(other.entries().front().name, QString("Ink 2 2"));
}

TEST(BrushLibraryNames, AllNumberedNamesTaken) {
    BrushLibrary library;
    // The first one is plain "Preset" and the second "Preset 2", so 999 presets end at "Preset
    // 999".
    for (int i = 0; i < 999; ++i)
        library.addPreset(StrokeBrushSettings(3), "Preset");
    EXPECT_EQ(library.entries().back().name, QString("Preset 999"));
    library.addPreset(StrokeBrushSettings(3), "Preset");
    // The thousandth preset gets no further number but six hex digits, set right after the name
    // without a space.
    const QRegularExpression uuidTail("^Preset[0-9a-f]{6}$");
    EXPECT_TRUE(uuidTail.match(library.entries().at(999).name).hasMatch());
}

TEST(BrushLibraryEdits, DuplicateMoveRemoveUpdate) {
    BrushLibrary library;
    const QString soft = library.addPreset(withOverride(104, B::Spacing, 2.0), "Soft");
    const QString other = library.addPreset(StrokeBrushSettings(3), "Other");
    const QString copy = library.duplicatePreset(soft);
    // A second copy of the same preset makes "Copy of Soft" clash, which gives "Copy of Soft 2".
    // Copies go to the end of the library, not next to their source.
    library.duplicatePreset(soft);
    EXPECT_TRUE(library.duplicatePreset("nope").isEmpty());
    EXPECT_EQ(names(library), QStringList({"Soft", "Other", "Copy of Soft", "Copy of Soft 2"}));
    EXPECT_NE(copy, soft);
    EXPECT_EQ(library.findById(copy)->settings, library.findById(soft)->settings);

    // Positions are held to the list: -5 means the front and 100 means the last place, which is 3
    // with four entries.
    EXPECT_TRUE(library.movePreset(other, -5));
    EXPECT_EQ(library.entries().front().id, other);
    EXPECT_TRUE(library.movePreset(other, 100));
    EXPECT_EQ(library.entries().back().id, other);
    // The entry is already at 3. A move that changes nothing still counts as done; just an unknown
    // id returns false.
    EXPECT_TRUE(library.movePreset(other, 3));
    EXPECT_FALSE(library.movePreset("nope", 0));

    // Three presets have these settings. After the moves the order is Soft, its two copies, Other,
    // and the first match is returned.
    EXPECT_EQ(library.findMatching(withOverride(104, B::Spacing, 2.0)), soft);
    StrokeBrushSettings noisy = withOverride(104, B::Spacing, 2.0);
    // An override equal to the brush's default must not hinder a match, since stored presets have
    // such overrides removed.
    noisy.setOverride(B::AngleJitter, defaultAngleJitter(104));
    EXPECT_EQ(library.findMatching(noisy), soft);
    EXPECT_TRUE(library.findMatching(withOverride(104, B::Spacing, 2.5)).isEmpty());

    EXPECT_FALSE(library.updatePreset(soft, StrokeBrushSettings(-1)));
    // An update cleans the settings as adding does: the angle jitter that equals the default is
    // gone afterwards.
    EXPECT_TRUE(library.updatePreset(soft, noisy));
    EXPECT_FALSE(library.findById(soft)->settings.hasAngleJitter);
    EXPECT_FALSE(library.updatePreset("nope", noisy));

    // Soft and its two copies use brush 104; the result is the number removed. Other uses brush 3
    // and stays.
    EXPECT_EQ(library.removePresetsOfBrush(104), 3);
    EXPECT_TRUE(library.contains(other));
    EXPECT_TRUE(library.removePreset(other));
    EXPECT_FALSE(library.removePreset(other));
    EXPECT_FALSE(library.findById(other).has_value());
}

TEST(BrushSettingsJson, ReadAndWrite) {
    // The writer puts down each override that is set, even one equal to the default 0.4. Dropping
    // those is the library's work, done before it stores a preset.
    const auto atDefault = withOverride(110, B::Spacing, defaultSpacing(110));
    EXPECT_EQ(writeStrokeBrushSettingsJson(atDefault),
              QJsonObject({{"index", 110}, {"spacing", 0.4}}));
    StrokeBrushSettings both = withOverride(104, B::CountPerStep, 3);
    both.setOverride(B::EndFade, 0.25);
    EXPECT_EQ(writeStrokeBrushSettingsJson(both),
              QJsonObject({{"index", 104}, {"countPerStep", 3}, {"endFade", 0.25}}));

    // Starts from brush 7 to show that a refused read leaves the target untouched. A missing,
    // negative, fractional or textual index is refused, since without a usable brush the other
    // values mean nothing.
    StrokeBrushSettings read(7);
    EXPECT_FALSE(readStrokeBrushSettingsJson(QJsonObject({{"spacing", 1}}), read));
    EXPECT_FALSE(readStrokeBrushSettingsJson(QJsonObject({{"index", -1}}), read));
    EXPECT_FALSE(readStrokeBrushSettingsJson(QJsonObject({{"index", 2.5}}), read));
    EXPECT_FALSE(readStrokeBrushSettingsJson(QJsonObject({{"index", "3"}}), read));
    EXPECT_EQ(read, StrokeBrushSettings(7));

    ASSERT_TRUE(readStrokeBrushSettingsJson(
        QJsonObject({{"index", 101}, {"countPerStep", 2.5}, {"spacing", "wide"}}), read));
    EXPECT_EQ(read.brushIndex, 101);
    // A count that is no whole number reads 0, which the range lifts to 1;
    // a spacing that is no number leaves the brush's own in force rather
    // than a spacing of 0.
    EXPECT_TRUE(read.hasCountPerStep);
    EXPECT_EQ(read.countPerStep, 1);
    EXPECT_FALSE(read.hasSpacing);

    ASSERT_TRUE(readStrokeBrushSettingsJson(
        QJsonObject(
            {{"index", 101}, {"countPerStep", 0.5}, {"orientationMode", 1.5}, {"spacing", 2.5}}),
        read));
    EXPECT_EQ(read.countPerStep, 1);
    EXPECT_EQ(read.orientationMode, 0) << "1.5 is no mode";
    EXPECT_DOUBLE_EQ(read.spacing, 2.5) << "a decimal setting keeps its fraction";

    // 1e12 does not fit a 32-bit int, yet it reads as the upper limit 12 and not as the 1 that a
    // fraction ends up with. The tile scale is held to 512 in the same way.
    ASSERT_TRUE(readStrokeBrushSettingsJson(
        QJsonObject({{"index", 101}, {"countPerStep", 1e12}, {"tileScale", 1e300}}), read));
    EXPECT_EQ(read.countPerStep, 12);
    EXPECT_EQ(read.tileScale, 512.0);
}

TEST_F(BrushLibraryStore, MissingFileIsAnEmptyLibrary) {
    BrushLibrary library;
    // Loading replaces what the library held, so this entry must be gone even though there is no
    // file to read.
    library.addPreset(StrokeBrushSettings(3), "Stale");
    EXPECT_TRUE(library.load());
    EXPECT_TRUE(library.entries().isEmpty());
    EXPECT_TRUE(brushLibraryPath().endsWith("/Vexlora/brush-library.json"));
}

TEST_F(BrushLibraryStore, SaveAndLoadKeepEffectiveValues) {
    const BrushCatalogueGuard catalogue;
    const int stamp = registerBundledStampBrush({solidPixmap(64, 64, Qt::white)}, "P", {}, {});
    // Gives the pack stamp a default spacing of 0.9, against which overrides for this brush are
    // compared from now on.
    setBundledBrushDefaults(withOverride(stamp, B::Spacing, 0.9));
    BrushLibrary library;
    // The general default differs from the pack preset, so it is kept.
    const QString packId = library.addPreset(withOverride(stamp, B::Spacing, 0.4), "Pack");
    StrokeBrushSettings many(102);
    many.setOverride(B::AngleOffset, -45.5);
    many.setOverride(B::OrientationMode, 0);
    many.setOverride(B::HueJitter, 30.0);
    library.addPreset(many, "Many");
    const QString plain = library.addPreset(StrokeBrushSettings(5), "Plain");
    ASSERT_TRUE(library.save());

    BrushLibrary loaded;
    ASSERT_TRUE(loaded.load());
    ASSERT_EQ(loaded.entries().size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const BrushLibraryEntry& saved = library.entries()[i];
        const BrushLibraryEntry& read = loaded.entries()[i];
        EXPECT_EQ(read.id, saved.id);
        EXPECT_EQ(read.name, saved.name);
        EXPECT_EQ(read.settings, saved.settings);
        // Compares the values in force as well as the stored overrides, so a setting that falls
        // back to a default is covered too.
        for (const BrushSettingInfo& info : brushSettingInfos())
            EXPECT_EQ(effectiveValue(read.settings, info.setting),
                      effectiveValue(saved.settings, info.setting));
    }
    EXPECT_EQ(effectiveSpacing(loaded.findById(packId)->settings), 0.4);

    // A rotation of 0 is the default of brush 5, so the update drops it and the file holds nothing
    // but the index.
    ASSERT_TRUE(library.updatePreset(plain, withOverride(5, B::Rotation, 0.0)));
    ASSERT_TRUE(library.save());
    const QJsonObject root = savedRoot();
    EXPECT_EQ(root.value("version").toInt(), 1);
    EXPECT_EQ(root.value("entries").toArray().at(2).toObject().value("settings").toObject(),
              QJsonObject({{"index", 5}}));
}

TEST_F(BrushLibraryStore, BadEntriesAreSkippedOneByOne) {
    // Five of the seven entries are skipped: a bare number, missing settings, two unusable indexes
    // and an empty id. A missing name is no reason to skip: entry "d" is named after its brush,
    // with "(custom)" for its spacing of 2.
    writeLibraryFile(R"({"version": 1, "entries": [
        7,
        {"id": "a", "name": "No settings"},
        {"id": "b", "name": "Negative", "settings": {"index": -1}},
        {"id": "c", "name": "Half", "settings": {"index": 2.5}},
        {"id": "", "name": "No id", "settings": {"index": 3}},
        {"id": "d", "settings": {"index": 50, "spacing": 2}},
        {"id": "e", "name": "Kept", "settings": {"index": 104, "countPerStep": 2.5}}
    ]})");
    BrushLibrary library;
    ASSERT_TRUE(library.load());
    EXPECT_EQ(names(library), QStringList({"Light Taper (custom)", "Kept"}));
    EXPECT_EQ(library.entries()[1].settings.countPerStep, 1)
        << "a fraction is dropped, then held to 1";

    // When "entries" is not an array the load still succeeds, with an empty library.
    writeLibraryFile(R"({"entries": {"id": "x"}})");
    EXPECT_TRUE(library.load());
    EXPECT_TRUE(library.entries().isEmpty());
}

TEST_F(BrushLibraryStore, AMalformedFileIsKeptAsABackup) {
    const QByteArray bad = R"({"version": 1, "entries": [{"id": "a", "name": "Mine", )";
    // Two kinds of malformed content: JSON that breaks off, and valid JSON whose root is an array
    // instead of an object.
    for (const QByteArray& content : {bad, QByteArray("[1, 2]")}) {
        writeLibraryFile(content);
        BrushLibrary library;
        EXPECT_FALSE(library.load());
        EXPECT_FALSE(library.lastError().isEmpty());
        EXPECT_TRUE(library.entries().isEmpty());
        const QStringList kept = backups();
        // An ASSERT, because kept.front() below needs one entry.
        ASSERT_EQ(kept.size(), 1);
        QFile backup(folder() + "/" + kept.front());
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), content);

        // Later saves write a fresh library and leave the backup alone.
        library.addPreset(StrokeBrushSettings(3), "New");
        EXPECT_TRUE(library.save());
        EXPECT_EQ(savedRoot().value("entries").toArray().size(), 1);
        EXPECT_EQ(backups(), kept);
        // Removed by hand because the fixture cleans up just between tests, and the second round
        // again expects a single backup.
        QFile::remove(folder() + "/" + kept.front());
    }
}

TEST_F(BrushLibraryStore, AFailedSaveIsReported) {
    // A folder where the file should be: the atomic replace cannot succeed.
    QDir().mkpath(brushLibraryPath() + "/occupied");
    BrushLibrary library;
    library.addPreset(StrokeBrushSettings(3), "X");
    EXPECT_FALSE(library.save());
    EXPECT_FALSE(library.lastError().isEmpty());
    // The failed save must not have cleared away what stood at the path.
    EXPECT_TRUE(QFileInfo(brushLibraryPath()).isDir());
}

TEST_F(BrushLibraryStore, EveryFuzzInputLoadsOrIsKeptAside) {
    const auto corpus = fuzzCorpus("brush_library");
    // Without this an empty corpus would pass with nothing checked.
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        writeLibraryFile(bytes);
        BrushLibrary library;
        // A refused input has to give a reason. Its backup is deleted so that backups do not pile
        // up over the corpus.
        if (!library.load()) {
            EXPECT_FALSE(library.lastError().isEmpty()) << name.toStdString();
            for (const QString& backup : backups())
                QFile::remove(folder() + "/" + backup);
            continue;
        }
        // Whatever bytes were accepted, each entry that got through must have an id and a brush
        // index that is not negative.
        for (const BrushLibraryEntry& entry : library.entries()) {
            EXPECT_FALSE(entry.id.isEmpty()) << name.toStdString();
            EXPECT_GE(entry.settings.brushIndex, 0) << name.toStdString();
        }
    }
}
