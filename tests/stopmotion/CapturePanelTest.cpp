// The capture side panel against a scripted webcam and DSLR: values set by
// the program are not sent back, camera-list refreshes never nest, the
// webcam's rows follow what the camera offers and the DSLR's wheels its
// option lists.
#include "../FakeCameras.h"
#include "TestEnvironment.h"

#include "devices/Canon.h"
#include "devices/DslrTables.h"
#include "devices/Webcam.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/panel/StopMotionController.h"
#include "widgets/SliderEdit.h"
#include "widgets/ValueWheelWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives a StopMotionController against a fake webcam and a fake DSLR SDK and reads back what each
// side received. The fixture puts the fakes into the process-wide backends before a panel exists;
// a test then builds its own panel, picks a camera through the list where it needs one, and checks
// widgets, engine and fakes against each other. DSLR calls are answered asynchronously, so
// waitForCalls or qWaitFor stands between an action and the check on its result. Engine, host and
// Canon are singletons that outlive a test, so whatever a test changes in them carries over unless
// it is put back.
class CapturePanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture's size comes back in the webcam test as the first resolution entry, "64 x
        // 48".
        webcam = deskCam(QImage(64, 48, QImage::Format_RGB32));
        FakeWebcamBackend::Control focus;
        // The 100 and the 5 reappear as the focus slider's maximum and single step. The current
        // value, 40, differs from every number in the range, so a slider that shows 40 must have
        // read the value itself.
        focus.range = {true, true, 0, 100, 5, 50};
        focus.value = 40;
        webcam->controls[WebcamProp::Focus] = focus;
        FakeWebcamBackend::Control gain;
        gain.range = {true, false, 0, 80, 1, 10};
        gain.value = 12;
        webcam->controls[WebcamProp::Gain] = gain;
        setWebcamBackend(webcam);
        auto sdk = std::make_unique<FakeDslrSdk>();
        // Taken before the move empties sdk. Canon owns the object from then on; this plain
        // pointer only scripts and inspects it, and it is good until TearDown installs another
        // SDK.
        dslr = sdk.get();
        dslr->product = "Canon EOS 5D";
        Canon::instance().setSdk(std::move(sdk));
        Canon::instance().initializeSdk();
    }
    void TearDown() override {
        // Deselecting comes before the backends are swapped, so that the engine is not left on a
        // camera whose backend has been replaced.
        engine->selectCamera(QString());
        // The first test ends with 2 frames per capture and a review time of 3; without these two
        // resets the following tests would start from them.
        StopMotionHost::instance()->setCaptureNumberOfFrames(1);
        engine->setReviewTime(0);
        Canon::instance().setSdk(createGphotoSdk());
        setWebcamBackend(nullptr);
    }

    QComboBox* cameraList(StopMotionController& panel) {
        return panel.findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    }
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is emitted by hand after the index is set. A failed ASSERT leaves just this
    // helper; the calling test goes on.
    void choose(StopMotionController& panel, const QString& name) {
        QComboBox* list = cameraList(panel);
        const int index = list->findText(name);
        // Index 0 is the "- Select camera -" entry and findText gives -1 for a missing name, so
        // both fail.
        ASSERT_GT(index, 0) << name.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Returns the label or the group box itself, not the control beside it, and tries labels
    // before group titles. The text must match exactly, including the trailing ": " of labels such
    // as "Gain: ". Without a match it records a failure and returns null.
    QWidget* labelled(StopMotionController& panel, const QString& text) {
        for (QLabel* label : panel.findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        for (QGroupBox* group : panel.findChildren<QGroupBox*>())
            if (group->title() == text)
                return group;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    StopMotion* engine = StopMotion::instance();
    std::shared_ptr<FakeWebcamBackend> webcam;
    FakeDslrSdk* dslr = nullptr;
};

TEST_F(CapturePanel, ValuesSetByTheProgramAreNotSentBack) {
    StopMotionHost* host = StopMotionHost::instance();
    // Set before the panel exists, so the panel has to pick up the 3 while it is being built.
    host->setCaptureNumberOfFrames(3);
    StopMotionController panel;
    auto* exposeAs = panel.findChild<QComboBox*>(QStringLiteral("StopMotionExposeAs"));
    EXPECT_EQ(exposeAs->currentText(), QStringLiteral("3s"));
    QSignalSpy frames(host, &StopMotionHost::captureNumberOfFramesChanged);
    // Index 1 stands for 2 frames. The choice goes to the host, whose signal comes back to the
    // panel; if the panel sent it on again as a change, the spy would count more than one.
    exposeAs->setCurrentIndex(1);
    EXPECT_EQ(host->captureNumberOfFrames, 2);
    EXPECT_EQ(frames.count(), 1) << "the echo stops at the host";

    QSignalSpy review(engine, &StopMotion::reviewTimeChangedSignal);
    engine->setReviewTime(4);
    EXPECT_EQ(review.count(), 1) << "the slider shows it without sending it back";
    // The slider is looked up by the 4 the engine has just announced, so finding it also proves
    // that the signal reached the panel.
    const QList<SliderEdit*> sliders = panel.findChildren<SliderEdit*>();
    ASSERT_FALSE(sliders.isEmpty());
    // The review slider is the first one made on the Options page.
    auto reviewSlider = std::find_if(sliders.begin(), sliders.end(),
                                     [](SliderEdit* s) { return s->editValue() == 4; });
    ASSERT_NE(reviewSlider, sliders.end());
    (*reviewSlider)->setValueAndNotify(2.5);
    // 2.5 becomes 3; rounding to even or cutting off the fraction would give 2.
    EXPECT_EQ(engine->reviewTime, 3) << "half away from zero";

    StopMotionSession* session = StopMotionSession::instance();
    QSignalSpy chroma(session, &StopMotionSession::chromaKeySettingsChanged);
    session->setChromaKeyTolerance(0.5);
    EXPECT_EQ(chroma.count(), 1);
    // The session outlives the test and TearDown does not touch it, so the tolerance it is left
    // with is set explicitly.
    session->setChromaKeyTolerance(0.25);
}

// A refresh is watched through the list's model: a row inserted at 0 marks the start of a refill.
// During the first refill two more are requested. Run at once, they would raise the count before
// the outer call returned; put off, they merge into one later run.
TEST_F(CapturePanel, RefreshesDuringARefreshRunOnceAfterIt) {
    engine->refreshCameraList();
    Canon::instance().waitForCalls();
    StopMotionController panel;
    QComboBox* list = cameraList(panel);
    int runs = 0;
    bool nested = false;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &panel,
                     [&](const QModelIndex&, int first) {
                         // The cameras are inserted below the placeholder and must not count as
                         // runs of their own.
                         if (first != 0)
                             return;
                         ++runs;
                         // Without this flag the second run would ask for another refresh, and so
                         // on without end.
                         if (!nested) {
                             nested = true;
                             panel.refreshCameraList();
                             panel.refreshCameraList();
                         }
                     });
    // The name passed in is the entry to be current after the refill, and the requests made during
    // the refill must not displace it.
    panel.refreshCameraList(QStringLiteral("Canon EOS 5D"));
    EXPECT_EQ(runs, 1) << "never nested";
    EXPECT_EQ(list->currentText(), QStringLiteral("Canon EOS 5D"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }));
    // One more pass through the event loop lets a surplus third run show itself before the count
    // is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "two requests, one more run";
    EXPECT_EQ(list->itemText(0), QStringLiteral("- Select camera -"));
    // The placeholder, the webcam and the DSLR; a run that did not empty the list first would
    // leave more.
    EXPECT_EQ(list->count(), 3);
}

TEST_F(CapturePanel, WebcamRowsFollowWhatTheCameraOffers) {
    engine->refreshCameraList();
    StopMotionController panel;
    // isVisibleTo gives false when an ancestor below the panel is hidden, so the page with the
    // webcam settings has to be the current one before its rows are checked.
    panel.setPage(1);
    auto* settings = panel.findChild<QWidget*>(QStringLiteral("StopMotionWebcamSettings"));
    // isVisibleTo tells whether the widget would show if the panel did. The panel is not shown in
    // this test, so isVisible would be false for every row.
    EXPECT_FALSE(settings->isVisibleTo(&panel));
    choose(panel, QStringLiteral("Desk Cam"));
    ASSERT_TRUE(settings->isVisibleTo(&panel));
    EXPECT_TRUE(labelled(panel, QStringLiteral("Manual Focus"))->isVisibleTo(&panel));
    EXPECT_TRUE(labelled(panel, QStringLiteral("Gain: "))->isVisibleTo(&panel));
    EXPECT_TRUE(labelled(panel, QStringLiteral("Brightness: "))->isVisibleTo(&panel))
        << "adjusted in software when the camera lacks it";
    EXPECT_FALSE(labelled(panel, QStringLiteral("Sharpness: "))->isVisibleTo(&panel));
    EXPECT_FALSE(labelled(panel, QStringLiteral("Manual White Balance"))->isVisibleTo(&panel));
    EXPECT_FALSE(labelled(panel, QStringLiteral("Manual Exposure"))->isVisibleTo(&panel));
    EXPECT_FALSE(labelled(panel, QStringLiteral("Exposure: "))->isVisibleTo(&panel));

    // Ranges and values come from the camera, and loading them sends nothing.
    auto* focusGroup = static_cast<QGroupBox*>(labelled(panel, QStringLiteral("Manual Focus")));
    EXPECT_TRUE(focusGroup->isChecked()) << "automatic focus is off";
    QSlider* focus = focusGroup->findChild<QSlider*>();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->maximum(), 100);
    EXPECT_EQ(focus->singleStep(), 5);
    EXPECT_EQ(focus->value(), 40);
    EXPECT_EQ(webcam->controls[WebcamProp::Gain].value, 12);
    // From this line on the slider is moved as a user would: the new value goes straight to the
    // camera, and automatic focus stays off.
    focus->setValue(65);
    EXPECT_EQ(webcam->controls[WebcamProp::Focus].value, 65);
    EXPECT_FALSE(webcam->controls[WebcamProp::Focus].automatic);
    // The box means manual, so the camera's automatic flag is its reverse: clearing the box turns
    // automatic focus on.
    focusGroup->setChecked(false);
    EXPECT_TRUE(webcam->controls[WebcamProp::Focus].automatic);

    auto* resolution = panel.findChild<QComboBox*>(QStringLiteral("StopMotionResolution"));
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->itemText(0), QStringLiteral("64 x 48"));
}

TEST_F(CapturePanel, DslrWheelsShowTheCamerasOptionsAndTheLensSteps) {
    // These codes appear on the wheel as 4, 5.6 and 8 in the same order, which puts the current
    // 0x30 at index 1. They are scripted before the camera is chosen because connecting fills the
    // wheels.
    dslr->options[DslrProperty::Aperture] = {0x28, 0x30, 0x38};
    dslr->properties[DslrProperty::Aperture] = 0x30;
    dslr->options[DslrProperty::Iso] = {};
    engine->refreshCameraList();
    Canon::instance().waitForCalls();
    StopMotionController panel;
    choose(panel, QStringLiteral("Canon EOS 5D"));
    // The earlier wait let the search finish, so that the list held the DSLR; this one lets the
    // connection open and its settings arrive.
    Canon::instance().waitForCalls();
    ASSERT_TRUE(Canon::instance().connectionOpen);
    const QList<ValueWheelWidget*> wheels = panel.findChildren<ValueWheelWidget*>();
    // Wheels are told apart by position alone: 1 is the aperture and 2 the ISO. A wheel added
    // ahead of them in the panel would shift both.
    ASSERT_EQ(wheels.size(), 3);
    ValueWheelWidget* aperture = wheels[1];
    ValueWheelWidget* iso = wheels[2];
    EXPECT_TRUE(aperture->isEnabled());
    EXPECT_EQ(aperture->currentIndex(), 1) << "5.6 of 4, 5.6, 8";
    EXPECT_FALSE(iso->isEnabled()) << "no options: Auto, disabled";

    // Connecting may have written to the camera already, so the checks count from this number and
    // not from zero.
    const std::size_t writes = dslr->writes.size();
    aperture->setCurrentIndex(2);
    EXPECT_EQ(dslr->writes.size(), writes) << "set by the program: not sent";
    // valueChanged stands for a turn by the user and is what makes the panel write. Index 2 picks
    // the third option, 0x38.
    emit aperture->valueChanged(2);
    Canon::instance().waitForCalls();
    ASSERT_EQ(dslr->writes.size(), writes + 1);
    EXPECT_EQ(dslr->writes.back(), std::make_pair(DslrProperty::Aperture, std::uint32_t(0x38)));

    const QList<QPushButton*> nudges =
        panel.findChildren<QPushButton*>(QStringLiteral("FocusNudgeButton"));
    ASSERT_GE(nudges.size(), 6);
    // The position among the nudge buttons decides what is sent: the first yields 3 and the fourth
    // 0x8001, both under command 0x103.
    nudges[0]->click();
    nudges[3]->click();
    Canon::instance().waitForCalls();
    ASSERT_EQ(dslr->commands.size(), 2u);
    EXPECT_EQ(dslr->commands[0], std::make_pair(std::uint32_t(0x103), std::uint32_t(3)));
    EXPECT_EQ(dslr->commands[1], std::make_pair(std::uint32_t(0x103), std::uint32_t(0x8001)));

    // Picking the focus point: the arrows move it and Escape ends the mode.
    Canon& canon = Canon::instance();
    // A new event starts out accepted, so finding it not accepted proves that the panel ignored
    // the key.
    QKeyEvent ignored(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&panel, &ignored);
    EXPECT_FALSE(ignored.isAccepted()) << "neither mode on: for the parent";
    // Set directly, without starting a live view, and put back to 0 at the end because the engine
    // is shared.
    engine->liveViewState = 2;
    canon.togglePickFocusCheck();
    ASSERT_TRUE(canon.pickFocusCheck);
    const QPointF start = canon.focusCheckLocation;
    QTest::keyClick(&panel, Qt::Key_Down);
    EXPECT_EQ(canon.focusCheckLocation.y(), start.y() + 10);
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_FALSE(canon.pickFocusCheck);
    engine->liveViewState = 0;
}

// A camera call under way shows what it is and holds what would start
// another; the panel answers meanwhile and takes the camera's answer after.
TEST_F(CapturePanel, ACameraCallUnderWayShowsAndHoldsTheConflictingControls) {
    dslr->options[DslrProperty::Aperture] = {0x28, 0x30, 0x38};
    dslr->properties[DslrProperty::Aperture] = 0x30;
    // Half a second leaves time to check the busy state before the connection opens, and room for
    // about fifty 10 ms ticks where more than five are asked for.
    dslr->delayMs["openSession"] = 500;
    engine->refreshCameraList();
    Canon::instance().waitForCalls();
    StopMotionController panel;
    // This test uses isVisible, which needs a panel that is really on screen.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The search the shown panel starts is answered first.
    QCoreApplication::processEvents();
    Canon::instance().waitForCalls();
    auto* call = panel.findChild<QLabel*>(QStringLiteral("StopMotionCameraCall"));
    auto* busy = panel.findChild<QProgressBar*>(QStringLiteral("StopMotionCameraBusy"));
    auto* liveView = panel.findChild<QPushButton*>(QStringLiteral("LiveViewToggleButton"));
    ASSERT_TRUE(call && busy && liveView);
    EXPECT_FALSE(call->isVisible());
    EXPECT_FALSE(busy->isVisible());

    choose(panel, QStringLiteral("Canon EOS 5D"));
    // choose has returned while openSession is still being delayed, so the next checks see the
    // call under way.
    EXPECT_TRUE(call->isVisible());
    EXPECT_EQ(call->text(), QStringLiteral("Connecting to the camera…"));
    EXPECT_TRUE(busy->isVisible());
    EXPECT_FALSE(cameraList(panel)->isEnabled()) << "no second camera while one connects";
    EXPECT_FALSE(liveView->isEnabled());
    // The timer fires on the panel's own thread, so it ticks only while that thread's event loop
    // runs. A connection made on this thread would leave the count near zero.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(QTest::qWaitFor([] { return Canon::instance().connectionOpen; }, 10000));
    EXPECT_GT(ticks, 5) << "the panel's thread ran while the camera connected";
    // connectionOpen can turn true before the panel has handled the answer; the pending events
    // bring the widgets up to date.
    QCoreApplication::processEvents();
    EXPECT_FALSE(call->isVisible());
    EXPECT_FALSE(busy->isVisible());
    EXPECT_TRUE(cameraList(panel)->isEnabled());
    EXPECT_TRUE(liveView->isEnabled());
    const QList<ValueWheelWidget*> wheels = panel.findChildren<ValueWheelWidget*>();
    ASSERT_EQ(wheels.size(), 3);
    EXPECT_TRUE(wheels[1]->isEnabled()) << "the settings came with the answer";
    EXPECT_EQ(wheels[1]->currentIndex(), 1);
}

} // namespace

namespace {

TEST_F(CapturePanel, TheMjpgBoxChoosesTheWebcamsFramesAndTheShownPanelKeepsItsHeight) {
    QWidget window;
    // The window is the parent and deletes the panel, and showing or destroying the window acts on
    // the panel too.
    auto* panel = new StopMotionController(&window);
    auto* mjpg = panel->findChild<QCheckBox*>(QStringLiteral("UseMjpgCheckBox"));
    ASSERT_NE(mjpg, nullptr);
    EXPECT_EQ(mjpg->text(), QStringLiteral("Use MJPG with Webcam"));
    EXPECT_EQ(mjpg->isChecked(), engine->webcam().useMjpg);
    // Clearing the box may change nothing if it was clear already, but the setChecked(true) that
    // follows is then a real change, so the link to the engine is tested whatever the start.
    mjpg->setChecked(false);
    EXPECT_FALSE(engine->webcam().useMjpg);
    mjpg->setChecked(true);
    EXPECT_TRUE(engine->webcam().useMjpg);

    // Only while it shows: hidden, it must not make the shared stack tall.
    EXPECT_EQ(panel->minimumHeight(), 0);
    window.show();
    EXPECT_EQ(panel->minimumHeight(), StopMotionController::kMinimumHeight);
    // Pins the number itself, since the check above would follow any change of the constant.
    EXPECT_EQ(StopMotionController::kMinimumHeight, 550);
    panel->setPage(2);
    // grab draws the page into a pixmap, and save returns false if the picture cannot be written,
    // so the folder has to exist.
    EXPECT_TRUE(panel->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("capture-panel-options.png"))));
    panel->hide();
    EXPECT_EQ(panel->minimumHeight(), 0);
}

} // namespace
