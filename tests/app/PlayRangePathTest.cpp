// Playback over the play range, as the window shows it.
#include "FocusWait.h"
#include "MenuAnswer.h"
#include "ShellTest.h"

#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "panels/StatusBar.h"
#include "stopmotion/StopMotion.h"
#include "timeline/ATScrubBar.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>

#include <set>
#include <vector>

namespace {

// The x of the first yellow pixel of a picture's row 4: the playhead's
// triangle in either timeline.
int playheadX(const QImage& picture) {
    for (int x = 0; x < picture.width(); ++x) {
        const QColor colour = picture.pixelColor(x, 4);
        if (colour.red() > 200 && colour.green() > 200 && colour.blue() < 60)
            return x;
    }
    return -1;
}

// Keys on frames 0..15 and a play range over keys 4..8, set by a right drag
// in the timeline the case shows.
class PlayRangePathTest : public ShellTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        hub = Director::instance();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (int key = 0; key < 16; ++key)
            layer.frames[key] = Frame();
        hub->markModified(sceneFramesChange());
        ASSERT_TRUE(window->setAdvancedTimeline(GetParam(), false));
        window->timeline()->advancedTimeline()->refresh();
        QCoreApplication::processEvents();
    }
    QWidget* ruler() const {
        if (GetParam())
            return window->timeline()->advancedTimeline()->scrubBar();
        return window->timeline()->frameViewer();
    }
    // The ruler as the screen shows it.
    QImage shownRuler() const {
        QWidget* widget = ruler();
        return QGuiApplication::primaryScreen()
            ->grabWindow(window->winId())
            .toImage()
            .copy(QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()));
    }
    int shownPlayheadX() const { return playheadX(shownRuler()); }
    // Opens the ruler's menu on that key as a right click does.
    void openMenuAt(int key) {
        QWidget* widget = ruler();
        const QPoint at(xOf(key), GetParam() ? 10 : 60);
        if (GetParam()) {
            QTest::mouseClick(widget, Qt::RightButton, {}, at);
        } else {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
            QApplication::sendEvent(widget, &event);
        }
    }
    // The centre of the key's cell in the ruler.
    int xOf(int key) const {
        for (int x = 0; x < ruler()->width(); ++x)
            if (cellAt(x) == key)
                for (int end = x; end < ruler()->width(); ++end)
                    if (cellAt(end) != key)
                        return (x + end) / 2;
        return -1;
    }
    int cellAt(int x) const {
        if (GetParam()) {
            const ATScrubBar* bar = window->timeline()->advancedTimeline()->scrubBar();
            return bar->frameAtX(x + bar->scrollX);
        }
        return window->timeline()->frameViewer()->keyIndexAtX(x);
    }
    void rightDrag(int fromKey, int toKey) {
        QWidget* widget = ruler();
        const int from = xOf(fromKey);
        const int to = xOf(toKey);
        QTest::mousePress(widget, Qt::RightButton, {}, QPoint(from, 10));
        for (const int x : {from + 6, to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), widget->mapToGlobal(QPointF(x, 10)),
                             Qt::NoButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &move);
        }
        QTest::mouseRelease(widget, Qt::RightButton, {}, QPoint(to, 10));
    }

    Director* hub = nullptr;
};

// While the range plays, every report of the playback rate finds the
// ruler's playhead on screen where the frame shown puts it, and the status
// bar's frame on that frame.
TEST_P(PlayRangePathTest, ThePlayheadAndTheFrameFollowPlaybackOverTheRange) {
    rightDrag(4, 8);
    ASSERT_EQ(hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeStart, 0), 4);
    ASSERT_EQ(hub->frames().getKeyForFrameOrIndex(hub->playback().playRangeEnd, 0), 8);
    hub->playback().loopPlayback = false;
    hub->fps = 4;
    struct Seen {
        int shown;
        int screenX;
        int stateX;
        QString frameText;
    };
    std::vector<Seen> seen;
    auto* status = window->findChild<StatusBar*>();
    ASSERT_NE(status, nullptr);
    const QMetaObject::Connection sampling = QObject::connect(
        hub, &Director::playbackFpsUpdated, window.get(), [&](double rate, int, bool playing) {
            // The first report comes before the first frame.
            if (!playing || rate <= 0.0)
                return;
            seen.push_back({hub->playback().displayedFrame, shownPlayheadX(),
                            playheadX(ruler()->grab().toImage()), status->frameText()});
        });
    ASSERT_TRUE(activateAndWait(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Space);
    QObject::disconnect(sampling);
    ASSERT_FALSE(seen.empty());
    std::set<int> frames;
    std::set<int> places;
    for (const Seen& s : seen) {
        frames.insert(s.shown);
        places.insert(s.screenX);
        EXPECT_GE(s.shown, 4);
        EXPECT_LE(s.shown, 8);
        EXPECT_EQ(s.screenX, s.stateX) << "frame " << s.shown;
        EXPECT_TRUE(s.frameText.contains(QStringLiteral("Frame: %1 of").arg(s.shown + 1)))
            << s.frameText.toStdString();
    }
    EXPECT_GE(frames.size(), 3u);
    EXPECT_EQ(places.size(), frames.size()) << "one place on the ruler per frame shown";

    // The ruler's menu clears the range: its handles leave the screen, and
    // Space plays on to the last frame.
    const auto handlesShown = [this] {
        const QImage shot = shownRuler();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor c = shot.pixelColor(x, y);
                    c.red() > 200 && c.green() > 110 && c.green() < 180 && c.blue() < 90)
                    return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(handlesShown, 5000));
    {
        MenuAnswer answer(QStringLiteral("Clear Play Range"));
        openMenuAt(2);
        ASSERT_TRUE(answer.entries.contains(QStringLiteral("Clear Play Range")))
            << answer.entries.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(hub->playback().playRangeStart, -1);
    EXPECT_EQ(hub->playback().playRangeEnd, -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !handlesShown(); }, 5000));
    {
        MenuAnswer answer;
        openMenuAt(2);
        EXPECT_FALSE(answer.entries.contains(QStringLiteral("Clear Play Range")))
            << "no range, nothing to clear";
    }
}

// A scrub whose ruler goes with the button held (Alt+X swaps the timelines)
// or whose release lands elsewhere ends as a release on the ruler would: the
// playhead at rest where the scrub left it and the live view running.
TEST_P(PlayRangePathTest, AScrubCutShortLeavesThePlayheadAtRest) {
    const PlaybackService& playback = hub->playback();
    const auto held = [&playback] {
        return playback.scrubbing || playback.liveViewHeld ||
               StopMotion::instance()->liveViewPauseCount > 0;
    };
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "ruler hidden" : "released elsewhere");
        ASSERT_TRUE(window->setAdvancedTimeline(GetParam(), false));
        QCoreApplication::processEvents();
        ASSERT_TRUE(activateAndWait(window.get()));
        QWidget* widget = ruler();
        ASSERT_TRUE(widget->isVisible());
        const int to = xOf(6);
        QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(xOf(3), 10));
        QMouseEvent drag(QEvent::MouseMove, QPointF(to, 10), widget->mapToGlobal(QPointF(to, 10)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drag);
        ASSERT_TRUE(held()) << "no scrub under way";
        if (hidden) {
            QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
            ASSERT_FALSE(widget->isVisible());
        } else {
            // The release went to another widget; the ruler sees the mouse
            // come back with no button held.
            QMouseEvent back(QEvent::MouseMove, QPointF(to, 10),
                             widget->mapToGlobal(QPointF(to, 10)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(widget, &back);
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {},
                            widget->mapTo(window.get(), QPoint(to, 10)));
        EXPECT_FALSE(playback.scrubbing);
        EXPECT_FALSE(playback.liveViewHeld);
        EXPECT_EQ(StopMotion::instance()->liveViewPauseCount, 0);
        EXPECT_EQ(playback.playhead, 6);
    }
}

INSTANTIATE_TEST_SUITE_P(BothTimelines, PlayRangePathTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Advanced" : "Classic";
                         });

} // namespace
