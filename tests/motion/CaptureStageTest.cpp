/*
 * Drives the capture stage, the trim strip and the default seam value directly, without opening
 * the capture window. The fixture turns frame numbers into mouse events at the strip's own pixel
 * positions and records the callbacks they raise. The order of the drags matters, because a drag
 * starts from the trim range the previous step left.
 */
#include "motion/MotionCaptureWindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A strip of 416 pixels: the track runs from x 8 over 400 pixels.
struct StripFixture {
    StripFixture() {
        strip.resize(416, 36);
        strip.trimChanged = [this] { ++trims; };
        strip.playheadMoved = [this](int frame) { moves.push_back(frame); };
    }
    void drag(int fromFrame, int toFrame) {
        const QPoint from(int(std::lround(strip.frameX(fromFrame))), 18);
        const QPoint to(int(std::lround(strip.frameX(toFrame))), 18);
        QTest::mousePress(&strip, Qt::LeftButton, {}, from);
        QTest::mouseMove(&strip, to);
        QTest::mouseRelease(&strip, Qt::LeftButton, {}, to);
    }

    MotionCaptureWindow::Timeline strip;
    int trims = 0;
    std::vector<int> moves;
};

} // namespace

TEST(CaptureStage, RingAndCountdownGrowWithTheStageWithinTheirLimits) {
    MotionCaptureWindow::Stage stage;
    stage.resize(360, 240);
    EXPECT_EQ(stage.holdRingSide(), 72);
    EXPECT_EQ(stage.countdownSide(), 120);
    stage.resize(1200, 900);
    // Even the smaller growth, 1200 / 360, would give 240 and 400, so 140 and 300 are upper
    // limits.
    EXPECT_EQ(stage.holdRingSide(), 140);
    EXPECT_EQ(stage.countdownSide(), 300);
    EXPECT_EQ(stage.minimumSize(), QSize(360, 240));
    // Without a camera image only the dark background, ring and count show.
    stage.resize(360, 240);
    stage.gestureProgress = 0.5f;
    stage.countdown = 2;
    const QImage shot = stage.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(20, 20, 20));
    EXPECT_NE(shot.pixelColor(180, 120), QColor(20, 20, 20)) << "the countdown circle";
}

TEST(CaptureTimeline, HandlesStopOneFrameApartAndThePlayheadFollowsPresses) {
    StripFixture fixture;
    MotionCaptureWindow::Timeline& strip = fixture.strip;
    strip.setRange(101, -4, 400);
    // The range is clamped to the 101 frames: -4 becomes 0 and 400 becomes 100.
    EXPECT_EQ(std::tuple(strip.trimStart, strip.trimEnd), std::tuple(0, 100));
    EXPECT_DOUBLE_EQ(strip.frameX(100), 408.0);
    fixture.drag(0, 100);
    EXPECT_EQ(strip.trimStart, 99) << "the start stops one frame before the end";
    // The handles now stand at x 404 and 408, so this press reaches both.
    fixture.drag(100, 0);
    EXPECT_EQ(std::tuple(strip.trimStart, strip.trimEnd), std::tuple(0, 100))
        << "the start handle wins when both are near";
    strip.setRange(101, 20, 60);
    fixture.drag(60, 0);
    EXPECT_EQ(strip.trimEnd, 21) << "the end stops one frame after the start";
    EXPECT_EQ(fixture.trims, 3 * 2) << "a press and a move each";
    // Frame 8 is at x 40, well away from the handles at 88 and 92, so the press moves the
    // playhead.
    fixture.drag(8, 8);
    EXPECT_EQ(strip.playhead, 8);
    EXPECT_EQ(fixture.moves.back(), 8);
    // Moving without a pressed button changes nothing.
    const int trims = fixture.trims;
    // A drag ending here would mean frame 23.
    QTest::mouseMove(&strip, QPoint(100, 18));
    EXPECT_EQ(strip.playhead, 8);
    EXPECT_EQ(fixture.trims, trims);
}

TEST(CaptureTimeline, UnderTwoFramesTheStripIgnoresTheMouse) {
    StripFixture fixture;
    fixture.strip.setRange(1, 0, 0);
    fixture.drag(0, 0);
    QTest::mouseClick(&fixture.strip, Qt::LeftButton, {}, QPoint(300, 18));
    EXPECT_TRUE(fixture.moves.empty());
    // A single frame leaves no span to divide by, so frames map to the track's left end.
    EXPECT_EQ(fixture.strip.frameX(5), 8.0);
}

TEST(CaptureSeam, TheDefaultSeamIsAQuarterSecondWhereTheTakeAllowsIt) {
    // The value falls as the take grows, from 100 at 0.62 to 31 at 2.0. At 0.6 and below it is 0.
    EXPECT_EQ(defaultSeamValue(2.0), 31);
    EXPECT_EQ(defaultSeamValue(0.62), 100);
    EXPECT_EQ(defaultSeamValue(0.5), 0);
    EXPECT_EQ(defaultSeamValue(0.6), 0);
}
