// What a project keeps of its camera and capture options, the camera found
// again from that record, and the test shots' files and index.
#include "CaptureSupport.h"

#include "../../FakeCameras.h"

#include "devices/Canon.h"
#include "devices/DslrTables.h"
#include "devices/Webcam.h"
#include "io/XmlReader.h"
#include "io/XmlWriter.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotionLight.h"
#include "stopmotion/TestShots.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// Runs one section writer into a buffer. The flush comes before the return, so that text the
// writer still holds is in the bytes.
QByteArray written(const std::function<void(XmlWriter&)>& write) {
    QByteArray bytes;
    XmlWriter writer(&bytes);
    write(writer);
    writer.flush();
    return bytes;
}

// The section reader expects to stand on its own start element, so the reader is moved to the root
// first.
StopMotionCameraInfo readInfo(const QByteArray& xml) {
    XmlReader reader(xml);
    reader.readNextStartElement();
    return readCameraInfoXml(reader);
}

// Moves to the root as readInfo does. The root's name is not checked here, so the caller must pass
// the right section.
StopMotionOptions readOptions(const QByteArray& xml) {
    XmlReader reader(xml);
    reader.readNextStartElement();
    return readOptionsXml(reader);
}

TEST(CameraInfoSection, BothFormsComeBackAsWritten) {
    StopMotionCameraInfo webcam;
    // A record without valid set is written as nothing, so the round trip below needs it.
    webcam.valid = webcam.webcam = true;
    webcam.cameraName = QStringLiteral("Desk Cam");
    webcam.cameraId = QStringLiteral("/dev/video4");
    webcam.resolutionX = 1920;
    webcam.resolutionY = 1080;
    // A webcam known only by its name: its id element is left out, not written empty.
    StopMotionCameraInfo unnamedId = webcam;
    unnamedId.cameraId.clear();
    StopMotionCameraInfo dslr;
    dslr.valid = true;
    dslr.cameraName = QStringLiteral("Canon EOS 5D");
    dslr.aperture = QStringLiteral("5.6");
    dslr.shutterSpeed = QStringLiteral("1/60");
    dslr.iso = QStringLiteral("400");
    dslr.whiteBalance = QStringLiteral("Color Temperature");
    dslr.colorTemperature = QStringLiteral("5200");
    // A negative number, to show that the sign survives the round trip.
    dslr.liveViewOffset = -3;
    dslr.focusCheckLocationX = 960;
    dslr.focusCheckLocationY = 400;
    for (const StopMotionCameraInfo& info : {webcam, unnamedId, dslr}) {
        const QByteArray xml = written([&](XmlWriter& w) { writeCameraInfoXml(w, info); });
        EXPECT_EQ(readInfo(xml), info) << xml.toStdString();
    }
    const QByteArray noId = written([&](XmlWriter& w) { writeCameraInfoXml(w, unnamedId); });
    EXPECT_FALSE(noId.contains("CameraId"));
    const QByteArray dslrXml = written([&](XmlWriter& w) { writeCameraInfoXml(w, dslr); });
    // An empty element may be written in either form, so both are accepted.
    EXPECT_TRUE(dslrXml.contains("<PictureStyle></PictureStyle>") ||
                dslrXml.contains("<PictureStyle/>"))
        << "empty texts are written too";
    // A default record is not valid and leaves no trace, not even an empty element.
    EXPECT_TRUE(written([](XmlWriter& w) { writeCameraInfoXml(w, {}); }).isEmpty());
}

// Bad values do not fail the read. A size that is no number becomes 0, an unknown element is
// passed over, and a camera name is what makes the record valid.
TEST(CameraInfoSection, ReadsLeniently) {
    const StopMotionCameraInfo yes =
        readInfo("<CameraInfo><Webcam>Yes</Webcam><CameraName>Cam</CameraName>"
                 "<CameraResolutionX>wide</CameraResolutionX><Other>1</Other></CameraInfo>");
    EXPECT_TRUE(yes.valid);
    EXPECT_FALSE(yes.webcam) << "only \"yes\" is a webcam";
    EXPECT_EQ(yes.resolutionX, 0);
    EXPECT_FALSE(readInfo("<CameraInfo><Webcam>yes</Webcam><CameraName></CameraName>"
                          "</CameraInfo>")
                     .valid)
        << "no camera name, no camera";
}

TEST(OptionsSection, ClampsAndDefaults) {
    // The count is held between 1 and 8: 12 becomes 8 and -3 becomes 1. A text that is no number
    // gives 1 as well.
    const struct {
        const char* exposeAs;
        int frames;
    } exposeCases[] = {{"0", 1}, {"12", 8}, {"-3", 1}, {"4", 4}, {"four", 1}};
    for (const auto& c : exposeCases)
        EXPECT_EQ(readOptions(QByteArray("<StopMotionOptions><ExposeAs>") + c.exposeAs +
                              "</ExposeAs></StopMotionOptions>")
                      .exposeAs,
                  c.frames)
            << c.exposeAs;
    // One bad or borderline value for each rule: a negative time, switches in other spellings than
    // "true", a colour with half alpha, a number that is none, and one above its range.
    const StopMotionOptions read = readOptions(
        "<StopMotionOptions><ReviewTime>-5</ReviewTime><BlackScreen>True</BlackScreen>"
        "<UseScreen2>1</UseScreen2><UseScreen3>true</UseScreen3>"
        "<ChromaKeyColor>#8000b400</ChromaKeyColor><ChromaKeyTolerance>x</ChromaKeyTolerance>"
        "<ChromaKeySoftness>7</ChromaKeySoftness><Screen1Color>nonsense</Screen1Color>"
        "</StopMotionOptions>");
    EXPECT_EQ(read.reviewTime, 0);
    EXPECT_FALSE(read.blackScreen);
    // The elements count screens from 1 and the array from 0, so UseScreen2 is useScreen[1]. Its
    // "1" does not count as true.
    EXPECT_FALSE(read.useScreen[1]);
    EXPECT_TRUE(read.useScreen[2]);
    // The alpha of 80 is dropped and the colour made opaque; b4 in hexadecimal is the green of
    // 180.
    EXPECT_EQ(read.chromaKeyColor, QColor(0, 180, 0, 255));
    // An unreadable tolerance becomes 0, not the default of 0.25 that a new set of options is
    // written with.
    EXPECT_EQ(read.chromaKeyTolerance, 0.0);
    EXPECT_EQ(read.chromaKeySoftness, 1.0);
    EXPECT_FALSE(read.screenColor[0].isValid()) << "left for the session to ignore";

    const QByteArray defaults = written([](XmlWriter& w) { writeOptionsXml(w, {}); });
    EXPECT_TRUE(defaults.contains("<ChromaKeyColor>#ff00b400</ChromaKeyColor>"));
    EXPECT_TRUE(defaults.contains("<Screen1Color>#ff000000</Screen1Color>"));
    EXPECT_TRUE(defaults.contains("<ChromaKeyTolerance>0.25</ChromaKeyTolerance>"));
    EXPECT_TRUE(defaults.contains("<ChromaKeySoftness>0.08</ChromaKeySoftness>"));
    // Writing the defaults and reading them back must give equal options, so a default changed on
    // one side only fails here.
    EXPECT_EQ(readOptions(defaults), StopMotionOptions());
}

// Two fake webcams with the same sizes and no DSLR, so a test tells the cameras apart by name and
// id alone.
class CameraRecord : public CaptureTest {
protected:
    void SetUp() override {
        webcam = deskCam(testFrame({640, 480}, qRgb(200, 0, 0)));
        webcam->devices.append({QStringLiteral("Side Cam"), QStringLiteral("/dev/video9"), 1});
        // A copy of the first entry, so the larger size differs from it in nothing but width and
        // height.
        VideoTypeEntry large = webcam->types[QStringLiteral("/dev/video4")].front();
        large.width = 1280;
        large.height = 720;
        webcam->types[QStringLiteral("/dev/video4")].append(large);
        // Copied after the larger size was appended, so the Side Cam offers it too.
        webcam->types[QStringLiteral("/dev/video9")] = webcam->types[QStringLiteral("/dev/video4")];
        setWebcamBackend(webcam);
        auto sdk = std::make_unique<FakeDslrSdk>();
        // Keeps the camera list to the webcams; the one test that needs a DSLR puts in an SDK of
        // its own.
        sdk->cameras = 0;
        Canon::instance().setSdk(std::move(sdk));
        CaptureTest::SetUp();
    }
    void TearDown() override {
        // The camera is let go while the fakes are still in place. The real SDK and the default
        // backend return only after the base tear-down.
        engine->selectCamera(QString());
        session->setWorkspaceActive(false);
        session->resetOptions();
        session->clearCameraInfo();
        CaptureTest::TearDown();
        Canon::instance().setSdk(createGphotoSdk());
        setWebcamBackend(nullptr);
    }

    // Shared with the backend in use, so a test can unplug and plug in cameras by changing its
    // devices.
    std::shared_ptr<FakeWebcamBackend> webcam;
};

TEST_F(CameraRecord, SavingKeepsTheCameraOfTheCapturesAndReopeningFindsItById) {
    EXPECT_FALSE(session->projectSections().cameraInfo.valid) << "no captures, no camera";

    engine->refreshCameraList();
    engine->selectCamera(QStringLiteral("Side Cam"));
    engine->setWebcamResolution(QStringLiteral("1280 x 720"));
    goLive(testFrame({1280, 720}, qRgb(0, 0, 200)));
    shoot();
    const StopMotionSections saved = session->projectSections();
    ASSERT_TRUE(saved.cameraInfo.valid);
    EXPECT_TRUE(saved.cameraInfo.webcam);
    EXPECT_EQ(saved.cameraInfo.cameraId, QStringLiteral("/dev/video9"));
    EXPECT_EQ(saved.cameraInfo.resolutionX, 1280);
    EXPECT_TRUE(session->usesWebcam());

    // Another camera and size meanwhile, and the camera renamed; the
    // project's come back on entry, found by id.
    engine->liveViewState = 0;
    engine->selectCamera(QStringLiteral("Desk Cam"));
    // A size other than the record's, so the 1280 expected below can only come from the record.
    engine->webcam().width = 640;
    StopMotionSections reopened = saved;
    reopened.captureRoot.clear();
    // No attached camera has this name, so a search by name would fail and only the id can lead to
    // the Side Cam.
    reopened.cameraInfo.cameraName = QStringLiteral("Old Name");
    session->setProjectSections(reopened);
    EXPECT_EQ(session->cameraInfo(), reopened.cameraInfo);
    session->setWorkspaceActive(true);
    EXPECT_TRUE(engine->webcamMode);
    // The name shown is the one the device has now, not the old one in the record.
    EXPECT_EQ(engine->selectedCamera(), QStringLiteral("Side Cam"));
    EXPECT_EQ(engine->webcam().width, 1280);
    EXPECT_EQ(engine->webcam().height, 720);

    // A camera chosen afterwards stays chosen.
    engine->selectCamera(QString());
    EXPECT_FALSE(engine->webcamMode);
    // The record still names a camera, but a refresh must not open it again over the user's choice
    // to have none.
    engine->refreshCameraList();
    EXPECT_FALSE(engine->webcamMode);
}

// A save with every shot undone writes no camera; the redone shots, saved
// with the camera away, still name theirs.
TEST_F(CameraRecord, AShotRedoneAfterASaveWithoutItKeepsItsCamera) {
    engine->refreshCameraList();
    engine->selectCamera(QStringLiteral("Side Cam"));
    goLive(testFrame({1280, 720}, qRgb(0, 0, 200)));
    shoot();
    ASSERT_TRUE(session->projectSections().cameraInfo.valid);
    // Takes the only capture away; the sections read next stand for a save made in that state.
    undo->undoIt();
    EXPECT_FALSE(session->projectSections().cameraInfo.valid) << "no captures, no camera";

    // Closed before the redo, so the camera in the record cannot be read from the engine and must
    // have been remembered with the shot.
    engine->selectCamera(QString());
    engine->liveViewState = 0;
    undo->redo();
    const StopMotionCameraInfo saved = session->projectSections().cameraInfo;
    EXPECT_TRUE(saved.valid);
    EXPECT_EQ(saved.cameraId, QStringLiteral("/dev/video9"));
}

// The record is the camera the stills were shot with, whatever camera is on
// when the project is saved; a record read from a file stays until a shot.
TEST_F(CameraRecord, TheRecordIsTheCameraThatShotNotTheOneInUseAtTheSave) {
    // The null name closes the camera; the other case leaves a different one open.
    const std::pair<const char*, QString> afterShot[] = {
        {"camera closed", QString()},
        {"another camera chosen", QStringLiteral("Desk Cam")},
    };
    for (const auto& [what, camera] : afterShot) {
        SCOPED_TRACE(what);
        // Without this the second round could pass on the record left by the first.
        session->clearCameraInfo();
        engine->refreshCameraList();
        engine->selectCamera(QStringLiteral("Side Cam"));
        engine->setWebcamResolution(QStringLiteral("1280 x 720"));
        goLive(testFrame({1280, 720}, qRgb(0, 0, 200)));
        shoot();
        engine->liveViewState = 0;
        engine->selectCamera(camera);
        const StopMotionCameraInfo saved = session->projectSections().cameraInfo;
        EXPECT_TRUE(saved.valid);
        EXPECT_EQ(saved.cameraName, QStringLiteral("Side Cam"));
        EXPECT_EQ(saved.cameraId, QStringLiteral("/dev/video9"));
        EXPECT_EQ(saved.resolutionX, 1280);
    }

    // Opened with its record, saved with another camera on: the file's own.
    StopMotionSections reopened = session->projectSections();
    reopened.captureRoot.clear();
    session->setProjectSections(reopened);
    engine->selectCamera(QStringLiteral("Desk Cam"));
    // Choosing the Desk Cam changed nothing: with no new shot, the record that came with the
    // project is what a save writes.
    EXPECT_EQ(session->projectSections().cameraInfo, reopened.cameraInfo);
    // The next shot's camera is the record from then on.
    goLive(testFrame({640, 480}, qRgb(0, 200, 0)));
    // This shot, not the choice of camera before it, moves the record to /dev/video4.
    shoot();
    EXPECT_EQ(session->projectSections().cameraInfo.cameraId, QStringLiteral("/dev/video4"));
}

TEST_F(CameraRecord, AProjectsWebcamAttachedLaterOpensWhenARefreshListsIt) {
    engine->refreshCameraList();
    engine->selectCamera(QStringLiteral("Side Cam"));
    goLive(testFrame({1280, 720}, qRgb(0, 0, 200)));
    shoot();
    engine->webcam().width = 1280;
    engine->webcam().height = 720;
    StopMotionSections sections = session->projectSections();
    sections.captureRoot.clear();
    engine->selectCamera(QString());
    engine->liveViewState = 0;

    // Opened with no webcam attached: the camera waits.
    const QList<WebcamDevice> attached = webcam->devices;
    // With nothing attached the search on entry fails, and the record's camera is held in
    // pendingCamera instead of being dropped.
    webcam->devices.clear();
    session->setProjectSections(sections);
    session->setWorkspaceActive(true);
    EXPECT_FALSE(engine->webcamMode);
    EXPECT_TRUE(engine->pendingCamera.valid);
    EXPECT_EQ(engine->pendingCamera.id, QStringLiteral("/dev/video9"));

    // Plugged in, the next refresh opens it at the project's size.
    webcam->devices = attached;
    // Answers still due from the first refresh are let in before the spy exists, so it sees only
    // the lists of the refresh below.
    Canon::instance().waitForCalls();
    QSignalSpy listed(engine, &StopMotion::updateCameraList);
    engine->refreshCameraList();
    EXPECT_TRUE(engine->webcamMode);
    EXPECT_EQ(engine->selectedCamera(), QStringLiteral("Side Cam"));
    EXPECT_EQ(engine->webcam().width, 1280);
    EXPECT_FALSE(engine->pendingCamera.valid) << "opened once, then forgotten";
    // Listed at once, and again when the DSLRs answer: each time named.
    ASSERT_FALSE(listed.isEmpty());
    // The second argument of the signal is the name of the chosen camera. It must be right in the
    // first list already, so the waiting camera is opened before the list is announced.
    for (const QList<QVariant>& list : listed)
        EXPECT_EQ(list[1].toString(), QStringLiteral("Side Cam")) << "the list names it";

    // Closing the camera forgets a waiting one too.
    engine->setPendingCamera({}, QStringLiteral("Desk Cam"), 0, 0);
    // A name alone is enough for a camera to wait, even without an id or a size.
    EXPECT_TRUE(engine->pendingCamera.valid);
    engine->closeCamera();
    EXPECT_FALSE(engine->pendingCamera.valid);
    // A size alone gives nothing to look for, so no camera waits.
    engine->setPendingCamera({}, {}, 640, 480);
    EXPECT_FALSE(engine->pendingCamera.valid) << "neither id nor name";
}

TEST_F(CameraRecord, ANewWebcamSizeHoldsTheTickUntilTheCameraLetGo) {
    engine->refreshCameraList();
    engine->selectCamera(QStringLiteral("Desk Cam"));
    // State and timer are set by hand to stand for a running live view; the test is about what a
    // change of size does to them.
    engine->liveViewState = 2;
    engine->liveViewTimer.start(40);
    QSignalSpy selected(engine, &StopMotion::newWebcamResolutionSelected);
    engine->setWebcamResolution(QStringLiteral("1280 x 720"));
    EXPECT_EQ(engine->liveViewState, 2) << "the live view goes on";
    EXPECT_TRUE(engine->liveViewTimer.isActive());
    EXPECT_EQ(engine->webcam().width, 1280);
    // Announced once, with the place of the new size in the camera's list, not with the size
    // itself.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toInt(), engine->webcam().indexOfResolution());

    // The other half of the rule: a change of size may resume a tick that was running, but must
    // not start one that was not.
    engine->liveViewTimer.stop();
    engine->setWebcamResolution(QStringLiteral("640 x 480"));
    EXPECT_FALSE(engine->liveViewTimer.isActive()) << "a stopped tick stays stopped";
    engine->setWebcamResolution(QStringLiteral("wide"));
    EXPECT_EQ(engine->webcam().width, 640) << "a text that is no size changes nothing";
}

TEST_F(CameraRecord, ADslrRecordTakesAndGivesBackTheSettingsTexts) {
    auto sdk = std::make_unique<FakeDslrSdk>();
    // The SDK is moved into Canon below, so this plain pointer is the test's only way to its
    // properties. It is good until the tear-down sets another SDK.
    FakeDslrSdk* dslr = sdk.get();
    // The checks below read 0x30 as the text 5.6 and 0x48 as 100.
    dslr->properties[DslrProperty::Aperture] = 0x30;
    dslr->properties[DslrProperty::Iso] = 0x48;
    Canon::instance().setSdk(std::move(sdk));
    engine->refreshCameraList();
    // The list of DSLRs arrives only when the calls are done, so the camera cannot be chosen by
    // name before. The second wait is for its session to open.
    Canon::instance().waitForCalls();
    engine->selectCamera(QStringLiteral("Canon EOS 5D Mark IV"));
    Canon::instance().waitForCalls();
    ASSERT_TRUE(Canon::instance().connectionOpen);
    // Takes the record straight from the open camera, without a shot.
    session->captureCameraInfo();
    StopMotionCameraInfo info = session->cameraInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_FALSE(info.webcam);
    EXPECT_EQ(info.cameraName, QStringLiteral("Canon EOS 5D Mark IV"));
    EXPECT_EQ(info.aperture, QStringLiteral("5.6"));
    EXPECT_EQ(info.iso, QStringLiteral("100"));

    // Only the texts the record holds are written back, the empty ones not.
    info.aperture = QStringLiteral("8");
    info.iso.clear();
    StopMotionSections sections;
    sections.cameraInfo = info;
    session->setProjectSections(sections);
    // Drops the writes made while the camera was opened, so only those of applyCameraSettings are
    // looked at.
    dslr->writes.clear();
    session->applyCameraSettings(engine);
    Canon::instance().waitForCalls();
    // The text 8 went back to the camera as 0x38.
    EXPECT_EQ(dslr->properties[DslrProperty::Aperture], 0x38u);
    EXPECT_EQ(dslr->properties[DslrProperty::Iso], 0x48u);
    // The value alone proves little, since writing 100 again would also leave 0x48. The list of
    // writes shows that ISO was not sent at all.
    EXPECT_TRUE(std::none_of(dslr->writes.begin(), dslr->writes.end(),
                             [](const auto& write) { return write.first == DslrProperty::Iso; }));
}

TEST_F(CameraRecord, OptionsTravelWithTheProject) {
    StopMotionOptions options;
    options.reviewTime = 3;
    // The session shares this number with the host's frames per capture, which is why setting the
    // sections raises the host's signal.
    options.exposeAs = 2;
    options.blackScreen = true;
    options.useScreen[0] = true;
    options.screenColor[0] = QColor(255, 240, 200);
    options.chromaKeyEnabled = true;
    options.chromaKeyColor = QColor(0, 0, 255);
    options.chromaKeyTolerance = 0.4;
    StopMotionSections sections;
    sections.options = options;
    sections.hasOptions = true;
    // Created before the sections are set, so that it catches the one announcement.
    QSignalSpy frames(StopMotionHost::instance(), &StopMotionHost::captureNumberOfFramesChanged);
    session->setProjectSections(sections);
    EXPECT_EQ(session->currentOptions(), options);
    EXPECT_EQ(frames.count(), 1) << "the project's 2, announced once";
    EXPECT_TRUE(session->projectSections().hasOptions) << "options apart from the defaults";
    session->resetOptions();
    EXPECT_EQ(session->currentOptions(), StopMotionOptions());
    // Back at the defaults, the section is no longer asked for, though the same session wrote it a
    // moment ago.
    EXPECT_FALSE(session->projectSections().hasOptions)
        << "a scene without stop motion or options keeps its file as it was";
}

TEST(TestShotFiles, NumbersFollowTheHighestWhateverTheCase) {
    QTemporaryDir dir;
    const QString tests = dir.filePath(QStringLiteral("Tests"));
    EXPECT_EQ(nextTestShotNumber(tests, QStringLiteral("stopmo")), 0) << "no folder yet";
    QDir().mkpath(tests);
    // The files stay empty because only their names count. STOPMO_0007.JPG is the highest of its
    // prefix in spite of its capitals, so the next number is 8; take_0042.jpg has another prefix
    // and is passed over.
    for (const char* name : {"stopmo_0000.jpg", "STOPMO_0007.JPG", "other.jpg", "take_0042.jpg"}) {
        QFile file(tests + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(nextTestShotNumber(tests, QStringLiteral("stopmo")), 8);
    // The folder exists, but no file has this prefix, so numbering starts at 0.
    EXPECT_EQ(nextTestShotNumber(tests, QStringLiteral("none")), 0);
}

TEST_F(CaptureTest, TestShotsAreListedWithTheirSettingsAndNeverTakeACaptureNumber) {
    QStringList shown;
    QSignalSpy listed(engine, &StopMotion::updateTestShots);
    goLive(testFrame({640, 480}, qRgb(0, 200, 0)));
    // Given by hand, because the name goes into the settings text compared below.
    engine->webcam().name = QStringLiteral("Desk Cam");
    engine->takeTestShot();
    engine->takeTestShot();
    ASSERT_EQ(listed.count(), 2);
    const QString tests = engine->captureRoot + QStringLiteral("Tests/");
    // Test shots count from 0 in a folder of their own, so the second one is 0001.
    EXPECT_TRUE(QFile::exists(tests + QStringLiteral("stopmo_0001.jpg")));
    const QList<TestShot> shots = listTestShots(engine->captureRoot, engine->filePrefix);
    ASSERT_EQ(shots.size(), 2);
    EXPECT_EQ(shots[1].settings, QStringLiteral("Desk Cam\nWidth: 640\nHeight: 480"));
    EXPECT_EQ(shots[0].thumbnail.height(), 72);
    shoot();
    // Captures are written in the background, so the file is looked for only once the pending
    // writes are done.
    engine->waitForPendingWrites();
    EXPECT_TRUE(QFile::exists(capturePath(CaptureStore::Images, QStringLiteral("stopmo_0001.jpg"))))
        << "the first capture is still number 1";

    // A picture that cannot be written gets no entry; the user is told.
    engine->liveImage = QImage();
    // A null image cannot be saved, so the shot fails at the file: no new list is announced and a
    // warning is given instead.
    engine->takeTestShot();
    EXPECT_EQ(listed.count(), 2);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("The test shot could not be written")));
    QFile index(tests + QStringLiteral("stopmo_tests.xml"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // Closing tags begin with "</", so this counts opening tags only: one for each of the two
    // shots that were written.
    EXPECT_EQ(index.readAll().count("<Tstopmo_"), 2);
}

TEST(TestShotFiles, AMalformedIndexIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stopmo_tests.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off in the middle, with three elements left open. The close below puts the text on disk
    // before the append reads it.
    file.write("<body><Tstopmo_0000><Webcam>yes");
    file.close();
    EXPECT_FALSE(appendTestShotEntry(path, QStringLiteral("stopmo_0001"), {}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte the same: the append gives up instead of starting a new index over entries it
    // cannot read.
    EXPECT_EQ(file.readAll(), QByteArray("<body><Tstopmo_0000><Webcam>yes"));
}

TEST(TestShotFiles, SettingsTextOfADslrShot) {
    TestShotSettings settings = {{"Webcam", "no"},
                                 {"CameraName", "EOS"},
                                 {"Aperture", "5.6"},
                                 {"ShutterSpeed", "1/60"},
                                 {"ISO", "100"},
                                 {"PictureStyle", "Standard"},
                                 {"ImageQuality", "Large"},
                                 {"WhiteBalance", "Daylight"},
                                 {"ColorTemperature", "5200"}};
    // Six breaks make seven lines from nine settings. The Webcam flag gets no line, and the colour
    // temperature is left out while the white balance is Daylight.
    EXPECT_EQ(testShotSettingsText(settings).count(QLatin1Char('\n')), 6);
    // Entry 7 is the white balance. Set to this value, it makes the temperature count, and its
    // line comes last.
    settings[7].second = QStringLiteral("Color Temperature");
    EXPECT_TRUE(
        testShotSettingsText(settings).endsWith(QStringLiteral("\nColor Temperature: 5200")));
}

} // namespace
