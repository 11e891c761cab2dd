// What the canvas shows of the camera: placement, difference and chroma key.
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionViewportOverlay.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ViewportOverlay, ImagesCoverTheFrameCentred) {
    const QRectF frame(0, 0, 1920, 1080);
    // The image must cover the frame, not fit inside it. 1600x1200 scaled to a width of 1920 is
    // 1440 high, 360 more than the frame, and half of that lies above it: y = -180.
    EXPECT_EQ(StopMotionViewportOverlay::fitRect(frame, QSize(1600, 1200)),
              QRectF(0, -180, 1920, 1440));
    EXPECT_EQ(StopMotionViewportOverlay::fitRect(frame, QSize(1280, 720)), frame);
    // An empty size has no aspect ratio to work with, so the frame itself comes back.
    EXPECT_EQ(StopMotionViewportOverlay::fitRect(frame, QSize()), frame);
}

TEST(ViewportOverlay, DifferenceIsTheLargestChannelGap) {
    QImage a(4, 2, QImage::Format_RGB32);
    a.fill(qRgb(100, 100, 100));
    QImage b(2, 1, QImage::Format_ARGB32);
    b.fill(qRgba(100, 160, 90, 255));
    // The channel gaps are 0, 60 and 10. The largest, 60, is written to all three channels, so the
    // result is grey.
    const QImage d = StopMotionViewportOverlay::differenceImage(a, b);
    ASSERT_EQ(d.size(), QSize(4, 2)) << "b is stretched to a";
    EXPECT_EQ(d.pixel(3, 1), qRgb(60, 60, 60));
    EXPECT_EQ(StopMotionViewportOverlay::differenceImage(a, a).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(StopMotionViewportOverlay::differenceImage(a, QImage()).isNull());
}

// One key colour and one pixel colour, with whether keying must remove that pixel.
struct KeyCase {
    const char* name;
    QColor key;
    QRgb pixel;
    bool transparent;
};

class ChromaKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ChromaKey, RemovesTheKeyColourOnly) {
    const KeyCase c = GetParam();
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(c.pixel);
    const QImage keyed = applyChromaKey(image, {c.key, 0.25, 0.08});
    ASSERT_EQ(keyed.format(), QImage::Format_ARGB32);
    // A removed pixel is zero in all four channels, not just in alpha, while a kept one must come
    // through bit for bit.
    if (c.transparent)
        EXPECT_EQ(keyed.pixel(1, 1), 0u) << c.name;
    else
        EXPECT_EQ(keyed.pixel(1, 1), c.pixel) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChromaKey,
    ::testing::Values(
        KeyCase{"green on green", QColor(0, 255, 0), qRgba(0, 255, 0, 255), true},
        KeyCase{"red on green", QColor(0, 255, 0), qRgba(255, 0, 0, 255), false},
        KeyCase{"grey on grey", QColor(128, 128, 128), qRgba(128, 128, 128, 255), true},
        KeyCase{"colour on grey", QColor(128, 128, 128), qRgba(20, 40, 230, 255), false}),
    [](const auto& info) {
        // GoogleTest doesn't accept spaces in parameter names, so "green on green" becomes
        // "green_on_green".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ChromaKeyPreview, WorksOnACopyAtMost960Wide) {
    QImage wide(4000, 20, QImage::Format_RGB32);
    wide.fill(Qt::green);
    const QImage keyed = chromaKeyPreview(wide, {QColor(0, 255, 0), 0.25, 0.08});
    EXPECT_EQ(keyed.width(), 960);
    // The RGB32 source carries no alpha of its own, so the preview must come back in a format that
    // does.
    EXPECT_EQ(qAlpha(keyed.pixel(10, 1)), 0);
    EXPECT_TRUE(chromaKeyPreview(QImage(), {}).isNull());
}

TEST(StopMotionHost, SettersAnnounceRealChangesInOrder) {
    StopMotionHost* host = StopMotionHost::instance();
    // The host is a shared instance that may hold a value from elsewhere. Setting 1 before the spy
    // is attached gives a known start that isn't counted.
    host->setCaptureNumberOfFrames(1);
    QSignalSpy frames(host, &StopMotionHost::captureNumberOfFramesChanged);
    host->setCaptureNumberOfFrames(0);
    host->setCaptureNumberOfFrames(-5);
    EXPECT_EQ(host->captureNumberOfFrames, 1);
    EXPECT_EQ(frames.count(), 0);

    // Hiding the overlay puts the tool to None first.
    QStringList order;
    const auto tool =
        QObject::connect(host, &StopMotionHost::activePathToolChanged,
                         [&order](int t) { order << QStringLiteral("tool %1").arg(t); });
    const auto shown =
        QObject::connect(host, &StopMotionHost::pathsOverlayVisibleChanged,
                         [&order](bool on) { order << QStringLiteral("overlay %1").arg(on); });
    host->setPathsOverlayVisible(true);
    host->setActivePathTool(StopMotionHost::Move);
    // The setup calls above also emit, so their entries are dropped and only the hiding is
    // recorded.
    order.clear();
    host->setPathsOverlayVisible(false);
    // The second call finds the overlay already hidden and must add nothing to the order.
    host->setPathsOverlayVisible(false);
    EXPECT_EQ(order, (QStringList{"tool 0", "overlay 0"}));
    // Both lambdas hold a reference to the local list, while the host lives on after the test.
    // Left connected, a later signal would write to a destroyed list.
    QObject::disconnect(tool);
    QObject::disconnect(shown);

    QSignalSpy testShot(host, &StopMotionHost::testShotChanged);
    // Clearing when nothing is shown and setting a null image are both silent, which leaves the
    // count at 0.
    host->clearTestShot();
    host->setTestShot(QImage(), QStringLiteral("ignored"));
    EXPECT_EQ(testShot.count(), 0);
    QImage shot(8, 8, QImage::Format_RGB32);
    host->setTestShot(shot, QStringLiteral("f/8"));
    EXPECT_TRUE(host->testShotShown);
    host->clearTestShot();
    // One signal comes from setting the shot and one from clearing it.
    EXPECT_EQ(testShot.count(), 2);
    EXPECT_TRUE(host->testShotImage.isNull());
}

} // namespace
