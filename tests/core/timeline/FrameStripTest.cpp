/*
 * Drives the classic page's frame strip with synthetic mouse and key events and reads the outcome
 * from the hub, the undo entries or the strip's own accessors. The fixture fills the hub with a
 * known scene and shows a Timeline over it, and its helpers turn display cells into pixels and
 * send events synchronously, so a check can follow directly. Display cells and key indices agree
 * until a live view inserts a cell of its own; from there on they differ by one. The live-view
 * state sits in process-wide singletons, which is why teardown puts it back.
 */
#include "../HubTestSupport.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

namespace {

// One layer with keys 0, 5, 10, 15, 20 and 25, each with a 128 x 72
// thumbnail, in a timeline wide enough that the strip never scrolls.
class FrameStrip : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.resize(1);
        setKeys(hub->layers[0], {0, 5, 10, 15, 20, 25});
        for (const int key : {0, 5, 10, 15, 20, 25}) {
            QPixmap thumbnail(128, 72);
            thumbnail.fill(Qt::darkGray);
            hub->thumbnails[key] = thumbnail;
        }
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        hub->selection().selectedFrames = {0};
        timeline = std::make_unique<Timeline>();
        timeline->resize(1200, timeline->classicHeight());
        timeline->show();
        strip()->updateStripWidth();
    }

    // The engine and the session outlive the fixture, so what startLiveView() switched on is
    // switched off here, or the next test would start with a live cell. The timeline is destroyed
    // before the base fixture's teardown because it works on the hub.
    void TearDown() override {
        StopMotionSession* session = StopMotionSession::instance();
        setLiveView(false);
        session->setWorkspaceActive(false);
        session->setCameraAt(0);
        timeline.reset();
        HubTest::TearDown();
    }

    // As a camera's live view starting or stopping tells it.
    static void setLiveView(bool on) {
        // The state is stored before the signal goes out, so a directly connected slot that reads
        // it back sees the new value.
        StopMotion* engine = StopMotion::instance();
        engine->liveViewState = on ? 2 : 0;
        emit engine->liveViewChanged(on);
    }

    FrameViewer* strip() const { return timeline->frameViewer(); }
    // Distance between the left edges of neighbouring cells. The first cell starts at x = 10 and a
    // thumbnail fills 128 px of the pitch, so the rest is the gap between cells.
    int pitch() const { return strip()->pitch(); }
    // The middle of a display cell's thumbnail.
    QPoint cell(int display, int y = 50) const { return {10 + display * pitch() + 64, y}; }

    // Qt tells the button that caused an event from the buttons held during it: a move passes
    // NoButton with the button still held, and a release passes the button with none held.
    void send(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, point, strip()->mapToGlobal(point), button, buttons, modifiers);
        QCoreApplication::sendEvent(strip(), &event);
    }
    // Makes a single move between press and release; a test that looks at the strip in mid-drag
    // sends the three events itself.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        send(QEvent::MouseButtonPress, from, button, button);
        send(QEvent::MouseMove, to, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }

    // Live view on the stop-motion layer with the next capture at frame 7:
    // the live cell is display cell 2, between keys 5 and 10.
    void startLiveView() {
        // The role, the active workspace, the camera frame and the live view are set before the
        // width is updated, so that the strip has room for the extra cell. Keys 0 and 5 lie before
        // frame 7, which gives the live cell index 2.
        hub->layers[0].role = 1;
        StopMotionSession* session = StopMotionSession::instance();
        session->setWorkspaceActive(true);
        session->setCameraAt(7);
        setLiveView(true);
        strip()->updateStripWidth();
    }

    std::unique_ptr<Timeline> timeline;
};

} // namespace

TEST_F(FrameStrip, CellGeometryWithAndWithoutALiveCell) {
    EXPECT_EQ(strip()->cellWidth(), 128);
    EXPECT_EQ(strip()->liveCellIndex(), -1);
    EXPECT_EQ(strip()->keyIndexAtX(cell(0).x()), 0);
    EXPECT_EQ(strip()->keyIndexAtX(cell(3).x()), 3);
    // Right of the last cell takes the last key.
    EXPECT_EQ(strip()->keyIndexAtX(cell(9).x()), 5);

    startLiveView();
    ASSERT_EQ(strip()->liveCellIndex(), 2);
    EXPECT_GE(strip()->width(), 10 + 7 * pitch()) << "six keys and the live cell";
    // Cells left of the live cell keep their index and cells right of it give one less: cell 3 is
    // key index 2 (frame 10), and cell 6 is key index 5 (frame 25).
    EXPECT_EQ(strip()->keyIndexAtX(cell(1).x()), 1);
    EXPECT_EQ(strip()->keyIndexAtX(cell(2).x()), 2) << "the live cell's own index stays";
    EXPECT_EQ(strip()->keyIndexAtX(cell(3).x()), 2);
    EXPECT_EQ(strip()->keyIndexAtX(cell(6).x()), 5);
}

TEST_F(FrameStrip, PlayheadSitsAfterTheLiveCellAndAClickThereGoesToTheCapture) {
    startLiveView();
    // Key index 3 is drawn in display cell 4, since the live cell at 2 pushes it one place to the
    // right. The check at cell 3 further down would catch a playhead that ignores this shift.
    hub->playback().currentKey = 15; // key index 3
    hub->playback().playhead = 15;
    QImage image(strip()->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it gets a colour that cannot pass as the yellow
    // line.
    image.fill(Qt::black);
    strip()->render(&image);
    // The antialiased line shares its colour with the pixels beside it.
    const auto yellowAt = [&image](int x) {
        for (const int column : {x - 1, x, x + 1}) {
            const QColor c = image.pixelColor(column, 60);
            if (c.red() > 120 && c.green() > 120 && c.blue() < 80)
                return true;
        }
        return false;
    };
    const QColor seen = image.pixelColor(10 + 4 * pitch(), 60);
    EXPECT_TRUE(yellowAt(10 + 4 * pitch()))
        << "display cell 4: " << seen.red() << "," << seen.green() << "," << seen.blue();
    EXPECT_FALSE(yellowAt(10 + 3 * pitch()));

    // Frame 7 has no key, so the playhead moves there while the selection, which holds frames with
    // keys, becomes empty.
    click(cell(2));
    EXPECT_EQ(hub->playback().playhead, 7);
    EXPECT_TRUE(hub->selection().selectedFrames.empty());
    // Beyond the last cell nothing happens while a live cell is shown.
    hub->selection().selectedFrames = {0};
    // The earlier click emptied the selection, so {0} was put back by hand to show that this click
    // leaves it alone.
    click(cell(12));
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{0});
}

TEST_F(FrameStrip, TweenHandleDragsToFortyFiveAndToZeroInOneUndoStepEach) {
    // The handle rises 2 px for an in-between, up to 90 px for 45. With 4 in-betweens, for
    // example, it is grabbed 8 + 5 px above the strip's bottom edge, and 4 px into the gap right
    // of the first thumbnail.
    const int before = hub->frames().getTweenFrameCount(0, 0);
    const int raise = 2 * std::min(before, 45);
    const QPoint handle(10 + 128 + 4, strip()->height() - raise - 5);
    const std::size_t entries = undo->undoEntries().size();

    send(QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {handle.x(), 30}, Qt::NoButton, Qt::LeftButton);
    // The pointer is now far higher than 90 px above the bottom, so the drag height stops at the
    // limit, 2 * 45.
    send(QEvent::MouseMove, {handle.x(), 0}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(strip()->tweenDragHeight(), 90);
    send(QEvent::MouseButtonRelease, {handle.x(), 0}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(hub->frames().getTweenFrameCount(0, 0), 45);
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);

    // With 45 in-betweens the handle sits 90 px up, so the second drag must grab it there.
    // Releasing 40 px below the strip shows that the count stops at 0 and does not go negative.
    const QPoint raised(handle.x(), strip()->height() - 90 - 5);
    drag(raised, {handle.x(), strip()->height() + 40});
    EXPECT_EQ(hub->frames().getTweenFrameCount(0, 0), 0);
    EXPECT_EQ(undo->undoEntries().size(), entries + 2);
}

struct DropCase {
    // Becomes part of the test's name through the generator in the table, so GoogleTest wants it
    // unique and made of letters, digits and underscores.
    const char* name;
    // This and the drop cell are positions in the strip, while the expected key is a frame number:
    // position 3 is frame 15.
    int selectedIndex;
    int dropCell;
    int expectedKey; // where the selected key's frame lands
};

class FrameStripDrop : public FrameStrip, public ::testing::WithParamInterface<DropCase> {};

TEST_P(FrameStripDrop, MovesTheSelectedKeyToTheDropTarget) {
    const DropCase& c = GetParam();
    const int moved = hub->frames().keyAtIndex(0, c.selectedIndex);
    // Frame numbers alone cannot show which key moved, as a key may already exist at the target.
    // The figure with id 77 marks the content so that it can be found after the drop.
    hub->layers[0].frames[moved].figures.push_back(makeFigure(77));
    // The key has to be selected before the press that starts the drag, because the drop moves the
    // selection.
    click(cell(c.selectedIndex));
    ASSERT_EQ(hub->selection().selectedFrames, std::vector<int>{moved});

    send(QEvent::MouseButtonPress, cell(c.selectedIndex), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, cell(c.dropCell), Qt::NoButton, Qt::LeftButton);
    // The drop index is set while the button is held and goes back to -1 on release, so it has to
    // be read between the two.
    EXPECT_EQ(strip()->dropIndex(), c.dropCell);
    send(QEvent::MouseButtonRelease, cell(c.dropCell), Qt::LeftButton, Qt::NoButton);

    const auto& frames = hub->layers[0].frames;
    ASSERT_TRUE(frames.contains(c.expectedKey));
    ASSERT_EQ(frames.at(c.expectedKey).figures.size(), 1u);
    EXPECT_EQ(frames.at(c.expectedKey).figures[0].id, 77);
    EXPECT_EQ(strip()->dropIndex(), -1);
}

// In the first case index 1 is frame 5 and cell 3 is frame 15, so the frame lands on the next key,
// 20. In the second, index 3 is frame 15 and lands on cell 1's frame, 5.
INSTANTIATE_TEST_SUITE_P(Table, FrameStripDrop,
                         ::testing::Values(
                             // After the selection: the key following the drop cell.
                             DropCase{"after", 1, 3, 20},
                             // Before it: the drop cell's own key.
                             DropCase{"before", 3, 1, 5},
                             // Past the layer's end: just after the last key's in-betweens.
                             DropCase{"pastTheEnd", 1, 5, 26}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cell 2 is frame 10. Press and release share one point, so nothing is dragged and the selection
// of two keys shrinks to the clicked one.
TEST_F(FrameStrip, AReleaseOnThePressedSelectedCellSelectsJustThatKey) {
    hub->selection().selectedFrames = {5, 10};
    click(cell(2));
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{10});
}

TEST_F(FrameStrip, HeaderRightDragSetsThePlayRangeAndADoubleClickClearsIt) {
    // The drag runs from right to left, yet the range comes out ordered, 2 to 5. At y = 10 the
    // pointer is in the header, above the thumbnails.
    drag(cell(5, 10), cell(2, 10), Qt::RightButton);
    EXPECT_EQ(hub->playback().playRangeStart, 2);
    EXPECT_EQ(hub->playback().playRangeEnd, 5);
    // Its handles are at the cells' edges.
    EXPECT_EQ(strip()->rangeStartX(), 10 + 2 * pitch());
    // The end handle is at the right edge of the last thumbnail, not at the start of the next
    // cell, hence 128 and not another pitch.
    EXPECT_EQ(strip()->rangeEndX(), 10 + 5 * pitch() + 128);

    // An index equal to a key's frame (5) is still an index; dragging the
    // end handle left keeps indices.
    drag({strip()->rangeEndX(), 10}, cell(3, 10));
    EXPECT_EQ(hub->playback().playRangeStart, 2);
    EXPECT_EQ(hub->playback().playRangeEnd, 3);

    // Sent without the press and release that come before it in real use, so the double click by
    // itself must reset both ends to -1.
    QMouseEvent twice(QEvent::MouseButtonDblClick, cell(1, 10), strip()->mapToGlobal(cell(1, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip(), &twice);
    EXPECT_EQ(hub->playback().playRangeStart, -1);
    EXPECT_EQ(hub->playback().playRangeEnd, -1);
}

TEST_F(FrameStrip, HeaderClickScrubsToTheKey) {
    // Cell 4 holds frame 20. The current key and the selection are kept as frame numbers, unlike
    // the play range, which holds key indices.
    click(cell(4, 10));
    EXPECT_EQ(hub->playback().currentKey, 20);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{20});
}

// Keys written without a thumbnail (a physics bake's) get theirs once the
// strip shows them, one render a turn; a failed render is not asked again.
TEST_F(FrameStrip, KeysWithoutAThumbnailGetItWhenShown) {
    CallLog log;
    FakeRender render(log);
    hub->exports().installRender(&render);
    hub->thumbnails.erase(10);
    hub->thumbnails.erase(15);
    strip()->repaint();
    ASSERT_TRUE(log.calls.isEmpty()) << "nothing rendered while painting";
    // Two turns would do for two missing keys; the two extra ones would reveal a key being
    // rendered twice.
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::processEvents();
        strip()->repaint();
    }
    EXPECT_EQ(log.calls.size(), 2) << log.calls.join(", ").toStdString();
    EXPECT_FALSE(hub->thumbnails.at(10).isNull());
    EXPECT_FALSE(hub->thumbnails.at(15).isNull());

    log.calls.clear();
    // An invalid size makes the fake's next render fail.
    render.renderSize = QSize();
    hub->thumbnails.erase(20);
    for (int turn = 0; turn < 4; ++turn) {
        strip()->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(log.calls.size(), 1) << "a failed render is tried once";
    // The failed key keeps an entry with a null pixmap, so at() finds it, and the strip can tell
    // it from a key that was not tried yet.
    EXPECT_TRUE(hub->thumbnails.at(20).isNull());
    hub->viewer = nullptr;
}

TEST_F(FrameStrip, StepKeysTriggerTheirActions) {
    const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_Home, "first_frame"},
                                                    {Qt::Key_End, "last_frame"},
                                                    {Qt::Key_Left, "prev_frame"},
                                                    {Qt::Key_Right, "next_frame"}};
    for (const auto& [key, id] : keys) {
        SCOPED_TRACE(id);
        QAction* action = Commands::instance()->find(QString::fromLatin1(id));
        std::unique_ptr<QAction> own;
        if (!action) {
            own = std::make_unique<QAction>();
            Commands::instance()->registerAction(own.get(), id, 0);
            action = own.get();
        }
        QSignalSpy triggered(action, &QAction::triggered);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(strip(), &press);
        EXPECT_EQ(triggered.count(), 1);
        // An ignored key event would travel on to the parent widgets, where a scroll area uses the
        // arrow keys for scrolling.
        EXPECT_TRUE(press.isAccepted());
    }
}

TEST_F(FrameStrip, TheClassicPageIsAFixedBandAndTheViewportSizesTheStrip) {
    EXPECT_FALSE(timeline->isAdvanced());
    EXPECT_EQ(timeline->focusProxy(), strip());
    EXPECT_EQ(timeline->minimumHeight(), timeline->maximumHeight());
    EXPECT_EQ(timeline->classicHeight(),
              112 + timeline->stripScrollArea()->horizontalScrollBar()->sizeHint().height());
    EXPECT_EQ(strip()->width(), timeline->stripScrollArea()->viewport()->width());
    // The six cells are narrower than the viewport, so the strip has to follow the viewport's
    // width. Posted layout work runs in processEvents(), before the width is read again.
    timeline->resize(1600, timeline->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(strip()->width(), timeline->stripScrollArea()->viewport()->width());

    // The strip takes the timeline's focus on the classic page alone, so the proxy is dropped for
    // the advanced page and restored on return, together with the fixed height.
    timeline->setAdvanced(true);
    EXPECT_TRUE(timeline->isAdvanced());
    EXPECT_EQ(timeline->focusProxy(), nullptr);
    timeline->setAdvanced(false);
    EXPECT_EQ(timeline->focusProxy(), strip());
    EXPECT_EQ(timeline->height(), timeline->classicHeight());
}
