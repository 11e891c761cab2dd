/*
 * Checks both directions between the user's settings file and the Director: how stored values are
 * read, range-checked and replaced on load, and which key a setter writes. A test passes its
 * stored keys to open(), which fills the file and then builds a MainWindow; the load happens
 * during that construction, so the Director's fields can be checked as soon as open() returns. Two
 * tables drive the parameterised suites, one for loading and one for writing, and the single tests
 * at the end cover signals, actions, repaints and timers. The Director is a single instance shared
 * by the tests and the file outlives each of them, so the fixture resets both before and after
 * every test.
 */
#include "DirectorTestSupport.h"

#include "app/MainWindow.h"
#include "core/Commands.h"
#include "panels/TopBar.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Stored = std::vector<std::pair<const char*, QVariant>>;

// QSettings can't be copied, so the object is built directly in the caller. Objects opened on the
// same file within one process share their contents, which is why a test can read through a fresh
// one what another has just written.
QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

// The values the Director starts with, for the settings that a load keeps
// when their key is missing.
void restoreStartValues(Director& d) {
    // Several load cases expect exactly these numbers as the result of a missing or rejected key,
    // for example the previous tint (214, 69, 65) or a star indent of 62. Changing one here means
    // changing those expectations too.
    d.prevOnionColor = QColor(214, 69, 65);
    d.nextOnionColor = QColor(80, 196, 73);
    d.onionSourceMode = 1;
    d.onionColorMode = 0;
    // With the counts linked at the start, a load or a setter that touches one side also moves the
    // other; cases that need separate counts store viewer/onioncountslinked as false.
    d.linkOnionCounts = true;
    d.linkOnionOpacities = true;
    d.prevOnionOpacity = {0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    d.nextOnionOpacity = {0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    d.prevOnionSlotOn.fill(true);
    d.nextOnionSlotOn.fill(true);
    d.toolColorSlots.fill(ToolColorSlot());
    d.polyfillColor = QColor(0, 100, 200);
    d.bucketGapSize = 0.0;
    d.shapePointRounding = 100.0;
    d.starPoints = 5;
    d.starIndent = 62.0;
    d.fps = 12;
}

// A settings file holding the given keys (and the window's first-start
// defaults for the others), read by the Director when the window binds.
class SettingsTest : public DirectorTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first, because it fetches the director pointer that
        // restoreStartValues dereferences.
        DirectorTest::SetUp();
        clearFile();
        restoreStartValues(*director);
    }

    void TearDown() override {
        // The window goes before the file is cleared, so that anything written while it is being
        // destroyed is wiped as well and can't reach the next test.
        window.reset();
        clearFile();
        restoreStartValues(*director);
        DirectorTest::TearDown();
    }

    static void clearFile() {
        QSettings settings = userSettings();
        settings.clear();
        // sync() pushes the clearing out to the file now instead of leaving it to a later event
        // loop pass.
        settings.sync();
    }

    // Writes the given keys and then starts a window on them. The reference stays valid until the
    // fixture's window is replaced or reset in TearDown. On a second call the new window would be
    // built while the old one still exists, since the assignment releases the old one last.
    MainWindow& open(const Stored& stored) {
        {
            // The inner block ends this object's life before the window is constructed, so the
            // values are complete in the file when the load begins.
            QSettings settings = userSettings();
            for (const auto& [key, value] : stored)
                settings.setValue(QString::fromLatin1(key), value);
            settings.sync();
        }
        window = std::make_unique<MainWindow>();
        return *window;
    }

    std::unique_ptr<MainWindow> window;
};

// One row of the load table. The check runs after the window is up and gets both objects, so it
// can compare the Director's field with what the file holds afterwards.
struct LoadCase {
    const char* name;
    Stored stored;
    std::function<void(const Director&, const MainWindow&)> check;
};

class SettingsLoad : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, ReadsWithRangeChecksAndFallbacks) {
    const LoadCase& c = GetParam();
    const MainWindow& loaded = open(c.stored);
    c.check(*director, loaded);
}

const LoadCase loadCases[] = {
    {"PreviousOnionWithoutEnabledKeyTurnsOnionsOn",
     {{"viewer/prevonion", true}, {"viewer/nextonion", false}},
     [](const Director& d, const MainWindow&) {
         // One stored side is enough to turn the switch on, and the switch then shows both sides:
         // viewer/nextonion is false here, yet showNextOnions ends up true.
         EXPECT_TRUE(d.onionEnabled);
         EXPECT_TRUE(d.showPrevOnions);
         EXPECT_TRUE(d.showNextOnions);
     }},
    {"EnabledKeyWinsOverTheSides",
     {{"viewer/prevonion", true}, {"viewer/onionenabled", false}},
     [](const Director& d, const MainWindow&) {
         // An explicit viewer/onionenabled of false hides both sides, even the previous one that
         // is stored as true.
         EXPECT_FALSE(d.onionEnabled);
         EXPECT_FALSE(d.showPrevOnions);
         EXPECT_FALSE(d.showNextOnions);
     }},
    {"LinkedCountsFollowTheClampedPreviousCount",
     {{"viewer/nextonions", 9}, {"viewer/prevonions", 2}},
     [](const Director& d, const MainWindow& w) {
         // The next count takes the previous side's 2, not its own 9 cut down to 5. The file is
         // corrected too, so viewer/nextonions reads 2 afterwards.
         EXPECT_EQ(d.prevOnionCount, 2);
         EXPECT_EQ(d.nextOnionCount, 2);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("viewer/nextonions")), 2);
     }},
    {"UnlinkedCountsAreClamped",
     {{"viewer/nextonions", 9}, {"viewer/prevonions", -4}, {"viewer/onioncountslinked", false}},
     [](const Director& d, const MainWindow& w) {
         // Unlinked, each side is brought into 0 to 5 by itself: -4 becomes 0 and 9 becomes 5.
         // Only the field changes, and the stored 9 stays as it was.
         EXPECT_EQ(d.prevOnionCount, 0);
         EXPECT_EQ(d.nextOnionCount, 5);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("viewer/nextonions")), 9) << "not rewritten";
     }},
    {"DotModeIsClamped",
     {{"viewer/dotdisplaymode", 7}, {"viewer/showdots", false}},
     [](const Director& d, const MainWindow&) {
         // The modes run from 0 to 2, so 7 ends on the highest one.
         EXPECT_EQ(d.dotDisplayMode, 2);
         EXPECT_FALSE(d.showDots);
     }},
    {"TintsParseOnlyValidColours",
     {{"viewer/onionprevtint", "no colour"}, {"viewer/onionnexttint", "#80112233"}},
     [](const Director& d, const MainWindow&) {
         // Text that is no colour leaves the field as it was before the load, which is the value
         // from restoreStartValues.
         EXPECT_EQ(d.prevOnionColor, QColor(214, 69, 65));
         // In the eight-digit form the alpha comes first, while the QColor constructor takes it
         // last: #80112233 is red 0x11, green 0x22, blue 0x33 with alpha 0x80.
         EXPECT_EQ(d.nextOnionColor, QColor(0x11, 0x22, 0x33, 0x80));
     }},
    {"OnionModesSlotsAndOpacities",
     {{"viewer/onionsourcemode", 0},
      {"viewer/onioncolormode", 4},
      {"viewer/onionprevopacity3", 0.9},
      {"viewer/onionnextopacity1", 7.5},
      {"viewer/onionnextslot5", false}},
     [](const Director& d, const MainWindow&) {
         // Colour mode 4 ends as 1 and the opacity 7.5 as 1.0, the tops of their ranges.
         EXPECT_EQ(d.onionSourceMode, 0);
         EXPECT_EQ(d.onionColorMode, 1);
         EXPECT_FLOAT_EQ(d.getOnionOpacity(true, 3), 0.9f);
         EXPECT_FLOAT_EQ(d.getOnionOpacity(false, 1), 1.0f);
         // Linked opacities don't spread values during a load: the next side's first slot became
         // 1.0, but the previous side's keeps 0.5. Slots count from 1, so slot 1 is the first
         // entry of the array.
         EXPECT_FLOAT_EQ(d.getOnionOpacity(true, 1), 0.5f);
         EXPECT_FALSE(d.isOnionSlotEnabled(false, 5));
         EXPECT_TRUE(d.isOnionSlotEnabled(true, 5));
     }},
    {"RememberedFrameRateIsUsed",
     {{"settings/lastfps", 24}, {"settings/rememberlastframerate", true}},
     [](const Director& d, const MainWindow&) {
         EXPECT_EQ(d.fps, 24);
         EXPECT_TRUE(d.rememberFps);
         // The menu action has to be ticked by the load as well, or it would contradict the field
         // until the first click.
         EXPECT_TRUE(
             Commands::instance()->find(QStringLiteral("remember_frame_rate"))->isChecked());
     }},
    {"RememberedFrameRateBelowOneFallsBackTo12",
     {{"settings/lastfps", 0}, {"settings/rememberlastframerate", true}},
     [](const Director& d, const MainWindow&) {
         // Both the scene's rate and the remembered one are replaced, so the 0 can't come back
         // through lastFps.
         EXPECT_EQ(d.fps, 12);
         EXPECT_EQ(d.lastFps, 12);
     }},
    {"FrameRateNotRememberedKeepsTheScenes",
     {{"settings/lastfps", 30}},
     [](const Director& d, const MainWindow&) {
         // The stored 30 is ignored because settings/rememberlastframerate wasn't given; the rate
         // stays at the 12 set before the load.
         EXPECT_EQ(d.fps, 12);
         EXPECT_FALSE(
             Commands::instance()->find(QStringLiteral("remember_frame_rate"))->isChecked());
     }},
    {"OldZeroEraserModeMigratesToFive",
     {{"draw/erasermode", 0}},
     [](const Director& d, const MainWindow& w) {
         // Without a schema key the stored 0 is read as an old value and becomes 5. The load
         // writes back both the 5 and schema 1. The schema is what keeps a later 0 from being
         // converted again, as the next case shows.
         EXPECT_EQ(d.eraserMode, 5);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("draw/erasermodeschema")), 1);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("draw/erasermode")), 5);
     }},
    {"MigratedEraserModeZeroStays",
     {{"draw/erasermode", 0}, {"draw/erasermodeschema", 1}},
     [](const Director& d, const MainWindow&) { EXPECT_EQ(d.eraserMode, 0); }},
    {"MigratedEraserModeOutOfRangeBecomesFive",
     {{"draw/erasermode", 9}, {"draw/erasermodeschema", 1}},
     [](const Director& d, const MainWindow& w) {
         // Once the schema is 1, an out-of-range mode is replaced in memory only, unlike the
         // migration above, which also rewrites the key.
         EXPECT_EQ(d.eraserMode, 5);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("draw/erasermode")), 9) << "not rewritten";
     }},
    {"SnapRadiusFromTheOlderSensitivity",
     {{"draw/snapsensitivity", 2}},
     [](const Director& d, const MainWindow&) { EXPECT_EQ(d.snapRadius, 28); }},
    {"SnapRadiusIsCapped",
     {{"draw/snapradius", 50}, {"draw/snapsensitivity", 0}},
     [](const Director& d, const MainWindow&) { EXPECT_EQ(d.snapRadius, 36); }},
    {"SlotCapsAndFixedValues",
     {{"tools/pencil/precision", 35},
      {"tools/blob/thickness", 500},
      {"tools/blob/filled", false},
      {"tools/draw/strokesmoothing", 50},
      {"tools/pen/autocurvestrength", 150},
      {"tools/segment/stabilization", 300}},
     [](const Director& d, const MainWindow&) {
         // Numbers above the range are cut to its top: precision 35 to 20, blob thickness 500 to
         // 300, and auto curve strength 150 to 100.
         EXPECT_EQ(d.toolColorSlot(PencilSlot).precision, 20.0);
         EXPECT_FALSE(d.toolColorSlot(PencilSlot).pressure);
         EXPECT_EQ(d.toolColorSlot(BlobSlot).thickness, 300.0);
         // The blob slot stays filled and the draw slot's stroke smoothing stays 0, whatever the
         // file says: false and 50 were stored.
         EXPECT_TRUE(d.toolColorSlot(BlobSlot).filled);
         EXPECT_EQ(d.toolColorSlot(DrawSlot).strokeSmoothing, 0.0);
         EXPECT_EQ(d.toolColorSlot(PenSlot).autocurveStrength, 100.0);
         EXPECT_EQ(d.toolColorSlot(SegmentSlot).stabilization, 20);
     }},
    {"BaseValuesFeedTheSlots",
     {{"draw/thickness", -5}, {"draw/precision", 12}, {"draw/stabilization", 500}},
     [](const Director& d, const MainWindow&) {
         // The draw slot takes its values from the plain draw/ keys. A thickness of -5 is refused
         // and gives 10, precision 12 is accepted, and stabilization 500 gives 20.
         EXPECT_EQ(d.toolColorSlot(DrawSlot).thickness, 10.0);
         EXPECT_EQ(d.toolColorSlot(DrawSlot).precision, 12.0);
         EXPECT_EQ(d.toolColorSlot(BlobSlot).precision, 12.0) << "blob falls back to draw";
         EXPECT_EQ(d.toolColorSlot(DrawSlot).stabilization, 20);
         // Unlike the blob slot, the pencil slot doesn't take over the draw precision of 12; it
         // has its own 8.
         EXPECT_EQ(d.toolColorSlot(PencilSlot).precision, 8.0);
     }},
    {"PolyfillSlotFillsFromThePolyfillColour",
     {},
     [](const Director& d, const MainWindow&) {
         // No tools/polyfill key was given, so the fill comes from polyfillColor as
         // restoreStartValues left it.
         EXPECT_EQ(d.toolColorSlot(PolyfillSlot).fill.paint.firstColor(), QColor(0, 100, 200));
         EXPECT_EQ(d.polyfillColor, QColor(0, 100, 200));
     }},
    {"ToolOptionRanges",
     {{"draw/sculptthickness", 2000},
      {"draw/eraserthickness", -1},
      {"draw/sculptstrength", "not a number"},
      {"draw/eraserstabilization", 101},
      {"ik/chainlength", 11},
      {"character/placeholderreach", 40},
      {"draw/bucketgapsize", 25},
      {"tools/shape/starpoints", 2},
      {"tools/shape/starindent", 95},
      {"tools/shape/pointrounding", -1},
      {"draw/sculptmode", 4},
      {"draw/stabilizationtype", 2}},
     [](const Director& d, const MainWindow&) {
         // The sculpt thickness is the one value here that is cut to its limit, 2000 to 1500. The
         // rest fall back to a default: eraser thickness -1 gives 24, not the nearest allowed
         // size, and a chain length of 11 gives 2, not 10.
         EXPECT_EQ(d.sculptThickness, 1500.0);
         EXPECT_EQ(d.widthThickness, 1500.0) << "follows the sculpt thickness";
         EXPECT_EQ(d.eraserThickness, 24.0);
         // Text that can't be read as a number counts as out of range and gives the default 8.
         EXPECT_EQ(d.sculptStrength, 8.0);
         EXPECT_EQ(d.eraserStabilization, 20);
         EXPECT_EQ(d.ikChainLength, 2);
         EXPECT_EQ(d.placeholderReach, 100);
         // The gap size, star points, star indent and point rounding end on the same numbers
         // restoreStartValues sets, since 25, 2, 95 and -1 are all refused.
         EXPECT_EQ(d.bucketGapSize, 0.0);
         EXPECT_EQ(d.starPoints, 5);
         EXPECT_EQ(d.starIndent, 62.0);
         EXPECT_EQ(d.shapePointRounding, 100.0);
         EXPECT_EQ(d.sculptMode, 0);
         EXPECT_FALSE(d.stringStabilization);
     }},
    {"ToolOptionsInRange",
     {{"draw/widththickness", 30},
      {"draw/widthstrength", -2},
      {"ik/chainlength", 10},
      {"draw/bucketgapsize", 20},
      {"tools/shape/starpoints", 12},
      {"draw/stabilizationtype", 1},
      {"draw/eraserpressure", false}},
     [](const Director& d, const MainWindow&) {
         // A stored width thickness is used as it is; it follows the sculpt thickness only when
         // its own key is missing.
         EXPECT_EQ(d.widthThickness, 30.0);
         EXPECT_EQ(d.widthStrength, 8.0);
         // Together with the case above this fixes the upper edges: chain length 10 is accepted
         // while 11 is not, and gap size 20 is accepted while 25 is not.
         EXPECT_EQ(d.ikChainLength, 10);
         EXPECT_EQ(d.bucketGapSize, 20.0);
         EXPECT_EQ(d.starPoints, 12);
         EXPECT_TRUE(d.stringStabilization);
         EXPECT_FALSE(d.eraserPressure);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsLoad, ::testing::ValuesIn(loadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             // GoogleTest builds the test's name from this, so each row's name
                             // must be unique and hold letters, digits or underscores only.
                             return std::string(info.param.name);
                         });

TEST_F(SettingsTest, LoadAnnouncesOnionCountsAndReadsToolOptions) {
    // The spies are attached before open(), because the signals are sent while the window is being
    // built.
    QSignalSpy next(director, &Director::updateNextOnions);
    QSignalSpy prev(director, &Director::updatePrevOnions);
    open({{"viewer/prevonions", 4},
          {"draw/snap", true},
          {"ik/chainlength", 6},
          {"tools/shape/starindent", 40}});
    // This has to be an ASSERT: the next line reads the first recorded signal and must not run on
    // an empty list.
    ASSERT_EQ(next.count(), 1);
    // Only the previous count was stored; the link carries its 4 over to the next side before the
    // signal goes out.
    EXPECT_EQ(next.at(0).at(0).toInt(), 4);
    ASSERT_EQ(prev.count(), 1);
    EXPECT_EQ(prev.at(0).at(0).toInt(), 4);
    EXPECT_TRUE(director->snapEnabled);
    EXPECT_EQ(director->ikChainLength, 6);
    EXPECT_EQ(director->starIndent, 40.0);
    // With neither a tool key nor a base key for precision, the draw slot gets 40.
    EXPECT_EQ(director->toolColorSlot(DrawSlot).precision, 40.0);
}

// Each setter changes the Director and writes its key at once.
struct WriteCase {
    const char* name;
    std::function<void(Director&)> change;
    const char* key;
    // Its type matters as much as its value, since the stored value is converted to this type
    // before the two are compared.
    QVariant written;
};

class SettingsWrite : public SettingsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SettingsWrite, SetterWritesItsKeyAtOnce) {
    const WriteCase& c = GetParam();
    // A window is needed before the setter runs, and the empty list leaves the file without any
    // key from the test itself.
    open({});
    c.change(*director);
    QSettings file = userSettings();
    const QString key = QString::fromLatin1(c.key);
    // Checked first, so that a key that was never written isn't mistaken for a wrong value.
    ASSERT_TRUE(file.contains(key)) << c.key;
    QVariant stored = file.value(key);
    // A value from an INI file may come back as text, so "5" is turned into the integer 5 before
    // the comparison.
    ASSERT_TRUE(stored.convert(c.written.metaType())) << c.key;
    EXPECT_EQ(stored, c.written) << c.key;
}

// The last column is what reaches the file after the setter's own checks, not what was passed in:
// a next count of 9 is stored as 5, opacity 1.5 as 1.0, dot mode -3 as 0 and stabilization type 7
// as 0. LinkedPreviousCount sets the next side and looks at the previous side's key, which the
// link must write too. Tints are stored with alpha first, so QColor(1, 2, 3, 4) becomes #04010203.
const WriteCase writeCases[] = {
    {"NextOnionCount", [](Director& d) { d.setNextOnionCount(9); }, "viewer/nextonions", 5},
    {"LinkedPreviousCount", [](Director& d) { d.setNextOnionCount(4); }, "viewer/prevonions", 4},
    {"CountsLinked", [](Director& d) { d.setOnionCountsLinked(false); }, "viewer/onioncountslinked",
     false},
    {"NextTint", [](Director& d) { d.setOnionNextTint(QColor(1, 2, 3, 4)); },
     "viewer/onionnexttint", QStringLiteral("#04010203")},
    {"PrevTint", [](Director& d) { d.setOnionPrevTint(QColor(255, 0, 0)); }, "viewer/onionprevtint",
     QStringLiteral("#ffff0000")},
    {"Opacity", [](Director& d) { d.setOnionOpacity(true, 2, 1.5f); }, "viewer/onionprevopacity2",
     1.0},
    {"OpacityLinked", [](Director& d) { d.setOnionOpacityLinked(false); },
     "viewer/onionopacitylinked", false},
    {"ColorMode", [](Director& d) { d.setOnionSkinColorMode(1); }, "viewer/onioncolormode", 1},
    {"SourceMode", [](Director& d) { d.setOnionSkinSourceMode(0); }, "viewer/onionsourcemode", 0},
    {"OnionEnabled", [](Director& d) { d.setOnionSkinEnabled(false); }, "viewer/onionenabled",
     false},
    {"Slot", [](Director& d) { d.setOnionSlotEnabled(false, 3, false); }, "viewer/onionnextslot3",
     false},
    {"RuleOfThirds", [](Director& d) { d.toggleRuleOfThirds(true); }, "viewer/ruleofthirds", true},
    {"HighQuality", [](Director& d) { d.toggleHighQuality(false); }, "viewer/highquality", false},
    {"MiddleDots", [](Director& d) { d.toggleMiddleDots(false); }, "viewer/drawmiddledots", false},
    {"ShowDots", [](Director& d) { d.toggleShowDots(false); }, "viewer/showdots", false},
    {"PreviousOnion", [](Director& d) { d.togglePreviousOnionSkin(false); }, "viewer/prevonion",
     false},
    {"NextOnion", [](Director& d) { d.toggleNextOnionSkin(true); }, "viewer/nextonion", true},
    {"DotMode", [](Director& d) { d.setDotDisplayMode(-3); }, "viewer/dotdisplaymode", 0},
    {"RememberFlag", [](Director& d) { d.rememberFrameRate(true); },
     "settings/rememberlastframerate", true},
    {"RememberWritesTheRate",
     [](Director& d) {
         // The rate is set directly, without onFpsChanged, so the 18 can only reach the file
         // through rememberFrameRate, which stores the current rate along with the flag.
         d.fps = 18;
         d.rememberFrameRate(true);
     },
     "settings/lastfps", 18},
    {"RememberedRate",
     [](Director& d) {
         // Remembering is switched on first, so that the change of rate that follows is the one
         // stored: 30 replaces the 12 the test began with.
         d.rememberFrameRate(true);
         d.onFpsChanged(30);
     },
     "settings/lastfps", 30},
    {"RateBelowOne",
     [](Director& d) {
         // A rate of 0 is stored as 12, the same fallback the load uses.
         d.rememberFrameRate(true);
         d.onFpsChanged(0);
     },
     "settings/lastfps", 12},
    {"StabilizationType", [](Director& d) { d.setStabilizationType(1); }, "draw/stabilizationtype",
     1},
    {"OtherStabilizationType", [](Director& d) { d.setStabilizationType(7); },
     "draw/stabilizationtype", 0},
    {"BrowseFolder", [](Director& d) { d.updateBrowseFolder(QStringLiteral("/b")); },
     "director/lastbrowsefolder", QStringLiteral("/b")},
    {"ExportFolder", [](Director& d) { d.updateExportFolder(QStringLiteral("/e")); },
     "director/lastexportfolder", QStringLiteral("/e")},
    {"SaveFolder", [](Director& d) { d.updateSaveFolder(QStringLiteral("/s")); },
     "director/lastsavefolder", QStringLiteral("/s")},
    {"PenSlot", [](Director& d) { d.persistToolSettings(PenSlot, true); },
     "tools/pen/autocurvestrength", 50.0},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsWrite, ::testing::ValuesIn(writeCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SettingsTest, RejectedValuesWriteNothing) {
    open({});
    // Slots run from 1 to 5, so 6 and 0 lie just outside at either end.
    director->setOnionOpacity(true, 6, 0.3f);
    director->setOnionOpacity(false, 0, 0.3f);
    director->setOnionSlotEnabled(true, 6, false);
    QSettings file = userSettings();
    // A new window's defaults hold no key with these beginnings, so any key found here would have
    // come from the three refused calls.
    for (const QString& key : file.allKeys())
        EXPECT_FALSE(key.startsWith(QLatin1String("viewer/onionprev")) ||
                     key.startsWith(QLatin1String("viewer/onionnext")))
            << key.toStdString();
    EXPECT_EQ(director->prevOnionOpacity, (std::array<float, 5>{0.5f, 0.35f, 0.22f, 0.14f, 0.08f}));
}

TEST_F(SettingsTest, OnionSwitchWritesOnlyItsOwnKey) {
    open({{"viewer/prevonion", true}, {"viewer/nextonion", true}});
    director->setOnionSkinEnabled(false);
    // Switching off hides both sides on screen, while their stored keys remain for the next time.
    EXPECT_FALSE(director->showPrevOnions);
    EXPECT_FALSE(director->showNextOnions);
    EXPECT_FALSE(Commands::instance()->find(QStringLiteral("onion_skin"))->isChecked());
    QSettings file = userSettings();
    EXPECT_TRUE(file.value(QStringLiteral("viewer/prevonion")).toBool()) << "sides untouched";

    // Turning one side on while the switch is off shows that side alone. The stored switch stays
    // false, so the toggle must not write viewer/onionenabled.
    director->togglePreviousOnionSkin(true);
    // Brings this object up to date with the change made after it was opened.
    file.sync();
    EXPECT_TRUE(director->showPrevOnions);
    EXPECT_FALSE(director->showNextOnions);
    EXPECT_FALSE(file.value(QStringLiteral("viewer/onionenabled")).toBool());
    EXPECT_TRUE(Commands::instance()->find(QStringLiteral("prev_onion"))->isChecked());
}

TEST_F(SettingsTest, TogglesKeepTheirActionsInStepAndRepaint) {
    open({});
    CallLog log;
    FakeViewer viewer(log);
    director->viewer = &viewer;
    QAction* thirds = Commands::instance()->find(QStringLiteral("rule_of_thirds"));
    ASSERT_TRUE(thirds->isCheckable());

    // From the action: the slot runs once and the state follows.
    thirds->trigger();
    EXPECT_TRUE(director->ruleOfThirds);
    // From code: the action follows.
    director->toggleRuleOfThirds(false);
    EXPECT_FALSE(thirds->isChecked());

    // The log is emptied so that its first entry belongs to the quality toggle and not to the
    // calls before it.
    log.calls.clear();
    director->toggleHighQuality(false);
    // The order counts: the render targets are rebuilt before anything else is asked of the
    // canvas. value(0) gives an empty string on an empty log, so a missing call fails the test
    // instead of crashing it.
    EXPECT_EQ(log.calls.value(0), QStringLiteral("canvas.rebuildRenderTargets"));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.floatingButtons")));

    director->setDotDisplayMode(1);
    // Listed in mode order, so the position in the array is the mode: for mode 1 the half-size
    // action alone may be ticked.
    const char* const ids[] = {"dot_handles_normal", "dot_handles_half", "dot_handles_tiny"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Commands::instance()->find(QString::fromLatin1(ids[i]))->isChecked(), i == 1);
    Commands::instance()->find(QStringLiteral("dot_handles_tiny"))->trigger();
    EXPECT_EQ(director->dotDisplayMode, 2);
    // The fake viewer lives on this test's stack, so the shared Director must let go of it before
    // it disappears.
    director->viewer = nullptr;
}

TEST_F(SettingsTest, LinkingCountsCopiesThePreviousCount) {
    open({{"viewer/onioncountslinked", false}, {"viewer/prevonions", 2}, {"viewer/nextonions", 4}});
    ASSERT_EQ(director->nextOnionCount, 4);
    QSignalSpy changed(director, &Director::onionSkinSettingsChanged);
    // Linking copies from the previous side to the next: 2 and 4 become 2 and 2, and the new count
    // is stored as well.
    director->setOnionCountsLinked(true);
    EXPECT_EQ(director->nextOnionCount, 2);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("viewer/nextonions")), 2);
    // The counts are already linked and equal, so this call changes nothing, yet the signal must
    // still be sent.
    director->setOnionCountsLinked(true);
    EXPECT_EQ(changed.count(), 2) << "announced in every case";
}

TEST_F(SettingsTest, PickedColourOnTheFillToolWritesOnlyThePolyfillSlot) {
    open({});
    TopBar bar;
    director->topBar = &bar;
    director->activeTool = 5;
    // The old fill is half transparent on purpose: the picked red is opaque, so an alpha of 128
    // afterwards can only have come from the slot.
    director->toolColorSlot(PolyfillSlot).fill.paint =
        GradientData::fromColor(QColor(0, 0, 255, 128));
    {
        QSettings file = userSettings();
        // Drops every tool key written so far, so that whatever is found under tools/ below was
        // written by applyPickedColor.
        file.remove(QStringLiteral("tools"));
    }
    director->applyPickedColor(QColor(255, 0, 0));

    QSettings file = userSettings();
    file.beginGroup(QStringLiteral("tools/polyfill"));
    // childKeys() names keys relative to the open group, so these stand for tools/polyfill/filled
    // and tools/polyfill/thickness. The colour itself isn't stored among them.
    EXPECT_EQ(file.childKeys(), (QStringList{"filled", "thickness"}));
    file.endGroup();
    EXPECT_EQ(director->polyfillColor, QColor(255, 0, 0, 128)) << "the slot keeps its alpha";
    // The colour button shows the new fill as a filled swatch.
    const QImage swatch = bar.colorButton()->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(swatch.pixelColor(1, 1), QColor(255, 0, 0, 128));
    // The bar is a local object, so the Director's pointer to it is cleared before it goes out of
    // scope.
    director->topBar = nullptr;
}

TEST_F(SettingsTest, LiveDynamicsTimersFollowTheFrameRate) {
    open({});
    director->liveDynamicsOn = true;
    director->fps = 24;
    director->syncLiveDynamicsTimer();
    EXPECT_TRUE(director->liveDynamicsTimer->isActive());
    // One frame at 24 per second is 1000 / 24 = 41.67 ms, cut to whole milliseconds.
    EXPECT_EQ(director->liveDynamicsTimer->interval(), 41);
    // Started with an interval that fits no frame rate, so the 1000 below shows that onFpsChanged
    // adjusts a running redraw timer too.
    director->liveDynamicsRedrawTimer->start(5);

    director->onFpsChanged(1);
    EXPECT_EQ(director->liveDynamicsTimer->interval(), 1000);
    EXPECT_EQ(director->liveDynamicsRedrawTimer->interval(), 1000);
    EXPECT_TRUE(director->modified);

    director->playing = true;
    director->syncLiveDynamicsTimer();
    EXPECT_FALSE(director->liveDynamicsTimer->isActive()) << "playback drives the canvas";
    // The Director outlives the test, so the playing flag is put back by hand.
    director->playing = false;
    director->liveDynamicsRedrawTimer->stop();
    director->stopLiveDynamics();
    EXPECT_FALSE(director->liveDynamicsTimer->isActive());
}

} // namespace
