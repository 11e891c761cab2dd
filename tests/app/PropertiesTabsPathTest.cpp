/*
 * Walks through the sound, physics, effects and main pages of the properties panel in a real main
 * window, with synthetic clicks and drags. The editing tests prepare the model, select a clip,
 * figure or segment, work a control, and then check the model, the widgets and the number of undo
 * steps. Undo counts are taken just before the action under test, so that the preparation does not
 * count. The last test edits nothing and measures instead: it compares the geometry of titles and
 * tabs with the panel and reads a picture of it for contrast.
 */
#include "DarkLook.h"
#include "MainWindowFixture.h"
#include "SoundTracks.h"
#include "TestEnvironment.h"
#include "app/ProgramLook.h"

#include "audio/TSoundTrackWriterWav.h"
#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "geometry/Utilities.h"
#include "panels/Properties.h"
#include "physics/PhysicsService.h"
#include "sound/SoundService.h"
#include "widgets/IconicTabBar.h"
#include "widgets/SliderEdit.h"
#include "widgets/WheelUnlessFocusedSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <QTemporaryDir>

namespace {

class PropertiesTabsPath : public MainWindowTest {
protected:
    // Delivers the event straight to the widget and returns when it is handled, so no event loop
    // has to run between the steps of a drag. The position is local to the target.
    void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    // Clicks the middle of the tab, as a user would, instead of setting the page. A failed ASSERT
    // leaves only this helper: the test is marked as failed but goes on in the caller.
    void clickTab(Properties* panel, int index) {
        const QPoint at = panel->tabBar->tabRect(index).center();
        QTest::mouseClick(panel->tabBar, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(panel->currentPage(), index);
    }
    // The handle's place depends on the style, the range and the current position, so ask again
    // after any of them changes. The result is in the slider's coordinates, ready for send.
    static QRect handleRect(QSlider* slider) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_SliderHandle;
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                               slider);
    }
};

// A sound clip selected on the timeline fills the Sound tab; a drag of its
// Volume slider is one undo step, and Ctrl+Z brings the volume back.
TEST_F(PropertiesTabsPath, AVolumeDragOfTheSelectedSoundClipIsOneUndoStep) {
    Director* hub = Director::instance();
    // The folder and the file in it are deleted when this goes out of scope, so it has to live as
    // long as the test uses the sound.
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("tone.wav"));
    std::vector<qint16> samples(22050);
    // A sawtooth that repeats every 100 samples: it climbs from -15000 in steps of 300 to 99 * 300
    // - 15000 = 14700, well inside the range of qint16.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16((i % 100) * 300 - 15000);
    ASSERT_TRUE(TSoundTrackWriterWav(wav).save(*makeSoundTrack16(22050, 1, samples)));
    ASSERT_TRUE(hub->sound().setSound(wav));
    // Both the id below and the later volume checks read the front clip, which must therefore
    // exist and be the only one.
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    const int clipId = hub->soundClips.clips.front().id;
    hub->timelineCells().selectSoundClip(clipId);

    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    clickTab(panel, Properties::SoundPage);
    ASSERT_TRUE(panel->volumeRow->isVisible());
    EXPECT_EQ(panel->soundNameLabel->text(), QStringLiteral("tone.wav"));

    const int before = hub->soundClips.clips.front().volume;
    const std::size_t steps = Undo::instance()->undoEntries().size();
    QSlider* slider = panel->volumeSlider->slider();
    QPointF at = handleRect(slider).center();
    send(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Six moves of 5 pixels take the handle 30 pixels to the left, towards a lower volume.
    for (int i = 0; i < 6; ++i) {
        at -= QPointF(5, 0);
        send(slider, QEvent::MouseMove, at, Qt::LeftButton);
    }
    send(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
    const int after = hub->soundClips.clips.front().volume;
    EXPECT_LT(after, before);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1) << "one step for the drag";
    QTest::qWait(50);
    panel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-sound.png")));

    window->takeFocus();
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(hub->soundClips.clips.front().volume, before);
}

// With nothing selected the Physics tab shows the scene's settings; S makes
// a figure and selects it, the tab shows its body settings, and the Enabled
// switch is one undo step. The page is made when it first shows, with the
// values of the moment. Pictures of the physics and effects pages.
TEST_F(PropertiesTabsPath, ThePhysicsTabEditsTheSelectedFigure) {
    Director* hub = Director::instance();
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    // The pointer stays null until the page is built, which tells a page not yet made from one
    // that is merely hidden.
    EXPECT_EQ(panel->physicsModeToggle, nullptr) << "made with the window";
    // Written straight into the model before the page exists and without telling the panel, so the
    // slider can show 2.5 only if the page reads the model while it is being built.
    hub->physics().gravityStrength = 2.5;
    clickTab(panel, Properties::PhysicsPage);
    ASSERT_NE(panel->physicsModeToggle, nullptr);
    EXPECT_TRUE(panel->scenePhysicsSection->isVisible()) << "nothing is selected";
    EXPECT_DOUBLE_EQ(panel->gravityStrengthSlider->editValue(), 2.5);
    QTest::qWait(50);
    panel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-physics-scene.png")));

    window->takeFocus();
    keyClick(Qt::Key_S);
    const Frame& key = hub->layers.front().frames.at(0);
    ASSERT_FALSE(key.figures.empty());
    // The id is kept rather than a reference to the figure, so that the figure can be looked up
    // afresh after the click has changed the model.
    const int figureId = key.figures.back().id;
    // Comparing the whole list also shows that the new figure is the only one selected.
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{figureId});
    ASSERT_TRUE(panel->figurePhysicsSection->isVisible());
    EXPECT_FALSE(panel->scenePhysicsSection->isVisible());
    const std::size_t steps = Undo::instance()->undoEntries().size();
    QTest::mouseClick(panel->physicsEnabledButton, Qt::LeftButton);
    EXPECT_TRUE(hub->layers.front().frames.at(0).findFigure(figureId)->physicsEnabled());
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1);
    EXPECT_EQ(panel->physicsEnabledButton->text(), QStringLiteral("Enabled"));
    QTest::qWait(50);
    panel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-physics-figure.png")));

    // Clearing the list directly does not tell the panel, so the update has to be asked for before
    // the next page is shown.
    hub->selection().selectedFigureIds.clear();
    hub->updateProperties();
    clickTab(panel, Properties::FxPage);
    panel->showWindFrameOnly();
    QTest::qWait(50);
    panel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-wind.png")));
}

// S makes a stick figure; with its hand selected, "Clip to Segment" and
// "Pick" wait for a click on the canvas, and the clicked limb becomes the
// hand's clip target in one undo step.
TEST_F(PropertiesTabsPath, PickingAClipTargetOnTheCanvas) {
    window->takeFocus();
    keyClick(Qt::Key_S);
    Director* hub = Director::instance();
    const auto figure = [hub]() -> const Figure& {
        return keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey)->figures.back();
    };
    // Takes a segment's id, which is not its place in the vector, and must be given one that
    // exists. Like figure above, it searches at each call, so it can be used before and after an
    // edit.
    const auto segment = [&](int id) -> const Segment& {
        return figure().segments[std::size_t(figure().segmentIndex(id))];
    };
    Viewer* viewer = window->viewer();
    // Works out the segment's place at the time of the click. The same click selects a segment
    // normally and names the target while a pick is waiting.
    const auto click = [&](int segmentId) {
        const QPointF at = viewer->screenToScenePoint(
            Utilities::instance().segmentPosition(figure(), segment(segmentId)));
        send(viewer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(viewer, QEvent::MouseButtonRelease, at, Qt::NoButton);
    };
    click(9);
    ASSERT_EQ(hub->selection().selectedSegment, 9);
    // A limb no other limb hangs from, other than the hand; the head is a
    // circle, which the pick does not take.
    int target = -1;
    // Keeps the last segment that fits, as the loop does not stop at the first. Segments hanging
    // from the hand and the one the hand hangs from are left out too, so the target is no direct
    // neighbour of the hand. With no fit, target stays -1 and the check below ends the test.
    for (const Segment& s : figure().segments) {
        const bool parent = std::any_of(figure().segments.begin(), figure().segments.end(),
                                        [&](const Segment& child) { return child.parent == s.id; });
        if (!parent && s.type == Segment::Line && s.id != 9 && s.parent != 9 &&
            s.id != segment(9).parent)
            target = s.id;
    }
    ASSERT_GE(target, 0);

    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->clipToSegmentCheck->isVisible());
    QTest::mouseClick(panel->clipToSegmentCheck, Qt::LeftButton);
    ASSERT_TRUE(segment(9).clipToParent);
    ASSERT_TRUE(panel->clipPickButton->isVisible());
    // Counted after the check box was clicked, so that the one step expected below is the pick's
    // alone.
    const std::size_t steps = Undo::instance()->undoEntries().size();
    // The target row was hidden until the check: it takes its height once laid out.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->clipPickButton->height() > 0; }));
    QTest::mouseClick(panel->clipPickButton, Qt::LeftButton);
    // The button's text is the visible sign of the waiting state; it must be back to "Pick" once
    // the canvas click has been taken.
    EXPECT_EQ(panel->clipPickButton->text(), QStringLiteral("Picking…"));
    click(target);
    EXPECT_EQ(segment(9).clipTargetId, target);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), steps + 1);
    EXPECT_EQ(panel->clipPickButton->text(), QStringLiteral("Pick"));
    // The combo box carries the segment's id as item data, so the comparison does not depend on
    // the names it lists.
    EXPECT_EQ(panel->clipTargetCombo->currentData().toInt(), target);
    EXPECT_EQ(hub->selection().selectedSegment, 9) << "the pick selects nothing";
    QTest::qWait(50);
    panel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-clip-target.png")));
}

// In the program's look in a window 1280 pixels wide, each checkable title
// ("Filled", "Outline") stands clear above its first row and reads on its
// ground, and every tab lies whole inside the panel with room for its icon.
TEST_F(PropertiesTabsPath, TitlesAndTabsReadInTheProgramLookAt1280Wide) {
    const KeptStyleAndLook kept;
    applyProgramStyleAndLook(*qApp);
    window->resize(1280, 800);
    auto* panel = window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    ASSERT_NE(panel, nullptr);
    clickTab(panel, Properties::PropertiesPage);
    // The groups are shown by force, whatever is selected, so that one picture holds all three
    // titles. Handling the pending events then lays the panel out before it is grabbed.
    for (QGroupBox* group :
         {panel->filledGroup, panel->polyfillOutlineGroup, panel->textOutlineGroup})
        group->show();
    QCoreApplication::processEvents();
    const QImage shot = panel->grab().toImage();
    shot.save(QDir(pictureFolder()).filePath(QStringLiteral("vexlora-properties-titles.png")));

    for (QGroupBox* group :
         {panel->filledGroup, panel->polyfillOutlineGroup, panel->textOutlineGroup}) {
        SCOPED_TRACE(group->title().toStdString());
        // Brings the children's geometry up to date at once; it is read below and could otherwise
        // still wait for a layout event.
        group->layout()->activate();
        // initFrom fills in only what all widgets share. The text, line width, alignment and parts
        // have to be set by hand, because the style works out the title's rectangles from them.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls =
            QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxCheckBox;
        // The | of two QRects is the smallest rectangle around both, so title covers the check box
        // as well as the text.
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                           QStyle::SC_GroupBoxLabel, group) |
            group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                           QStyle::SC_GroupBoxCheckBox, group);
        // Starting from the group's height lets a group without shown children pass. Otherwise the
        // topmost direct child that is not hidden decides.
        int firstRow = group->height();
        for (const QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden())
                firstRow = std::min(firstRow, child->geometry().top());
        // QRect::bottom() is the last row inside the rectangle: a title at y 0 with a height of 18
        // has its bottom at 17, so the first row may start at 18.
        EXPECT_GE(firstRow, title.bottom() + 1) << "the first row starts under the title";
        // The style answers in the group's coordinates, but the picture is of the panel, so the
        // corner is mapped before the pixels are read.
        const QRect titleInShot(group->mapTo(panel, title.topLeft()), title.size());
        const auto [darkest, lightest] = lightnessRange(shot, titleInShot);
        // Text that blends into its ground would leave the lightest and darkest pixels close
        // together, so a wide gap means the title can be read.
        EXPECT_GT(lightest - darkest, 100) << "the title's text shows on its ground";
    }

    const QRect bar(panel->tabBar->mapTo(panel, QPoint(0, 0)), panel->tabBar->size());
    for (int index = 0; index < panel->tabBar->count(); ++index) {
        SCOPED_TRACE(index);
        // tabRect is relative to the tab bar, so the bar's offset is added: with the bar at (4,
        // 30), a tab at (40, 0) lies at (44, 30) in the panel.
        const QRect tab = panel->tabBar->tabRect(index).translated(bar.topLeft());
        EXPECT_TRUE(panel->rect().contains(tab)) << "the tab lies whole inside the panel";
        // The icon needs 8 pixels to spare across the tab: a 20 pixel icon asks for a tab at least
        // 28 wide.
        EXPECT_GE(tab.width(), panel->tabBar->iconSize().width() + 8);
    }
}

} // namespace
