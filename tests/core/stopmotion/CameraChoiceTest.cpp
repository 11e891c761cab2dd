// Choosing a camera by its place in the list: cameras of one model (two
// DSLRs, two webcams of one name) are each listed and each reachable.
#include "CaptureSupport.h"

#include "../../FakeCameras.h"

#include "devices/Canon.h"
#include "devices/DslrTables.h"
#include "devices/Webcam.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

DslrLiveViewFrame liveViewOf(QRgb tint) {
    DslrLiveViewFrame frame;
    frame.jpeg = jpegOf(testFrame({320, 200}, tint));
    frame.coordinateSize = QSize(1000, 625);
    frame.zoomRect = QRect(0, 0, 200, 125);
    return frame;
}

class CameraChoice : public CaptureTest {
protected:
    void SetUp() override {
        const QImage picture = testFrame({320, 200}, qRgb(0, 0, 220));
        webcam = deskCam(picture);
        webcam->devices.append({QStringLiteral("Desk Cam"), QStringLiteral("/dev/video5"), 1});
        webcam->types[QStringLiteral("/dev/video5")] = webcam->types[QStringLiteral("/dev/video4")];
        setWebcamBackend(webcam);
        auto sdk = std::make_unique<FakeDslrSdk>();
        dslr = sdk.get();
        dslr->cameras = 2;
        dslr->properties[DslrProperty::LiveViewOutput] = 0;
        dslr->liveViewOf[0] = liveViewOf(qRgb(220, 0, 0));
        dslr->liveViewOf[1] = liveViewOf(qRgb(0, 220, 0));
        Canon::instance().setSdk(std::move(sdk));
        CaptureTest::SetUp();
        engine->refreshCameraList();
        settle();
    }
    // The DSLRs' answers to everything asked so far are in.
    static void settle() { Canon::instance().waitForCalls(); }
    void TearDown() override {
        engine->selectCameraAt(0);
        session->setWorkspaceActive(false);
        session->resetOptions();
        session->clearCameraInfo();
        CaptureTest::TearDown();
        Canon::instance().setSdk(createGphotoSdk());
        setWebcamBackend(nullptr);
    }

    std::shared_ptr<FakeWebcamBackend> webcam;
    FakeDslrSdk* dslr = nullptr;
};

TEST_F(CameraChoice, EveryDslrIsListedAndTheSecondShootsFromTheSecond) {
    const QString model = QStringLiteral("Canon EOS 5D Mark IV");
    EXPECT_EQ(engine->cameraNames(),
              (QStringList{QStringLiteral("Desk Cam"), QStringLiteral("Desk Cam"), model, model}));
    EXPECT_EQ(dslr->openIndex, -1) << "listing opens no camera";

    QSignalSpy chosen(engine, &StopMotion::newCameraSelected);
    engine->selectCameraAt(4);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 4);
    EXPECT_EQ(engine->selectedPosition(), 4);
    EXPECT_EQ(engine->dslrName(), model);
    settle();
    ASSERT_TRUE(Canon::instance().connectionOpen);
    ASSERT_EQ(chosen.count(), 2) << "said again once the session is open";
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 4);
    EXPECT_EQ(dslr->openIndex, 1);

    ASSERT_TRUE(engine->toggleLiveView());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));
    EXPECT_GT(qGreen(engine->liveImage.pixel(10, 10)), 150) << "the second camera's picture";
    engine->capture();
    settle();
    EXPECT_EQ(dslr->shotsOn, std::vector<int>{1});

    // A refresh leaves the camera in use open, at its place.
    engine->refreshCameraList();
    settle();
    EXPECT_EQ(engine->selectedPosition(), 4);
    EXPECT_EQ(dslr->openIndex, 1);

    // Choosing the first of the two moves the session to it.
    engine->selectCameraAt(3);
    settle();
    EXPECT_EQ(dslr->openIndex, 0);
    ASSERT_TRUE(engine->toggleLiveView());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->liveViewState == 2; }));
    EXPECT_GT(qRed(engine->liveImage.pixel(10, 10)), 150);
    engine->toggleLiveView();

    // The chosen camera unplugged (the list now ends before it): let go.
    engine->selectCameraAt(4);
    settle();
    dslr->cameras = 1;
    chosen.clear();
    engine->refreshCameraList();
    settle();
    EXPECT_EQ(engine->cameraNames().size(), 3);
    EXPECT_EQ(engine->selectedPosition(), 0);
    EXPECT_TRUE(engine->selectedCamera().isEmpty());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 0);
}

TEST_F(CameraChoice, WebcamsOfOneNameAreToldApartByTheirPlace) {
    engine->selectCameraAt(2);
    EXPECT_TRUE(engine->webcamMode);
    EXPECT_EQ(engine->webcam().id, QStringLiteral("/dev/video5"));
    ASSERT_TRUE(engine->toggleLiveView());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->hasLiveImage; }));
    EXPECT_EQ(webcam->startedDevice.id, QStringLiteral("/dev/video5"));
    EXPECT_EQ(engine->webcam().selectedIndex, 1);

    // A refresh finds the camera in use by its id, not its name.
    engine->refreshCameraList();
    EXPECT_EQ(engine->selectedPosition(), 2);

    // Out of range or 0: none.
    for (const int position : {0, 5, -1}) {
        engine->selectCameraAt(position);
        EXPECT_EQ(engine->selectedPosition(), 0) << position;
        EXPECT_FALSE(engine->webcamMode);
    }
}

TEST_F(CameraChoice, AProjectsDslrModelReopensTheFirstOfItsKindUnlessOneIsInUse) {
    // Captures from the webcam, then a record naming the DSLR model.
    engine->selectCameraAt(1);
    goLive(testFrame({640, 400}, qRgb(200, 0, 0)));
    shoot();
    StopMotionSections sections = session->projectSections();
    sections.captureRoot.clear();
    sections.cameraInfo = StopMotionCameraInfo();
    sections.cameraInfo.valid = true;
    sections.cameraInfo.cameraName = QStringLiteral("Canon EOS 5D Mark IV");
    engine->liveViewState = 0;

    // The second of the two in use stays on workspace entry.
    engine->selectCameraAt(4);
    settle();
    session->setProjectSections(sections);
    session->setWorkspaceActive(true);
    settle();
    EXPECT_EQ(engine->selectedPosition(), 4);
    EXPECT_EQ(dslr->openIndex, 1);

    // With the webcam in use, the first of the model opens.
    session->setWorkspaceActive(false);
    engine->selectCameraAt(1);
    engine->liveViewState = 0;
    session->setWorkspaceActive(true);
    settle();
    EXPECT_EQ(engine->selectedPosition(), 3);
    EXPECT_EQ(dslr->openIndex, 0);
}

} // namespace
