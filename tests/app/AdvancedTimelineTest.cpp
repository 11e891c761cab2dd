/*
 * Tests the advanced timeline: its size and scrolling, the ruler's drags and menus, and undo of
 * key edits. Tests write keys straight into the hub's layers, then refresh or resize the timeline
 * where it has to read them anew. Some build a timeline of their own, others drive the one in the
 * main window; both use the shared timelineCellWidth, which the fixture sets to 16. A menu opened
 * by a right click holds up the test until it closes, so the timer that answers it is started
 * before the click.
 */
#include "ShellTest.h"

#include "FocusWait.h"
#include "canvas/Viewer.h"

#include "TestEnvironment.h"
#include "core/Clipboard.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/ATScrubBar.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameCommandMenus.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"

#include <QDir>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <sstream>

namespace {

// Replaces the layer's keys with empty frames at the given numbers; an empty list leaves the layer
// without keys. It writes the map directly, so nothing is recorded for undo and no timeline is
// told.
void setKeys(Layer& layer, std::initializer_list<int> keys) {
    layer.frames.clear();
    for (const int key : keys)
        layer.frames[key] = Frame();
}

// A timeline of its own beside the shown main window, sized so that its
// track viewport is exactly as wide as a case needs.
class AdvancedTimelineTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        hub = Director::instance();
        // The pixel positions in the tests are worked out for cells 16 wide, and the width is
        // shared by every timeline, so it is set before each test.
        setCellWidth(16);
    }
    void TearDown() override {
        // Done before the base class tears down, while the window that holds the slider can still
        // be found.
        setCellWidth(16);
        ShellTest::TearDown();
    }

    // The slider is the one way the cell width changes.
    void setCellWidth(int width) {
        // Goes through the main window's slider, even for tests that build a timeline of their
        // own, because the width it changes is shared.
        window->findChild<AdvancedTimeline*>()->frameWidthSlider()->setValue(width);
        ASSERT_EQ(timelineCellWidth, width);
    }
    void showWithViewport(AdvancedTimeline& timeline, int viewportWidth) {
        timeline.resize(800, 300);
        timeline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
        QWidget* viewport = timeline.trackScrollArea()->viewport();
        // Widens or narrows the whole timeline by what the viewport is off. If the viewport came
        // out at 560 in a timeline 800 wide, a wanted 400 gives 800 + 400 - 560 = 640. This works
        // as long as the whole difference goes to the track area, which the assertion below
        // confirms.
        timeline.resize(timeline.width() + viewportWidth - viewport->width(), 300);
        QApplication::processEvents();
        ASSERT_EQ(viewport->width(), viewportWidth);
    }
    QScrollBar* horizontal(const AdvancedTimeline& timeline) const {
        return timeline.trackScrollArea()->horizontalScrollBar();
    }

    Director* hub = nullptr;
};

TEST_F(AdvancedTimelineTest, TrackExtentReachesPastTheLayerAndThePlayhead) {
    setKeys(hub->layers[0], {0, 9});
    // Written straight into the service before the timeline is built, so the new timeline already
    // finds it when it works out its width.
    hub->playback().playhead = 100;
    AdvancedTimeline timeline;
    showWithViewport(timeline, 400);
    // 116 columns, or 1856 pixels: the track ends 16 columns past playhead 100, well beyond the
    // layer's last key at 9. That is wider than the 400 pixel viewport, so filling the viewport
    // cannot hide a wrong sum.
    EXPECT_EQ(timeline.trackContent()->width(), 16 * (10 + 106));
    EXPECT_EQ(timeline.trackContent()->height(), 28 * timelineRowCount(&timeline));

    // A short layer still fills the viewport.
    hub->playback().playhead = 0;
    setKeys(hub->layers[0], {0});
    // The resize is what makes the timeline measure again after the keys and the playhead were
    // changed behind its back.
    timeline.resize(2400, 300);
    QApplication::processEvents();
    EXPECT_EQ(timeline.trackContent()->width(), timeline.trackScrollArea()->viewport()->width());
}

TEST_F(AdvancedTimelineTest, EnsureFrameVisibleKeepsThreeCellsOfMargin) {
    // A far playhead stretches the track to 316 columns, 5056 pixels, so that the scroll bar can
    // reach the 1000 some cases start from.
    hub->playback().playhead = 300;
    AdvancedTimeline timeline;
    showWithViewport(timeline, 400);
    struct Case {
        int scroll;
        int frame;
        int expected;
    };
    // The margin of 48 pixels is counted from the centre of the frame's column. Frame 25 has its
    // centre at 408, and 408 + 48 - 400 = 56. Frame 20 ends at 376 with its margin and needs no
    // scroll. Coming from 1000, frame 30 has its centre at 488, and 488 - 48 = 440. Frame 80, at
    // 1288, already lies inside the margins, so the scroll stays.
    for (const Case& c : {Case{0, 25, 56}, Case{0, 20, 0}, Case{0, 2, 0}, Case{1000, 30, 440},
                          Case{1000, 80, 1000}}) {
        horizontal(timeline)->setValue(c.scroll);
        timeline.ensureFrameVisible(c.frame);
        EXPECT_EQ(horizontal(timeline)->value(), c.expected) << "frame " << c.frame;
    }
    EXPECT_EQ(timeline.scrubBar()->scrollX, horizontal(timeline)->value())
        << "the ruler follows the track area";
}

TEST_F(AdvancedTimelineTest, FrameWidthSliderKeepsTheLeftFrame) {
    hub->playback().playhead = 300;
    AdvancedTimeline timeline;
    showWithViewport(timeline, 400);
    timeline.frameWidthSlider()->setValue(8);
    // With cells 8 wide, scroll 800 puts frame 100 at the left edge. At 16 the same frame starts
    // at 100 * 16 = 1600, the value expected below.
    horizontal(timeline)->setValue(800);
    timeline.frameWidthSlider()->setValue(16);
    EXPECT_EQ(timelineCellWidth, 16);
    EXPECT_EQ(horizontal(timeline)->value(), 1600);
    // 316 columns, again 16 past the playhead, now at 300.
    EXPECT_EQ(timeline.trackContent()->width(), 16 * (1 + 315));
    EXPECT_EQ(timeline.frameWidthSlider()->minimum(), 8);
    EXPECT_EQ(timeline.frameWidthSlider()->maximum(), 40);
}

TEST_F(AdvancedTimelineTest, ExpansionFollowsTheLayers) {
    hub->layerCommands().addContentLayer();
    hub->layerCommands().addContentLayer();
    AdvancedTimeline timeline;
    // Reads the flags anew at each call, over as many layers as the hub has then, so its length
    // shows the layer count too.
    const auto expanded = [&timeline] {
        std::vector<bool> flags;
        for (int layer = 0; layer < int(Hub::instance()->layers.size()); ++layer)
            flags.push_back(isExpandedLayer(&timeline, layer));
        return flags;
    };
    timeline.setLayerExpanded(0, true);
    // The flag moves with its layer: the expanded layer goes from place 0 to place 2, and its old
    // place does not stay expanded.
    hub->layerCommands().moveLayer(0, 2);
    EXPECT_EQ(expanded(), (std::vector<bool>{false, false, true}));
    timeline.setLayerExpanded(5, true);
    timeline.setLayerExpanded(-1, true);
    EXPECT_EQ(expanded(), (std::vector<bool>{false, false, true}))
        << "indexes outside the layers are ignored";

    timeline.setLayerExpanded(1, true);
    // Cuts the vector directly instead of using a layer command, so the refresh below is needed
    // before the flags are compared. The expanded layer at 2 goes; the one at 1 stays.
    hub->layers.resize(2);
    timeline.refresh();
    EXPECT_EQ(expanded(), (std::vector<bool>{false, true}));
}

TEST_F(AdvancedTimelineTest, FewerRowsLowerTheMaximumHeightAndPullTheScrollBack) {
    // Eleven more beside the scene's first layer make twelve.
    for (int i = 0; i < 11; ++i)
        hub->layerCommands().addContentLayer();
    Timeline* panel = window->findChild<Timeline*>();
    AdvancedTimeline* timeline = panel->advancedTimeline();
    ASSERT_TRUE(panel->isAdvanced());
    // Taken from the style's size hint, since the height of a scroll bar differs from one style to
    // another.
    const int bar = timeline->trackScrollArea()->horizontalScrollBar()->sizeHint().height();
    // The wanted height grows by 28 with each layer: 16 rows make 448 here, and the 6 rows left
    // after the deletions make 168, each plus the same bar and 22.
    EXPECT_EQ(timeline->sizeHint().height(), 28 * (12 + 4) + bar + 22);
    EXPECT_EQ(panel->maximumHeight(), timeline->sizeHint().height());

    QSplitter* splitter = window->findChild<QSplitter*>(QStringLiteral("MainSplitter"));
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // The two sizes add up to the old total, so the splitter gives them out as they are. A pane
    // 200 high is far below the 448 of the rows, which leaves something to scroll.
    splitter->setSizes({total - 200, 200});
    QApplication::processEvents();
    QScrollBar* vertical = timeline->trackScrollArea()->verticalScrollBar();
    vertical->setValue(vertical->maximum());
    // Without a real scroll here the rest of the test would prove nothing about pulling it back.
    ASSERT_GT(vertical->value(), 0);
    EXPECT_EQ(timeline->layerPanel()->scrollY, vertical->value());

    // currentLayer is read again on each turn, because a deletion can change which layer is
    // current.
    for (int i = 0; i < 10; ++i)
        hub->layerCommands().deleteContentLayer(hub->currentLayer);
    EXPECT_EQ(timelineLayerCount(), 2);
    EXPECT_EQ(panel->maximumHeight(), 28 * (2 + 4) + bar + 22);
    EXPECT_LE(vertical->value(), vertical->maximum());
    EXPECT_LE(splitter->sizes().value(1), panel->maximumHeight()) << "the splitter is refitted";
}

TEST_F(AdvancedTimelineTest, OnlyTheClassicStripTakesThePanelsFocus) {
    Timeline panel;
    EXPECT_FALSE(panel.isAdvanced());
    EXPECT_EQ(panel.focusProxy(), panel.frameViewer());
    panel.setAdvanced(true);
    // No proxy in advanced mode, so focus given to the panel is not passed on to the hidden strip;
    // going back to the classic strip must put the proxy back.
    EXPECT_EQ(panel.focusProxy(), nullptr);
    EXPECT_EQ(panel.maximumHeight(), panel.advancedTimeline()->sizeHint().height());
    panel.setAdvanced(false);
    EXPECT_EQ(panel.focusProxy(), panel.frameViewer());
    // Equal minimum and maximum fix the height of the classic strip, while the advanced one can be
    // dragged up to its size hint.
    EXPECT_EQ(panel.maximumHeight(), panel.minimumHeight());
}

// What a menu offers: action ids, "(off)" for a disabled one, "|" for a
// separator and the submenu's title in brackets.
std::vector<std::string> entries(const QMenu& menu) {
    std::vector<std::string> out;
    // A separator is told first and a submenu second, so the order of the tests matters. For a
    // submenu the title is noted whether or not it is enabled.
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            out.push_back("|");
        else if (action->menu())
            out.push_back(QStringLiteral("[%1]").arg(action->text()).toStdString());
        else if (action->isEnabled())
            out.push_back(action->objectName().toStdString());
        else
            out.push_back(action->objectName().toStdString().append("(off)"));
    }
    return out;
}

// Drives the real ruler of the main window's timeline.
class ScrubBarTest : public AdvancedTimelineTest {
protected:
    void SetUp() override {
        AdvancedTimelineTest::SetUp();
        // Each key is followed by three in-betweens: key 4 covers frames 4 to 7 and key 8 covers 8
        // to 11. The tests below count on these spans.
        setKeys(hub->layers[0], {0, 4, 8, 12});
        window->timeline()->advancedTimeline()->refresh();
        bar = window->timeline()->advancedTimeline()->scrubBar();
        // The menu runs its own event loop inside the mouse release, so the test cannot act on it
        // from the next line. The timer fires inside that loop, finds the popup and closes it,
        // which lets the release return.
        QObject::connect(&menuCloser, &QTimer::timeout, [this] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // Noted before the close, because the shared actions get their former enabled
                // state back once the menu hides.
                offered = entries(*menu);
                menu->close();
                menuCloser.stop();
            }
        });
    }
    // The widget x of a frame's column centre.
    int xOf(int frame) const { return frame * 16 + 8 - bar->scrollX; }
    // Closes the menu a right click opens, noting what it offered.
    void closeMenuSoon() {
        // Cleared first, so that a list left from an earlier menu is not taken for a new one. The
        // timer keeps running until a menu appears or the test stops it.
        offered.clear();
        menuCloser.start(10);
    }
    // In a move event Qt names no pressed button; what is held down travels in buttons, and a drag
    // is recognised by that.
    void move(int x, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, 10), bar->mapToGlobal(QPointF(x, 10)),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }

    ATScrubBar* bar = nullptr;
    QTimer menuCloser;
    std::vector<std::string> offered;
};

TEST_F(ScrubBarTest, DraggingScrubsThePlayheadAndTheEndSettlesIt) {
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(xOf(3), 10));
    EXPECT_EQ(hub->playback().playhead, 3);
    EXPECT_TRUE(hub->playback().scrubbing);
    // Frame 20 lies past the last key at 12: scrubbing is not held to the layer's length.
    for (const int frame : {6, 10, 20}) {
        move(xOf(frame), Qt::LeftButton);
        EXPECT_EQ(hub->playback().playhead, frame);
    }
    move(-40, Qt::LeftButton);
    EXPECT_EQ(hub->playback().playhead, 0) << "never before the first frame";
    move(xOf(6), Qt::LeftButton);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(xOf(6), 10));
    EXPECT_FALSE(hub->playback().scrubbing);
    EXPECT_EQ(bar->mode(), ATScrubBar::Idle);
    // The frame under the pointer at the release, an in-between of key 4, is kept as it is and not
    // moved to its key.
    EXPECT_EQ(window->timeline()->advancedTimeline()->clickedFrame(), 6);
}

TEST_F(ScrubBarTest, PlayRangeIsSelectedMovedAndCleared) {
    // A right drag of 3 px or less leaves the range alone and opens the menu.
    closeMenuSoon();
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(xOf(5), 10));
    move(xOf(5) + 3, Qt::RightButton);
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(xOf(5) + 3, 10));
    // -1 stands for no play range.
    EXPECT_EQ(hub->playback().playRangeStart, -1);
    EXPECT_FALSE(offered.empty());

    // Further, it selects a range of keys from the pressed one, and no menu.
    closeMenuSoon();
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(xOf(5), 10));
    // Pressed on frame 5 and dragged to frame 9, both in-betweens; the range takes their keys, 4
    // and 8.
    move(xOf(9), Qt::RightButton);
    EXPECT_EQ(bar->mode(), ATScrubBar::SelectingRange);
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(xOf(9), 10));
    EXPECT_EQ(bar->mode(), ATScrubBar::Idle);
    // Gives the 10 ms timer time to find a menu that opens late, before the list is taken as
    // empty.
    QTest::qWait(30);
    EXPECT_TRUE(offered.empty());
    // No menu came to stop the timer, so it is stopped by hand and cannot close anything later in
    // the test.
    menuCloser.stop();
    // The stored ends go through getKeyForFrameOrIndex before they are compared, so the 4 and 8
    // below are key frames and not the raw stored values.
    const int startKey = hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeStart, 0);
    const int endKey = hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeEnd, 0);
    EXPECT_EQ(startKey, 4);
    EXPECT_EQ(endKey, 8);

    // The start handle lies on the start key's left edge; within 7 px it is hit.
    const int startEdge = 4 * 16 - bar->scrollX;
    // The edge of key 4 is at 64 when the ruler is not scrolled: 71 still hits the handle and 72
    // does not.
    EXPECT_TRUE(bar->isNearRangeStart(QPoint(startEdge + 7, 10)));
    EXPECT_FALSE(bar->isNearRangeStart(QPoint(startEdge + 8, 10)));
    // Key 8 and its in-betweens 9 to 11 end where column 12 begins, at 192 unscrolled.
    const int endEdge = (8 + 3 + 1) * 16 - bar->scrollX; // after the key's in-betweens
    EXPECT_TRUE(bar->isNearRangeEnd(QPoint(endEdge - 7, 10)));

    // Dragging the start past the end swaps the ends.
    const int playhead = hub->playback().playhead;
    // Two pixels beside the edge is inside the handle's reach, so the press takes hold of the
    // handle and does not start a scrub.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(startEdge + 2, 10));
    EXPECT_EQ(bar->mode(), ATScrubBar::DraggingStart);
    // Frame 13 belongs to key 12. The start would then be 12 and the end 8, so they change places
    // and the range becomes 8 to 12.
    move(xOf(13), Qt::LeftButton);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(xOf(13), 10));
    EXPECT_EQ(hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeStart, 0), 8);
    EXPECT_EQ(hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeEnd, 0), 12);
    EXPECT_LE(hub->playback().playRangeStart, hub->playback().playRangeEnd);
    EXPECT_EQ(hub->playback().playhead, playhead) << "a handle drag does not scrub";

    // Sent directly: QTest's double click leaves its button state pressed.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(xOf(2), 10),
                            bar->mapToGlobal(QPointF(xOf(2), 10)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    // Frame 2 is well away from both handles, so the double click lands on the bare ruler, where
    // it clears the range.
    QApplication::sendEvent(bar, &doubleClick);
    EXPECT_EQ(hub->playback().playRangeStart, -1);
    EXPECT_EQ(hub->playback().playRangeEnd, -1);
}

TEST_F(AdvancedTimelineTest, PictureOfTheMainWindowsTimeline) {
    hub->layerCommands().addContentLayer();
    hub->layerCommands().addContentLayer();
    for (Layer& layer : hub->layers)
        setKeys(layer, {0, 6, 12});
    hub->markers[6] = QColor(Qt::green);
    hub->playback().setPlayRange(0, 1);
    hub->setPlayheadFrame(9, true, false);
    // Keys and markers were written directly above; the refresh makes the timeline read them
    // before the picture is taken.
    window->timeline()->advancedTimeline()->refresh();
    Timeline* panel = window->findChild<Timeline*>();
    ASSERT_TRUE(panel->isAdvanced());
    // The user drags the pane to its full height.
    QSplitter* splitter = window->findChild<QSplitter*>(QStringLiteral("MainSplitter"));
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // The sizes again add up to the old total, and the pane gets exactly the height its maximum
    // allows.
    splitter->setSizes({total - panel->maximumHeight(), panel->maximumHeight()});
    QApplication::processEvents();
    const QImage shot = panel->grab().toImage();
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("advanced-timeline.png"))));
    EXPECT_GE(shot.height(), 28 * (3 + 4));
    // The playhead's yellow line crosses the ruler at frame 9.
    const QPoint ruler =
        window->timeline()->advancedTimeline()->scrubBar()->mapTo(panel, QPoint(9 * 16 + 8, 15));
    // The grabbed picture is in device pixels while mapTo answers in widget pixels. At a ratio of
    // 2 the point (152, 40) is looked up at (304, 80).
    EXPECT_EQ(shot.pixelColor(ruler * shot.devicePixelRatio()), QColor(Qt::yellow));
}

TEST_F(AdvancedTimelineTest, FrameMenusOfferWhatTheSceneAllows) {
    using Entries = std::vector<std::string>;
    const Entries markers{"toggle_marker", "[Set Marker Color]"};
    const auto join = [](Entries a, const Entries& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The menu is built but not shown, so its hide signal is sent by hand to make the shared
    // actions get their state back; that happens later from the event loop, hence processEvents.
    // The entries are read before the signal, while the menu's own states are in force.
    const auto menuFor = [this] {
        QMenu menu;
        addFrameEditActions(&menu, hub);
        const Entries result = entries(menu);
        emit menu.aboutToHide();
        QCoreApplication::processEvents();
        return result;
    };
    // The clipboard is shared by the whole process; emptied, it keeps the paste entries out of the
    // first two menus.
    Clipboard::instance()->contentKind = Clipboard::Nothing;

    QAction* cut = Commands::instance()->find(QStringLiteral("cut"));
    ASSERT_NE(cut, nullptr);
    // Turned on beforehand, so that the menu's cut(off) and the enabled action found afterwards
    // prove that the state was changed and then given back.
    cut->setEnabled(true);
    setKeys(hub->layers[0], {});
    hub->selection().selectedFrames.clear();
    EXPECT_EQ(
        menuFor(),
        join({"cut(off)", "copy(off)", "|", "new_frame", "duplicate", "blank_frame", "|"}, markers))
        << "no keys";
    EXPECT_TRUE(cut->isEnabled())
        << "the shared action is given back its state when the menu hides";

    setKeys(hub->layers[0], {0});
    // With a single key there is nothing before or after it to select, so those two entries are
    // off, and the tween entries are left out.
    hub->selection().selectedFrames = {0};
    hub->playback().currentKey = 0;
    EXPECT_EQ(menuFor(), join({"cut", "copy", "|", "new_frame", "duplicate", "blank_frame", "|",
                               "select_all_frames", "select_frames_to_beginning(off)",
                               "select_frames_to_end(off)", "|", "frame_move_left",
                               "frame_move_right", "frame_ripple_retime_left",
                               "frame_ripple_retime_right", "|", "delete", "ripple_delete", "|"},
                              markers))
        << "one key";

    setKeys(hub->layers[0], {0, 4, 8});
    hub->selection().selectedFrames = {0, 4};
    hub->playback().currentKey = 4;
    hub->markers[2] = QColor(Qt::red);
    // The marker was put into the map directly, so the service is told to look again; the three
    // entries for moving between and clearing markers depend on it.
    hub->markerCommands().updateHasMarkers();
    Clipboard::instance()->contentKind = Clipboard::Frames;
    Clipboard::instance()->frames = {Frame()};
    EXPECT_EQ(menuFor(),
              join({"cut",
                    "copy",
                    "paste",
                    "paste_insert",
                    "paste_after",
                    "|",
                    "new_frame",
                    "duplicate",
                    "blank_frame",
                    "|",
                    "tween_frame",
                    "custom_tween_frame",
                    "insert_tweened_frames",
                    "explode_tweens",
                    "|",
                    "select_all_frames",
                    "select_frames_to_beginning",
                    "select_frames_to_end",
                    "|",
                    "frame_move_left",
                    "frame_move_right",
                    "frame_ripple_retime_left(off)",
                    "frame_ripple_retime_right(off)",
                    "|",
                    "delete",
                    "ripple_delete",
                    "|"},
                   join(markers, {"previous_marker", "next_marker", "clear_all_markers"})))
        << "two of three keys selected, frames copied, a marker";
    // Left filled, the clipboard would add paste entries to the menus of later tests.
    Clipboard::instance()->contentKind = Clipboard::Nothing;
    Clipboard::instance()->frames.clear();
}

TEST_F(ScrubBarTest, ARightClickOpensTheFrameMenuAtItsKey) {
    closeMenuSoon();
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(xOf(8), 10));
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(xOf(8), 10));
    // The click first moves the playhead to the key and selects it, so the menu's entries act on
    // key 8 and not on what was selected before.
    EXPECT_EQ(hub->playback().playhead, 8);
    EXPECT_EQ(hub->selection().selectedFrames, (std::vector<int>{8}));
    ASSERT_FALSE(offered.empty());
    // Without the (off) mark, so Cut is enabled for the key just selected.
    EXPECT_EQ(offered.front(), "cut");
    EXPECT_EQ(hub->playback().playRangeStart, -1) << "a click selects no range";
}

// The ruler's Cut and the Delete key remove the same frames for the same
// selected keys, also with the playhead on one of the keys' in-betweens.
TEST_F(ScrubBarTest, CutFromTheMenuRemovesWhatDeleteRemoves) {
    // Builds the same scene afresh for every call, so that the results of the two commands can be
    // compared.
    const auto keysAfter = [this](const char* command, int playhead) {
        setKeys(hub->layers[0], {0, 4, 8, 12});
        window->timeline()->advancedTimeline()->refresh();
        hub->setPlayheadFrame(playhead, true, false);
        hub->playback().setSelectionMode(1);
        // Written after the playhead and the mode are set, so the command finds key 8 selected
        // whatever those two calls did to the selection.
        hub->selection().selectedFrames = {8};
        QAction* action = Commands::instance()->find(QString::fromLatin1(command));
        // Triggering a disabled action does nothing, so it is turned on whatever state the program
        // left it in.
        action->setEnabled(true);
        action->trigger();
        std::vector<int> keys;
        for (const auto& [key, frame] : hub->layers[0].frames)
            keys.push_back(key);
        return keys;
    };
    // The playhead is on the selected key, on an in-between of the key before it, and on an
    // in-between of the selected key itself.
    for (const int playhead : {8, 6, 9}) {
        SCOPED_TRACE(playhead);
        const std::vector<int> deleted = keysAfter("delete", playhead);
        EXPECT_EQ(keysAfter("cut", playhead), deleted);
        // Two commands that both did nothing would also agree, so the key is checked to be gone.
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), 8), 0);
    }
    Clipboard::instance()->contentKind = Clipboard::Nothing;
    Clipboard::instance()->frames.clear();
}

TEST_F(ScrubBarTest, AnEntryTheMenuEnablesRunsWhenChosen) {
    // The shared action is off outside the menu; the menu turns it on for
    // the selected key and must not turn it off before Qt triggers it.
    QAction* copy = Commands::instance()->find(QStringLiteral("copy"));
    ASSERT_NE(copy, nullptr);
    copy->setEnabled(false);
    Clipboard::instance()->contentKind = Clipboard::Nothing;
    Clipboard::instance()->frames.clear();
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopped before the keys are sent, so that a further tick cannot send them a second
            // time while the menu is still open.
            chooser.stop();
            QTest::keyClick(menu, Qt::Key_Down); // cut
            QTest::keyClick(menu, Qt::Key_Down); // copy
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    // Started ahead of the right click, since the release below does not return until the menu has
    // closed.
    chooser.start(10);
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(xOf(8), 10));
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(xOf(8), 10));
    EXPECT_EQ(Clipboard::instance()->contentKind, Clipboard::Frames);
    EXPECT_EQ(Clipboard::instance()->frames.size(), 1u);
    // The state is given back from the event loop after the action has run, so the test waits for
    // it instead of reading it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !copy->isEnabled(); }));
    Clipboard::instance()->contentKind = Clipboard::Nothing;
    Clipboard::instance()->frames.clear();
}

} // namespace

namespace {

// The keys undo must give back: each layer's, the background's and the camera's.
std::string describeKeys(const Director& hub) {
    // Turns the keys into text that can be compared and printed on failure. Layers give their key
    // numbers alone; background keys add their first colour, and camera keys their x offset and
    // scale. A change in a frame's drawing does not show here.
    std::ostringstream out;
    for (const Layer& layer : hub.layers) {
        out << "layer:";
        for (const auto& entry : layer.frames)
            out << ' ' << entry.first;
        out << '\n';
    }
    out << "background:";
    for (const auto& [frame, key] : hub.propKeyframes.backgroundKeys)
        out << ' ' << frame << ' ' << key.paint.firstColor().name().toStdString();
    out << "\ncamera:";
    for (const auto& [frame, key] : hub.propKeyframes.cameraKeys)
        out << ' ' << frame << " (" << key.offsetX << ',' << key.scale << ')';
    return out.str();
}

using TimelineUndoPath = ShellTest;

// Ripple-deleting the first key takes the scene's start keys with it; the
// timeline then repaints on every edit and undo, and Ctrl+Z and Ctrl+Y must
// still walk through exactly the scenes the edits left.
TEST_F(TimelineUndoPath, RippleDeletingTheFirstKeyThenAddingALayerUndoesAndRedoesWhole) {
    Director* hub = Director::instance();
    setKeys(hub->layers.front(), {0, 10, 30});
    hub->propKeyframes.clear();
    // Different colours at 0 and 30 let the text show which background key is which after they
    // move.
    hub->propKeyframes.backgroundKeyAt(0).paint = GradientData::fromColor(Qt::blue);
    hub->propKeyframes.cameraKeyAt(0).offsetX = 5.0;
    hub->propKeyframes.backgroundKeyAt(30).paint = GradientData::fromColor(Qt::red);
    hub->currentLayer = 0;
    hub->playback().currentKey = 0;
    hub->setPlayheadFrame(0, true, false);
    hub->selection().selectedFrames = {0};
    QWidget* canvas = window->viewer();
    const auto press = [canvas](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Focus is taken again before each key, since a click on a timeline button can move it. A
        // failure here leaves the lambda, not the test, but is still recorded.
        ASSERT_TRUE(focusAndWait(canvas));
        QTest::keyClick(canvas, key, modifiers);
    };

    std::vector<std::string> states{describeKeys(*hub)};
    press(Qt::Key_Delete, Qt::ShiftModifier);
    // The first key spans 10 frames, so deleting it with Shift+Delete pulls the rest back by 10:
    // layer key 10 comes to 0, and the background key at 30 comes to 20.
    ASSERT_EQ(hub->layers.front().frames.begin()->first, 0);
    ASSERT_TRUE(hub->propKeyframes.backgroundKeys.contains(20)) << describeKeys(*hub);
    states.push_back(describeKeys(*hub));
    auto* timeline = window->findChild<AdvancedTimeline*>();
    QToolButton* add = nullptr;
    // The button is found by its tooltip, so a changed tooltip text makes the assertion below
    // fail.
    for (QToolButton* button : timeline->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Add Content Layer"))
            add = button;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(hub->layers.size(), 2U);
    states.push_back(describeKeys(*hub));

    // Three states are stored, so this runs for 1 and then 0, one undo each. The counter is a
    // signed int because it has to drop below 0 to end the loop.
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(describeKeys(*hub), states[std::size_t(i)]) << "undo to step " << i;
    }
    // Starts at 1, since the undos have just brought back state 0.
    for (std::size_t i = 1; i < states.size(); ++i) {
        press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(describeKeys(*hub), states[i]) << "redo to step " << i;
    }
}

// Routes that change a layer's earliest key or the scene's camera and
// background keys: Ctrl+Z gives back the scene each found, Ctrl+Y the one
// it left, the scene's keys included.
TEST_F(TimelineUndoPath, EditsOfTheEarliestAndTheScenesKeysUndoAndRedoWhole) {
    Director* hub = Director::instance();
    QWidget* canvas = window->viewer();
    const auto press = [canvas](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        ASSERT_TRUE(focusAndWait(canvas));
        QTest::keyClick(canvas, key, modifiers);
    };
    struct Case {
        const char* route;
        // Refers to numbers that live as long as the cases array below. Copying a Case would not
        // copy them, and the loop takes each one by reference.
        std::initializer_list<int> keys;
        int at;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Delete on a layer's first key past frame 0", {3, 10, 20}, 3,
         [&] { press(Qt::Key_Delete, Qt::NoModifier); }},
        {"Clear Camera at the scene's start", {0, 10}, 0,
         [] { Commands::instance()->find(QStringLiteral("clear_camera_frame"))->trigger(); }},
        {"a new key pushing the next one on", {0, 1, 10}, 0,
         [&] { press(Qt::Key_N, Qt::NoModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        // Each case starts from a new scene, so nothing an earlier route left can reach it.
        hub->resetScene(1920, 1080);
        setKeys(hub->layers.front(), c.keys);
        hub->propKeyframes.clear();
        hub->propKeyframes.backgroundKeyAt(0).paint = GradientData::fromColor(Qt::blue);
        hub->propKeyframes.cameraKeyAt(0).offsetX = 5.0;
        // Offsets of 10, 30 and 40 differ from each other and from the 5 at frame 0, so a camera
        // key that is lost or put in the wrong place changes the text.
        for (const int at : {1, 3, 4})
            hub->propKeyframes.cameraKeyAt(at).offsetX = 10.0 * at;
        hub->propKeyframes.backgroundKeyAt(3).paint = GradientData::fromColor(Qt::red);
        hub->currentLayer = 0;
        hub->playback().currentKey = c.at;
        hub->setPlayheadFrame(c.at, true, false);
        hub->selection().selectedFrames = {c.at};
        // Drops the steps recorded so far, so that a single Ctrl+Z can take back the route and
        // nothing from the setup.
        Undo::instance()->clear();
        const std::string before = describeKeys(*hub);
        c.act();
        const std::string after = describeKeys(*hub);
        // A route that did nothing would pass both undo checks below, so that ends the test here.
        ASSERT_NE(after, before) << "the route changed nothing";
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(describeKeys(*hub), before);
        press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(describeKeys(*hub), after);
    }
}

} // namespace
