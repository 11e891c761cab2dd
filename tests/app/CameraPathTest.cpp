// The capture panel's cameras through the real window, with a scripted
// webcam and DSLR in place of the devices.
#include "CaptureShellTest.h"
#include "FocusWait.h"
#include "ModalAnswer.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "devices/Canon.h"
#include "devices/DslrTables.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/panel/StopMotionController.h"
#include "widgets/OffsetScaleWidget.h"
#include "widgets/ValueWheelWidget.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Finds a command by its id, so the tests trigger the same action that the window's menus and keys
// use. The result is used without a null check, so an id has to be spelled as it is registered.
QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Draws six upright bars of equal width. The integer division x * 6 / w stays between 0 and 5: at
// width 320, x = 5 gives bar 0 and x = 319 gives 1914 / 320 = 5. The light grey bar at the left is
// the one the pixel checks read.
QImage colourBars(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    const QRgb bars[] = {0xffe0e0e0, 0xffe0e000, 0xff00e0e0, 0xff00e000, 0xffe000e0, 0xffe00000};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, bars[x * 6 / w]);
    return image;
}

// Puts a scripted webcam and DSLR behind the real capture panel. A test sets the fake camera's
// properties and files, works the panel, calls settle so that the camera calls made so far are
// done, and then reads the fake's properties back. Pictures reach the window through queued
// events, so those are waited for with qWaitFor instead.
class CameraPathTest : public CaptureShellTest {
protected:
    void SetUp() override {
        // The fake is filled in completely before it is moved into the fixture below. After that
        // this pointer is empty and the tests reach the fake through dslr.
        auto sdk = std::make_unique<FakeDslrSdk>();
        sdk->product = "Canon EOS 5D";
        sdk->properties[DslrProperty::LiveViewOutput] = 0;
        // The buffer writes into the fake's own byte array, so the JPEG is encoded in place
        // without a file.
        QBuffer buffer(&sdk->liveView.jpeg);
        buffer.open(QIODevice::WriteOnly);
        colourBars(480, 320).save(&buffer, "JPG", 90);
        // The zoom frame is a fifth of the camera's 1200 by 800 coordinate area each way. Centred,
        // its corner lies at (1200 - 240) / 2 = 480 and (800 - 160) / 2 = 320, the position the
        // focus test expects.
        sdk->liveView.coordinateSize = QSize(1200, 800);
        sdk->liveView.zoomRect = QRect(0, 0, 240, 160);
        // The webcam's 320 by 180 picture differs in size from the DSLR's 480 by 320, so the size
        // of the live image tells which camera it came from.
        setUpWithCameras(colourBars(320, 180), std::move(sdk));
    }

    void enterStopMotion() {
        // Set before the switch, which needs a project path. The name shoot returns later in the
        // capture folder shoot_StopMotion and in the exported file names.
        promptPath = folder.filePath(QStringLiteral("shoot.vxproj"));
        window->setWorkspaceMode(1);
        ASSERT_EQ(window->workspaceMode(), 1);
    }

    // The camera's answers to everything asked so far are in.
    static void settle() { Canon::instance().waitForCalls(); }
    // The session opens in the background. qWaitFor keeps the event loop running meanwhile, so the
    // result can be delivered, and gives false if it does not come in time.
    static bool connected() {
        return QTest::qWaitFor([] { return Canon::instance().connectionOpen; });
    }

    QComboBox* cameraChoice() const {
        return window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    }

    // Picks a camera by name as a user would. findText returns the first match, so of two cameras
    // with the same name this can only reach the first.
    void choose(const QString& name) {
        QComboBox* choice = cameraChoice();
        const int index = choice->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        choice->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is emitted by hand.
        emit choice->activated(index);
    }

    // The camera says a new file is on its card.
    void cameraAdds(const QString& file) {
        // Only announces the file. Its bytes have to be in the fake's files beforehand, since the
        // picture may be fetched as soon as the event is handled.
        DslrEvent added;
        added.kind = DslrEvent::ObjectAdded;
        added.item = {"/", file, 0};
        dslr->queueEvents({added});
    }

    // The DSLR offers 1/30 to 1/250 and holds 1/60; its live view is up.
    void goLiveOnTheDslrAtOneSixtieth() {
        // The codes stand in the order 1/30, 1/60, 1/125, 1/250, so 0x68 is entry 1 and 0x70 is
        // entry 2. They are set before the camera is connected, so the panel finds them when it
        // first reads the shutter speeds.
        dslr->options[DslrProperty::ShutterSpeed] = {0x60, 0x68, 0x70, 0x78};
        dslr->properties[DslrProperty::ShutterSpeed] = 0x68;
        enterStopMotion();
        // Three entries: the one that stands for no camera, the webcam and the DSLR. The list
        // fills some time after the workspace is entered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return cameraChoice()->count() == 3; }));
        choose(QStringLiteral("Canon EOS 5D"));
        ASSERT_TRUE(connected());
        action("stopmotion_go_live")->trigger();
        // Waits for state 2 and not just for live view being on: state 1 is already reached before
        // a picture has come in.
        ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
        settle();
    }
};

TEST_F(CameraPathTest, TheCapturePanelListsTheCamerasAndShowsALiveView) {
    enterStopMotion();
    QComboBox* choice = cameraChoice();
    ASSERT_NE(choice, nullptr);
    // The cameras are listed in the background, so the entries are read only once the count is
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->count() == 3; }));
    EXPECT_EQ(choice->itemText(1), QStringLiteral("Desk Cam"));
    EXPECT_EQ(choice->itemText(2), QStringLiteral("Canon EOS 5D"));

    // Nothing chosen: live view says why.
    QSignalSpy status(Director::instance(), &Director::transientStatusMessage);
    action("stopmotion_go_live")->trigger();
    // The spy was set up just before the trigger, so the one message counted is the refusal.
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toString().startsWith(QStringLiteral("No camera is chosen")));

    choose(QStringLiteral("Desk Cam"));
    action("stopmotion_go_live")->trigger();
    StopMotion* engine = StopMotion::instance();
    EXPECT_TRUE(StopMotionSession::instance()->isLiveViewActive());
    // Live view counts as active at once, but the first frame comes later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->liveImage.isNull(); }));
    EXPECT_EQ(engine->liveImage.size(), QSize(320, 180));
    // An exact colour can be asked for here because the webcam's frame has not been through JPEG;
    // the checks on DSLR pictures allow some loss.
    EXPECT_EQ(engine->liveImage.pixel(5, 5), qRgba(0xe0, 0xe0, 0xe0, 255));
    const QImage shot = window->captureController()->grab().toImage();
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("webcam-live-view.png"))));
    // The same action switches live view off again.
    action("stopmotion_go_live")->trigger();
    EXPECT_FALSE(StopMotionSession::instance()->isLiveViewActive());
    EXPECT_FALSE(webcam->isStarted()) << "the camera is let go when live view stops";
}

TEST_F(CameraPathTest, TheDslrLiveViewZoomsForTheFocusCheckAndArrowsMoveIt) {
    enterStopMotion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameraChoice()->count() == 3; }));
    // No live view: the focus check refuses and keeps its switch off.
    QAction* focus = action("stopmotion_focus");
    // Enabled by hand, so that the trigger reaches the focus check whatever state the panel has
    // left the action in.
    focus->setEnabled(true);
    // A checkable action flips its own switch when triggered, so a refusal has to put it back,
    // which the next line checks.
    focus->trigger();
    EXPECT_FALSE(focus->isChecked());

    choose(QStringLiteral("Canon EOS 5D"));
    ASSERT_TRUE(connected());
    action("stopmotion_go_live")->trigger();
    settle();
    StopMotion* engine = StopMotion::instance();
    // State 1 means that the camera's output is on but no frame has been shown yet; the frame is
    // waited for below.
    EXPECT_EQ(engine->liveViewState, 1);
    EXPECT_EQ(dslr->properties[DslrProperty::LiveViewOutput], 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveImage.size() == QSize(480, 320); }));
    // The first zoom position is sent by itself, without a key press, so it is waited for before
    // back() is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dslr->zoomPositions.empty(); }));
    EXPECT_EQ(dslr->zoomPositions.back(), QPoint(480, 320)) << "centred";

    focus->trigger();
    settle();
    EXPECT_TRUE(focus->isChecked());
    EXPECT_EQ(dslr->properties[DslrProperty::Zoom], 5u);
    // The arrows are the main window's while it has the keyboard.
    ASSERT_TRUE(activateAndWait(window.get()));
    // Two presses left and one down, so the two directions move by different amounts and cannot be
    // mistaken for each other.
    QTest::keyClick(window->viewer(), Qt::Key_Left);
    QTest::keyClick(window->viewer(), Qt::Key_Left);
    QTest::keyClick(window->viewer(), Qt::Key_Down);
    settle();
    // Ten reference units of 1920 are six and a quarter camera units of 1200.
    EXPECT_NEAR(dslr->zoomPositions.back().x(), 466, 1);
    // One press adds 6.25 to 320, which gives 326 in whole units. Two presses left take 12.5 from
    // 480, and the result depends on when the fractions are dropped, which is why x is given a
    // tolerance and y is not.
    EXPECT_EQ(dslr->zoomPositions.back().y(), 326);
    focus->trigger();
    settle();
    EXPECT_FALSE(focus->isChecked());
    // The zoom goes from 5 back to 1 when the focus check is switched off.
    EXPECT_EQ(dslr->properties[DslrProperty::Zoom], 1u);

    action("stopmotion_go_live")->trigger();
    // The engine is off at once, while the camera's own output is only checked after settle, once
    // the call to it has been carried out.
    EXPECT_EQ(engine->liveViewState, 0);
    settle();
    EXPECT_EQ(dslr->properties[DslrProperty::LiveViewOutput], 0u);
}

TEST_F(CameraPathTest, TheDslrLiveViewEndsByItselfAfterItsTimeout) {
    enterStopMotion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameraChoice()->count() == 3; }));
    choose(QStringLiteral("Canon EOS 5D"));
    ASSERT_TRUE(connected());
    StopMotion* engine = StopMotion::instance();
    // The engine is shared, so its timeout is kept and put back straight after the start, before a
    // failing check could leave the test with the short value still in place. It need only be
    // short while live view starts.
    const int timeout = engine->dslrLiveViewTimeout;
    engine->dslrLiveViewTimeout = 300;
    action("stopmotion_go_live")->trigger();
    engine->dslrLiveViewTimeout = timeout;
    settle();
    ASSERT_GT(engine->liveViewState, 0);
    // Watched only from here on, so the signal sent at the start is not counted and the single one
    // left is the ending, with false as its argument.
    QSignalSpy changed(engine, &StopMotion::liveViewChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 0; }, 5000));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    settle();
    EXPECT_EQ(dslr->properties[DslrProperty::LiveViewOutput], 0u) << "the camera's output ends";
}

TEST_F(CameraPathTest, TheSecondOfTwoAlikeDslrsIsChosenByItsPlaceAndShootsFromIt) {
    // Two cameras of one model; the second shows and shoots green.
    dslr->cameras = 2;
    // Plain green instead of bars, encoded the same way as the first camera's picture.
    QImage green(480, 320, QImage::Format_RGB32);
    green.fill(qRgb(20, 200, 40));
    QByteArray greenJpeg;
    QBuffer buffer(&greenJpeg);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "JPG", 90);
    // The second camera takes over the first one's coordinate area and zoom frame, and only the
    // picture is replaced.
    dslr->liveViewOf[1] = dslr->liveView;
    dslr->liveViewOf[1].jpeg = greenJpeg;
    // Files belong to a camera: this one goes on the second camera's card, while files without an
    // index are used by the tests that have one DSLR.
    dslr->filesOf[1]["IMG_0001.JPG"] = greenJpeg;
    enterStopMotion();
    QComboBox* choice = cameraChoice();
    // Four entries now: no camera, the webcam and the two DSLRs at places 2 and 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->count() == 4; }));
    EXPECT_EQ(choice->itemText(2), QStringLiteral("Canon EOS 5D"));
    EXPECT_EQ(choice->itemText(3), QStringLiteral("Canon EOS 5D"));
    EXPECT_NE(choice->itemData(2, Qt::ToolTipRole), choice->itemData(3, Qt::ToolTipRole))
        << "the ports tell them apart";

    // Set by place, because choose looks for the name and would stop at the first of the two.
    choice->setCurrentIndex(3);
    emit choice->activated(3);
    ASSERT_TRUE(connected());
    // The fake counts cameras from 0, so entry 3 of the list is camera 1.
    EXPECT_EQ(dslr->openIndex, 1);
    EXPECT_EQ(choice->currentIndex(), 3) << "the panel keeps the second entry";
    action("stopmotion_go_live")->trigger();
    StopMotion* engine = StopMotion::instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));
    EXPECT_GT(qGreen(engine->liveImage.pixel(20, 20)), 150) << "the second camera's live view";
    const QImage panel = window->captureController()->grab().toImage();
    EXPECT_TRUE(panel.save(QDir(pictureFolder()).filePath(QStringLiteral("second-dslr.png"))));

    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    settle();
    // The fake notes which camera each shutter release went to; one release on camera 1 is
    // expected and none on camera 0.
    EXPECT_EQ(dslr->shotsOn, std::vector<int>{1});
    cameraAdds(QStringLiteral("IMG_0001.JPG"));
    // The shot lands on key 0 only after the file has been announced and fetched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureKeys() == std::vector<int>{0}; }));
    // The capture appears on the layer before its files are sure to be written, so the writes are
    // waited for before the picture is read from disk.
    engine->waitForPendingWrites();
    const QImage shot(folder.filePath(QStringLiteral("shoot_StopMotion/Images/stopmo_0001.jpg")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(qGreen(shot.pixel(20, 20)), 150) << "the shot came from the second camera";
    action("stopmotion_go_live")->trigger();
}

// With a live-view offset the camera shows one speed and shoots at another:
// what a shot keeps, shows and gives back on return is the shooting speed.
TEST_F(CameraPathTest, ADslrShotKeepsTheSpeedItWasTakenAtNotTheLiveViewOne) {
    // An ASSERT inside a helper leaves only that helper; this wrapper ends the test as well if the
    // camera did not go live.
    ASSERT_NO_FATAL_FAILURE(goLiveOnTheDslrAtOneSixtieth());
    StopMotion* engine = StopMotion::instance();

    // The settings page: 1/125 for the shots, a live view one step slower.
    StopMotionController* panel = window->captureController();
    auto* tabs = panel->findChild<QTabBar*>(QStringLiteral("PropertiesTabBar"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(panel->currentPageIndex(), 1);
    // The first wheel found in the panel is the shutter speed. value(0) gives null when there is
    // none, which the next check catches.
    ValueWheelWidget* shutter = panel->findChildren<ValueWheelWidget*>().value(0);
    ASSERT_NE(shutter, nullptr);
    ASSERT_EQ(shutter->currentIndex(), 1) << "1/60 of 1/30 … 1/250";
    shutter->setCurrentIndex(2);
    // The handler behind the wheel is run by sending its signal, in the way a user's turn of the
    // wheel would.
    emit shutter->valueChanged(2);
    OffsetScaleWidget* offset = nullptr;
    // The panel has more than one such scale, so this one is told by its tool tip.
    for (OffsetScaleWidget* scale : panel->findChildren<OffsetScaleWidget*>())
        if (scale->toolTip() == QStringLiteral("Live View Offset"))
            offset = scale;
    ASSERT_NE(offset, nullptr);
    offset->setValue(1);
    emit offset->valueChanged(offset->currentIndex());
    settle();
    // Worked through: the wheel stands at entry 2, 1/125 or 0x70, and one step slower is entry 1,
    // 1/60 or 0x68, which is what the camera holds while it shows live view.
    ASSERT_EQ(dslr->properties[DslrProperty::ShutterSpeed], 0x68u) << "live view at 1/60";

    // Each shot: the speed the camera had when its shutter went, and the
    // camera back at the live view's once the picture is in.
    int shots = 0;
    // Presses the button, lets the camera finish and reads the speed before the file is announced.
    // The order matters: once the picture is in, the camera returns to the live view speed and the
    // shooting speed can no longer be read from it. Names count up as IMG_0001.JPG, IMG_0002.JPG
    // and so on.
    const auto shoot = [&](QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        const std::uint32_t taken = dslr->properties[DslrProperty::ShutterSpeed];
        const QString name = QStringLiteral("IMG_%1.JPG").arg(++shots, 4, 10, QLatin1Char('0'));
        dslr->files[name] = dslr->liveView.jpeg;
        cameraAdds(name);
        return taken;
    };
    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(shoot(bar->captureButton()), 0x70u) << "shot at 1/125";
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureKeys() == std::vector<int>{0}; }));
    engine->waitForPendingWrites();
    // Setting the speed back is another call to the camera, made after the picture has arrived, so
    // it needs its own wait.
    settle();
    EXPECT_EQ(dslr->properties[DslrProperty::ShutterSpeed], 0x68u);
    // The record keeps the shooting speed and the offset apart, so both can be applied again when
    // the workspace is re-entered.
    const StopMotionCameraInfo& record = StopMotionSession::instance()->cameraInfo();
    EXPECT_EQ(record.shutterSpeed, QStringLiteral("1/125"));
    EXPECT_EQ(record.liveViewOffset, 1);

    // A test shot's caption tells the speed it was taken at.
    QPushButton* testShot = nullptr;
    // Buttons of this name can be on hidden pages too; the visible one is the one a user could
    // press.
    for (QPushButton* button : panel->findChildren<QPushButton*>(QStringLiteral("TestShotButton")))
        if (button->isVisible())
            testShot = button;
    ASSERT_NE(testShot, nullptr);
    StopMotionHost* host = StopMotionHost::instance();
    EXPECT_EQ(shoot(testShot), 0x70u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->testShotShown; }));
    // The line breaks on both sides make sure the caption has this as a whole line, not as part of
    // a longer one.
    EXPECT_TRUE(host->testShotCaption.contains(QStringLiteral("\nShutter Speed: 1/125\n")))
        << host->testShotCaption.toStdString();
    // The test shot is taken away before the workspace is left, so it has no part in what follows.
    host->clearTestShot();
    settle();

    // Back in the workspace the record is applied to the camera again: the
    // shots go on at 1/125, the live view at 1/60.
    window->setWorkspaceMode(0);
    window->setWorkspaceMode(1);
    settle();
    // The two values differ on purpose: this function tells the speed for shots, while the camera
    // property holds the slower one for live view.
    EXPECT_EQ(Canon::instance().getShutterSpeed(), QStringLiteral("1/125"));
    EXPECT_EQ(dslr->properties[DslrProperty::ShutterSpeed], 0x68u);
    // The action is a switch, so it is triggered only when live view is not up already; otherwise
    // it would turn it off.
    if (engine->liveViewState != 2) {
        action("stopmotion_go_live")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));
    }
    EXPECT_EQ(shoot(bar->captureButton()), 0x70u) << "the retake at 1/125 too";
    // The retake adds a second key, since the test shot went to the caption and not to the layer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureKeys().size() == 2; }));
    engine->waitForPendingWrites();
    action("stopmotion_go_live")->trigger();
}

// Without an offset the shots are taken at whatever the camera holds: a
// speed turned on its own dial is the one the panel shows and a shot keeps.
TEST_F(CameraPathTest, ASpeedTurnedOnTheCamerasDialIsTheOneAShotKeeps) {
    ASSERT_NO_FATAL_FAILURE(goLiveOnTheDslrAtOneSixtieth());
    StopMotion* engine = StopMotion::instance();
    ValueWheelWidget* shutter =
        window->captureController()->findChildren<ValueWheelWidget*>().value(0);
    ASSERT_NE(shutter, nullptr);
    ASSERT_EQ(shutter->currentIndex(), 1);

    // Changes the fake directly, as a turn of the dial would, so the panel can only learn of it
    // from the event queued next.
    dslr->properties[DslrProperty::ShutterSpeed] = 0x78;
    dslr->queueEvents({{DslrEvent::PropertyChanged, DslrProperty::ShutterSpeed, {}}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return shutter->currentIndex() == 3; }))
        << "the panel shows 1/250";

    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    settle();
    // No offset is set, so taking the shot leaves the speed where the dial put it.
    EXPECT_EQ(dslr->properties[DslrProperty::ShutterSpeed], 0x78u) << "shot at 1/250";
    dslr->files["IMG_0001.JPG"] = dslr->liveView.jpeg;
    cameraAdds(QStringLiteral("IMG_0001.JPG"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureKeys() == std::vector<int>{0}; }));
    engine->waitForPendingWrites();
    // The record follows the dial as well, although the speed was not chosen in the panel.
    EXPECT_EQ(StopMotionSession::instance()->cameraInfo().shutterSpeed.toStdString(), "1/250");
    action("stopmotion_go_live")->trigger();
}

// A DSLR that takes two seconds to open its session: the capture panel says
// so and holds the camera list meanwhile, and the window goes on painting.
TEST_F(CameraPathTest, ASlowDslrConnectsWhileTheWindowKeepsPainting) {
    constexpr int kSlowMs = 2000;
    // Delays just the call that opens the session, so listing the cameras stays quick.
    dslr->delayMs["openSession"] = kSlowMs;
    enterStopMotion();
    QComboBox* choice = cameraChoice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->count() == 3; }));
    // Calls left over from listing are finished first and do not count towards the time measured
    // below.
    settle();
    QWidget* panel = window->captureController();
    auto* call = panel->findChild<QLabel*>(QStringLiteral("StopMotionCameraCall"));
    ASSERT_NE(call, nullptr);

    // Paints of the window while the camera works, and the longest time the
    // window's thread went without a 10 ms tick.
    struct PaintCount : QObject {
        int paints = 0;
        // Only counts; returning false passes the event on, so the panel still paints.
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    panel->installEventFilter(&counter);
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // restart gives the time since the last tick and begins anew, so a blocked window shows up
        // as one long gap.
        longestGap = std::max(longestGap, sinceTick.restart());
        // Asks for a repaint on each tick. It is carried out by the event loop, so paints are
        // counted only while the window's thread is free.
        panel->update();
    });
    QElapsedTimer clock;
    clock.start();
    choose(QStringLiteral("Canon EOS 5D"));
    // The label and the locked list are checked right after this, with no event loop in between,
    // so they have to be set while the choice is being made.
    EXPECT_LT(clock.elapsed(), kSlowMs) << "the choice returned before the camera answered";
    EXPECT_TRUE(call->isVisible());
    EXPECT_EQ(call->text(), QStringLiteral("Connecting to the camera…"));
    EXPECT_FALSE(choice->isEnabled());
    // Started just before the ticker, because restart needs a running timer and the first gap
    // should not include the checks above.
    sinceTick.start();
    ticker.start(10);
    // Allows twenty seconds, ten times the delay, so a loaded machine does not fail the test.
    ASSERT_TRUE(QTest::qWaitFor([] { return Canon::instance().connectionOpen; }, 10 * kSlowMs));
    ticker.stop();
    panel->removeEventFilter(&counter);
    // Shows that the delay really took effect; without it the checks above would prove nothing.
    EXPECT_GE(clock.elapsed(), kSlowMs);
    EXPECT_GT(counter.paints, 10) << "the panel painted while the camera connected";
    // The longest gap is printed for information and not checked, as it depends on the machine's
    // load.
    std::printf("slow DSLR connect: %d paints, longest gap %lld ms\n", counter.paints,
                static_cast<long long>(longestGap));
    // The label goes a little after the connection opens, once the window has handled the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !call->isVisible(); }));
    EXPECT_TRUE(choice->isEnabled());
    EXPECT_EQ(choice->currentText(), QStringLiteral("Canon EOS 5D"));
}

} // namespace

namespace {

// Answers the folder dialog with a typed path and every message box with OK.
// The dialog is accepted directly: a key sent to a window that is not yet
// active would reach the main window's stop-motion keys.
void typeFolder(QWidget* modal, const QString& path) {
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        // fileNameEdit is the name of the text field in Qt's own file dialog, which the system's
        // native dialog does not have.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        // QFileDialog keeps accept protected, so it is called through QDialog, where it is public;
        // being virtual, it still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    }
    ModalAnswer::press(modal);
}

TEST_F(CameraPathTest, ADslrShotReachesTheLayerAndExportsAsJpegWithItsRaw) {
    dslr->properties[DslrProperty::ImageQuality] = 0x640013; // RAW + Large Fine Jpeg
    enterStopMotion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameraChoice()->count() == 3; }));
    choose(QStringLiteral("Canon EOS 5D"));
    ASSERT_TRUE(connected());
    action("stopmotion_go_live")->trigger();
    StopMotion* engine = StopMotion::instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));

    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(dslr->commands.empty()) << "the shutter was pressed";
    EXPECT_TRUE(captureKeys().empty()) << "nothing before the camera hands over its files";

    // The camera offers the shot as RAW and JPEG, one after the other.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Larger than the working size, so the two stored copies can be told apart: 2400 by 1600
    // scaled to a width of 1920 gives a height of 1280.
    colourBars(2400, 1600).save(&buffer, "JPG", 90);
    dslr->files["IMG_0001.CR2"] = QByteArray("raw bytes of the shot");
    // The RAW file holds only placeholder text, so the fake also supplies the picture that
    // developing it is to give.
    dslr->developed = colourBars(2400, 1600).convertToFormat(QImage::Format_RGB888);
    dslr->files["IMG_0001.JPG"] = jpeg;
    cameraAdds(QStringLiteral("IMG_0001.CR2"));
    cameraAdds(QStringLiteral("IMG_0001.JPG"));
    // Two files but one shot: both events must end on the single key 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureKeys() == std::vector<int>{0}; }));
    engine->waitForPendingWrites();
    const QString captures = folder.filePath(QStringLiteral("shoot_StopMotion"));
    EXPECT_EQ(QImage(captures + QStringLiteral("/Images/stopmo_0001.jpg")).size(),
              QSize(1920, 1280));
    // The camera's own JPEG and RAW are kept under the same number as the scaled picture, so that
    // the export can pair them.
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/FullRes/stopmo_0001.jpg")));
    EXPECT_TRUE(QFile::exists(captures + QStringLiteral("/FullRes/stopmo_0001.cr2")));
    EXPECT_FALSE(StopMotionSession::instance()->capturesFromWebcam());

    // File ▸ Export Stop Motion Image Sequence: the camera's JPEG and RAW
    // under one number.
    action("stopmotion_go_live")->trigger();
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    {
        // Has to exist before the trigger, which does not return until the dialogs are closed. The
        // block ends its life after the export, and the second export gets an answerer with
        // another folder.
        ModalAnswer answer([&out](QWidget* modal) { typeFolder(modal, out); });
        action("export_stopmotion_sequence")->trigger();
        // One frame but two files, as the JPEG and the RAW are counted separately.
        EXPECT_EQ(answer.messages,
                  QStringList{QStringLiteral("Export Stop Motion Sequence: Exported 1 sequence "
                                             "frame(s) (2 file(s)).")});
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"shoot_0001.cr2", "shoot_0001.jpg"}));
    const QImage exported(out + QStringLiteral("/shoot_0001.jpg"));
    EXPECT_EQ(exported.size(), QSize(2400, 1600)) << "the camera's own file, not the copy";
    // The left bar has red at 224; the limit of 200 leaves room for JPEG loss.
    EXPECT_GT(qRed(exported.pixel(10, 10)), 200);

    // With the capture's files gone nothing can be copied: the message says
    // so and what to check.
    for (const char* gone :
         {"/FullRes/stopmo_0001.jpg", "/FullRes/stopmo_0001.cr2", "/Images/stopmo_0001.jpg"})
        QFile::remove(captures + QLatin1String(gone));
    // A second folder, so the files of the first export are not in the way.
    const QString empty = folder.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    {
        ModalAnswer answer([&empty](QWidget* modal) { typeFolder(modal, empty); });
        action("export_stopmotion_sequence")->trigger();
        // A fatal check, because the lines below read the first message.
        ASSERT_EQ(answer.messages.size(), 1);
        EXPECT_TRUE(answer.messages[0].startsWith(
            QStringLiteral("Export Stop Motion Sequence: No stop-motion image files could be "
                           "exported.\n\n")))
            << answer.messages[0].toStdString();
        // The middle of the message is left open, so only its opening and its closing advice are
        // fixed by the test.
        EXPECT_TRUE(answer.messages[0].endsWith(QStringLiteral("export again.")));
    }
}

} // namespace
