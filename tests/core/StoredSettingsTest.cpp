/*
 * Checks how settings pass between a per-user INI file and the Director, in both directions. For
 * loading, a test fills the file and then builds a MainWindow, whose start makes the Director read
 * the keys; the checks look at the Director, at the file and at the actions in Commands. For
 * writing, a window is opened first, a setter is called on one of the Director's services, and the
 * file is read again through a fresh QSettings. Two tables drive the short cases, and the longer
 * ones cover sequences such as a restart, a slider drag or timers that follow the frame rate. The
 * file and the hub are shared state, so the fixture resets both before and after each test.
 */
#include "HubTestSupport.h"

#include "app/MainWindow.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/frames/PlaybackService.h"
#include "panels/TopBar.h"
#include "physics/PhysicsService.h"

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

// QSettings cannot be copied or moved, so this has to return a temporary built in the return
// statement. Objects made here within one process share the same underlying data, so a change made
// through one can be read through another.
QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vexlora"),
                     QStringLiteral("Vexlora"));
}

// The values the Director starts with, for the settings that a load keeps
// when their key is missing.
void restoreStartValues(Director& d) {
    // Several load cases expect exactly these numbers after a bad or missing key, so a change here
    // has to be matched in the tables below.
    d.display().prevOnionColor = QColor(214, 69, 65);
    d.display().nextOnionColor = QColor(80, 196, 73);
    d.display().onionSourceMode = 1;
    d.display().onionColorMode = 0;
    d.display().linkOnionCounts = true;
    d.display().linkOnionOpacities = true;
    // Index 0 belongs to slot 1: the load table reads 0.5 back through getOnionOpacity(true, 1).
    d.display().prevOnionOpacity = {0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    d.display().nextOnionOpacity = {0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    d.display().prevOnionSlotOn.fill(true);
    d.display().nextOnionSlotOn.fill(true);
    d.toolSettings().toolColorSlots.fill(ToolColorSlot());
    d.toolSettings().polyfillColor = QColor(0, 100, 200);
    d.toolSettings().bucketGapSize = 0.0;
    d.toolSettings().shapePointRounding = 100.0;
    d.toolSettings().starPoints = 5;
    d.toolSettings().starIndent = 62.0;
    // The frame rate cases also use 12 as the fallback for a stored rate below one.
    d.fps = 12;
}

// A settings file holding the given keys (and the window's first-start
// defaults for the others), read by the Director when the window binds.
class SettingsTest : public HubTest {
protected:
    // The base class goes first because hub is used right after it. The file is emptied before a
    // window exists, so what the window reads is only what open() stores.
    void SetUp() override {
        HubTest::SetUp();
        clearFile();
        restoreStartValues(*hub);
    }

    // Runs in the reverse order of SetUp. The window is destroyed while hub still exists, and
    // anything its destruction writes is gone once the file is cleared.
    void TearDown() override {
        window.reset();
        clearFile();
        restoreStartValues(*hub);
        HubTest::TearDown();
    }

    static void clearFile() {
        QSettings settings = userSettings();
        settings.clear();
        // Pushes the cleared state to disk now instead of leaving it to a later automatic write.
        settings.sync();
    }

    // Adds the given keys to whatever the file already holds; it does not clear it. A second
    // open({}) in one test therefore starts from what the first window left behind, which the
    // restart test relies on.
    MainWindow& open(const Stored& stored) {
        {
            QSettings settings = userSettings();
            for (const auto& [key, value] : stored)
                settings.setValue(QString::fromLatin1(key), value);
            // The keys must be in the file before the window is built, because the window reads
            // them while it starts.
            settings.sync();
        }
        // The new window is built before the assignment destroys the old one. A test that opens
        // twice should call window.reset() first, so that two windows do not overlap.
        window = std::make_unique<MainWindow>();
        return *window;
    }

    // Owns the window, so the reference returned by open() is valid only until the next reset or
    // open.
    std::unique_ptr<MainWindow> window;
};

// One row of the load table. The check receives the Director and the window as arguments because
// the table is built during static initialisation, when no fixture exists yet.
struct LoadCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    Stored stored;
    std::function<void(const Director&, const MainWindow&)> check;
};

class SettingsLoad : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, ReadsWithRangeChecksAndFallbacks) {
    const LoadCase& c = GetParam();
    const MainWindow& loaded = open(c.stored);
    c.check(*hub, loaded);
}

// Each row names the keys put in the file and what the Director must hold afterwards. Rows that
// also ask the window for a key check whether the load rewrote the stored value or left it alone.
const LoadCase loadCases[] = {
    {"PreviousOnionWithoutEnabledKeyTurnsOnionsOn",
     {{"viewer/prevonion", true}, {"viewer/nextonion", false}},
     [](const Director& d, const MainWindow&) {
         // With no enabled key, one stored side is enough to switch onions on. Both sides then
         // show, even though viewer/nextonion is stored as false.
         EXPECT_TRUE(d.display().onionEnabled);
         EXPECT_TRUE(d.display().showPrevOnions);
         EXPECT_TRUE(d.display().showNextOnions);
     }},
    {"EnabledKeyWinsOverTheSides",
     {{"viewer/prevonion", true}, {"viewer/onionenabled", false}},
     [](const Director& d, const MainWindow&) {
         // A stored enabled key is taken as it is, so the stored previous side no longer turns
         // anything on.
         EXPECT_FALSE(d.display().onionEnabled);
         EXPECT_FALSE(d.display().showPrevOnions);
         EXPECT_FALSE(d.display().showNextOnions);
     }},
    {"LinkedCountsFollowTheClampedPreviousCount",
     {{"viewer/nextonions", 9}, {"viewer/prevonions", 2}},
     [](const Director& d, const MainWindow& w) {
         // The counts start linked, so the previous count of 2 replaces the stored next count of
         // 9. The replacement also reaches the file, where the key now reads 2.
         EXPECT_EQ(d.display().prevOnionCount, 2);
         EXPECT_EQ(d.display().nextOnionCount, 2);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("viewer/nextonions")), 2);
     }},
    {"UnlinkedCountsAreClamped",
     {{"viewer/nextonions", 9}, {"viewer/prevonions", -4}, {"viewer/onioncountslinked", false}},
     [](const Director& d, const MainWindow& w) {
         // Without the link each count is limited to 0 to 5 by itself: -4 becomes 0 and 9 becomes
         // 5. Only the value in memory is limited; the file still says 9.
         EXPECT_EQ(d.display().prevOnionCount, 0);
         EXPECT_EQ(d.display().nextOnionCount, 5);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("viewer/nextonions")), 9) << "not rewritten";
     }},
    {"DotModeIsClamped",
     {{"viewer/dotdisplaymode", 7}, {"viewer/showdots", false}},
     [](const Director& d, const MainWindow&) {
         // Modes run from 0 to 2, so 7 ends at the top one.
         EXPECT_EQ(d.display().dotDisplayMode, 2);
         EXPECT_FALSE(d.display().showDots);
     }},
    {"TintsParseOnlyValidColours",
     {{"viewer/onionprevtint", "no colour"}, {"viewer/onionnexttint", "#80112233"}},
     [](const Director& d, const MainWindow&) {
         // Text that is no colour leaves the start value from restoreStartValues in place.
         EXPECT_EQ(d.display().prevOnionColor, QColor(214, 69, 65));
         // An eight-digit colour puts alpha first: 80 is the alpha, followed by 11, 22 and 33 for
         // red, green and blue.
         EXPECT_EQ(d.display().nextOnionColor, QColor(0x11, 0x22, 0x33, 0x80));
     }},
    {"OnionModesSlotsAndOpacities",
     {{"viewer/onionsourcemode", 0},
      {"viewer/onioncolormode", 4},
      {"viewer/onionprevopacity3", 0.9},
      {"viewer/onionnextopacity1", 7.5},
      {"viewer/onionnextslot5", false}},
     [](const Director& d, const MainWindow&) {
         EXPECT_EQ(d.display().onionSourceMode, 0);
         // The stored 4 is above the highest colour mode and comes out as 1.
         EXPECT_EQ(d.display().onionColorMode, 1);
         // The first argument picks the side, true for previous, and slots count from 1, so this
         // reads viewer/onionprevopacity3.
         EXPECT_FLOAT_EQ(d.display().getOnionOpacity(true, 3), 0.9f);
         // Opacities stop at 1.0, so the stored 7.5 is cut down.
         EXPECT_FLOAT_EQ(d.display().getOnionOpacity(false, 1), 1.0f);
         // Slot 1 of the previous side has no key here and keeps its start value, which shows that
         // the slots load independently.
         EXPECT_FLOAT_EQ(d.display().getOnionOpacity(true, 1), 0.5f);
         EXPECT_FALSE(d.display().isOnionSlotEnabled(false, 5));
         EXPECT_TRUE(d.display().isOnionSlotEnabled(true, 5));
     }},
    {"RememberedFrameRateIsUsed",
     {{"settings/lastfps", 24}, {"settings/rememberlastframerate", true}},
     [](const Director& d, const MainWindow&) {
         EXPECT_EQ(d.fps, 24);
         EXPECT_TRUE(d.playback().rememberFps);
         EXPECT_TRUE(
             Commands::instance()->find(QStringLiteral("remember_frame_rate"))->isChecked());
     }},
    {"RememberedFrameRateBelowOneFallsBackTo12",
     {{"settings/lastfps", 0}, {"settings/rememberlastframerate", true}},
     [](const Director& d, const MainWindow&) {
         // A stored rate of 0 would be no usable rate, so both the current and the remembered rate
         // become 12.
         EXPECT_EQ(d.fps, 12);
         EXPECT_EQ(d.playback().lastFps, 12);
     }},
    {"FrameRateNotRememberedKeepsTheScenes",
     {{"settings/lastfps", 30}},
     [](const Director& d, const MainWindow&) {
         // Without the remember key the stored 30 is ignored and the rate already held by the
         // Director stays.
         EXPECT_EQ(d.fps, 12);
         EXPECT_FALSE(
             Commands::instance()->find(QStringLiteral("remember_frame_rate"))->isChecked());
     }},
    {"OldZeroEraserModeMigratesToFive",
     {{"draw/erasermode", 0}},
     [](const Director& d, const MainWindow& w) {
         // With no schema key the stored 0 counts as the older numbering and turns into 5. The
         // load writes back both the new mode and schema 1, so the change happens once; the next
         // row shows that a 0 stored beside schema 1 is kept.
         EXPECT_EQ(d.toolSettings().eraserMode, 5);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("draw/erasermodeschema")), 1);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("draw/erasermode")), 5);
     }},
    {"MigratedEraserModeZeroStays",
     {{"draw/erasermode", 0}, {"draw/erasermodeschema", 1}},
     [](const Director& d, const MainWindow&) { EXPECT_EQ(d.toolSettings().eraserMode, 0); }},
    {"MigratedEraserModeOutOfRangeBecomesFive",
     {{"draw/erasermode", 9}, {"draw/erasermodeschema", 1}},
     [](const Director& d, const MainWindow& w) {
         // Once the schema key is there, an unknown mode is replaced in memory only.
         EXPECT_EQ(d.toolSettings().eraserMode, 5);
         EXPECT_EQ(w.getSettingInt(QStringLiteral("draw/erasermode")), 9) << "not rewritten";
     }},
    {"SnapRadiusFromTheOlderSensitivity",
     {{"draw/snapsensitivity", 2}},
     [](const Director& d, const MainWindow&) { EXPECT_EQ(d.toolSettings().snapRadius, 28); }},
    {"SnapRadiusIsCapped",
     {{"draw/snapradius", 50}, {"draw/snapsensitivity", 0}},
     [](const Director& d, const MainWindow&) { EXPECT_EQ(d.toolSettings().snapRadius, 36); }},
    {"SlotCapsAndFixedValues",
     {{"tools/pencil/precision", 35},
      {"tools/blob/thickness", 500},
      {"tools/blob/filled", false},
      {"tools/draw/strokesmoothing", 50},
      {"tools/pen/autocurvestrength", 150},
      {"tools/segment/stabilization", 300}},
     [](const Director& d, const MainWindow&) {
         // Upper limits differ by slot and option: here pencil precision 35 becomes 20 and blob
         // thickness 500 becomes 300.
         EXPECT_EQ(d.toolSettings().toolColorSlot(PencilSlot).precision, 20.0);
         EXPECT_FALSE(d.toolSettings().toolColorSlot(PencilSlot).pressure);
         EXPECT_EQ(d.toolSettings().toolColorSlot(BlobSlot).thickness, 300.0);
         // The blob slot stays filled although the file says false, and in the same way the draw
         // slot's stroke smoothing stays 0 although 50 is stored.
         EXPECT_TRUE(d.toolSettings().toolColorSlot(BlobSlot).filled);
         EXPECT_EQ(d.toolSettings().toolColorSlot(DrawSlot).strokeSmoothing, 0.0);
         EXPECT_EQ(d.toolSettings().toolColorSlot(PenSlot).autocurveStrength, 100.0);
         EXPECT_EQ(d.toolSettings().toolColorSlot(SegmentSlot).stabilization, 20);
     }},
    {"BaseValuesFeedTheSlots",
     {{"draw/thickness", -5}, {"draw/precision", 12}, {"draw/stabilization", 500}},
     [](const Director& d, const MainWindow&) {
         // The draw slot has no tools/draw keys in this row, so it takes the draw/ base values. A
         // thickness of -5 is not accepted and 10 is used.
         EXPECT_EQ(d.toolSettings().toolColorSlot(DrawSlot).thickness, 10.0);
         EXPECT_EQ(d.toolSettings().toolColorSlot(DrawSlot).precision, 12.0);
         EXPECT_EQ(d.toolSettings().toolColorSlot(BlobSlot).precision, 12.0)
             << "blob falls back to draw";
         EXPECT_EQ(d.toolSettings().toolColorSlot(DrawSlot).stabilization, 20);
         // The pencil does not take the base precision of 12; without a key of its own it uses 8.
         EXPECT_EQ(d.toolSettings().toolColorSlot(PencilSlot).precision, 8.0);
     }},
    {"PolyfillSlotFillsFromThePolyfillColour",
     {},
     [](const Director& d, const MainWindow&) {
         // Nothing is stored, so the slot is filled from the polyfill colour the Director already
         // held.
         EXPECT_EQ(d.toolSettings().toolColorSlot(PolyfillSlot).fill.paint.firstColor(),
                   QColor(0, 100, 200));
         EXPECT_EQ(d.toolSettings().polyfillColor, QColor(0, 100, 200));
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
         // Sculpt thickness is cut to its maximum, while most other values out of range in this
         // row are replaced by a default: chain length 11 gives 2, not 10.
         EXPECT_EQ(d.toolSettings().sculptThickness, 1500.0);
         EXPECT_EQ(d.toolSettings().widthThickness, 1500.0) << "follows the sculpt thickness";
         EXPECT_EQ(d.toolSettings().eraserThickness, 24.0);
         // Text that does not convert to a number is treated like a value out of range.
         EXPECT_EQ(d.toolSettings().sculptStrength, 8.0);
         EXPECT_EQ(d.toolSettings().eraserStabilization, 20);
         EXPECT_EQ(d.toolSettings().ikChainLength, 2);
         EXPECT_EQ(d.toolSettings().placeholderReach, 100);
         // This option and the three shape options below end at the values set by
         // restoreStartValues, not at the nearest limit.
         EXPECT_EQ(d.toolSettings().bucketGapSize, 0.0);
         EXPECT_EQ(d.toolSettings().starPoints, 5);
         EXPECT_EQ(d.toolSettings().starIndent, 62.0);
         EXPECT_EQ(d.toolSettings().shapePointRounding, 100.0);
         EXPECT_EQ(d.toolSettings().sculptMode, 0);
         EXPECT_FALSE(d.toolSettings().stringStabilization);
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
         // With its own key present, the width thickness no longer follows the sculpt thickness.
         EXPECT_EQ(d.toolSettings().widthThickness, 30.0);
         EXPECT_EQ(d.toolSettings().widthStrength, 8.0);
         // 10 and the gap size of 20 are accepted here, while 11 and 25 are refused in the row
         // above.
         EXPECT_EQ(d.toolSettings().ikChainLength, 10);
         EXPECT_EQ(d.toolSettings().bucketGapSize, 20.0);
         EXPECT_EQ(d.toolSettings().starPoints, 12);
         EXPECT_TRUE(d.toolSettings().stringStabilization);
         EXPECT_FALSE(d.toolSettings().eraserPressure);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsLoad, ::testing::ValuesIn(loadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SettingsTest, LoadAnnouncesOnionCountsAndReadsToolOptions) {
    // The spies watch hub and must exist before open(), because the signals are sent while the
    // window starts.
    QSignalSpy next(hub, &Director::updateNextOnions);
    QSignalSpy prev(hub, &Director::updatePrevOnions);
    open({{"viewer/prevonions", 4},
          {"draw/snap", true},
          {"ik/chainlength", 6},
          {"tools/shape/starindent", 40}});
    // Asserted rather than expected, since at(0) on an empty spy would be out of bounds.
    ASSERT_EQ(next.count(), 1);
    // Only the previous count is stored; the next one is announced as 4 because the counts are
    // linked.
    EXPECT_EQ(next.at(0).at(0).toInt(), 4);
    ASSERT_EQ(prev.count(), 1);
    EXPECT_EQ(prev.at(0).at(0).toInt(), 4);
    EXPECT_TRUE(hub->toolSettings().snapEnabled);
    EXPECT_EQ(hub->toolSettings().ikChainLength, 6);
    EXPECT_EQ(hub->toolSettings().starIndent, 40.0);
    // With neither a slot key nor a base value stored, the draw precision is 40.
    EXPECT_EQ(hub->toolSettings().toolColorSlot(DrawSlot).precision, 40.0);
}

// Each setter changes the Director and writes its key at once.
struct WriteCase {
    const char* name;
    std::function<void(Director&)> change;
    const char* key;
    // The value expected in the file after limits are applied, which can differ from the one
    // passed to the setter. Its type also decides how the stored value is converted for the
    // comparison.
    QVariant written;
};

class SettingsWrite : public SettingsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SettingsWrite, SetterWritesItsKeyAtOnce) {
    const WriteCase& c = GetParam();
    // Starts from an empty file, so apart from the defaults of a first start, what is found
    // afterwards comes from the setter.
    open({});
    c.change(*hub);
    QSettings file = userSettings();
    const QString key = QString::fromLatin1(c.key);
    ASSERT_TRUE(file.contains(key)) << c.key;
    QVariant stored = file.value(key);
    // A value parsed from an INI file comes back as text, so it is converted to the expected type
    // first; the text 5 then compares equal to the integer 5.
    ASSERT_TRUE(stored.convert(c.written.metaType())) << c.key;
    EXPECT_EQ(stored, c.written) << c.key;
}

const WriteCase writeCases[] = {
    {"NextOnionCount", [](Director& d) { d.display().setNextOnionCount(9); }, "viewer/nextonions",
     5},
    {"LinkedPreviousCount", [](Director& d) { d.display().setNextOnionCount(4); },
     "viewer/prevonions", 4},
    {"CountsLinked", [](Director& d) { d.display().setOnionCountsLinked(false); },
     "viewer/onioncountslinked", false},
    {"NextTint", [](Director& d) { d.display().setOnionNextTint(QColor(1, 2, 3, 4)); },
     "viewer/onionnexttint", QStringLiteral("#04010203")},
    {"PrevTint", [](Director& d) { d.display().setOnionPrevTint(QColor(255, 0, 0)); },
     "viewer/onionprevtint", QStringLiteral("#ffff0000")},
    {"Opacity", [](Director& d) { d.display().setOnionOpacity(true, 2, 1.5f); },
     "viewer/onionprevopacity2", 1.0},
    {"OpacityLinked", [](Director& d) { d.display().setOnionOpacityLinked(false); },
     "viewer/onionopacitylinked", false},
    {"ColorMode", [](Director& d) { d.display().setOnionSkinColorMode(1); },
     "viewer/onioncolormode", 1},
    {"SourceMode", [](Director& d) { d.display().setOnionSkinSourceMode(0); },
     "viewer/onionsourcemode", 0},
    {"OnionEnabled", [](Director& d) { d.display().setOnionSkinEnabled(false); },
     "viewer/onionenabled", false},
    {"Slot", [](Director& d) { d.display().setOnionSlotEnabled(false, 3, false); },
     "viewer/onionnextslot3", false},
    {"RuleOfThirds", [](Director& d) { d.display().toggleRuleOfThirds(true); },
     "viewer/ruleofthirds", true},
    {"HighQuality", [](Director& d) { d.display().toggleHighQuality(false); }, "viewer/highquality",
     false},
    {"MiddleDots", [](Director& d) { d.display().toggleMiddleDots(false); },
     "viewer/drawmiddledots", false},
    {"ShowDots", [](Director& d) { d.display().toggleShowDots(false); }, "viewer/showdots", false},
    {"PreviousOnion", [](Director& d) { d.display().togglePreviousOnionSkin(false); },
     "viewer/prevonion", false},
    {"NextOnion", [](Director& d) { d.display().toggleNextOnionSkin(true); }, "viewer/nextonion",
     true},
    {"DotMode", [](Director& d) { d.display().setDotDisplayMode(-3); }, "viewer/dotdisplaymode", 0},
    {"RememberFlag", [](Director& d) { d.playback().rememberFrameRate(true); },
     "settings/rememberlastframerate", true},
    {"RememberWritesTheRate",
     [](Director& d) {
         // The rate is set before remembering is switched on, because switching it on writes the
         // current rate along with the flag.
         d.fps = 18;
         d.playback().rememberFrameRate(true);
     },
     "settings/lastfps", 18},
    {"RememberedRate",
     [](Director& d) {
         d.playback().rememberFrameRate(true);
         // While remembering is on, each rate change reported here goes to the file, replacing the
         // rate written by the line above.
         d.playback().onFpsChanged(30);
     },
     "settings/lastfps", 30},
    {"RateBelowOne",
     [](Director& d) {
         d.playback().rememberFrameRate(true);
         // A rate below one must not reach the file as 0; the key holds 12, the same fallback the
         // load uses.
         d.playback().onFpsChanged(0);
     },
     "settings/lastfps", 12},
    {"StabilizationType", [](Director& d) { d.toolSettings().setStabilizationType(1); },
     "draw/stabilizationtype", 1},
    {"OtherStabilizationType", [](Director& d) { d.toolSettings().setStabilizationType(7); },
     "draw/stabilizationtype", 0},
    {"BrowseFolder", [](Director& d) { d.toolSettings().updateBrowseFolder(QStringLiteral("/b")); },
     "director/lastbrowsefolder", QStringLiteral("/b")},
    {"ExportFolder", [](Director& d) { d.toolSettings().updateExportFolder(QStringLiteral("/e")); },
     "director/lastexportfolder", QStringLiteral("/e")},
    {"SaveFolder", [](Director& d) { d.toolSettings().updateSaveFolder(QStringLiteral("/s")); },
     "director/lastsavefolder", QStringLiteral("/s")},
    {"PenSlot", [](Director& d) { d.toolSettings().persistToolSettings(PenSlot, true); },
     "tools/pen/autocurvestrength", 50.0},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsWrite, ::testing::ValuesIn(writeCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SettingsTest, RejectedValuesWriteNothing) {
    open({});
    // Slots run from 1 to 5, so 6 and 0 lie just outside on either end.
    hub->display().setOnionOpacity(true, 6, 0.3f);
    hub->display().setOnionOpacity(false, 0, 0.3f);
    hub->display().setOnionSlotEnabled(true, 6, false);
    QSettings file = userSettings();
    // Looks at every key by its prefix instead of at two exact names, so a write to some other
    // slot would be noticed too.
    for (const QString& key : file.allKeys())
        EXPECT_FALSE(key.startsWith(QLatin1String("viewer/onionprev")) ||
                     key.startsWith(QLatin1String("viewer/onionnext")))
            << key.toStdString();
    // The values in memory must be untouched as well, not only the file.
    EXPECT_EQ(hub->display().prevOnionOpacity,
              (std::array<float, 5>{0.5f, 0.35f, 0.22f, 0.14f, 0.08f}));
}

TEST_F(SettingsTest, OnionSwitchWritesOnlyItsOwnKey) {
    // Both sides are stored as on, so the later checks can tell a hidden side from one that was
    // rewritten.
    open({{"viewer/prevonion", true}, {"viewer/nextonion", true}});
    hub->display().setOnionSkinEnabled(false);
    EXPECT_FALSE(hub->display().showPrevOnions);
    EXPECT_FALSE(hub->display().showNextOnions);
    EXPECT_FALSE(Commands::instance()->find(QStringLiteral("onion_skin"))->isChecked());
    QSettings file = userSettings();
    EXPECT_TRUE(file.value(QStringLiteral("viewer/prevonion")).toBool()) << "sides untouched";

    // One side can be switched on while the stored onion switch is off: only that side shows, and
    // viewer/onionenabled stays false.
    hub->display().togglePreviousOnionSkin(true);
    file.sync();
    EXPECT_TRUE(hub->display().showPrevOnions);
    EXPECT_FALSE(hub->display().showNextOnions);
    EXPECT_FALSE(file.value(QStringLiteral("viewer/onionenabled")).toBool());
    EXPECT_TRUE(Commands::instance()->find(QStringLiteral("prev_onion"))->isChecked());
}

TEST_F(SettingsTest, TogglesKeepTheirActionsInStepAndRepaint) {
    open({});
    CallLog log;
    FakeViewer viewer(log);
    // The hub only borrows this pointer to a local object, so it has to be taken back before the
    // test returns.
    hub->viewer = &viewer;
    QAction* thirds = Commands::instance()->find(QStringLiteral("rule_of_thirds"));
    ASSERT_TRUE(thirds->isCheckable());

    // From the action: the slot runs once and the state follows.
    thirds->trigger();
    EXPECT_TRUE(hub->display().ruleOfThirds);
    // From code: the action follows.
    hub->display().toggleRuleOfThirds(false);
    // The action and the state are kept in step both ways, whichever of them changes first.
    EXPECT_FALSE(thirds->isChecked());

    // Drops the calls made by the earlier toggles, so that index 0 below is the first call caused
    // by the quality switch.
    log.calls.clear();
    hub->display().toggleHighQuality(false);
    // The rebuild has to come first. value(0) gives an empty string for an empty log, so a missing
    // call fails the comparison instead of reading out of bounds.
    EXPECT_EQ(log.calls.value(0), QStringLiteral("canvas.rebuildRenderTargets"));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.floatingButtons")));

    hub->display().setDotDisplayMode(1);
    // The order matters: the index of each action is the dot mode it stands for, so mode 1 must
    // check only the middle one.
    const char* const ids[] = {"dot_handles_normal", "dot_handles_half", "dot_handles_tiny"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Commands::instance()->find(QString::fromLatin1(ids[i]))->isChecked(), i == 1);
    Commands::instance()->find(QStringLiteral("dot_handles_tiny"))->trigger();
    EXPECT_EQ(hub->display().dotDisplayMode, 2);
    // The hub is still used in TearDown, after the fake viewer is gone, so the pointer must not
    // stay behind.
    hub->viewer = nullptr;
}

TEST_F(SettingsTest, LinkingCountsCopiesThePreviousCount) {
    open({{"viewer/onioncountslinked", false}, {"viewer/prevonions", 2}, {"viewer/nextonions", 4}});
    // Confirms that the two counts really differ before linking; otherwise the copy below would
    // prove nothing.
    ASSERT_EQ(hub->display().nextOnionCount, 4);
    QSignalSpy changed(hub, &Director::onionSkinSettingsChanged);
    hub->display().setOnionCountsLinked(true);
    EXPECT_EQ(hub->display().nextOnionCount, 2);
    EXPECT_EQ(window->getSettingInt(QStringLiteral("viewer/nextonions")), 2);
    // Linking again changes no count, yet the signal is sent a second time.
    hub->display().setOnionCountsLinked(true);
    EXPECT_EQ(changed.count(), 2) << "announced in every case";
}

TEST_F(SettingsTest, PickedColourOnTheFillToolWritesOnlyThePolyfillSlot) {
    open({});
    TopBar bar;
    hub->tools().activeTool = ToolId::Fill;
    // The alpha of 128 is what matters here: the picked colour is opaque, and the result must take
    // its red but keep this alpha.
    hub->toolSettings().toolColorSlot(PolyfillSlot).fill.paint =
        GradientData::fromColor(QColor(0, 0, 255, 128));
    {
        // Opening the window may already have stored tool keys. Removing the whole group leaves
        // only what the pick writes, and closing the scope flushes the removal.
        QSettings file = userSettings();
        file.remove(QStringLiteral("tools"));
    }
    hub->toolSettings().applyPickedColor(QColor(255, 0, 0));

    QSettings file = userSettings();
    file.beginGroup(QStringLiteral("tools/polyfill"));
    // Only these two keys may appear: the pick saves the polyfill slot's options, and the colour
    // itself is not stored under this group.
    EXPECT_EQ(file.childKeys(), (QStringList{"filled", "thickness"}));
    file.endGroup();
    EXPECT_EQ(hub->toolSettings().polyfillColor, QColor(255, 0, 0, 128))
        << "the slot keeps its alpha";
    // The stroke button of the fill tool shows the new fill.
    const QImage swatch = bar.button(24)->icon().pixmap(30, 18).toImage();
    // The half-transparent red, over the swatch's checkerboard.
    const QColor shown = swatch.pixelColor(15, 9);
    // At alpha 128 red over white gives about 255, 127, 127, so red stays above 240 and green
    // below 140. Green equals blue because the board behind is neutral and nothing of the earlier
    // blue is left.
    EXPECT_GT(shown.red(), 240);
    EXPECT_LT(shown.green(), 140);
    EXPECT_EQ(shown.green(), shown.blue());
}

TEST_F(SettingsTest, LiveDynamicsTimersFollowTheFrameRate) {
    open({});
    hub->physics().liveDynamicsOn = true;
    hub->fps = 24;
    hub->physics().syncLiveDynamicsTimer();
    EXPECT_TRUE(hub->physics().liveDynamicsTimer->isActive());
    // The interval is 1000 divided by the rate in whole milliseconds: 1000 / 24 is 41.67 and is
    // cut to 41.
    EXPECT_EQ(hub->physics().liveDynamicsTimer->interval(), 41);
    // Started by hand with an interval that fits no expected rate, so the change to 1000 below can
    // only come from the rate update.
    hub->physics().liveDynamicsRedrawTimer->start(5);

    hub->playback().onFpsChanged(1);
    EXPECT_EQ(hub->physics().liveDynamicsTimer->interval(), 1000);
    EXPECT_EQ(hub->physics().liveDynamicsRedrawTimer->interval(), 1000);
    // A rate change also marks the hub as modified.
    EXPECT_TRUE(hub->modified);

    hub->playback().playing = true;
    // The same call that started the timer stops it during playback, so it has to be called again
    // whenever the playing state changes.
    hub->physics().syncLiveDynamicsTimer();
    EXPECT_FALSE(hub->physics().liveDynamicsTimer->isActive()) << "playback drives the canvas";
    // Playback was only simulated by the flag, so it is put back by hand, and the redraw timer
    // started above is stopped too.
    hub->playback().playing = false;
    hub->physics().liveDynamicsRedrawTimer->stop();
    hub->physics().stopLiveDynamics();
    EXPECT_FALSE(hub->physics().liveDynamicsTimer->isActive());
}

} // namespace

TEST_F(SettingsTest, ToolOptionsAreClampedPersistedAndReadBackAtTheNextStart) {
    open({});
    // The service belongs to the hub, not the window, so this reference stays usable after the
    // window is reset below.
    ToolSettingsService& options = hub->toolSettings();
    struct Case {
        int tool;
        std::function<void()> change;
        const char* key;
        QVariant stored;
    };
    // The limits depend on the active tool: a thickness of 2000 is stored as 1500 for sculpt, 300
    // for blob and unchanged for draw. Whole-number options are converted differently: a chain
    // length of 10.9 becomes 10, but a reach of 49.6 becomes 50.
    const Case cases[] = {
        {ToolId::Sculpt, [&] { options.topBarThicknessChanged(2000, false); },
         "draw/sculptthickness", 1500.0},
        {ToolId::Blob, [&] { options.topBarThicknessChanged(2000, false); }, "tools/blob/thickness",
         300.0},
        {ToolId::Draw, [&] { options.topBarThicknessChanged(2000, false); }, "tools/draw/thickness",
         2000.0},
        {ToolId::Eraser, [&] { options.topBarEraserModeChanged(7); }, "draw/erasermode", 5},
        {ToolId::Sculpt, [&] { options.topBarEraserModeChanged(7); }, "draw/sculptmode", 0},
        {ToolId::Draw, [&] { options.topBarDrawSnapRadiusChanged(1.4, false); }, "draw/snapradius",
         2},
        {ToolId::Draw, [&] { options.topBarIkChainLengthChanged(10.9, false); }, "ik/chainlength",
         10},
        {ToolId::Draw, [&] { options.topBarCharacterPlaceholderReachChanged(49.6, false); },
         "character/placeholderreach", 50},
        {ToolId::Pencil, [&] { options.topBarPrecisionChanged(0.2, false); },
         "tools/pencil/precision", 1.0},
        {ToolId::Blob, [&] { options.topBarPrecisionChanged(0.2, false); }, "tools/blob/precision",
         0.2},
    };
    for (const Case& c : cases) {
        // Has to be set before the change, because the same call writes another key for another
        // tool; mode 7 goes to draw/erasermode for the eraser and to draw/sculptmode for sculpt.
        hub->tools().activeTool = c.tool;
        c.change();
        // Comparing as doubles lets one table hold both whole and fractional values, whether the
        // file returns numbers or text.
        EXPECT_EQ(userSettings().value(QString::fromLatin1(c.key)).toDouble(), c.stored.toDouble())
            << c.key;
    }
    // The next start reads the kept values back.
    window.reset();
    restoreStartValues(*hub);
    // These values differ from the stored ones, so the checks after the restart pass only if the
    // file was really read.
    hub->toolSettings().sculptThickness = 40.0;
    hub->toolSettings().eraserMode = 0;
    hub->toolSettings().snapRadius = 16;
    hub->toolSettings().ikChainLength = 2;
    // Passing no keys leaves the file as the first window wrote it.
    open({});
    EXPECT_EQ(options.sculptThickness, 1500.0);
    EXPECT_EQ(options.toolColorSlot(BlobSlot).thickness, 300.0);
    EXPECT_EQ(options.toolColorSlot(DrawSlot).thickness, 2000.0);
    EXPECT_EQ(options.eraserMode, 5);
    EXPECT_EQ(options.snapRadius, 2);
    EXPECT_EQ(options.ikChainLength, 10);
    EXPECT_EQ(options.placeholderReach, 50);
    EXPECT_EQ(options.toolColorSlot(PencilSlot).precision, 1.0);
}

TEST_F(SettingsTest, ASliderDragWritesItsOptionOnceAtTheEnd) {
    open({});
    QSettings file = userSettings();
    // The key may have been written when the window opened, so it is removed to make its absence
    // during the drag meaningful.
    file.remove(QStringLiteral("tools/shape/starpoints"));
    file.sync();
    for (const double points : {5.0, 6.0, 7.0, 8.0}) {
        // The second argument is true while the slider is still moving; such a step must not write
        // the file.
        hub->toolSettings().topBarShapeStarPointsChanged(points, true);
        EXPECT_FALSE(userSettings().contains(QStringLiteral("tools/shape/starpoints")));
    }
    // The final call, with false, is the one that stores the option, so the file goes straight to
    // 9 without the values in between.
    hub->toolSettings().topBarShapeStarPointsChanged(9.0, false);
    EXPECT_EQ(hub->toolSettings().starPoints, 9);
    EXPECT_EQ(userSettings().value(QStringLiteral("tools/shape/starpoints")).toInt(), 9);
}
