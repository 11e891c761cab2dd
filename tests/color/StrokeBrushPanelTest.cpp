/*
 * Drives the stroke brush panel the way a user or its owner would and checks what it shows,
 * announces, stores and draws. A fixture resets the panel settings, the store files and the
 * preview cache. A test then seeds settings, presets or stamps, and only after that builds the
 * panel, because stored values such as the open tab are read at construction. Actions reach the
 * panel through clicks, slider changes, row callbacks and setBrushSettings; results are read back
 * from its widgets, the recorded signals, the fake services and the scripted dialogs. Table-driven
 * tests cover brush kinds, remembered tabs, reorder drops and summary lengths.
 */
#include "BrushPanelTestSupport.h"

#include "assets/BrushLibrary.h"
#include "assets/UserStampStore.h"
#include "assets/UserStoreMessages.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushPreview.h"
#include "brushes/BrushPreviewCache.h"
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "color/BrushStripRowWidget.h"
#include "color/StrokeBrushPanelWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One brushChanged signal as it arrived. The dragging flag separates the steps of a running slider
// drag from a finished edit.
struct Emission {
    StrokeBrushSettings brush;
    bool dragging;
};

// Panels hold a pointer to the dialogs and a callback into this object, so they must be gone
// before it is. Tests keep them in locals, which die at the end of the test body.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings outlive a single test, and a tab or expanded flag left behind would change
        // how the next panel opens.
        clearPanelSettings();
        // A store saves merged with its file: each test starts without one.
        for (const QString& store : {brushLibraryPath(), userStampsFilePath()})
            QFile::remove(store);
        ensureBuiltinStampTips();
        // Drawn by an earlier test, a preview would come without a render.
        BrushPreviewCache::shared().clear();
    }

    // A panel that records what it announces.
    std::unique_ptr<StrokeBrushPanelWidget> makePanel() {
        // The signal is connected after construction, so whatever the constructor might announce
        // is not recorded.
        auto panel = std::make_unique<StrokeBrushPanelWidget>();
        panel->setDialogs(&dialogs);
        QObject::connect(panel.get(), &StrokeBrushPanelWidget::brushChanged,
                         [this](const StrokeBrushSettings& brush, bool dragging) {
                             // The callback captures the fixture without a context object. It ends
                             // only with the panel, which is why the panel may not outlive the
                             // fixture.
                             emitted.append({brush, dragging});
                         });
        return panel;
    }

    static QSlider* slider(const StrokeBrushPanelWidget& panel, const char* setting) {
        // Sliders are found by object name, the setting's name plus "Slider": "spacing" gives
        // "spacingSlider". An unknown name yields null.
        return panel.findChild<QSlider*>(QLatin1String(setting) + QStringLiteral("Slider"));
    }
    // Finds the text beside a slider through the layout: it looks up the slider's grid row and
    // reads the label in column 2 of that row. The setting must exist and the label must stay in
    // that column, since nothing here checks for null.
    static QString valueText(const StrokeBrushPanelWidget& panel, const char* setting) {
        QSlider* s = slider(panel, setting);
        auto* grid = qobject_cast<QGridLayout*>(s->parentWidget()->layout());
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(s), &row, &column, &rowSpan, &columnSpan);
        return qobject_cast<QLabel*>(grid->itemAtPosition(row, 2)->widget())->text();
    }
    static QToolButton* tool(const StrokeBrushPanelWidget& panel, const char* name) {
        return panelToolButton(panel, name);
    }
    static QToolButton* tab(const StrokeBrushPanelWidget& panel, const QString& key) {
        return panelTabButton(panel, key);
    }
    // Finds the row of the plain brush. Preset rows carry the brush id of the brush they are based
    // on, so an empty entry id is what tells the two apart. Returns null when the open tab does
    // not list the brush.
    static BrushStripRowWidget* rowOf(const StrokeBrushPanelWidget& panel, int brushId) {
        for (BrushStripRowWidget* row : panel.brushRows())
            if (row->brushId() == brushId && row->entryId().isEmpty())
                return row;
        return nullptr;
    }
    // Looks a preset up by its library id, because several presets can share one brush id.
    static BrushStripRowWidget* presetRow(const StrokeBrushPanelWidget& panel, const QString& id) {
        for (BrushStripRowWidget* row : panel.brushRows())
            if (row->entryId() == id)
                return row;
        return nullptr;
    }
    // The tab button must exist; the result of the lookup is used unchecked.
    static void showTab(StrokeBrushPanelWidget& panel, const char* key) {
        tab(panel, QString::fromLatin1(key))->click();
    }
    static void click(BrushStripRowWidget* row, Qt::KeyboardModifiers modifiers = {}) {
        // A fatal assertion returns only from this helper. The test is marked as failed but runs
        // on after the call.
        ASSERT_NE(row, nullptr);
        // The position is in the row's own coordinates and stays clear of nothing but the row's
        // edge, so a changed row layout may need another point.
        QTest::mouseClick(row, Qt::LeftButton, modifiers, QPoint(20, 40));
    }

    FakeBrushServices services;
    ScriptedDialogs dialogs;
    QList<Emission> emitted;
};

// --- Which controls a brush shows ---------------------------------------------

struct PanelState {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits or underscores.
    const char* label;
    int brushIndex; // -1: a registered pack texture
    // Setting names without the "Slider" ending, in no particular order.
    QStringList shownSliders;
    // Whether the brush has controls to unfold. It decides the adjust button's state and the
    // panel's width together.
    bool adjustable;
    bool saveEnabled;
};

class PanelStateTable : public PanelTest, public ::testing::WithParamInterface<PanelState> {};

TEST_P(PanelStateTable, ShowsTheRowsAndButtonsOfTheBrushKind) {
    const PanelState& state = GetParam();
    // Set for each brush kind alike, so differences in width and button state can only come from
    // the brush, not from the stored flag.
    writePanelSetting("StrokeBrushControlsExpanded", true);
    int index = state.brushIndex;
    if (index < 0) {
        QPixmap tile(64, 64);
        tile.fill(Qt::gray);
        // Registration hands out the index, which is why the table can only hold a marker for this
        // case.
        index = registerBundledBrushTexture(tile, "Paper", "tile", 64, 64, false, "t/paper");
    }
    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(index));

    QStringList shown;
    // The panel is never shown here, so isVisible would be false for each slider. isHidden reports
    // just the rows the panel hid on purpose.
    for (QSlider* s : panel->findChildren<QSlider*>())
        if (!s->isHidden())
            shown.append(s->objectName().chopped(6));
    // Both lists are sorted so that the comparison ignores the order of widgets in the panel.
    std::sort(shown.begin(), shown.end());
    QStringList expected = state.shownSliders;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
    // The combo box belongs to the stamp controls. "spacing" occurs only in the stamp list and so
    // stands for that brush kind.
    EXPECT_EQ(!panel->findChild<QComboBox*>()->isHidden(), expected.contains("spacing"));

    QToolButton* adjust = tool(*panel, "Adjust brush");
    EXPECT_EQ(adjust->isEnabled(), state.adjustable);
    EXPECT_EQ(adjust->isChecked(), state.adjustable);
    // A brush without controls gets the narrow width even though the stored flag says expanded.
    EXPECT_EQ(panel->preferredWidth(), state.adjustable ? 578 : 362);
    EXPECT_EQ(panel->width(), panel->preferredWidth());
    EXPECT_FALSE(tool(*panel, "Reset")->isEnabled()) << "no override yet";
    EXPECT_EQ(tool(*panel, "Save preset")->isEnabled(), state.saveEnabled);
    // Ink and Taper show an unchecked adjust button, yet the flag is still true. Choosing such a
    // brush must not fold the controls for the next adjustable one.
    EXPECT_TRUE(panel->controlsAreExpanded()) << "the stored flag keeps its value";
}

const QStringList kStampSliders{
    "spacing",     "angleOffset",  "sizeMultiplier", "scatterAmount",   "angleJitter",
    "scaleJitter", "countPerStep", "hueJitter",      "lightnessJitter", "saturationJitter",
    "alphaJitter", "aspectRatio",  "endFade"};
const QStringList kTileSliders{"tileScale", "rotation"};

INSTANTIATE_TEST_SUITE_P(
    BrushKinds, PanelStateTable,
    ::testing::Values(PanelState{"Ink", 0, {}, false, false},
                      PanelState{"Taper", 50, {}, false, true},
                      PanelState{
                          "LivelyInk", 52, {"widthJitterAmount", "widthJitterSpacing"}, true, true},
                      PanelState{"BuiltinTexture", 3, kTileSliders, true, true},
                      PanelState{"PackTexture", -1, kTileSliders, true, true},
                      PanelState{"Stamp", 100, kStampSliders, true, true}),
    [](const ::testing::TestParamInfo<PanelState>& info) { return info.param.label; });

// Both sliders show defaults as whole numbers, but only the amount is labelled as a percentage.
TEST_F(PanelTest, LivelyInkShowsItsDefaults) {
    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(52));
    EXPECT_EQ(slider(*panel, "widthJitterAmount")->value(), 18);
    EXPECT_EQ(slider(*panel, "widthJitterSpacing")->value(), 8);
    EXPECT_EQ(valueText(*panel, "widthJitterAmount"), QStringLiteral("18%"));
    EXPECT_EQ(valueText(*panel, "widthJitterSpacing"), QStringLiteral("8"));
    EXPECT_TRUE(emitted.isEmpty()) << "showing a brush announces nothing";
    for (const char* name :
         {"Reset", "Save preset", "Image stamp", "Import", "Export", "Adjust brush"}) {
        // Asks for the disabled look explicitly, since some of these buttons start out disabled
        // and must still have a picture then.
        const QIcon icon = tool(*panel, name)->icon();
        EXPECT_FALSE(icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).isNull()) << name;
    }
}

// --- Editing -----------------------------------------------------------------

TEST_F(PanelTest, SlidersRoundTripThroughTheBrushDefaults) {
    // Sliders hold whole numbers while settings hold doubles, so each edit must survive the way
    // there and back. The spacing slider counts in percent of the brush's own default, whereas
    // endFade is a plain percentage.
    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(100)); // default spacing 0.55
    QSlider* spacing = slider(*panel, "spacing");
    spacing->setValue(29);
    // 29 percent of the default 0.55 is 0.1595. The slider must read 29 again after the panel has
    // taken the value over.
    EXPECT_DOUBLE_EQ(panel->brushSettings().spacing, 0.29 * 0.55);
    EXPECT_EQ(spacing->value(), 29);
    spacing->setValue(100);
    EXPECT_DOUBLE_EQ(panel->brushSettings().spacing, 0.55);
    // The label shows the resulting spacing and not the percentage: at 100 it reads 0.55.
    EXPECT_EQ(valueText(*panel, "spacing"), QStringLiteral("0.55"));

    slider(*panel, "endFade")->setValue(29);
    // 29 is a telling value: 0.29 * 100 in doubles is slightly below 29, so cutting off the
    // fraction instead of rounding would move the slider to 28.
    EXPECT_DOUBLE_EQ(panel->brushSettings().endFade, 0.29);
    EXPECT_EQ(slider(*panel, "endFade")->value(), 29);
    EXPECT_EQ(valueText(*panel, "endFade"), QStringLiteral("29%"));

    StrokeBrushSettings given(100);
    given.setOverride(BrushSetting::Spacing, 1.1);
    panel->setBrushSettings(given);
    // 1.1 is twice the default 0.55, so the slider stands at 200. Settings given from outside go
    // through the same conversion as edits.
    EXPECT_EQ(spacing->value(), 200);

    auto* combo = panel->findChild<QComboBox*>();
    // The entry is chosen by its data value, not by its position, so reordering the list does not
    // break the test.
    combo->setCurrentIndex(combo->findData(2));
    EXPECT_EQ(panel->brushSettings().orientationMode, 2);
    EXPECT_TRUE(tool(*panel, "Reset")->isEnabled());
}

// The fake services keep a table of settings by brush index. An edit must reach both that table
// and the signal, and a drag must be recognisable as one step that ends with its release.
TEST_F(PanelTest, EveryEditIsStoredPerBrushIndexAndADragIsOneStep) {
    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(100));
    QSlider* size = slider(*panel, "sizeMultiplier");

    size->setValue(150); // keyboard or wheel: a single change
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_FALSE(emitted.last().dragging);
    // Checked before the value is read, because value() would quietly return a default for a
    // missing key.
    ASSERT_TRUE(services.table.contains(100));
    EXPECT_DOUBLE_EQ(services.table.value(100).sizeMultiplier, 1.5);

    emitted.clear();
    // Pressing the slider in code makes the following changes count as a drag, without mouse
    // events.
    size->setSliderDown(true);
    size->setValue(160);
    size->setValue(170);
    size->setSliderDown(false);
    // Two changes and the release make three signals. The release alters no value, so the panel
    // has to announce 1.7 once more, this time as final.
    ASSERT_EQ(emitted.size(), 3);
    EXPECT_TRUE(emitted[0].dragging);
    EXPECT_TRUE(emitted[1].dragging);
    EXPECT_FALSE(emitted[2].dragging) << "the release closes the drag";
    EXPECT_DOUBLE_EQ(emitted[2].brush.sizeMultiplier, 1.7);

    // Another brush keeps its own stored settings.
    panel->setBrushSettings(StrokeBrushSettings(103));
    slider(*panel, "sizeMultiplier")->setValue(50);
    // The settings passed in carry no overrides, so 1.7 can only come from what was stored for
    // brush 100 before the switch.
    panel->setBrushSettings(StrokeBrushSettings(100));
    EXPECT_DOUBLE_EQ(panel->brushSettings().sizeMultiplier, 1.7);
    EXPECT_DOUBLE_EQ(services.table.value(103).sizeMultiplier, 0.5);
    EXPECT_GT(services.modified, 0);
}

// Two textures of equal size, one with defaults from its pack and one without, show where the
// slider takes its start value from and what Reset returns to.
TEST_F(PanelTest, TileScaleShowsTheEffectiveScaleAndResetBringsBackThePackPreset) {
    QPixmap tile(256, 256);
    tile.fill(Qt::gray);
    const int plain = registerBundledBrushTexture(tile, "Big", "tile", 256, 256, false, "t/big");
    const int preset =
        registerBundledBrushTexture(tile, "Preset", "tile", 256, 256, false, "t/pre");
    StrokeBrushSettings packPreset(preset);
    packPreset.setOverride(BrushSetting::TileScale, 300);
    packPreset.setOverride(BrushSetting::Rotation, 45);
    // Has to run before the panel is given this brush, since the defaults are looked up when it is
    // shown.
    setBundledBrushDefaults(packPreset);

    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(plain));
    // Without an override the slider shows the size the texture really tiles at, so that the first
    // small move does not make the pattern jump.
    EXPECT_EQ(slider(*panel, "tileScale")->value(), int(brushTextureTileSize(plain)));
    EXPECT_NE(slider(*panel, "tileScale")->value(), 128);

    panel->setBrushSettings(StrokeBrushSettings(preset));
    EXPECT_EQ(slider(*panel, "tileScale")->value(), 300);
    EXPECT_EQ(slider(*panel, "rotation")->value(), 45);
    slider(*panel, "tileScale")->setValue(100);
    // The edit to 100 gives Reset something to undo; otherwise the checks below would pass without
    // it.
    EXPECT_DOUBLE_EQ(panel->brushSettings().tileScale, 100);
    tool(*panel, "Reset")->click();
    // Reset goes back to the pack's 300, not to the tile's own size as for the plain texture. The
    // slider and the announced brush must agree with it.
    EXPECT_DOUBLE_EQ(effectiveTileScale(panel->brushSettings()), 300);
    EXPECT_EQ(slider(*panel, "tileScale")->value(), 300);
    EXPECT_DOUBLE_EQ(effectiveTileScale(emitted.last().brush), 300);
}

// Bare settings mean "this brush, as the project has it". The stored count of 5 therefore wins
// over the brush's built-in default.
TEST_F(PanelTest, GivenSettingsWithoutOverridesShowTheProjectsPreset) {
    StrokeBrushSettings stored(104);
    stored.setOverride(BrushSetting::CountPerStep, 5);
    services.table.insert(104, stored);
    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(104));
    EXPECT_EQ(panel->brushSettings().countPerStep, 5);
    EXPECT_EQ(slider(*panel, "countPerStep")->value(), 5);
}

// Runs without the fixture, hence without the fake services. The panel has to remember the edits
// by itself.
TEST(StandAlonePanel, KeepsItsEditsPerBrushWithoutADirector) {
    clearPanelSettings();
    StrokeBrushPanelWidget panel;
    StrokeBrushSettings given(104);
    given.setOverride(BrushSetting::CountPerStep, 4);
    panel.setBrushSettings(given);
    // Settings that carry an override are taken as they are, with nothing merged in.
    EXPECT_EQ(panel.brushSettings(), given);
    panel.setBrushSettings(StrokeBrushSettings(100));
    panel.setBrushSettings(StrokeBrushSettings(104));
    // Visiting brush 100 in between makes the panel drop 104 as its current brush, so the 4 must
    // come from its own memory for each index.
    EXPECT_EQ(panel.brushSettings().countPerStep, 4);
}

// --- Categories and what is remembered -----------------------------------------

struct StoredTab {
    const char* label;
    // The setting written before the panel opens. Three different keys can decide the category,
    // and each has its own value format.
    const char* key;
    QVariant value;
    // The category expected to be open, given as a tab key.
    const char* opens;
    // False where the resulting category has no tab button, so that no button can be checked.
    bool hasTab;
};

class StoredTabTable : public PanelTest, public ::testing::WithParamInterface<StoredTab> {};

TEST_P(StoredTabTable, OpensTheRememberedCategory) {
    writePanelSetting(GetParam().key, GetParam().value);
    auto panel = makePanel();
    EXPECT_EQ(panel->currentCategoryKey(), QLatin1String(GetParam().opens));
    // Counts the checked buttons instead of testing one, which also catches two tabs checked at
    // once. The property picks tab buttons out from the panel's other tool buttons.
    int checked = 0;
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (button->property("panelTabKey").isValid() && button->isChecked())
            ++checked;
    EXPECT_EQ(checked, GetParam().hasTab ? 1 : 0);
}

// A tab key is used as stored, except that "builtin:3" opens "builtin:4". BrushPanelCategory is a
// number: 1 opens "builtin:1", while 9 ends at "builtin:5". StampBrushCategory counts differently:
// 1 opens "builtin:2" and 2 opens "builtin:4". With none of these keys set, "builtin:0" opens.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredTabTable,
    ::testing::Values(StoredTab{"TabKey", "BrushPanelTabKey", "builtin:2", "builtin:2", true},
                      StoredTab{"OldTexture", "BrushPanelTabKey", "builtin:3", "builtin:4", true},
                      StoredTab{"Favorites", "BrushPanelTabKey", "favorites", "favorites", true},
                      StoredTab{"Category", "BrushPanelCategory", 1, "builtin:1", true},
                      StoredTab{"CategoryTooBig", "BrushPanelCategory", 9, "builtin:5", false},
                      StoredTab{"StampCategory", "StampBrushCategory", 2, "builtin:4", true},
                      StoredTab{"StampNature", "StampBrushCategory", 1, "builtin:2", true},
                      StoredTab{"Nothing", "Unrelated", 1, "builtin:0", true}),
    [](const ::testing::TestParamInfo<StoredTab>& info) { return info.param.label; });

// A tab is remembered when the user acts, not when a brush pushed from outside happens to open
// another one.
TEST_F(PanelTest, TabClicksAndTheAdjustToggleArePersistedButBrushChoicesAreNot) {
    auto panel = makePanel();
    showTab(*panel, "builtin:2");
    EXPECT_EQ(readPanelSetting("BrushPanelTabKey").toString(), QStringLiteral("builtin:2"));
    QList<int> shown;
    for (BrushStripRowWidget* row : panel->brushRows())
        shown.append(row->brushId());
    // Only the first five rows are compared, in order, so brushes added at the end of the category
    // do not break the test.
    EXPECT_EQ(shown.mid(0, 5), (QList<int>{100, 103, 105, 109, 110}));
    EXPECT_EQ(rowOf(*panel, 100)->toolTip(), QStringLiteral("Foliage"));

    panel->setBrushSettings(StrokeBrushSettings(102));
    // Brush 102 lies in another category, and the panel follows it on screen. The stored key below
    // still names the tab the user clicked.
    EXPECT_EQ(panel->currentCategoryKey(), QStringLiteral("builtin:4"));
    EXPECT_TRUE(tab(*panel, "builtin:4")->isChecked());
    EXPECT_EQ(readPanelSetting("BrushPanelTabKey").toString(), QStringLiteral("builtin:2"));

    tool(*panel, "Adjust brush")->click();
    EXPECT_TRUE(readPanelSetting("StrokeBrushControlsExpanded").toBool());
    // The toggle stores the open tab along with the flag, so the category reached through brush
    // 102 is now remembered too.
    EXPECT_EQ(readPanelSetting("BrushPanelTabKey").toString(), QStringLiteral("builtin:4"));

    // A second panel shares nothing with the first but the stored settings, so it shows what was
    // really written.
    auto reopened = makePanel();
    EXPECT_TRUE(reopened->controlsAreExpanded());
    EXPECT_EQ(reopened->currentCategoryKey(), QStringLiteral("builtin:4"));
}

TEST_F(PanelTest, ClickingABrushRowChoosesItAndAnnouncesIt) {
    auto panel = makePanel();
    showTab(*panel, "builtin:2");
    click(rowOf(*panel, 103));
    EXPECT_EQ(panel->brushSettings().brushIndex, 103);
    ASSERT_FALSE(emitted.isEmpty());
    EXPECT_EQ(emitted.last().brush.brushIndex, 103);
    EXPECT_FALSE(emitted.last().dragging);
    // Pending events run first, and the rows are looked up afresh afterwards rather than kept from
    // before the click.
    QApplication::processEvents();
    EXPECT_TRUE(rowOf(*panel, 103)->isCurrent());
    EXPECT_FALSE(rowOf(*panel, 100)->isCurrent());
}

// --- Favourites ----------------------------------------------------------------

class FavoritesTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The spacing grows with the number of ids collected so far: A gets 0.5, B 0.75, C 1.0 and
        // D 1.25. The differing values let a test tell which preset was applied.
        for (const char* name : {"A", "B", "C", "D"})
            ids.append(services.addPreset(100, QString::fromLatin1(name), 0.5 + ids.size() * 0.25));
        writePanelSetting("BrushPanelTabKey", "favorites");
        panel = makePanel();
    }

    // Being a member of the derived class, it is destroyed before the services and dialogs of the
    // base, which it uses.
    std::unique_ptr<StrokeBrushPanelWidget> panel;
    QStringList ids;
};

// Positions refer to the order before the drop. The before flag tells on which side of the target
// the entry lands.
struct Reorder {
    int source;
    int target;
    bool before;
    const char* result;
};

class ReorderTable : public FavoritesTest, public ::testing::WithParamInterface<Reorder> {};

TEST_P(ReorderTable, DropsMoveTheEntry) {
    BrushStripRowWidget* target = presetRow(*panel, ids[GetParam().target]);
    ASSERT_NE(target, nullptr);
    // Calls the row's drop callback directly, so no drag has to be simulated.
    target->onReorderRequested(ids[GetParam().source], target, GetParam().before);
    // The library and the strip are checked separately: the first shows that the order was stored,
    // the second that the rows were rearranged to match.
    EXPECT_EQ(services.presetNames().join(""), QLatin1String(GetParam().result));
    QStringList shown;
    for (BrushStripRowWidget* row : panel->brushRows())
        shown.append(services.library.findById(row->entryId())->name);
    EXPECT_EQ(shown.join(""), QLatin1String(GetParam().result)) << "the strip follows";
}

// A dropped after C gives BCAD, and before C gives BACD. D dropped before B gives ADBC. B dropped
// on itself changes nothing, which guards against removing the entry and then losing its target.
INSTANTIATE_TEST_SUITE_P(Drops, ReorderTable,
                         ::testing::Values(Reorder{0, 2, false, "BCAD"},
                                           Reorder{0, 2, true, "BACD"}, Reorder{3, 1, true, "ADBC"},
                                           Reorder{1, 1, true, "ABCD"}));

// The star on a plain brush adds a preset named after the brush and takes it away again; the star
// on a preset removes that preset.
TEST_F(FavoritesTest, StarsAddAndRemoveLibraryEntries) {
    showTab(*panel, "builtin:2");
    BrushStripRowWidget* grass = rowOf(*panel, 103);
    grass->favoriteButton()->click();
    ASSERT_EQ(services.library.entries().size(), 5);
    // New entries go to the end, so the last one is the one just added.
    const QString added = services.library.entries().last().id;
    EXPECT_EQ(services.library.entries().last().name, QStringLiteral("Grass"));
    QApplication::processEvents();
    EXPECT_TRUE(rowOf(*panel, 103)->isFavorite());
    EXPECT_TRUE(emitted.isEmpty()) << "the star does not choose the brush";

    // The row is looked up again because the change to the library may have replaced the widgets.
    rowOf(*panel, 103)->favoriteButton()->click();
    EXPECT_EQ(services.library.entries().size(), 4);
    EXPECT_FALSE(services.library.contains(added));

    showTab(*panel, "favorites");
    presetRow(*panel, ids[1])->favoriteButton()->click();
    EXPECT_EQ(services.presetNames().join(""), QStringLiteral("ACD"));
    EXPECT_EQ(panel->brushRows().size(), 3);
    EXPECT_TRUE(dialogs.messages.empty()) << "no question is asked";
}

// Covers the usual list gestures: Ctrl toggles one row, Shift takes a range, and a plain click
// drops the selection and applies the preset.
TEST_F(FavoritesTest, ClicksSelectRangesAndPlainClicksChooseThePreset) {
    click(presetRow(*panel, ids[0]), Qt::ControlModifier);
    // The Ctrl click on A set the anchor, so Shift on C also takes in B, which was never clicked.
    click(presetRow(*panel, ids[2]), Qt::ShiftModifier);
    EXPECT_EQ(panel->selectedPresets(), (QSet<QString>{ids[0], ids[1], ids[2]}));
    EXPECT_TRUE(presetRow(*panel, ids[1])->isSelected());
    click(presetRow(*panel, ids[1]), Qt::ControlModifier);
    EXPECT_EQ(panel->selectedPresets(), (QSet<QString>{ids[0], ids[2]}));
    // Selecting alone must not change the brush being drawn with.
    EXPECT_TRUE(emitted.isEmpty());

    click(presetRow(*panel, ids[3]));
    EXPECT_TRUE(panel->selectedPresets().isEmpty());
    EXPECT_EQ(panel->currentPresetIdentifier(), ids[3]);
    // 1.25 is the spacing given to D in SetUp, so the preset's settings were applied and not just
    // its brush. A single signal may announce it.
    EXPECT_DOUBLE_EQ(panel->brushSettings().spacing, 1.25);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_TRUE(presetRow(*panel, ids[3])->isCurrent());

    showTab(*panel, "builtin:0");
    showTab(*panel, "favorites");
    click(presetRow(*panel, ids[0]), Qt::ControlModifier);
    showTab(*panel, "favorites");
    EXPECT_EQ(panel->selectedPresets().size(), 1) << "the same tab keeps the selection";
    showTab(*panel, "builtin:0");
    EXPECT_TRUE(panel->selectedPresets().isEmpty()) << "leaving the tab clears it";
}

TEST_F(FavoritesTest, ContextMenuOffersUpdateOnlyOnTheCurrentPreset) {
    BrushStripRowWidget* row = presetRow(*panel, ids[1]);
    row->onContextMenuRequested(row, QPoint());
    // The whole list is compared, which proves that the update entry is absent while no preset is
    // current.
    EXPECT_EQ(dialogs.menuItems,
              (QStringList{"Rename…", "Duplicate", "Export preset…", "Delete…"}));

    click(presetRow(*panel, ids[1]));
    // Makes the brush differ from the stored preset: 150 percent of 0.55 is 0.825, where B was
    // saved with 0.75.
    slider(*panel, "spacing")->setValue(150);
    // The scripted menu picks its entry by text, so the string must match the panel's wording
    // exactly.
    dialogs.menuChoice = QStringLiteral("Update with Current Settings");
    row = presetRow(*panel, ids[1]);
    row->onContextMenuRequested(row, QPoint());
    EXPECT_EQ(dialogs.menuItems.first(), QStringLiteral("Update with Current Settings"));
    EXPECT_DOUBLE_EQ(services.library.findById(ids[1])->settings.spacing, 1.5 * 0.55);

    dialogs.menuChoice = QStringLiteral("Duplicate");
    row = presetRow(*panel, ids[1]);
    row->onContextMenuRequested(row, QPoint());
    EXPECT_EQ(services.library.entries().size(), 5);
    // The copy becomes the current preset, so later edits and updates apply to it and not to the
    // original.
    EXPECT_EQ(panel->currentPresetIdentifier(), services.library.entries().last().id);

    dialogs.menuChoice = QStringLiteral("Rename…");
    dialogs.enteredText = QStringLiteral("  Renamed  ");
    row = presetRow(*panel, ids[0]);
    row->onContextMenuRequested(row, QPoint());
    // The blanks around the entered name are cut off. A is not the current preset, so renaming
    // does not depend on that.
    EXPECT_EQ(services.library.findById(ids[0])->name, QStringLiteral("Renamed"));
}

// With several presets selected, the menu acts on the whole selection, and a single question
// covers them all.
TEST_F(FavoritesTest, DeletingSelectedPresetsAsksOnce) {
    click(presetRow(*panel, ids[0]), Qt::ControlModifier);
    click(presetRow(*panel, ids[1]), Qt::ControlModifier);
    dialogs.menuChoice = QStringLiteral("Delete 2 Selected Presets…");
    dialogs.answerYes = false;
    BrushStripRowWidget* row = presetRow(*panel, ids[1]);
    row->onContextMenuRequested(row, QPoint());
    EXPECT_EQ(services.library.entries().size(), 4);
    EXPECT_EQ(panel->selectedPresets().size(), 2) << "No keeps the selection";

    dialogs.answerYes = true;
    // Uses the same row pointer as before, so answering No must also leave the row widgets in
    // place.
    row->onContextMenuRequested(row, QPoint());
    EXPECT_EQ(dialogs.last("question")->title, QStringLiteral("Delete Presets"));
    EXPECT_TRUE(dialogs.last("question")->text.startsWith("Delete 2 selected presets?\n\n"));
    EXPECT_EQ(services.presetNames().join(""), QStringLiteral("CD"));
    EXPECT_TRUE(panel->selectedPresets().isEmpty());
}

TEST_F(FavoritesTest, SavedPresetsAreNamedAfterTheirBrush) {
    auto fresh = makePanel();
    fresh->setBrushSettings(StrokeBrushSettings(0));
    tool(*fresh, "Save preset")->click();
    // A click on a disabled button does nothing, so the slot is called directly to show that it
    // refuses brush 0 itself. It is found by name at run time; renaming it means changing this
    // string too.
    QMetaObject::invokeMethod(fresh.get(), "saveCurrentPreset");
    EXPECT_TRUE(dialogs.messages.empty()) << "brush 0 cannot be saved";

    fresh->setBrushSettings(StrokeBrushSettings(52));
    slider(*fresh, "widthJitterAmount")->setValue(30);
    tool(*fresh, "Save preset")->click();
    // An edited brush is proposed with "(custom)" after its name. The dialog accepts the proposal
    // as it stands.
    EXPECT_EQ(dialogs.last("text")->text, QStringLiteral("Lively Ink (custom)"));
    tool(*fresh, "Save preset")->click();
    // Skips the four presets from SetUp. Saving under a name already taken adds a number instead
    // of replacing the first entry.
    EXPECT_EQ(services.presetNames().mid(4),
              (QStringList{"Lively Ink (custom)", "Lively Ink (custom) 2"}));
    EXPECT_EQ(fresh->currentPresetIdentifier(), services.library.entries().last().id);

    dialogs.enteredText = QStringLiteral("   ");
    tool(*fresh, "Save preset")->click();
    // Four from SetUp and two saved above make six; the blank name adds no seventh.
    EXPECT_EQ(services.library.entries().size(), 6) << "a blank name saves nothing";
}

TEST_F(FavoritesTest, ExportsProposeFileSafeNames) {
    services.library.renamePreset(ids[2], QStringLiteral("a/b:c"));
    dialogs.menuChoice = QStringLiteral("Export preset…");
    BrushStripRowWidget* row = presetRow(*panel, ids[2]);
    row->onContextMenuRequested(row, QPoint());
    // Slash and colon cannot be used in file names on common systems, so each becomes an
    // underscore. The preset itself keeps its name.
    EXPECT_EQ(dialogs.last("save")->text, QStringLiteral("a_b_c.vxbrush"));

    auto fresh = makePanel();
    fresh->setBrushSettings(StrokeBrushSettings(104));
    tool(*fresh, "Export")->click();
    // An untouched brush is proposed under its plain name. After the edit below, "(custom)" marks
    // it as changed.
    EXPECT_EQ(dialogs.last("save")->text, QStringLiteral("Spatter.vxbrush"));
    slider(*fresh, "countPerStep")->setValue(6);
    tool(*fresh, "Export")->click();
    EXPECT_EQ(dialogs.last("save")->text, QStringLiteral("Spatter (custom).vxbrush"));
}

TEST_F(FavoritesTest, PackImportsWarnAboutFilesTheyCannotTakeIn) {
    dialogs.openFile = QStringLiteral("/somewhere/brushes.ABR");
    tool(*panel, "Import")->click();
    ASSERT_NE(dialogs.last("warning"), nullptr);
    EXPECT_EQ(dialogs.last("warning")->title, QStringLiteral("Import Brush Pack"));
    EXPECT_FALSE(dialogs.last("warning")->text.isEmpty()) << "an ABR file goes to its own reader";
    dialogs.openFile = QStringLiteral("/somewhere/missing.vxbrush");
    tool(*panel, "Import")->click();
    // The first file was an ABR, so this shows that the second warning is a new one about the
    // missing pack and not the first one again.
    EXPECT_FALSE(dialogs.last("warning")->text.contains(".abr"));
    EXPECT_FALSE(dialogs.last("warning")->text.isEmpty());
    EXPECT_EQ(services.library.entries().size(), 4);
}

TEST_F(FavoritesTest, APresetWhoseEntryVanishedPreviewsTheDefaultBrush) {
    // Removed in the library directly, so that the row can be asked for a preview while its entry
    // no longer exists.
    services.library.removePreset(ids[2]);
    services.renders.clear();
    panel->setPreviewColor(Qt::red);
    panel->show();
    // Previews are drawn from the event loop after the panel is shown, so the test waits for one
    // instead of checking at once. The lambda looks for a render with default settings among those
    // of the other rows.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        for (const FakeBrushServices::Render& render : services.renders)
            if (render.settings == StrokeBrushSettings())
                return true;
        return false;
    }));
}

// --- Previews ------------------------------------------------------------------

// Rows scrolled into view get their previews once the strip has painted;
// the others wait until they are scrolled to. What was drawn is the brush's
// preview pixel for pixel, and a panel made later takes it from the cache.
TEST_F(PanelTest, PreviewsComeForRowsInViewAfterThePaintAndAreSharedByLaterPanels) {
    // The spacings run from 0.20 to 0.59. As no two presets are equal, none can borrow another's
    // cached preview, and the number of renders equals the number of rows drawn.
    for (int i = 0; i < 40; ++i)
        services.addPreset(100, QString(), 0.2 + i * 0.01);
    writePanelSetting("BrushPanelTabKey", "favorites");
    auto panel = makePanel();
    // The low height leaves most of the 40 rows outside the view.
    panel->resize(362, 300);
    panel->setPreviewColor(Qt::blue);
    panel->show();
    EXPECT_TRUE(services.renders.isEmpty()) << "nothing is drawn before the strip paints";
    const auto inView = [&panel] {
        QList<BrushStripRowWidget*> shown;
        // A scroll area puts its content widget inside the viewport, so the viewport is two levels
        // above a row. mapTo needs such an ancestor.
        const QWidget* viewport = panel->brushRows().front()->parentWidget()->parentWidget();
        for (BrushStripRowWidget* row : panel->brushRows())
            if (QRect(row->mapTo(viewport, QPoint()), row->size()).intersects(viewport->rect()))
                shown.append(row);
        return shown;
    };
    // A row is finished when no preview is pending and its label has a picture. The rows in view
    // are worked out anew at each poll.
    const auto settled = [&] {
        for (BrushStripRowWidget* row : inView())
            if (panel->hasPendingPreview(row) || row->previewLabel()->pixmap().isNull())
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled));
    const QList<BrushStripRowWidget*> first = inView();
    ASSERT_FALSE(first.isEmpty());
    // If all 40 rows fitted, the checks on waiting rows below would prove nothing.
    ASSERT_LT(first.size(), 40);
    EXPECT_EQ(services.renders.size(), first.size()) << "only the rows in view are drawn";
    for (BrushStripRowWidget* row : first) {
        const QPixmap shown = row->previewLabel()->pixmap();
        ASSERT_EQ(shown.height(), 28);
        const StrokeBrushSettings settings = services.library.findById(row->entryId())->settings;
        // Compared as images because QPixmap has no equality operator. The size is taken from the
        // label, so the reference is drawn with the same dimensions.
        EXPECT_EQ(shown.toImage(),
                  strokeBrushPreviewPixmap(settings, Qt::blue, shown.size()).toImage());
    }
    BrushStripRowWidget* last = panel->brushRows().back();
    EXPECT_TRUE(panel->hasPendingPreview(last));
    EXPECT_TRUE(last->previewLabel()->pixmap().isNull()) << "a placeholder until it is drawn";

    auto* strip = panel->findChild<QScrollArea*>();
    strip->verticalScrollBar()->setValue(strip->verticalScrollBar()->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->hasPendingPreview(last); }));
    EXPECT_FALSE(last->previewLabel()->pixmap().isNull());

    // Forgets the first panel's renders, so that a new entry can only come from the second one.
    services.renders.clear();
    auto later = makePanel();
    // Same width and colour as the first panel. Size and colour are part of a preview's key, so a
    // difference in either would cause a new render.
    later->resize(362, 300);
    later->setPreviewColor(Qt::blue);
    later->show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !later->brushRows().front()->previewLabel()->pixmap().isNull(); }));
    EXPECT_TRUE(services.renders.isEmpty()) << "a later panel shows what the first drew";

    later->setPreviewColor(Qt::red);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !services.renders.isEmpty(); }))
        << "another colour is drawn anew";
}

TEST(BrushPreviewCache, KeepsTheNewestEntriesUpToItsLimit) {
    BrushPreviewCache cache;
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::black);
    const auto key = [](int i) {
        // The width alone tells these keys apart: index 0 is 1 pixel wide, index 1 is 2 pixels
        // wide, and so on.
        return BrushPreviewKey{StrokeBrushSettings(100), QSize(i + 1, 28), 0};
    };
    // The loop includes the limit itself and so inserts one entry more than the cache may hold,
    // which pushes out exactly the first.
    for (int i = 0; i <= BrushPreviewCache::kLimit; ++i)
        cache.insert(key(i), pixmap);
    EXPECT_TRUE(cache.find(key(0)).isNull()) << "the oldest went";
    EXPECT_FALSE(cache.find(key(1)).isNull());
    EXPECT_FALSE(cache.find(key(int(BrushPreviewCache::kLimit))).isNull());
    // Size 2 by 28 is that of key(1), which is still held. Only the last field differs, so a miss
    // shows that it counts.
    EXPECT_TRUE(cache.find(BrushPreviewKey{StrokeBrushSettings(100), QSize(2, 28), 1}).isNull())
        << "another colour is another preview";
    cache.clear();
    EXPECT_TRUE(cache.find(key(1)).isNull());
}

// Rebuilding the strip on each refresh would cost renders and lose the rows under the user's
// pointer, so an unchanged brush must leave the widgets alone.
TEST_F(PanelTest, TheSameBrushPushedAgainKeepsTheRowsAndANewOneRedrawsThem) {
    auto panel = makePanel();
    panel->show();
    panel->setBrushSettings(StrokeBrushSettings(103));
    QApplication::processEvents();
    ASSERT_FALSE(panel->brushRows().isEmpty());
    // A QPointer turns null when its widget is deleted, so the test can tell whether the row
    // survived without touching freed memory.
    const QPointer<BrushStripRowWidget> first = panel->brushRows().first();
    services.renders.clear();

    // What the owner pushes on every refresh, a frame change among them.
    panel->setBrushSettings(StrokeBrushSettings(103));
    QApplication::processEvents();
    // Must come before the row is used; a fatal assertion ends the test here if the row is gone.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(panel->brushRows().contains(first.data())) << "rows were built anew";
    EXPECT_TRUE(services.renders.isEmpty());

    // Same brush index with another spacing: the settings as a whole decide whether something
    // changed, not just the index.
    StrokeBrushSettings spaced(103);
    spaced.setOverride(BrushSetting::Spacing, 0.7);
    panel->setBrushSettings(spaced);
    EXPECT_EQ(panel->brushSettings(), spaced);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const FakeBrushServices::Render& render : services.renders)
            if (render.settings == spaced)
                return true;
        return false;
    })) << "the current row shows the changed brush";
    EXPECT_TRUE(rowOf(*panel, 103)->isCurrent());

    panel->setBrushSettings(StrokeBrushSettings(100));
    QApplication::processEvents();
    EXPECT_TRUE(rowOf(*panel, 100)->isCurrent());
    EXPECT_FALSE(rowOf(*panel, 103)->isCurrent());
}

// --- Custom stamps -------------------------------------------------------------

class CustomStampTest : public PanelTest {
protected:
    // Stamps are registered in the catalogue, which outlasts the fixture. Those still listed are
    // taken out again so that later tests do not find them; a stamp deleted during the test has
    // already left the list.
    void TearDown() override {
        for (const UserStamp& stamp : services.stamps.stamps)
            removeUserStamp(stamp.brushIndex);
    }

    // Stamps registered in the catalogue and the store, without files.
    QList<int> addStamps(int count) {
        QPixmap tip(16, 16);
        tip.fill(Qt::white);
        QList<int> indices;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Stamp %1").arg(i);
            const int index = registerUserStamp({tip}, -1, name);
            // The store entry repeats the catalogue's index, which ties the two together and lets
            // TearDown find the stamp.
            services.stamps.stamps.append({QStringLiteral("id-%1").arg(i), name, index, 64, 1});
            indices.append(index);
        }
        return indices;
    }
};

// Deleting a stamp reaches the catalogue, the library, the caches and the current brush, while the
// open tab must stay where it is.
TEST_F(CustomStampTest, DeletingTheCurrentStampKeepsTheCustomTabOpen) {
    const QList<int> stamps = addStamps(2);
    // A preset based on the stamp would point to a missing brush afterwards, so it has to
    // disappear with it.
    services.addPreset(stamps[0], QStringLiteral("Uses it"));
    auto panel = makePanel();
    panel->setBrushSettings(StrokeBrushSettings(stamps[0]));
    ASSERT_EQ(panel->currentCategoryKey(), QStringLiteral("custom"));
    BrushStripRowWidget* row = rowOf(*panel, stamps[0]);
    dialogs.menuChoice = QStringLiteral("Delete custom stamp…");
    row->onContextMenuRequested(row, QPoint());
    EXPECT_EQ(dialogs.last("question")->title, QStringLiteral("Delete Custom Stamp"));
    EXPECT_TRUE(dialogs.last("question")->text.startsWith("Delete custom stamp \"Stamp 0\"?"));
    EXPECT_EQ(panel->brushSettings().brushIndex, 100);
    // The replacement, brush 100, belongs to "builtin:2". Normally the panel would follow it
    // there, but the user is still working on the custom stamps.
    EXPECT_EQ(panel->currentCategoryKey(), QStringLiteral("custom"));
    EXPECT_TRUE(tab(*panel, "custom")->isChecked());
    EXPECT_FALSE(isUserStampBrush(stamps[0]));
    EXPECT_TRUE(services.library.entries().isEmpty()) << "its presets go too";
    EXPECT_EQ(services.invalidated, QList<int>{stamps[0]});
    EXPECT_EQ(services.stampCacheClears, 1);
    EXPECT_EQ(rowOf(*panel, stamps[0]), nullptr);
    EXPECT_NE(rowOf(*panel, stamps[1]), nullptr);
}

class StampSummary : public CustomStampTest, public ::testing::WithParamInterface<int> {};

// Up to ten names are listed in the question; beyond that only the number appears, so the dialog
// cannot grow without bound.
TEST_P(StampSummary, ListsUpToTenNames) {
    const QList<int> stamps = addStamps(GetParam());
    writePanelSetting("BrushPanelTabKey", "custom");
    auto panel = makePanel();
    click(rowOf(*panel, stamps.first()), Qt::ControlModifier);
    click(rowOf(*panel, stamps.last()), Qt::ShiftModifier);
    // Ctrl on the first and Shift on the last row select all of them. The menu text below contains
    // this number.
    ASSERT_EQ(panel->selectedStamps().size(), GetParam());
    dialogs.menuChoice = QStringLiteral("Delete %1 Selected Custom Stamps…").arg(GetParam());
    BrushStripRowWidget* row = rowOf(*panel, stamps[1]);
    row->onContextMenuRequested(row, QPoint());
    const QString text = dialogs.last("question")->text;
    // The line break matters: with eleven stamps there is also a "Stamp 10", and without the break
    // it would match "Stamp 1".
    EXPECT_EQ(text.contains("Stamp 1\n"), GetParam() <= 10);
    EXPECT_EQ(text.contains(QStringLiteral("\n\n%1 custom stamps\n\n").arg(GetParam())),
              GetParam() > 10);
    EXPECT_TRUE(panel->selectedStamps().isEmpty());
    for (int index : stamps)
        EXPECT_EQ(rowOf(*panel, index), nullptr);
    EXPECT_TRUE(services.stamps.stamps.isEmpty());
}

// The two sides of the limit: ten is the last count with names, eleven the first without.
INSTANTIATE_TEST_SUITE_P(Counts, StampSummary, ::testing::Values(10, 11));

// With no earlier click to extend from, Shift acts like a plain click. That click then serves as
// the anchor, so Shift on the next stamp selects both.
TEST_F(CustomStampTest, ShiftWithoutAnchorChoosesTheStamp) {
    const QList<int> stamps = addStamps(3);
    writePanelSetting("BrushPanelTabKey", "custom");
    auto panel = makePanel();
    click(rowOf(*panel, stamps[1]), Qt::ShiftModifier);
    EXPECT_EQ(panel->brushSettings().brushIndex, stamps[1]);
    EXPECT_TRUE(panel->selectedStamps().isEmpty());
    click(rowOf(*panel, stamps[2]), Qt::ShiftModifier);
    EXPECT_EQ(panel->selectedStamps(), (QSet<int>{stamps[1], stamps[2]}));
}

TEST_F(CustomStampTest, ImportedImagesBecomeTheCurrentStamp) {
    QTemporaryDir dir;
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString file = dir.filePath("blot.png");
    ASSERT_TRUE(image.save(file));
    auto panel = makePanel();

    dialogs.openFiles = {file};
    dialogs.enteredText = QStringLiteral(" \t ");
    tool(*panel, "Image stamp")->click();
    EXPECT_TRUE(services.stamps.stamps.isEmpty()) << "a blank name imports nothing";
    // The proposed name is the file's name without its extension.
    EXPECT_EQ(dialogs.last("text")->text, QStringLiteral("blot"));

    dialogs.enteredText = QStringLiteral(" Blot ");
    tool(*panel, "Image stamp")->click();
    ASSERT_EQ(services.stamps.stamps.size(), 1);
    // The blanks around the entered name are cut off, as they are for presets.
    EXPECT_EQ(services.stamps.stamps[0].name, QStringLiteral("Blot"));
    EXPECT_EQ(panel->brushSettings().brushIndex, services.stamps.stamps[0].brushIndex);
    EXPECT_EQ(panel->currentCategoryKey(), QStringLiteral("custom"));
    EXPECT_EQ(dialogs.last("information")->text, QStringLiteral("Imported 1 stamp variant."));
    EXPECT_TRUE(QFileInfo::exists(userStampsFilePath()));
    // This import writes real files. SetUp removes only the store file, so the stamp folder has to
    // be cleared here.
    QDir(userStampLibraryPath()).removeRecursively();
    QFile::remove(userStampsFilePath());
}

// A store whose file cannot be written: a folder stands where it goes.
TEST_F(CustomStampTest, AStampStoreThatCannotBeSavedSaysSoInsteadOfClaimingTheImport) {
    QTemporaryDir dir;
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString file = dir.filePath("blot.png");
    ASSERT_TRUE(image.save(file));
    QFile::remove(userStampsFilePath());
    // Creates a folder under the store's own file name, so writing the file must fail. The inner
    // folder keeps it from being empty, so it cannot simply be removed or replaced either.
    ASSERT_TRUE(QDir().mkpath(userStampsFilePath() + QStringLiteral("/blocked")));
    auto panel = makePanel();

    dialogs.openFiles = {file};
    dialogs.enteredText = QStringLiteral("Blot");
    tool(*panel, "Image stamp")->click();
    // The stamp is kept in memory although saving failed, so the user can go on working with it. A
    // warning takes the place of the success message.
    ASSERT_EQ(services.stamps.stamps.size(), 1) << "usable until the program closes";
    EXPECT_EQ(dialogs.last("information"), nullptr);
    ASSERT_TRUE(dialogs.last("warning"));
    EXPECT_EQ(dialogs.last("warning")->text, unsavedStampsMessage());

    // Deleting it cannot be saved either, and says so.
    dialogs.messages.clear();
    BrushStripRowWidget* row = rowOf(*panel, services.stamps.stamps[0].brushIndex);
    ASSERT_NE(row, nullptr);
    dialogs.menuChoice = QStringLiteral("Delete custom stamp…");
    row->onContextMenuRequested(row, QPoint());
    EXPECT_TRUE(services.stamps.stamps.isEmpty());
    ASSERT_TRUE(dialogs.last("warning"));
    EXPECT_EQ(dialogs.last("warning")->text, unsavedStampsMessage());
    // The file removal in SetUp cannot remove a folder. Left in place, it would keep later tests
    // from saving their stamps.
    QDir(userStampsFilePath()).removeRecursively();
    QDir(userStampLibraryPath()).removeRecursively();
}

} // namespace
