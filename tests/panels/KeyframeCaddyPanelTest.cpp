/*
 * Tests the panel that offers the frames of a clip as buttons for the selected segment. A click
 * writes the choice to the segment through the shared Director, and the panel then marks the
 * chosen button. The rest covers how width and slider set the thumbnail size and the columns.
 */
#include "panels/KeyframeCaddyPanel.h"
#include "core/Director.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"

#include "widgets/SliderEdit.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Figure 1's segment 1 shows clip 5 of three frames from key 0, selected.
class KeyframeCaddyPanelTest : public ::testing::Test {
protected:
    // The scene is complete before a test builds its panel, because the panel reads the selection
    // when it is made.
    void SetUp() override {
        hub->resetScene(1920, 1080);
        Group clip;
        clip.id = 5;
        clip.clipLayers.emplace_back();
        for (int k = 0; k < 3; ++k)
            clip.clipLayers.front().frames[k] = Frame();
        hub->groups = {clip};
        Figure host;
        host.id = 1;
        Segment segment;
        segment.id = 1;
        segment.segGroupId = 5;
        segment.setVector(QPointF(0, 50));
        segment.updateAngleAndLength();
        host.segments.push_back(segment);
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        layer.frames[0].figures.push_back(host);
        // Copied after the figure was added, so key 8 holds the same figure as key 0.
        layer.frames[8] = layer.frames[0];
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = 1;
        hub->selection().selectedSegmentPairs.clear();
        // Clears what the setup may have recorded, so that a test can count its own steps from
        // zero.
        Undo::instance()->clear();
    }
    // The Director is one shared instance, and this scene would otherwise reach the next test.
    void TearDown() override { hub->resetScene(1920, 1080); }
    static QStringList texts(const KeyframeCaddyPanel& panel) {
        QStringList out;
        for (const QToolButton* button : panel.frameButtons())
            out << button->text();
        return out;
    }
    // Returns the index stored on the marked button: 0 and up for a frame, -1 for Next, -2 when no
    // button carries the highlight colour.
    static int highlighted(const KeyframeCaddyPanel& panel) {
        for (const QToolButton* button : panel.frameButtons())
            if (button->styleSheet().contains(QLatin1String("#2b8fef")))
                return button->property("caddyIndex").toInt();
        return -2;
    }

    Director* hub = Director::instance();
};

TEST_F(KeyframeCaddyPanelTest, OffersEveryFrameAndNext) {
    KeyframeCaddyPanel panel;
    EXPECT_EQ(texts(panel), (QStringList{"1", "2", "3", "Next"}));
    EXPECT_EQ(highlighted(panel), -1) << "the segment keeps playing";

    hub->selection().selectedSegment = -1;
    // Changing the selection directly sends no word to the panel, so the test refreshes it by
    // hand.
    panel.refresh();
    EXPECT_TRUE(panel.frameButtons().empty()) << "nothing to pick";
}

TEST_F(KeyframeCaddyPanelTest, AClickSetsTheFrameAsOneUndoStep) {
    KeyframeCaddyPanel panel;
    panel.frameButtons()[1]->click();
    // Refers to the segment inside the hub, so the second click can be checked through it as well.
    const Segment& segment = hub->layers.front().frames.at(0).figures.front().segments.front();
    EXPECT_EQ(segment.segGroupFrame, 1);
    EXPECT_EQ(Undo::instance()->undoEntries().size(), 1u);
    EXPECT_EQ(highlighted(panel), 1) << "the notice refreshes it; the hub holds no link to it";
    // The last button is Next, which stores -1 and so lets the clip play on.
    panel.frameButtons().back()->click();
    EXPECT_EQ(segment.segGroupFrame, -1);
}

TEST_F(KeyframeCaddyPanelTest, ColumnsFollowTheWidth) {
    KeyframeCaddyPanel panel;
    panel.resize(300, 600);
    panel.show();
    QCoreApplication::processEvents();
    // A width of 300 has room for two thumbnails at the full 96.
    EXPECT_EQ(panel.shownThumbnailSize(), 96);
    EXPECT_EQ(panel.columnCount(), 2);
    panel.setThumbnailSize(500);
    // A size of 500 is held at 200.
    EXPECT_EQ(panel.thumbnailSize(), 200);
    panel.resize(120, 600);
    QCoreApplication::processEvents();
    EXPECT_LT(panel.shownThumbnailSize(), 96) << "a narrow panel shows smaller thumbnails";
    EXPECT_EQ(panel.columnCount(), 1);
    // The slider shows the size in use, not the larger one asked for.
    EXPECT_EQ(panel.sizeSlider()->editValue(), panel.shownThumbnailSize());
}

TEST_F(KeyframeCaddyPanelTest, TheSizeSliderAsksOnReleaseAndRegenerateRendersAgain) {
    KeyframeCaddyPanel panel;
    panel.resize(400, 600);
    panel.show();
    QCoreApplication::processEvents();
    QSignalSpy asked(&panel, &KeyframeCaddyPanel::thumbnailSizeChanged);
    // The second argument marks a drag still under way. The release passes 150.7, which is cut to
    // 150, not rounded to 151, and is reported once.
    emit panel.sizeSlider()->valueChanged(150, true);
    EXPECT_EQ(panel.thumbnailSize(), 96) << "a drag only previews";
    emit panel.sizeSlider()->valueChanged(150.7, false);
    EXPECT_EQ(panel.thumbnailSize(), 150);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().front().toInt(), 150);

    // Kept for its address alone and not used after the click, since regenerating replaces the
    // buttons.
    const QToolButton* first = panel.frameButtons().front();
    panel.regenerateButton()->click();
    ASSERT_EQ(panel.frameButtons().size(), 4u);
    EXPECT_NE(panel.frameButtons().front(), first) << "new buttons with new thumbnails";
}

} // namespace
