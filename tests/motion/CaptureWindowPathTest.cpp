// "Capture Action" through the real window: the stand-in landmark runtime
// plays a side-on walk, which is recorded, trimmed, named, saved into the
// user's actions and placed on the timeline.
#include "ModalAnswer.h"
#include "MotionPanelFixture.h"
#include "SideWalk.h"
#include "TestEnvironment.h"
#include "fakes/FakeMediapipe.h"

#include "canvas/Viewer.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "lipsync/LipSyncService.h"
#include "motion/ActionStore.h"
#include "motion/LibraryGallery.h"
#include "motion/MotionCaptureWindow.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionLibraryPage.h"
#include "motion/MotionTracker.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <dlfcn.h>

namespace {

class CaptureWindowPath : public MotionPanelTest {
protected:
    void SetUp() override {
        if (QFileInfo(QCoreApplication::applicationDirPath()).fileName() != "motion-runtime")
            GTEST_SKIP() << "runs beside the working stand-in runtime only";
        const QByteArray path =
            QFile::encodeName(QCoreApplication::applicationDirPath() + "/libmediapipe.so");
        runtime = dlopen(path.constData(), RTLD_NOW);
        ASSERT_TRUE(runtime) << dlerror();
        reinterpret_cast<FakeMpReset>(dlsym(runtime, "fakeMpReset"))();
        const auto queue = reinterpret_cast<FakeMpQueue>(dlsym(runtime, "fakeMpQueue"));
        // The walker stands until the recording starts.
        const FakeMpAnswer standing = sideWalkAnswer(0);
        queue(&standing);
        QFile::remove(capturedActionsPath());
        MotionLibrary::instance().reset();
        MotionPanelTest::SetUp();
    }
    void TearDown() override {
        if (!runtime)
            return;
        MotionPanelTest::TearDown();
        dlclose(runtime);
        QFile::remove(capturedActionsPath());
    }

    int analyses() {
        FakeMpSeen seen{};
        reinterpret_cast<FakeMpRead>(dlsym(runtime, "fakeMpRead"))(&seen);
        return seen.analyses;
    }

    template <typename T> static T* childNamed(QWidget* parent, const QString& text) {
        for (T* found : parent->findChildren<T*>())
            if (found->isVisible() && found->text() == text)
                return found;
        return nullptr;
    }

    static QString status(MotionCaptureWindow* capture) {
        return capture->findChild<QLabel*>(QStringLiteral("MotionStatus"))->text();
    }

    static MotionCaptureWindow::Timeline* timelineOf(MotionCaptureWindow* capture) {
        for (QWidget* child : capture->findChildren<QWidget*>())
            if (auto* strip = dynamic_cast<MotionCaptureWindow::Timeline*>(child))
                return strip;
        return nullptr;
    }

    // A press on the strip at a frame (away from the handles) moves the playhead.
    static void movePlayhead(MotionCaptureWindow::Timeline* strip, int frame) {
        const QPoint at(int(std::lround(strip->frameX(frame))), 18);
        QTest::mousePress(strip, Qt::LeftButton, {}, at);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
    }

    // Record, after the countdown two seconds of walking, and Stop.
    void recordWalk(MotionCaptureWindow* capture, QToolButton* record) {
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return record->text() == "Stop"; }, 6000));
        // Then the walker stands again.
        const auto queue = reinterpret_cast<FakeMpQueue>(dlsym(runtime, "fakeMpQueue"));
        for (int frame = 0; frame < 60; ++frame) {
            const FakeMpAnswer answer = sideWalkAnswer(frame / 30.0);
            queue(&answer);
        }
        EXPECT_EQ(status(capture), "Recording. Stop when the action is done.");
        const int started = analyses();
        ASSERT_TRUE(QTest::qWaitFor([&] { return analyses() >= started + 60; }, 10000));
        QTest::mouseClick(record, Qt::LeftButton);
    }

    void* runtime = nullptr;
};

} // namespace

TEST_F(CaptureWindowPath, ARecordedWalkIsTrimmedNamedSavedAndPlaced) {
    Director* hub = Director::instance();
    action("new_zelk")->trigger();
    action("capture_action")->trigger();
    auto* capture = window->findChild<MotionCaptureWindow*>();
    ASSERT_TRUE(capture && QTest::qWaitForWindowExposed(capture));
    EXPECT_EQ(capture->windowTitle(), "Capture action");
    ASSERT_TRUE(QTest::qWaitFor([] { return MotionTracker::instance().isReady(); }, 5000));

    // Live: the stage shows the camera and the tracked walker.
    QToolButton* record = childNamed<QToolButton>(capture, "Record");
    ASSERT_TRUE(record);
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(record->text(), "3");
    EXPECT_EQ(status(capture), "Get ready. Recording starts in 3.");
    // A second press within the countdown cancels it.
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(record->text(), "Record");
    ASSERT_NO_FATAL_FAILURE(recordWalk(capture, record));

    // Review: the take plays as a side-view stick figure.
    EXPECT_EQ(record->text(), "Record again");
    MotionCaptureWindow::Timeline* strip = timelineOf(capture);
    ASSERT_TRUE(strip && strip->isVisible());
    const int count = strip->frameCount;
    ASSERT_GE(count, 20);
    EXPECT_EQ(strip->trimStart, 0);
    EXPECT_EQ(strip->trimEnd, count - 1);
    capture->grab().save(QDir(pictureFolder()).filePath("capture-window-review.png"));
    {
        // Closing with the take unsaved asks first; Cancel keeps the window.
        ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal, "Cancel"); });
        capture->close();
        EXPECT_TRUE(capture->isVisible());
        EXPECT_EQ(answer.messages,
                  QStringList{"Discard take: This take is not saved. Discard it?"});
    }

    // "In" on the last frame keeps one frame; "Out" on frame 0 keeps frame 1.
    QToolButton* in = childNamed<QToolButton>(capture, "In");
    QToolButton* out = childNamed<QToolButton>(capture, "Out");
    ASSERT_TRUE(in && out);
    strip->setPlayhead(count - 1);
    QTest::mouseClick(in, Qt::LeftButton);
    EXPECT_EQ(std::pair(strip->trimStart, strip->trimEnd), std::pair(count - 2, count - 1));
    strip->setPlayhead(0);
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_EQ(std::pair(strip->trimStart, strip->trimEnd), std::pair(0, 1));
    // The walk from a sixth of the take to its last frame.
    movePlayhead(strip, count - 1);
    QTest::mouseClick(out, Qt::LeftButton);
    movePlayhead(strip, count / 6);
    QTest::mouseClick(in, Qt::LeftButton);
    EXPECT_EQ(std::pair(strip->trimStart, strip->trimEnd), std::pair(count / 6, count - 1));

    // Body parts: one leg off stays "Full body", both off is "Upper body",
    // the head off is neither, and the last part on cannot go off.
    QToolButton* fullBody = childNamed<QToolButton>(capture, "Full body");
    QToolButton* upperBody = childNamed<QToolButton>(capture, "Upper body");
    ASSERT_TRUE(fullBody && upperBody);
    const auto part = [&](const char* text) { return childNamed<QCheckBox>(capture, text); };
    part("Left leg")->click();
    EXPECT_TRUE(fullBody->isChecked());
    part("Right leg")->click();
    EXPECT_TRUE(upperBody->isChecked() && !fullBody->isChecked());
    part("Head")->click();
    EXPECT_FALSE(upperBody->isChecked() || fullBody->isChecked());
    for (const char* text : {"Torso", "Left arm", "Right arm"})
        part(text)->click();
    EXPECT_TRUE(part("Right arm")->isChecked()) << "one part always stays";
    QTest::mouseClick(fullBody, Qt::LeftButton);
    for (const char* text : {"Head", "Torso", "Left arm", "Right arm", "Left leg", "Right leg"})
        EXPECT_TRUE(part(text)->isChecked()) << text;

    QToolButton* save = childNamed<QToolButton>(capture, "Save");
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(status(capture), "Name the action before saving it.");
    auto* name = capture->findChild<QLineEdit*>();
    QTest::keyClicks(name, "Side walk");
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(status(capture), "Saved to your library.");
    MotionLibrary& library = MotionLibrary::instance();
    ASSERT_EQ(library.capturedEntries().size(), 1u);
    EXPECT_EQ(library.capturedEntries().front().id, "mine/side-walk");
    EXPECT_TRUE(QFileInfo::exists(capturedActionsPath()));
    const std::vector<ActionInfo> rows = library.actionEntries();
    ASSERT_EQ(rows.size(), std::size_t(builtInActionCount + 1));
    EXPECT_TRUE(rows.back().mine && rows.back().captured);
    const MotionClip* saved = findMotionClip(library.rootMotionClips(), "mine/side-walk");
    ASSERT_TRUE(saved && saved->frames.size() >= 20);
    EXPECT_TRUE(saved->frames.front().angleValid[0][8]) << "a left-facing walk: the left side view";
    EXPECT_GT(saved->frames.back().rootZ, 0.0f) << "walking forward";

    // The Library page offers it among the user's actions, and it applies to
    // the stick figure as one undo step.
    auto* page = window->findChild<MotionLibraryPage*>();
    ASSERT_TRUE(page);
    const auto& cards = page->actionsGallery()->items();
    EXPECT_TRUE(std::any_of(cards.begin(), cards.end(), [](const LibraryGalleryItem& card) {
        return card.title == "Side walk";
    }));
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_TRUE(key && !key->figures.empty());
    hub->selection().selectedFigureIds = {key->figures.back().id};
    const std::size_t beforeApply = Undo::instance()->undoEntries().size();
    ASSERT_TRUE(Hub::instance()->motion().libraryMotion().applyMotionLibraryItem(
        false, builtInActionCount));
    EXPECT_EQ(Undo::instance()->undoEntries().size(), beforeApply + 1);
    EXPECT_GT(hub->layers[std::size_t(hub->currentLayer)].frames.size(), 10u);
    ASSERT_TRUE(activateAndWait(window.get()));
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), beforeApply);

    // "Edit in Timeline" draws a coloured stick from the playhead, one undo.
    hub->playback().playhead = 0;
    const std::size_t undoSteps = Undo::instance()->undoEntries().size();
    QToolButton* place = childNamed<QToolButton>(capture, "Edit in Timeline");
    ASSERT_TRUE(place);
    QTest::mouseClick(place, Qt::LeftButton);
    EXPECT_EQ(status(capture), "Placed on the timeline.");
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoSteps + 1);
    const int stick = hub->selection().selectedFigureIds.front();
    const auto& keys = hub->layers[std::size_t(hub->currentLayer)].frames;
    const int written = motionFrameCount(saved->duration, hub->fps);
    ASSERT_GE(int(keys.size()), written);
    for (int frame = 0; frame < written; ++frame)
        ASSERT_TRUE(keys.count(frame) && keys.at(frame).findFigure(stick)) << frame;
    ASSERT_TRUE(activateAndWait(window.get()));
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), undoSteps);
    EXPECT_FALSE(keys.count(1)) << "one undo takes every placed key";

    // With Flip on the stick walks the other way: the right side view.
    QToolButton* flip = childNamed<QToolButton>(capture, "Flip");
    ASSERT_TRUE(flip);
    QTest::mouseClick(flip, Qt::LeftButton);
    QTest::mouseClick(place, Qt::LeftButton);
    EXPECT_EQ(status(capture), "Placed on the timeline.");
    const int flipped = hub->selection().selectedFigureIds.front();
    const Figure* turned = keys.at(0).findFigure(flipped);
    ASSERT_TRUE(turned);
    const Segment& thigh = turned->segments.front();
    EXPECT_NEAR(std::atan2(thigh.dy, thigh.dx), saved->frames.front().angles[4][8], 1e-3);

    // A saved take goes without a question: "Record again" is live at once.
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(record->text(), "Record");
    EXPECT_FALSE(strip->isVisible());
    capture->close();
    EXPECT_FALSE(capture->isVisible());
}

// A segment picked on the stage before "Edit in Timeline" names a segment of
// the stick drawn from the take by its id: the placed stick is picked whole,
// so lip sync asks for a segment instead of drawing over one of its limbs.
TEST_F(CaptureWindowPath, ThePlacedStickIsPickedWhole) {
    Director* hub = Director::instance();
    action("new_zelk")->trigger();
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    ASSERT_TRUE(key && !key->figures.empty());
    const Figure& figure = key->figures.back();
    // The placing below grows the key's figure list: keep the id, not the figure.
    const int figureId = figure.id;
    const int limb = figure.segments[2].id;
    const Utilities& shapes = hub->utilities ? *hub->utilities : Utilities::instance();
    Viewer* viewer = window->viewer();
    QTest::mouseClick(
        viewer, Qt::LeftButton, Qt::NoModifier,
        viewer->screenToScenePoint(shapes.segmentPosition(figure, figure.segments[2])).toPoint());
    ASSERT_EQ(hub->selection().selectedSegment, limb);

    action("capture_action")->trigger();
    auto* capture = window->findChild<MotionCaptureWindow*>();
    ASSERT_TRUE(capture && QTest::qWaitForWindowExposed(capture));
    ASSERT_TRUE(QTest::qWaitFor([] { return MotionTracker::instance().isReady(); }, 5000));
    QToolButton* record = childNamed<QToolButton>(capture, "Record");
    ASSERT_TRUE(record);
    ASSERT_NO_FATAL_FAILURE(recordWalk(capture, record));
    QToolButton* place = childNamed<QToolButton>(capture, "Edit in Timeline");
    ASSERT_TRUE(place);
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_EQ(status(capture), "Placed on the timeline.");
    const SelectionService& selection = hub->selection();
    ASSERT_EQ(selection.selectedFigureIds.size(), 1u);
    EXPECT_NE(selection.selectedFigureIds.front(), figureId);
    EXPECT_EQ(selection.selectedSegment, -1);
    EXPECT_TRUE(selection.selectedSegmentPairs.empty());
    EXPECT_FALSE(hub->lipSync().hasGeneratedMouthTarget());
    EXPECT_EQ(hub->lipSync().generatedMouthRefusal(),
              QStringLiteral("Select the segment the mouth should be drawn on."));
    ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal, "Discard"); });
    capture->close();
}
