/*
 * Provides the picture, the set-up and the small queries shared by the stop-motion tests. SetUp
 * redirects warnings and project prompts into lists and opens a project path in a temporary
 * folder; goLive then fakes a webcam frame, and shoot sends it through the engine. The engine
 * outlives a test, so TearDown waits for its writes and puts its state back before the base cleans
 * up.
 */
#include "CaptureSupport.h"

#include "project/ProjectFileService.h"

QImage testFrame(QSize size, QRgb tint) {
    QImage image(size, QImage::Format_RGB32);
    // The left half has the tint and the right half is grey: at width 320, columns 0 to 159 are
    // tinted.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < size.width() / 2 ? tint : qRgb(40, 40, 40));
    return image;
}

void CaptureTest::SetUp() {
    HubTest::SetUp();
    engine = StopMotion::instance();
    session = StopMotionSession::instance();
    keptRunner = engine->warningRunner;
    engine->warningRunner = [this](const QString& text, const QString&) { warnings.append(text); };
    hub->projectFiles().setProjectPromptRunner([this](QWidget*, const ProjectPrompt& prompt) {
        prompts.append(prompt);
        // A default answer stands for a cancelled prompt, so no test waits for a user.
        return ProjectPromptAnswer();
    });
    hub->projectFiles().projectPath = folder.filePath(QStringLiteral("shoot.vxproj"));
    session->ensureCaptureFolder();
}

void CaptureTest::TearDown() {
    // The copies still being written go to this test's folder.
    engine->waitForPendingWrites();
    engine->stopInterval();
    engine->setIntervalMode(false);
    engine->setReviewTime(0);
    engine->reviewTimer.stop();
    engine->liveViewTimer.stop();
    engine->webcamMode = false;
    engine->liveViewState = 0;
    engine->hasLiveImage = false;
    engine->liveImage = QImage();
    engine->capturedImage = QImage();
    engine->warningRunner = keptRunner;
    StopMotionHost::instance()->setCaptureNumberOfFrames(1);
    HubTest::TearDown();
}

void CaptureTest::goLive(const QImage& frame) {
    engine->webcamMode = true;
    engine->liveViewState = 2;
    engine->hasLiveImage = true;
    engine->liveImage = frame;
}

void CaptureTest::shoot(int times) {
    for (int i = 0; i < times; ++i)
        engine->capture();
}

int CaptureTest::captureLayer() const {
    for (std::size_t i = 0; i < hub->layers.size(); ++i)
        if (hub->layers[i].role == Layer::StopMotion)
            return int(i);
    // Callers must check for -1 before they index the layers.
    return -1;
}

std::vector<int> CaptureTest::captureKeys() const {
    std::vector<int> keys;
    const int layer = captureLayer();
    if (layer < 0)
        return keys;
    // Keys whose frame has no figures are left out, so the result can be shorter than the layer's
    // own list of keys.
    for (const auto& [key, frame] : hub->layers[std::size_t(layer)].frames)
        if (!frame.figures.empty())
            keys.push_back(key);
    return keys;
}

QString CaptureTest::capturePath(int kind, const QString& name) const {
    return session->store().capturePath(kind, name);
}
