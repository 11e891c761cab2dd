// Pages the window starts without: each is made when the user first opens it,
// shows the state it missed while it did not exist, and works from then on.
#include "CaptureShellTest.h"

#include "panels/Controls.h"
#include "stopmotion/StopMotionControls.h"
#include "stopmotion/panel/StopMotionController.h"
#include "widgets/SegmentedToggle.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>

#include <vector>

namespace {

class FirstOpenPathTest : public CaptureShellTest {
protected:
    void SetUp() override { setUpWithCameras(setPieces(640, 480)); }
    void clickSegment(int segment) {
        SegmentedToggle* segments = window->workspaceSwitch();
        QTest::mouseClick(segments, Qt::LeftButton, {},
                          segments->segmentRect(segment).center().toPoint());
    }
};

// The capture panel and the capture bar come with the first opening of the
// Stop Motion workspace; made late they still find the camera and capture,
// and leaving and coming back keeps them as the user left them.
TEST_F(FirstOpenPathTest, TheStopMotionWorkspaceIsMadeWhenFirstOpenedAndCaptures) {
    EXPECT_EQ(window->captureController(), nullptr);
    EXPECT_EQ(window->findChild<StopMotionControls*>(), nullptr);

    promptPath = folder.filePath(QStringLiteral("first.vxproj"));
    clickSegment(2);
    ASSERT_EQ(window->workspaceMode(), 1);
    StopMotionController* panel = window->captureController();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    auto* bar = window->findChild<StopMotionControls*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible()) << "the capture bar replaces the playback bar";
    EXPECT_FALSE(window->findChild<Controls*>(QStringLiteral("PlaybackControls"))->isVisible());

    auto* choice = panel->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(QStringLiteral("Desk Cam")) > 0; }));
    const int index = choice->findText(QStringLiteral("Desk Cam"));
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("LiveViewToggleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return StopMotion::instance()->liveViewState == 2; }));
    QTest::mouseClick(bar->captureButton(), Qt::LeftButton);
    EXPECT_EQ(captureKeys(), std::vector<int>{0});

    auto* tabs = panel->findChild<QTabBar*>(QStringLiteral("PropertiesTabBar"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(panel->currentPageIndex(), 2);

    clickSegment(0);
    ASSERT_EQ(window->workspaceMode(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(window->findChild<Controls*>(QStringLiteral("PlaybackControls"))->isVisible());
    clickSegment(2);
    ASSERT_EQ(window->workspaceMode(), 1);
    EXPECT_EQ(window->captureController(), panel) << "made once";
    EXPECT_EQ(window->findChildren<StopMotionControls*>().size(), 1);
    EXPECT_EQ(panel->currentPageIndex(), 2);
    EXPECT_TRUE(bar->isVisible());
}

} // namespace
