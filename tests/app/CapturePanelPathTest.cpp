// The capture panel through the real window with a scripted webcam: the
// camera, live view, its settings, "Expose as", a test shot, the project
// keeping camera and options, rebuilding the layer from a folder, and the
// screen light.
#include "CaptureShellTest.h"
#include "FocusWait.h"
#include "TestEnvironment.h"

#include "audio/MediaPlayerBackend.h"
#include "canvas/Viewer.h"
#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/frames/PlaybackService.h"
#include "devices/Webcam.h"
#include "library/AudioLibrary.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionLight.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/panel/StopMotionController.h"
#include "widgets/SegmentedToggle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>

namespace {

// Runs the capture workspace of the real window with a 640 by 480 picture behind its camera,
// clicking widgets or emitting their signals and then reading what reached the engine, session,
// host and light singletons. The tests set promptPath before they enter workspace mode 1, and wait
// for the camera in the list, then for live view state 2, before they press the capture button.
// Controls are found by object name or by their exact caption, so a changed caption breaks a
// lookup here. Because the singletons keep their state, steps inside a test build on earlier ones
// and can't be reordered freely.
class CapturePanelPathTest : public CaptureShellTest {
protected:
    void SetUp() override {
        // The size matters: the resolution list and the test shot's caption are later expected to
        // say 640 and 480.
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(qRgb(90, 120, 160));
        setUpWithCameras(picture);
    }
    // File names of the captures behind the non-empty keys, in the layer's own order. The picture
    // is reached through the first segment of the key's first figure: its imageIndex is turned by
    // captureImageRow into a position in hub->images. That position is used unchecked, so each
    // such key must hold a segment whose image is known.
    QStringList keyFileNames() const {
        Director* hub = Director::instance();
        QStringList names;
        for (const Layer& layer : hub->layers)
            if (layer.role == Layer::StopMotion)
                for (const auto& [key, frame] : layer.frames)
                    if (!frame.figures.empty())
                        names.append(
                            hub->images[std::size_t(hub->stopMotion().captureImageRow(
                                            frame.figures.front().segments.front().imageIndex))]
                                .captureFileName);
        return names;
    }
    // The control beside a caption in its grid.
    template <class T> T* besideLabel(const QString& text) {
        // The search covers hidden pages too, so a caller that needs the control on screen checks
        // its visibility itself. The text must match to the last character, including the blank
        // after the colon in captions such as "Brightness: ".
        for (QLabel* label : panel()->findChildren<QLabel*>()) {
            if (label->text() != text)
                continue;
            for (QGridLayout* grid : panel()->findChildren<QGridLayout*>()) {
                const int index = grid->indexOf(label);
                if (index < 0)
                    continue;
                // The label is taken to be one column wide, with a widget in the very next cell. A
                // widget of another type than T comes back as null, which callers catch with
                // ASSERT_NE.
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(index, &row, &column, &rows, &columns);
                return qobject_cast<T*>(grid->itemAtPosition(row, column + 1)->widget());
            }
        }
        return nullptr;
    }
    StopMotionController* panel() const { return window->captureController(); }
    // Switches by a real click on the tab, so the tab bar's link to the pages is tested as well. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void showTab(int index) {
        auto* tabs = panel()->findChild<QTabBar*>(QStringLiteral("PropertiesTabBar"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(panel()->currentPageIndex(), index);
    }
    // Keeps a picture of the panel for people to look at. Nothing compares it, and only a failed
    // save counts against the test.
    void picture(const char* name) {
        EXPECT_TRUE(panel()->grab().toImage().save(
            QDir(pictureFolder()).filePath(QString::fromLatin1(name))));
    }
};

// One long session: the single shot taken here is what the project saves, what the folder rebuild
// replaces and what the final undo must bring back.
TEST_F(CapturePanelPathTest, ShootWithTheWebcamKeepItsSettingsAndRebuildFromAFolder) {
    Director* hub = Director::instance();
    StopMotionSession* session = StopMotionSession::instance();
    StopMotion* engine = StopMotion::instance();
    StopMotionHost* host = StopMotionHost::instance();
    promptPath = folder.filePath(QStringLiteral("panel.vxproj"));
    SegmentedToggle* segments = window->workspaceSwitch();
    // Segment index and workspace mode are numbered differently: the segment at 2 leads to mode 1.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(2).center().toPoint());
    ASSERT_EQ(window->workspaceMode(), 1);
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->currentPageIndex(), 0);

    // Without a chosen camera "Start Live View" says why.
    auto* choice = panel()->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    // The list fills some time after the panel shows, hence the wait. Above 0 means found below
    // the first entry; findText gives -1 for a missing text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    auto* liveView = panel()->findChild<QPushButton*>(QStringLiteral("LiveViewToggleButton"));
    QTest::mouseClick(liveView, Qt::LeftButton);
    auto* status = panel()->findChild<QLabel*>(QStringLiteral("StopMotionCameraStatus"));
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Select a camera to start live view."));
    picture("capture-panel-controls-no-camera.png");

    const int index = choice->findText(QStringLiteral("Desk Cam"));
    // Setting the index from code doesn't emit activated, which Qt keeps for a choice by the user,
    // so the signal is sent by hand.
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    QTest::mouseClick(liveView, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));
    EXPECT_EQ(liveView->text(), QStringLiteral("Stop Live View"));

    auto* resolution = besideLabel<QComboBox>(QStringLiteral("Resolution: "));
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->currentText(), QStringLiteral("640 x 480"));
    // Choosing the size already shown must change nothing: the test shot further down still
    // reports 640 by 480.
    emit resolution->textActivated(QStringLiteral("640 x 480"));
    showTab(1);
    auto* brightness = besideLabel<QSlider>(QStringLiteral("Brightness: "));
    ASSERT_NE(brightness, nullptr);
    ASSERT_TRUE(brightness->isVisible());
    brightness->setValue(150);
    EXPECT_EQ(engine->webcam().brightness, 150);
    picture("capture-panel-settings-webcam.png");

    showTab(0);
    auto* exposeAs = panel()->findChild<QComboBox*>(QStringLiteral("StopMotionExposeAs"));
    // Entry 1 is the one that reads "2s", so each capture is held for two frames.
    exposeAs->setCurrentIndex(1);
    EXPECT_EQ(host->captureNumberOfFrames, 2);
    auto* bar = window->findChild<StopMotionControls*>();
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    // The shot lands on frame 0 and fills frames 0 and 1, so the camera moves to 0 + 2 = 2. The
    // edit field counts from one and therefore shows 3.
    EXPECT_EQ(session->cameraAt(), 2) << "one key of two frames";
    auto* frameEdit = panel()->findChild<QLineEdit*>(QStringLiteral("CameraFrameEdit"));
    EXPECT_EQ(frameEdit->text(), QStringLiteral("3"));
    picture("capture-panel-controls.png");

    showTab(2);
    picture("capture-panel-options.png");
    showTab(3);
    picture("capture-panel-light.png");
    showTab(4);
    // The object name isn't taken as unique, so the button is picked by being visible on the page
    // just opened.
    QPushButton* testShot = nullptr;
    for (QPushButton* button :
         panel()->findChildren<QPushButton*>(QStringLiteral("TestShotButton")))
        if (button->isVisible())
            testShot = button;
    ASSERT_NE(testShot, nullptr);
    QTest::mouseClick(testShot, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->testShotShown; }));
    EXPECT_EQ(host->testShotCaption, QStringLiteral("Desk Cam\nWidth: 640\nHeight: 480"));
    // The thumbnail gets a wait of its own, since it may appear later than the shot on the canvas.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto thumbnails =
            panel()->findChildren<QPushButton*>(QStringLiteral("TestShotThumbnail"));
        return thumbnails.size() == 1 && thumbnails.front()->isVisible();
    }));
    picture("capture-panel-tests.png");
    Viewer* viewer = window->viewer();
    // A click near the canvas's top right corner puts the test shot away.
    QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(viewer->width() - 20, 20));
    EXPECT_FALSE(host->testShotShown);
    EXPECT_EQ(captureKeys(), std::vector<int>{0}) << "a test shot is no frame";

    // The project brings back its camera and options.
    ASSERT_TRUE(hub->projectFiles().save());
    // Workspace, camera and scene are cleared first, so that what is read after opening comes from
    // the saved file: the frames per shot fall from 2 to 1 here and must return to 2.
    window->setWorkspaceMode(0);
    engine->selectCamera(QString());
    hub->resetScene(1920, 1080);
    EXPECT_EQ(host->captureNumberOfFrames, 1);
    ASSERT_TRUE(hub->projectFiles().openProject(promptPath));
    EXPECT_EQ(host->captureNumberOfFrames, 2);
    EXPECT_EQ(exposeAs->currentText(), QStringLiteral("2s"));
    EXPECT_EQ(session->cameraInfo().cameraName, QStringLiteral("Desk Cam"));
    // The session already knows the camera's name after opening; the engine's selection is checked
    // once the capture workspace is back.
    window->setWorkspaceMode(1);
    EXPECT_EQ(engine->selectedCamera(), QStringLiteral("Desk Cam"));
    EXPECT_EQ(choice->currentText(), QStringLiteral("Desk Cam"));

    // A folder of stills becomes the layer, in natural order, undone at once.
    const QString stills = folder.filePath(QStringLiteral("stills"));
    QDir().mkpath(stills);
    // Written out of order on purpose. A plain text sort would put shot_10 before shot_2, and the
    // upper-case ending shows that the filter ignores case.
    for (const char* name : {"shot_2.jpg", "shot_10.jpg", "shot_1.JPG"}) {
        QImage still(64, 48, QImage::Format_RGB32);
        still.fill(qRgb(200, 100, 0));
        ASSERT_TRUE(still.save(stills + QLatin1Char('/') + QLatin1String(name), "JPG"));
    }
    StopMotionService& service = hub->stopMotion();
    // The prompts are replaced so that no dialog blocks the test. The folder answer refers to the
    // local `stills`, so the kept prompts have to go back before this test ends.
    const StopMotionService::RebuildPrompts kept = service.rebuildPrompts;
    service.rebuildPrompts.chooseFolder = [&](const QString&, const QString&) { return stills; };
    service.rebuildPrompts.confirm = [](const QString&, const QString&) { return true; };
    Commands::instance()->find(QStringLiteral("rebuild_stopmotion_from_folder"))->trigger();
    service.rebuildPrompts = kept;
    EXPECT_EQ(keyFileNames(), (QStringList{"shot_1.JPG", "shot_2.jpg", "shot_10.jpg"}));
    // The canvas needs the keyboard focus for the undo shortcut to arrive. A single undo must
    // restore both the key at 0 and the camera's place at 2, so the rebuild has to be one step.
    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});
    EXPECT_EQ(session->cameraAt(), 2);
}

TEST_F(CapturePanelPathTest, ADslrPluggedInWhileThePanelShowsIsOfferedWithoutRefresh) {
    promptPath = folder.filePath(QStringLiteral("plugged.vxproj"));
    window->setWorkspaceMode(1);
    ASSERT_EQ(window->workspaceMode(), 1);
    auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    // At least one look at the ports must happen while no DSLR is there. Otherwise the later entry
    // could come from the first look rather than from watching.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dslr->watchCalls > 0; }, 5000))
        << "the panel never looked at the ports";
    EXPECT_LT(choice->findText(QString::fromLatin1(dslr->product)), 0);

    dslr->cameras = 1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return choice->findText(QString::fromLatin1(dslr->product)) > 0; }, 5000))
        << "the camera plugged in never showed";

    // Hidden, the panel stops looking.
    window->setWorkspaceMode(0);
    ASSERT_FALSE(panel()->isVisible());
    // The count is read after the panel is hidden. Two full watch periods then pass, long enough
    // for a timer still running to raise it.
    const int looks = dslr->watchCalls;
    QTest::qWait(2 * StopMotionController::kCameraWatchMs);
    EXPECT_EQ(dslr->watchCalls, looks);
}

// A tenth of a second of silence as a 16-bit mono WAV.
QString writeShortWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // 8000 / 10 = 800 samples of two bytes each, so 1600 bytes.
    const quint32 rate = 8000, bytes = rate / 10 * 2;
    QByteArray header("RIFF");
    // WAV numbers are stored low byte first, whatever the machine's own order: 8000 is 0x1F40 and
    // is written as 40 1F 00 00.
    const auto put32 = [&header](quint32 v) {
        for (int i = 0; i < 4; ++i)
            header.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&header](quint16 v) {
        header.append(char(v & 0xFF));
        header.append(char(v >> 8));
    };
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head make 36, plus the samples, here 1636.
    put32(36 + bytes);
    header.append("WAVEfmt ");
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, the bytes per second,
    // two bytes per sample frame and 16 bits per sample.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    header.append("data");
    put32(bytes);
    // Zero bytes are silence in signed 16-bit samples. The file is closed when `file` goes out of
    // scope, so the data is on disk before the caller uses the path.
    file.write(header + QByteArray(int(bytes), '\0'));
    return path;
}

TEST_F(CapturePanelPathTest, TheCaptureSoundComesFromTheAudioLibraryAndPlaysAtEachCapture) {
    promptPath = folder.filePath(QStringLiteral("sound.vxproj"));
    window->setWorkspaceMode(1);
    ASSERT_EQ(window->workspaceMode(), 1);
    showTab(2);
    QPushButton* choose =
        panel()->findChild<QPushButton*>(QStringLiteral("CaptureSoundChooseButton"));
    ASSERT_NE(choose, nullptr);
    ASSERT_TRUE(choose->isVisible());
    QTest::mouseClick(choose, Qt::LeftButton);
    // The click returns while the library is still open, so the test can go on and emit useSound
    // in place of a user's choice.
    AudioLibrary* library = window->captureSoundLibrary();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(library->isVisible());

    QSignalSpy chosen(panel(), &StopMotionController::soundChangedSignal);
    const QString shutter = writeShortWav(folder.filePath(QStringLiteral("shutter.wav")));
    emit library->useSound(shutter);
    EXPECT_FALSE(library->isVisible()) << "the choice ends the dialog";
    ASSERT_EQ(chosen.count(), 1);
    // takeFirst also empties the spy, so a later count starts from zero.
    EXPECT_EQ(chosen.takeFirst().at(0).toString(), shutter);
    EXPECT_EQ(panel()->captureSoundPath(), shutter);
    // The panel shows the file's name without folder or ending, "shutter" for shutter.wav.
    QLabel* name = nullptr;
    for (QLabel* label : panel()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("shutter") && label->isVisible())
            name = label;
    EXPECT_NE(name, nullptr) << "the sound's name and its controls show";

    // Each capture plays it.
    auto* camera = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->findText(QStringLiteral("Desk Cam")) > 0; }));
    camera->setCurrentIndex(camera->findText(QStringLiteral("Desk Cam")));
    emit camera->activated(camera->currentIndex());
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    QTest::mouseClick(window->findChild<StopMotionControls*>()->captureButton(), Qt::LeftButton);
    ASSERT_EQ(captureKeys().size(), 1u);
    // There may be no player at all, which is accepted only where no media backend is available.
    if (QMediaPlayer* player = panel()->captureSoundPlayer()) {
        EXPECT_EQ(player->source(), QUrl::fromLocalFile(shutter));
        // On a machine without working sound output the player may report an error instead of
        // playing. Either result shows that the capture tried to start it.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return player->playbackState() != QMediaPlayer::StoppedState; },
                            3000) ||
            player->error() != QMediaPlayer::NoError)
            << "the capture never started the sound";
    } else {
        EXPECT_FALSE(mediaPlayerAvailable()) << "a player is made where one can be";
    }

    // Anything but an existing WAV clears it and leaves the dialog open.
    for (const QString& refused : {folder.filePath(QStringLiteral("missing.wav")),
                                   folder.filePath(QStringLiteral("x.mp3"))}) {
        // A good sound is set first so that there is something to clear. Its own signal is then
        // dropped, leaving just the refusal to be counted.
        emit library->useSound(shutter);
        chosen.clear();
        QTest::mouseClick(choose, Qt::LeftButton);
        ASSERT_EQ(window->captureSoundLibrary(), library) << "made once";
        emit library->useSound(refused);
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_TRUE(chosen.takeFirst().at(0).toString().isEmpty()) << refused.toStdString();
        EXPECT_TRUE(panel()->captureSoundPath().isEmpty());
        EXPECT_TRUE(library->isVisible()) << refused.toStdString();
        // Closed by hand, because a refused file leaves the dialog open and the next round opens
        // it again.
        library->close();
    }
}

TEST_F(CapturePanelPathTest, TheLightPageDrivesTheScreenLightAndAWebcamShotWaitsForIt) {
    promptPath = folder.filePath(QStringLiteral("light.vxproj"));
    window->setWorkspaceMode(1);
    StopMotion* engine = StopMotion::instance();
    StopMotionLight& light = engine->light();
    showTab(2);
    auto* keyRow = besideLabel<QWidget>(QStringLiteral("Key Color:"));
    ASSERT_NE(keyRow, nullptr);
    // A checkable group box disables its contents while unchecked, so it's switched on before the
    // colour button inside is clicked.
    qobject_cast<QGroupBox*>(keyRow->parentWidget())->setChecked(true);
    QTest::mouseClick(keyRow->findChild<QPushButton*>(), Qt::LeftButton);
    auto* keyPicker = panel()->findChild<ColorPickerPopup*>();
    ASSERT_NE(keyPicker, nullptr);
    // The alpha of 90 must be dropped: QColor's comparison includes alpha, and the expected colour
    // is fully opaque.
    emit keyPicker->primaryColorChanged(QColor(10, 200, 30, 90));
    EXPECT_EQ(StopMotionSession::instance()->chromaKeyColor(), QColor(10, 200, 30))
        << "the key colour is always opaque";
    keyPicker->hide();

    showTab(3);
    QGroupBox* screen1 = nullptr;
    for (QGroupBox* group : panel()->findChildren<QGroupBox*>())
        if (group->title() == QStringLiteral("Screen 1"))
            screen1 = group;
    ASSERT_NE(screen1, nullptr);
    QPushButton* test = nullptr;
    for (QPushButton* button : panel()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Test") && button->isVisible())
            test = button;
    ASSERT_NE(test, nullptr);
    QCheckBox* blackout = nullptr;
    for (QCheckBox* box : panel()->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Blackout all Screens"))
            blackout = box;
    ASSERT_NE(blackout, nullptr);

    // The page writes the light; the light's own changes come back to it.
    screen1->setChecked(true);
    // The box is titled from one, the light counts from zero: "Screen 1" is screen 0.
    EXPECT_TRUE(light.screenOverlay(0));
    EXPECT_TRUE(test->isEnabled());
    QPushButton* swatch = screen1->findChild<QPushButton*>();
    QTest::mouseClick(swatch, Qt::LeftButton);
    // The key colour's picker remains a child of the panel after it's hidden, so the screen's
    // picker is the one that isn't keyPicker.
    ColorPickerPopup* screenPicker = nullptr;
    for (ColorPickerPopup* picker : panel()->findChildren<ColorPickerPopup*>())
        if (picker != keyPicker)
            screenPicker = picker;
    ASSERT_NE(screenPicker, nullptr);
    // Even a fully transparent choice becomes an opaque screen colour.
    emit screenPicker->primaryColorChanged(QColor(250, 240, 5, 0));
    EXPECT_EQ(light.screenColor(0), QColor(250, 240, 5));
    screenPicker->hide();
    // The middle of the 30 by 20 icon is read, away from any border.
    EXPECT_EQ(swatch->icon().pixmap(30, 20).toImage().pixelColor(15, 10), QColor(250, 240, 5));
    // Now the other direction: the light is changed directly and the page has to follow. With no
    // screen lit and no blackout, "Test" has nothing to show and is disabled.
    light.setScreenOverlay(0, false);
    EXPECT_FALSE(screen1->isChecked());
    EXPECT_FALSE(test->isEnabled()) << "nothing to light";
    // Blackout overrides the single screens, so their box is disabled, yet it gives "Test"
    // something to show again.
    light.setBlackCapture(true);
    EXPECT_TRUE(blackout->isChecked());
    EXPECT_FALSE(screen1->isEnabled());
    EXPECT_TRUE(test->isEnabled());
    blackout->setChecked(false);
    EXPECT_FALSE(light.blackCapture());
    // The overlay was switched off above, and both "Test" and the webcam shot below need it on.
    screen1->setChecked(true);

    // "Test" lights the screen for two seconds.
    QTest::mouseClick(test, Qt::LeftButton);
    // This same dialog is checked again during the webcam shot, so the light has to keep it
    // between uses.
    QDialog* lit = light.window(0);
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->isVisible());
    // Four seconds leave a margin of two over the time the light stays on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lit->isVisible(); }, 4000));

    // A webcam shot waits for the lit screen, then closes it.
    auto* camera = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera->findText(QStringLiteral("Desk Cam")) > 0; }));
    camera->setCurrentIndex(camera->findText(QStringLiteral("Desk Cam")));
    emit camera->activated(camera->currentIndex());
    Commands::instance()->find(QStringLiteral("stopmotion_go_live"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([engine] { return engine->liveViewState == 2; }));
    QTest::mouseClick(window->findChild<StopMotionControls*>()->captureButton(), Qt::LeftButton);
    // Checked right after the click, with no wait between: the light is already up and no key
    // exists yet. Once the key appears, the light must be gone.
    EXPECT_TRUE(lit->isVisible());
    EXPECT_TRUE(captureKeys().empty()) << "the shot waits for the light";
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureKeys().size() == 1; }, 3000));
    EXPECT_FALSE(lit->isVisible());
}

} // namespace
