// The capture window through the real window, with a webcam but no landmark
// runtime beside this program.
#include "MotionPanelFixture.h"
#include "TestEnvironment.h"

#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "motion/ActionStore.h"
#include "motion/LibraryGallery.h"
#include "motion/MotionCaptureWindow.h"
#include "motion/MotionLibraryPage.h"

#include <QDir>
#include <QFile>

namespace {

// The label is read afresh on each call, so a wait can poll it while the text changes. It is also
// read from a window that is already hidden.
QString statusOf(MotionCaptureWindow* capture) {
    return capture->findChild<QLabel*>(QStringLiteral("MotionStatus"))->text();
}

QToolButton* recordButton(MotionCaptureWindow* capture) {
    // Several buttons may carry this object name, so the first visible one not labelled "Save" is
    // taken. The result is null when none fits, and callers assert on it before clicking.
    for (QToolButton* button : capture->findChildren<QToolButton*>(QStringLiteral("MotionRecord")))
        if (button->isVisible() && button->text() != "Save")
            return button;
    return nullptr;
}

} // namespace

TEST_F(MotionPanelTest, WithoutTheRuntimeTheCaptureWindowSaysSoAndRecordStartsNothing) {
    action("new_zelk")->trigger();
    action("capture_action")->trigger();
    auto* capture = window->findChild<MotionCaptureWindow*>();
    ASSERT_TRUE(capture && QTest::qWaitForWindowExposed(capture));
    // The status is compared for equality, so this must match the label's text to the letter.
    const QString missing = "Put libmediapipe next to the app, with pose_landmarker_lite.task and "
                            "face_landmarker.task.";
    // The text need not be there as soon as the window is exposed, so it is polled for up to five
    // seconds. On a timeout the failure prints what the label said instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusOf(capture) == missing; }, 5000))
        << statusOf(capture).toStdString();
    QToolButton* record = recordButton(capture);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text(), "Record");
    QTest::mouseClick(record, Qt::LeftButton);
    // The same button is read again after the click: a label still saying "Record" and an
    // unchanged status are the evidence that nothing began.
    EXPECT_EQ(record->text(), "Record") << "no countdown without a tracker";
    EXPECT_EQ(statusOf(capture), missing);
    capture->grab().save(QDir(pictureFolder()).filePath("capture-window-live.png"));
    capture->close();
    EXPECT_FALSE(capture->isVisible());
}

TEST_F(MotionPanelTest, TheCaptureWindowStaysShutWhileTheTimelineRecords) {
    // The flag is raised by hand, with no recording actually started. The hub is shared by the
    // whole program, so the last line lowers it again.
    Hub::instance()->motion().motionRecording = true;
    action("capture_action")->trigger();
    auto* capture = window->findChild<MotionCaptureWindow*>();
    ASSERT_TRUE(capture);
    // The window object exists even while it stays hidden, so the reason for refusing can still be
    // read from its status label below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !capture->isVisible(); }, 2000));
    EXPECT_EQ(statusOf(capture), "Stop the timeline recording before capturing an action.");
    Hub::instance()->motion().motionRecording = false;
}

// "Save Action from Frames" on a new stick figure whose legs and torso are
// mapped: the held key over four frames becomes one of the user's actions,
// which the Library page then lists.
TEST_F(MotionPanelTest, SavingFramesOfAMappedFigureAddsAnActionToTheLibrary) {
    Director* hub = Director::instance();
    action("new_zelk")->trigger();
    MotionPanel* panel = openPanel();
    ASSERT_TRUE(panel);
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_TRUE(key && !key->figures.empty());
    const Figure& figure = key->figures.back();
    hub->selection().selectedFigureIds = {figure.id};
    MotionBinding& binding = hub->motion().motionBindings[figure.id];
    binding.figureId = figure.id;
    binding.partSegment[8] = figure.segments[0].id;
    binding.partSegment[9] = figure.segments[2].id;
    // The range is given backwards, 3 to 0. Both ends count, so the saved action must have four
    // frames: 0, 1, 2 and 3.
    hub->selection().selectedFrames = {3, 0};
    QStringList told;
    // The asker answers in place of the user, so the trigger below can run to its end unattended.
    // The title "Stand still" is also where the id "mine/stand-still" looked up below comes from.
    hub->motion().timelineActions().setActionFromFramesAsker([] {
        return TimelineActions::ActionFromFramesChoice{"Stand still", false, false};
    });
    // This callback holds a reference to the local list, so it has to be taken out of the shared
    // service before the test returns.
    hub->motion().timelineActions().setActionFromFramesMessages(
        [&told](const QString& text, bool) { told << text; });
    action("save_timeline_action")->trigger();
    hub->motion().timelineActions().setActionFromFramesAsker(nullptr);
    hub->motion().timelineActions().setActionFromFramesMessages(nullptr);
    EXPECT_EQ(told, QStringList{"Saved to your library."});
    const MotionClip* saved =
        findMotionClip(MotionLibrary::instance().rootMotionClips(), "mine/stand-still");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->frames.size(), 4u);
    auto* page = panel->findChild<MotionLibraryPage*>();
    ASSERT_TRUE(page);
    // No events are processed between the save and this look, so the gallery must have taken in
    // the new action by the time the command returned.
    const auto& cards = page->actionsGallery()->items();
    EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](const LibraryGalleryItem& card) {
        return card.title == "Stand still";
    }));
    // The saved action is removed from disk, so it does not outlast this test.
    QFile::remove(capturedActionsPath());
}
