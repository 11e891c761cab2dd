/*
 * Checks which timeline pane height is shown and which is stored as the window changes workspace,
 * clip edit mode and timeline style. The tests set a height through the splitter, then compare the
 * live pane size with the settings for the scene and the Character workspace. The two can differ
 * on purpose: a temporary mode or a content limit changes the pane but not the stored choice.
 */
#include "ShellTest.h"

#include "timeline/Timeline.h"
#include "widgets/SegmentedToggle.h"

#include <QSplitter>

namespace {

// The advanced timeline in a shown window; `drag` moves the splitter handle
// as the user does.
class TimelineHeightsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        splitter = window->findChild<QSplitter*>(QStringLiteral("MainSplitter"));
        ASSERT_NE(splitter, nullptr);
        window->setAdvancedTimeline(true, true);
        // The pane can't grow taller than its rows, so enough are added for the heights the tests
        // drag to.
        addTimelineRows(12);
    }
    // QSplitter::setSizes doesn't emit splitterMoved, so the signal is sent by hand to make the
    // change look like a user's. The total stays the same: sizes of 500 and 200 with drag(300)
    // become 400 and 300, reported as position 400 of handle 1.
    void drag(int height) {
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({total - height, height});
        emit splitter->splitterMoved(total - height, 1);
    }
    int paneHeight() const { return splitter->sizes().value(1); }
    int stored(const char* key) const { return window->getSettingInt(QString::fromLatin1(key)); }

    QSplitter* splitter = nullptr;
};

// Until the Character workspace has a height of its own it takes over the scene's 200. Dragging to
// 150 there writes only its own key, and switching back and forth then restores 200 and 150
// without altering either.
TEST_F(TimelineHeightsTest, CharacterWorkspaceKeepsItsOwnHeight) {
    // The Character workspace shows the active part's own layers: they get
    // more rows than the scene's, so no height is clamped by the content.
    const auto enterCharacterWorkspace = [this] {
        window->workspaceSwitch()->setCurrentIndex(1);
        ASSERT_EQ(window->workspaceMode(), 2);
        addTimelineRows(20);
        window->setAdvancedTimeline(true, true);
    };
    drag(200);
    enterCharacterWorkspace();
    EXPECT_EQ(paneHeight(), 200) << "no Character height yet: the other one";

    drag(150);
    EXPECT_EQ(stored("timeline/characterheight"), 150);
    EXPECT_EQ(stored("timeline/advancedheight"), 200);

    window->workspaceSwitch()->setCurrentIndex(0);
    EXPECT_EQ(paneHeight(), 200);
    enterCharacterWorkspace();
    EXPECT_EQ(paneHeight(), 150);
    window->workspaceSwitch()->setCurrentIndex(0);
    EXPECT_EQ(stored("timeline/characterheight"), 150);
    EXPECT_EQ(stored("timeline/advancedheight"), 200);
}

TEST_F(TimelineHeightsTest, AClipEditGivesBackTheHeightFromBeforeIt) {
    drag(260);
    window->setClipEditMode(true);
    drag(320);
    EXPECT_EQ(stored("timeline/advancedheight"), 260) << "nothing stored during the edit";
    window->setClipEditMode(false);
    // The limits are refreshed after leaving the edit, and the pane must then return from 320 to
    // 260.
    window->timelineLimitsChanged();
    EXPECT_EQ(paneHeight(), 260);
    EXPECT_EQ(stored("timeline/advancedheight"), 260);

    // After the edit, dragging is remembered again.
    drag(300);
    EXPECT_EQ(stored("timeline/advancedheight"), 300);
}

TEST_F(TimelineHeightsTest, ClassicStripIgnoresEveryStoredHeight) {
    drag(280);
    window->setClipEditMode(true);
    // The style changes during the clip edit, so ending the edit must not bring the advanced 280
    // back onto the strip.
    window->setAdvancedTimeline(false, false);
    window->setClipEditMode(false);
    window->timelineLimitsChanged();
    EXPECT_EQ(paneHeight(), window->timeline()->classicHeight());
    // Handle 1 is the one between the two panes; disabled, it keeps the strip's height from being
    // dragged.
    EXPECT_FALSE(splitter->handle(1)->isEnabled());
    window->workspaceSwitch()->setCurrentIndex(1);
    EXPECT_EQ(paneHeight(), window->timeline()->classicHeight());
    window->workspaceSwitch()->setCurrentIndex(0);
    window->setAdvancedTimeline(true, false);
    EXPECT_EQ(paneHeight(), 280);
}

TEST_F(TimelineHeightsTest, FewerRowsLowerThePaneButKeepTheChosenHeight) {
    drag(300);
    ASSERT_EQ(stored("timeline/advancedheight"), 300);
    // Down to the layer and the scene rows: the pane may be no taller than them.
    Director::instance()->layers.front().fxKeys.clear();
    // Collapsing the layer and laying out again shrinks the content below 300, and the pane
    // follows.
    window->timeline()->advancedTimeline()->setLayerExpanded(0, false);
    window->timeline()->advancedTimeline()->relayout();
    EXPECT_LT(paneHeight(), 300);
    EXPECT_LE(paneHeight(), window->timeline()->maximumHeight());
    EXPECT_EQ(stored("timeline/advancedheight"), 300) << "what the user chose stays";
}

} // namespace
