// Pages the window starts without: each is made when the user first opens it,
// shows the state it missed while it did not exist, and works from then on.
#include "CaptureShellTest.h"
#include "CommandLookup.h"
#include "FxPickerClicks.h"
#include "SoundTracks.h"
#include "TestEnvironment.h"

#include "audio/TSoundTrackWriterWav.h"
#include "core/DisplayService.h"
#include "core/ToolSettingsService.h"
#include "core/figures/StyleService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxPickerButton.h"
#include "fx/FxService.h"
#include "fx/FxWidget.h"
#include "library/AudioLibrary.h"
#include "library/BigLibrary.h"
#include "library/Library.h"
#include "library/LibraryItem.h"
#include "panels/Controls.h"
#include "panels/FxStacksPage.h"
#include "panels/OnionSkinFlyout.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/panel/StopMotionController.h"
#include "widgets/IconicTabBar.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

class FirstOpenPathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(640, 480)); }
    void clickSegment(int segment) {
        SegmentedToggle* segments = window->workspaceSwitch();
        QTest::mouseClick(segments, Qt::LeftButton, {},
                          segments->segmentRect(segment).center().toPoint());
    }
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
};

// The capture panel and the capture bar come with the first opening of the
// Stop Motion workspace; made late they still find the camera and capture,
// and leaving and coming back keeps them as the user left them.
TEST_F(FirstOpenPathTest, TheStopMotionWorkspaceIsMadeWhenFirstOpenedAndCaptures) {
    EXPECT_EQ(window->captureController(), nullptr);
    EXPECT_EQ(window->findChild<StopMotionControls*>(), nullptr);

    promptPath = folder.filePath(QStringLiteral("first.vxproj"));
    clickSegment(2);
    ASSERT_EQ(window->workspaceMode(), 1);
    StopMotionController* panel = window->captureController();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible()) << "the capture bar replaces the playback bar";
    EXPECT_FALSE(window->findChild<Controls*>(QStringLiteral("PlaybackControls"))->isVisible());

    auto* choice = panel->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("LiveViewToggleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});

    auto* tabs = panel->findChild<QTabBar*>(QStringLiteral("PropertiesTabBar"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(panel->currentPageIndex(), 2);

    clickSegment(0);
    ASSERT_EQ(window->workspaceMode(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(window->findChild<Controls*>(QStringLiteral("PlaybackControls"))->isVisible());
    clickSegment(2);
    ASSERT_EQ(window->workspaceMode(), 1);
    EXPECT_EQ(window->captureController(), panel) << "made once";
    EXPECT_EQ(window->findChildren<StopMotionControls*>().size(), 1);
    EXPECT_EQ(panel->currentPageIndex(), 2);
    EXPECT_TRUE(bar->isVisible());
}

// The Sound tab's editors are made at its first click and show the sound clip
// selected before they existed; their edits reach the clip and mirror into the
// frame's sound group under the Properties page.
TEST_F(FirstOpenPathTest, TheSoundTabIsMadeWhenFirstClickedAndEditsTheSelectedClip) {
    Director* hub = Director::instance();
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->volumeSlider, nullptr);
    EXPECT_EQ(panel->audioLibrary(), nullptr);

    const QString wav = folder.filePath(QStringLiteral("tone.wav"));
    std::vector<qint16> samples(22050);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16((i % 100) * 300 - 15000);
    ASSERT_TRUE(TSoundTrackWriterWav(wav).save(*makeSoundTrack16(22050, 1, samples)));
    ASSERT_TRUE(hub->sound().setSound(wav));
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    hub->soundClips.clips.front().volume = 40;
    hub->soundClips.clips.front().pitch = -3;
    hub->timelineCells().selectSoundClip(hub->soundClips.clips.front().id);

    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::SoundPage).center());
    ASSERT_EQ(panel->currentPage(), Properties::SoundPage);
    ASSERT_NE(panel->volumeSlider, nullptr);
    EXPECT_TRUE(panel->volumeRow->isVisible());
    EXPECT_FALSE(panel->soundEmptyLabel->isVisible());
    EXPECT_EQ(panel->soundNameLabel->text(), QStringLiteral("tone.wav"));
    EXPECT_DOUBLE_EQ(panel->volumeSlider->editValue(), 40);
    EXPECT_DOUBLE_EQ(panel->pitchSlider->editValue(), -3);

    // Its sound library too waits for the first Choose.
    QTest::mouseClick(panel->chooseSoundButton, Qt::LeftButton);
    ASSERT_NE(panel->audioLibrary(), nullptr);
    EXPECT_TRUE(panel->audioLibrary()->isVisible());
    panel->audioLibrary()->close();

    panel->volumeSlider->setValueAndNotify(70);
    EXPECT_EQ(hub->soundClips.clips.front().volume, 70);
    EXPECT_DOUBLE_EQ(panel->frameVolumeSlider->editValue(), 70) << "the twin follows";
    panel->pitchSlider->setValueAndNotify(5);
    EXPECT_EQ(hub->soundClips.clips.front().pitch, 5);
}

// The Text section's font box lists the fonts when a text figure first shows
// the section, and a font picked in it reaches the figure.
TEST_F(FirstOpenPathTest, TheFontBoxIsMadeWhenATextFigureFirstShowsIt) {
    Director* hub = Director::instance();
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fontCombo, nullptr);
    const auto textFigure = [hub]() -> const Figure& {
        return keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey)->figures.back();
    };
    hub->styles().createTextFigure(QPointF(-300, 200), QStringLiteral("Hi"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->textGroup->isVisible(); }));
    ASSERT_NE(panel->fontCombo, nullptr);
    EXPECT_TRUE(panel->fontCombo->isVisible());

    // A family other than the figure's, as the box names it.
    const QString before = textFigure().font();
    int other = 0;
    while (other < panel->fontCombo->count() &&
           (other == panel->fontCombo->currentIndex() ||
            QFont(panel->fontCombo->itemText(other)).family() == before))
        ++other;
    ASSERT_LT(other, panel->fontCombo->count());
    QSignalSpy picked(panel, &Properties::fontChangedSignal);
    panel->fontCombo->setCurrentIndex(other);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_NE(textFigure().font(), before);
    EXPECT_EQ(textFigure().font(), picked.front().front().toString());
}

// The effects page comes with its first opening, here by its key, and shows
// the effects the selected figure took while it did not exist: a pick adds to
// them instead of replacing them. Leaving and coming back keeps the one page.
TEST_F(FirstOpenPathTest, TheEffectsPageIsMadeWhenFirstOpenedAndAddsToTheFiguresEffects) {
    Director* hub = Director::instance();
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fxStacks(), nullptr);
    EXPECT_EQ(panel->windGroup, nullptr);

    command("new_zelk")->trigger();
    const int figureId = hub->effects().firstSelectedFigureId();
    ASSERT_GE(figureId, 0);
    FigureFx blur;
    blur.kind = FigureFx::Blur;
    hub->effects().figureFxStackSet({blur});

    command("library_fx")->trigger();
    ASSERT_EQ(panel->currentPage(), Properties::FxPage);
    FxStacksPage* stacks = panel->fxStacks();
    ASSERT_NE(stacks, nullptr);
    EXPECT_TRUE(stacks->figurePage()->isVisible());
    EXPECT_EQ(stacks->figureStack()
                  ->findChildren<FxWidget*>(QString(), Qt::FindDirectChildrenOnly)
                  .size(),
              1);

    chooseInPicker(window.get(), stacks->figurePicker(), FigureFx::Glow);
    const std::vector<FigureFx> stack = hub->effects().figureFxStackAtPlayhead(figureId);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].kind, FigureFx::Blur);
    EXPECT_EQ(stack[1].kind, FigureFx::Glow);

    command("library_fx")->trigger();
    ASSERT_EQ(panel->currentPage(), Properties::PropertiesPage);
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::FxPage).center());
    ASSERT_EQ(panel->currentPage(), Properties::FxPage);
    EXPECT_EQ(panel->fxStacks(), stacks) << "made once";
}

// Opened first in the Character workspace, the page leaves out the scene's
// and the layer's effects, as a page made at start would have.
TEST_F(FirstOpenPathTest, TheEffectsPageMadeInTheCharacterWorkspaceHidesTheScenePages) {
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    clickSegment(1);
    ASSERT_EQ(window->workspaceMode(), 2);
    ASSERT_EQ(panel->fxStacks(), nullptr);
    QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier,
                      panel->tabBar->tabRect(Properties::FxPage).center());
    ASSERT_NE(panel->fxStacks(), nullptr);
    EXPECT_FALSE(panel->fxStacks()->scopeToggle()->isVisible());
    EXPECT_FALSE(panel->fxStacks()->scopePage()->isVisible());
}

// The Figure Library window comes with the first Manage click and lists the
// items the panel found at start and the one imported before it existed.
TEST_F(FirstOpenPathTest, TheFigureLibraryIsMadeAtTheFirstManageAndListsThePanelsItems) {
    const auto dialogs = [] {
        qsizetype count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<BigLibrary*>(widget) != nullptr;
        return count;
    };
    EXPECT_EQ(dialogs(), 0);
    auto* panel = window->findChild<Library*>();
    ASSERT_NE(panel, nullptr);
    // The import goes into a library of the test's own, not the user's that
    // later tests list.
    panel->setRoots(QString(), folder.filePath(QStringLiteral("Library")));
    panel->loadItems();
    const QString source = folder.filePath(QStringLiteral("first_manage.vxlib"));
    ASSERT_TRUE(QFile::copy(testDataFolder() + QStringLiteral("/fuzz/library_item/seed-rich.vxlib"),
                            source));
    ASSERT_TRUE(panel->importFile(source));

    command("library_toggle")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->manageButton()));
    panel->manageButton()->click();
    ASSERT_EQ(dialogs(), 1);
    BigLibrary* dialog = panel->bigLibrary();
    EXPECT_TRUE(dialog->isVisible());
    const auto absolute = [](const QString& path) { return QFileInfo(path).absoluteFilePath(); };
    QStringList listed;
    for (const CategoryItem* item : dialog->items())
        listed << absolute(item->path());
    QStringList held;
    for (const LibraryItem* item : panel->items())
        held << absolute(item->path());
    listed.sort();
    held.sort();
    EXPECT_EQ(listed, held);
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [](const QString& path) {
        return path.endsWith(QLatin1String("first_manage.vxlib"));
    }));
    dialog->close();
}

// The onion-skin flyout comes with the first click of its button under the
// canvas and shows the settings changed while it did not exist; the next
// click opens the same one.
TEST_F(FirstOpenPathTest, TheOnionSkinFlyoutIsMadeAtItsFirstOpeningWithTheCurrentSettings) {
    Controls* controls = window->playbackControls();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->onionFlyout(), nullptr);
    EXPECT_TRUE(window->findChildren<OnionSkinFlyout*>().isEmpty());
    DisplayService& display = Director::instance()->display();
    display.setOnionCountsLinked(false);
    display.setPrevOnionCount(4);
    display.setNextOnionCount(2);

    QTest::mouseClick(controls->onionSettingsButton(), Qt::LeftButton);
    OnionSkinFlyout* flyout = controls->onionFlyout();
    ASSERT_NE(flyout, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(flyout));
    EXPECT_EQ(flyout->previousCountEditor()->editValue(), 4.0);
    EXPECT_EQ(flyout->nextCountEditor()->editValue(), 2.0);
    EXPECT_FALSE(flyout->linkCountsButton()->isChecked());
    flyout->close();

    display.setPrevOnionCount(1);
    QTest::mouseClick(controls->onionSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(controls->onionFlyout(), flyout) << "made once";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(flyout));
    EXPECT_EQ(flyout->previousCountEditor()->editValue(), 1.0);
    EXPECT_EQ(window->findChildren<OnionSkinFlyout*>().size(), 1);
    flyout->close();
}

// A tool's option rows are made when the tool is first chosen: the eraser's
// do not exist before, then show in the bar's order and drive its settings.
TEST_F(FirstOpenPathTest, AToolsOptionRowsAreMadeWhenTheToolIsFirstChosen) {
    TopBar* bar = window->topBar();
    const auto named = [bar](const QString& name) -> QWidget* {
        for (QWidget* child : bar->findChildren<QWidget*>())
            if (child->accessibleName() == name)
                return child;
        return nullptr;
    };
    EXPECT_EQ(named(QStringLiteral("Eraser mode")), nullptr);
    EXPECT_EQ(named(QStringLiteral("Eraser stabilization")), nullptr);

    command("eraser_tool")->trigger();
    QApplication::processEvents();
    auto* mode = qobject_cast<QComboBox*>(named(QStringLiteral("Eraser mode")));
    auto* stabilize = qobject_cast<SliderEdit*>(named(QStringLiteral("Eraser stabilization")));
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(stabilize, nullptr);
    EXPECT_TRUE(mode->isVisible());
    EXPECT_TRUE(stabilize->isVisible());
    EXPECT_LT(mode->mapTo(bar, QPoint()).x(), stabilize->mapTo(bar, QPoint()).x());

    ToolSettingsService& settings = Director::instance()->toolSettings();
    stabilize->setValueAndNotify(40);
    EXPECT_EQ(settings.eraserStabilization, 40);
    mode->setCurrentIndex(mode->findData(3));
    EXPECT_EQ(settings.eraserMode, 3) << "Fills";
}

} // namespace
