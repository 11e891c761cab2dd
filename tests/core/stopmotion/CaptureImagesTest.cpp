// Which capture pixmaps are in memory: the playhead's at once, its
// neighbours from loader threads, and nothing from a loader cancelled since.
#include "CaptureSupport.h"

#include "model/Image.h"

#include <QTest>

namespace {

class CaptureImages : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        goLive(testFrame({64, 36}, qRgb(0, 90, 160)));
        shoot(kShots);
        // As a project opened from disk: no capture in memory.
        waitForLoaders();
        for (Image& image : hub->images)
            image.clearPixmaps();
        service().invalidateCaptureImages();
    }

    StopMotionService& service() { return hub->stopMotion(); }

    bool loaded(int capture) const {
        const int row = hub->stopMotion().captureImageRow(capture);
        return row >= 0 && !hub->images[std::size_t(row)].pixmap.isNull();
    }

    void waitForLoaders() {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !service().captureImageLoadersRunning(); }, 10000));
    }

    static constexpr int kShots = 60;
};

TEST_F(CaptureImages, ThePlayheadsCaptureLoadsAtOnceItsNeighboursOnLoaderThreads) {
    hub->setPlayheadFrame(20, true, false);
    EXPECT_TRUE(loaded(20)) << "the frame on show never waits for a thread";
    EXPECT_FALSE(service().hasCaptureImageLoader(20));
    EXPECT_TRUE(service().hasCaptureImageLoader(21));
    EXPECT_TRUE(service().hasCaptureImageLoader(15));
    EXPECT_FALSE(service().hasCaptureImageLoader(30)) << "outside every window";

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return loaded(21) && loaded(25) && loaded(15) && loaded(0) && loaded(59); }, 10000));
    EXPECT_FALSE(loaded(30));
    EXPECT_FALSE(service().hasCaptureImageLoader(21)) << "a delivered loader leaves the table";

    // Far away, the old neighbours are dropped again (their files can give
    // them back).
    waitForLoaders();
    hub->setPlayheadFrame(40, true, false);
    EXPECT_TRUE(loaded(40));
    EXPECT_FALSE(loaded(21));
}

TEST_F(CaptureImages, ALoaderCancelledBeforeItsResultDeliversNothing) {
    hub->setPlayheadFrame(20, true, false);
    ASSERT_TRUE(service().hasCaptureImageLoader(22));
    // A new scene, an undo or an open cancels: the index is free at once.
    service().cancelCaptureImageLoaders();
    EXPECT_FALSE(service().hasCaptureImageLoader(22));
    waitForLoaders();
    QCoreApplication::processEvents();
    EXPECT_FALSE(loaded(22)) << "the stale result was dropped";
    EXPECT_TRUE(loaded(20));

    // Requested again, the capture comes.
    EXPECT_FALSE(service().requestCaptureImage(22, false));
    EXPECT_TRUE(service().hasCaptureImageLoader(22));
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded(22); }, 10000));
}

TEST_F(CaptureImages, ARenderAwayFromTheCanvasLoadsWhatItsFrameShowsNow) {
    service().loadCaptureImagesForFrame(33);
    EXPECT_TRUE(loaded(33));
    EXPECT_FALSE(service().captureImageLoadersRunning());
}

} // namespace
