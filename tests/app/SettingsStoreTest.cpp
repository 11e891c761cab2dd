/*
 * Checks how MainWindow fills, reads, updates and migrates the user's INI settings. A test
 * prepares the file through its own QSettings, constructs a window, which loads the settings and
 * writes missing defaults, then looks at the result through the window's getters or a second
 * QSettings. Stored values must therefore be in place before the window is constructed. All tests
 * share one file, so each starts by clearing it.
 */
#include "app/MainWindow.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// QSettings can't be copied; returning it as a temporary works because C++17 constructs it
// directly in the caller. Every call opens a new object on the same file.
QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

// Empties the shared file before each test, so no key from an earlier test can pass for a default
// or a saved value.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                           QStringLiteral("Vexlora"));
        settings.clear();
        settings.sync();
    }
};

// The window lives in its own block, so it is destroyed, and whatever it writes on the way out is
// included, before the file is read.
TEST_F(SettingsStore, FreshFileGetsEveryDefault) {
    { MainWindow window; }

    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                QStringLiteral("Vexlora"));
    // This is the complete list of keys a first run writes. A new default needs an entry here, or
    // the size check below fails.
    const std::vector<std::pair<const char*, QVariant>> expected = {
        {"viewer/highquality", true},
        {"viewer/nextonion", false},
        {"viewer/prevonion", true},
        {"viewer/prevonions", 3},
        {"viewer/nextonions", 3},
        {"viewer/ruleofthirds", false},
        {"viewer/drawmiddledots", true},
        {"viewer/showdots", true},
        {"viewer/dotdisplaymode", 0},
        {"settings/rememberlastframerate", false},
        {"settings/lastfps", 12},
        {"draw/precision", 40.0},
        {"draw/stabilization", 20},
        {"draw/eraserstabilization", 20},
        {"draw/erasermode", 5},
        // Written by the Director's first settings load: the file is migrated.
        {"draw/erasermodeschema", 1},
        {"timeline/advancedmode", true},
        {"workspace/mode", 0},
        {"scene/defaultcanvasgradient",
         QStringLiteral("<BackgroundGradient type=\"0\" angle=\"90.000\" direction=\"0\">"
                        "<Stop position=\"0.000\" color=\"#fff2f2f0\"/></BackgroundGradient>")},
        {"scene/defaultcanvascolor", QStringLiteral("#f2f2f0")},
        {"scene/defaultinterpolation", 1},
        // The frame picker and the morphs panel float on a first run.
        {"caddy/docked", false},
        {"morphs/docked", false},
        // The palette store names the palette in force.
        {"palettes/activePaletteId", QStringLiteral("builtin:essentials")},
    };
    // Equal counts, together with the lookup of each expected key below, rule out extra keys as
    // well as missing ones.
    EXPECT_EQ(s.allKeys().size(), qsizetype(expected.size()));
    // A folder the user never chose is not written: the desktop may be missing.
    for (const char* key :
         {"director/lastsavefolder", "director/lastexportfolder", "director/lastbrowsefolder"})
        EXPECT_FALSE(s.contains(QLatin1String(key))) << key;
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(s.contains(key)) << key;
        // INI stores text; compare through the expected value's type.
        QVariant stored = s.value(key);
        // The conversion happens in place: the text "3" becomes the int 3 before it is compared
        // with the expected 3. ASSERT ends the test at the first key that can't be converted.
        ASSERT_TRUE(stored.convert(value.metaType())) << key;
        EXPECT_EQ(stored, value) << key;
    }
}

TEST_F(SettingsStore, ChangedValuesSurviveTheNextStart) {
    {
        MainWindow window;
        // Each new value differs from what a fresh file holds: 0 against 3 previous onions, false
        // against true, 12.5 against 40.0, and a folder that has no default. A second start that
        // rewrote defaults over stored values would show up, even for 0 and false.
        window.updateSettingInt(QStringLiteral("viewer/prevonions"), 0);
        window.updateSettingBool(QStringLiteral("viewer/highquality"), false);
        window.updateSettingString(QStringLiteral("director/lastsavefolder"),
                                   QStringLiteral("/projects"));
        window.updateSettingDouble(QStringLiteral("draw/precision"), 12.5);
    }
    MainWindow again;
    EXPECT_EQ(again.getSettingInt(QStringLiteral("viewer/prevonions")), 0);
    EXPECT_FALSE(again.getSettingBool(QStringLiteral("viewer/highquality")));
    EXPECT_EQ(again.getSettingString(QStringLiteral("director/lastsavefolder")),
              QStringLiteral("/projects"));
    EXPECT_DOUBLE_EQ(again.getSettingDouble(QStringLiteral("draw/precision")), 12.5);
}

TEST_F(SettingsStore, AStoredPaletteThatIsGoneGivesWayToTheEssentials) {
    // The temporary QSettings is destroyed at the end of this statement, which writes the value
    // out before the window loads it.
    userSettings().setValue(QStringLiteral("palettes/activePaletteId"),
                            QStringLiteral("user:deleted-long-ago"));
    MainWindow window;
    EXPECT_EQ(window.getSettingString(QStringLiteral("palettes/activePaletteId")),
              QStringLiteral("builtin:essentials"));
}

TEST_F(SettingsStore, TypedSettersReachTheFileAtOnce) {
    MainWindow window;
    // No syncSettings() follows, because this setter has to make the value visible by itself. The
    // untyped setSettingValue() below is followed by an explicit sync before its value is read.
    window.updateSettingInt(QStringLiteral("caddy/thumbsize"), 96);
    // Another reader of the same file sees the value while the window lives.
    EXPECT_EQ(userSettings().value(QStringLiteral("caddy/thumbsize")).toInt(), 96);

    window.setSettingValue(QStringLiteral("tools/draw/size"), 7);
    window.syncSettings();
    EXPECT_EQ(userSettings().value(QStringLiteral("tools/draw/size")).toInt(), 7);
}

TEST_F(SettingsStore, GettersGiveEmptyValuesForMissingOrMalformedKeys) {
    MainWindow window;
    // "abc" is no number, so the numeric getters return zero, the same as for a missing key. Only
    // hasSetting() tells a stored zero from an absent one.
    window.updateSettingString(QStringLiteral("test/text"), QStringLiteral("abc"));
    EXPECT_EQ(window.getSettingInt(QStringLiteral("test/text")), 0);
    EXPECT_EQ(window.getSettingDouble(QStringLiteral("test/text")), 0.0);
    EXPECT_FALSE(window.hasSetting(QStringLiteral("test/missing")));
    EXPECT_FALSE(window.getSettingBool(QStringLiteral("test/missing")));
    EXPECT_EQ(window.getSettingInt(QStringLiteral("test/missing")), 0);
    EXPECT_TRUE(window.getSettingString(QStringLiteral("test/missing")).isEmpty());
}

// One old setting and the eraser mode it must turn into. The value is a QVariant since the old
// keys held bools as well as numbers.
struct EraserMigrationCase {
    const char* oldKey;
    QVariant oldValue;
    int expectedMode;
};

class EraserModeMigration : public ::testing::TestWithParam<EraserMigrationCase> {
protected:
    void SetUp() override {
        QSettings settings = userSettings();
        settings.clear();
        settings.sync();
    }
};

TEST_P(EraserModeMigration, DerivesModeFromOldKeysAndKeepsThem) {
    const EraserMigrationCase& c = GetParam();
    {
        // The block closes this QSettings, and so writes the old key, before the window starts and
        // migrates it.
        QSettings settings = userSettings();
        settings.setValue(QString::fromLatin1(c.oldKey), c.oldValue);
    }
    MainWindow window;
    EXPECT_EQ(window.getSettingInt(QStringLiteral("draw/erasermode")), c.expectedMode);
    // Migration only adds the new key; the old one stays in the file.
    EXPECT_TRUE(window.hasSetting(QString::fromLatin1(c.oldKey)));
}

// A true whole-segments flag gives mode 1, a false one gives 5, the same as a fresh file. For the
// old precision, 0.5 and 1.0 give 1 while 3 gives 5, so 1.0 still belongs to the lower side.
INSTANTIATE_TEST_SUITE_P(Settings, EraserModeMigration,
                         ::testing::Values(EraserMigrationCase{"draw/erasewholesegments", true, 1},
                                           EraserMigrationCase{"draw/erasewholesegments", false, 5},
                                           EraserMigrationCase{"draw/eraserprecision", 0.5, 1},
                                           EraserMigrationCase{"draw/eraserprecision", 1.0, 1},
                                           EraserMigrationCase{"draw/eraserprecision", 3, 5}));

// A plain TEST has no fixture, so it clears the file itself. The old flag alone would give mode 1;
// reading back 3 shows that a stored mode wins over the old keys.
TEST(EraserModeMigrationExisting, KeepsAnExistingMode) {
    {
        QSettings settings = userSettings();
        settings.clear();
        settings.setValue(QStringLiteral("draw/erasewholesegments"), true);
        settings.setValue(QStringLiteral("draw/erasermode"), 3);
    }
    MainWindow window;
    EXPECT_EQ(window.getSettingInt(QStringLiteral("draw/erasermode")), 3);
}

} // namespace
