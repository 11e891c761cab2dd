#pragma once

// A shown main window whose stop-motion cameras are fakes: the "Desk Cam"
// webcam showing a picture, and a DSLR driver that finds no camera unless the
// test hands in its own.
#include "FakeCameras.h"
#include "ShellTest.h"

#include "devices/Canon.h"
#include "devices/Webcam.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionSession.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <array>

#include <memory>
#include <vector>

class CaptureShellTest : public ShellTest {
protected:
    // In place of ShellTest::SetUp, from the fixture's own SetUp.
    void setUpWithCameras(const QImage& picture, std::unique_ptr<FakeDslrSdk> sdk = nullptr) {
        webcam = deskCam(picture);
        setWebcamBackend(webcam);
        if (!sdk) {
            sdk = std::make_unique<FakeDslrSdk>();
            sdk->cameras = 0;
        }
        dslr = sdk.get();
        Canon::instance().setSdk(std::move(sdk));
        StopMotion::instance()->liveImage = QImage();
        const Webcam& adjusted = StopMotion::instance()->webcam();
        keptAdjustments = {adjusted.brightness, adjusted.contrast, adjusted.saturation,
                           adjusted.colorMode, adjusted.threshold};
        ShellTest::SetUp();
    }
    void TearDown() override {
        // The webcam's picture adjustments stay with the camera for the
        // program's life, as a camera's own controls do: a later test would
        // see its pictures brightened.
        Webcam& adjusted = StopMotion::instance()->webcam();
        adjusted.setBrightness(keptAdjustments[0]);
        adjusted.setContrast(keptAdjustments[1]);
        adjusted.setSaturation(keptAdjustments[2]);
        adjusted.colorMode = keptAdjustments[3];
        adjusted.threshold = keptAdjustments[4];
        StopMotion::instance()->selectCamera(QString());
        StopMotionSession::instance()->resetOptions();
        window->setWorkspaceMode(0);
        ShellTest::TearDown();
        Canon::instance().setSdk(createGphotoSdk());
        setWebcamBackend(nullptr);
    }

    // The Stop Motion segment, and the webcam chosen in its list.
    void enterWithDeskCam() {
        SegmentedToggle* segments = window->workspaceSwitch();
        QTest::mouseClick(segments, Qt::LeftButton, {},
                          segments->segmentRect(2).center().toPoint());
        ASSERT_EQ(window->workspaceMode(), 1);
        auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
        const int index = choice->findText(QStringLiteral("Desk Cam"));
        choice->setCurrentIndex(index);
        emit choice->activated(index);
    }

    // The keys of the stop-motion layer that hold a capture.
    std::vector<int> captureKeys() const {
        std::vector<int> keys;
        for (const Layer& layer : Director::instance()->layers)
            if (layer.role == Layer::StopMotion)
                for (const auto& [key, frame] : layer.frames)
                    if (!frame.figures.empty())
                        keys.push_back(key);
        return keys;
    }

    QTemporaryDir folder;
    std::shared_ptr<FakeWebcamBackend> webcam;
    // Brightness, contrast, saturation, picture mode and threshold.
    std::array<int, 5> keptAdjustments{};
    // Owned by the driver slot of Canon.
    FakeDslrSdk* dslr = nullptr;
};
