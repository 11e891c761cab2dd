/*
 * Checks what the Director and its services refresh after edits, playhead moves, playback and
 * selection changes. Recording fakes stand in for the canvas, render, frame strip and timeline and
 * write their calls into one log, which tests compare whole or filtered by prefix. In-between
 * frames and queued thumbnails are built from the event loop, so tests run processEvents before
 * they look for them. Display settings, warning choices and tool modes outlive a test, which is
 * why tests that change them put them back.
 */
#include "HubTestSupport.h"

#include "app/MainWindow.h"
#include "core/DisplayService.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxService.h"
#include "panels/FxStacksPage.h"
#include "panels/Properties.h"
#include "panels/PropertiesWiring.h"
#include "panels/TopBar.h"
#include "physics/PhysicsService.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionSession.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// A Director wired to recording fakes of the canvas, the frame strip and the
// advanced timeline; the panels' signals go into the same log.
class RefreshTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        viewer = std::make_unique<FakeViewer>(log);
        render = std::make_unique<FakeRender>(log);
        strip = std::make_unique<FakeFrameViewer>(log);
        timeline = std::make_unique<FakeTimeline>(log);
        // The hub borrows the fakes; the fixture owns them.
        hub->viewer = viewer.get();
        hub->exports().installRender(render.get());
        connections.push_back(QObject::connect(hub, &Director::tweenStateUpdated, [this] {
            log.add(QStringLiteral("properties.tweenState"));
        }));
        connections.push_back(QObject::connect(hub, &Director::updateTitle,
                                               [this] { log.add(QStringLiteral("title")); }));
        // Wiring up may already have logged calls, so the test starts from an empty log.
        log.calls.clear();
    }

    void TearDown() override {
        // The lambdas capture the fixture and have no receiver object that would end the
        // connection, so they must be cut before the fixture goes.
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
        HubTest::TearDown();
    }

    // Declared before the fakes, which write into it, so that it is destroyed after them.
    CallLog log;
    std::unique_ptr<FakeViewer> viewer;
    std::unique_ptr<FakeRender> render;
    std::unique_ptr<FakeFrameViewer> strip;
    std::unique_ptr<FakeTimeline> timeline;
    std::vector<QMetaObject::Connection> connections;
};

} // namespace

TEST_F(RefreshTest, EditEpilogueRunsInItsFixedOrder) {
    hub->layers.front().frames[0].figures.push_back(makeFigure(1));
    hub->refreshAfterEdit(0);

    // The whole list is compared, so an added, lost or moved call fails. Here the caches go first,
    // then the thumbnail is drawn, then the strip and the timeline follow, and the properties come
    // last.
    EXPECT_EQ(log.calls,
              (QStringList{"canvas.clearPathCache", "title",
                           "render.frame 0 absolute=1 hq=0 thumbnail=1", "canvas.invalidateOnions",
                           "canvas.floatingButtons", "strip.scrollTo 0", "timeline.refresh",
                           "properties.tweenState"}))
        << log.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(hub->modified);
    // The thumbnail is drawn with hq=0, yet the display setting must be on when the edit is done.
    EXPECT_TRUE(hub->display().highQuality);
    ASSERT_TRUE(hub->thumbnails.contains(0));
    EXPECT_EQ(hub->thumbnails.at(0).size(), QSize(128, 72));
    // The edit does not wait for the frames ahead: the idle step builds them.
    EXPECT_FALSE(hub->frames().inBetweenCache.contains({0, 0}));
    QCoreApplication::processEvents();
    // The cache is keyed by frame and then layer.
    EXPECT_TRUE(hub->frames().inBetweenCache.contains({0, 0}));
}

TEST_F(RefreshTest, IdleStepFreesDroppedFramesAndSkipsABuildADragMadeStale) {
    setKeys(hub->layers.front(), {0, 10});
    // Frames 0 to 10 inclusive on one layer make 11 entries.
    hub->frames().prebuildInbetweens(0, 10);
    ASSERT_EQ(hub->frames().inBetweenCache.size(), 11u);
    hub->redrawCanvasAndTimeline();
    // The redraw has queued a build, then the change empties the cache at once. The byte count
    // must drop to 0 with it, as the two describe the same frames.
    hub->markModified(sceneFramesChange());
    EXPECT_TRUE(hub->frames().inBetweenCache.empty());
    EXPECT_EQ(hub->frames().inBetweenCacheBytes, 0);
    // A drag that starts before the queue runs idle wants no frames built.
    hub->canvasInput().canvasDragActive = true;
    QCoreApplication::processEvents();
    EXPECT_TRUE(hub->frames().inBetweenCache.empty());
    hub->canvasInput().canvasDragActive = false;
    // Two requests before the event loop runs still lead to one set of frames: 12 / 2 = 6, frames
    // 0 to 5.
    hub->redrawCanvasAndTimeline();
    hub->redrawCanvasAndTimeline();
    QCoreApplication::processEvents();
    EXPECT_EQ(hub->frames().inBetweenCache.size(), 6u) << "half a second at 12 fps";
}

TEST_F(RefreshTest, TitleChangesOncePerModificationStreak) {
    QSignalSpy title(hub, &Director::updateTitle);
    hub->markModified(sceneFramesChange());
    hub->markModified(sceneFramesChange());
    // The title follows the step from unmodified to modified, so the second change is silent until
    // the flag is cleared.
    EXPECT_EQ(title.count(), 1);
    hub->modified = false;
    hub->markModified(sceneFramesChange());
    EXPECT_EQ(title.count(), 2);
}

TEST_F(RefreshTest, LivePhysicsInvalidationWaitsForTheDragToEnd) {
    hub->physics().livePhysicsOn = true;
    hub->physics().livePhysicsPreview.valid = true;
    hub->canvasInput().canvasDragActive = true;
    hub->markModified(sceneFramesChange());
    // During a drag the change is just noted as pending and the preview stays usable.
    EXPECT_TRUE(hub->physics().livePhysicsPendingInvalidate);
    EXPECT_TRUE(hub->physics().livePhysicsPreview.valid);

    hub->canvasInput().canvasDragActive = false;
    // Clearing the drag flag does nothing by itself here; the next markModified carries out the
    // invalidation, which marks the session dirty and ends the preview.
    hub->markModified(sceneFramesChange());
    EXPECT_FALSE(hub->physics().livePhysicsPendingInvalidate);
    EXPECT_TRUE(hub->physics().livePhysicsSession.dirty());
    EXPECT_FALSE(hub->physics().livePhysicsPreview.valid);
}

// A frame rate and a playhead, with the first and last frame that should be built, both included.
struct PrebuildCase {
    int fps;
    int playhead;
    int firstBuilt;
    int lastBuilt;
};

class PrebuildRange : public RefreshTest, public ::testing::WithParamInterface<PrebuildCase> {};

TEST_P(PrebuildRange, CoversHalfASecondAfterThePlayhead) {
    const PrebuildCase c = GetParam();
    setKeys(hub->layers.front(), {0, 30});
    hub->layers.push_back(Layer());
    // This layer is the longer one, so the scene ends at 39 and not at 30.
    setKeys(hub->layers.back(), {0, 39});
    hub->fps = c.fps;
    hub->playback().playhead = c.playhead;
    // The keys were put into the layers directly, so the notice that an edit would give is sent by
    // hand.
    tellSceneFramesChanged();
    hub->redrawCanvasAndTimeline();
    QCoreApplication::processEvents();
    std::vector<int> built;
    for (const auto& [key, frame] : hub->frames().inBetweenCache) {
        // Counts the entries of the second layer alone; the first layer's entries would list the
        // same frames again.
        if (key.second == 1)
            built.push_back(key.first);
    }
    std::vector<int> expected;
    for (int f = c.firstBuilt; f <= c.lastBuilt; ++f)
        expected.push_back(f);
    EXPECT_EQ(built, expected);
}

// Half the frame rate, at least 1, counted from the playhead: 25 / 2 = 12 frames give 5 to 16, and
// a rate of 1 gives just frame 5. From 35 at 24 fps, 12 frames would reach 46 but stop at the last
// frame, 39. A playhead of 80 is first brought back to 39.
INSTANTIATE_TEST_SUITE_P(Table, PrebuildRange,
                         ::testing::Values(PrebuildCase{1, 5, 5, 5}, PrebuildCase{25, 5, 5, 16},
                                           PrebuildCase{12, 0, 0, 5}, PrebuildCase{24, 35, 35, 39},
                                           PrebuildCase{12, 80, 39, 39}));

TEST_F(RefreshTest, ThumbnailReadsANonKeyAsAKeyIndex) {
    setKeys(hub->layers.front(), {0, 10, 20});
    // 10 is a key and is taken as it is. 1 is no key, so it counts as an index and means the
    // second key, 10. The indexes 3 and -2 are outside the list and are clamped to the last and
    // the first key.
    for (const auto& [asked, rendered] : {std::pair{3, 20}, {10, 10}, {1, 10}, {-2, 0}}) {
        log.calls.clear();
        hub->updateThumbnail(asked);
        EXPECT_EQ(log.calls.value(0),
                  QStringLiteral("render.frame %1 absolute=1 hq=0 thumbnail=1").arg(rendered))
            << asked;
        EXPECT_TRUE(hub->thumbnails.contains(rendered));
    }
}

TEST_F(RefreshTest, FailedThumbnailRenderStoresAnEmptyPixmap) {
    // An empty size makes the render yield no picture. The key still gets an entry, so having an
    // entry does not mean having a picture.
    render->renderSize = QSize();
    hub->updateThumbnail(0);
    ASSERT_TRUE(hub->thumbnails.contains(0));
    EXPECT_TRUE(hub->thumbnails.at(0).isNull());
}

TEST_F(RefreshTest, UpdateViewerResolvesTheCurrentKey) {
    setKeys(hub->layers.front(), {0, 10, 20});
    hub->playback().currentKey = 15;
    // Neither 15 nor 13 is a key; the last key at or before the playhead is 10, which has index 1
    // in the strip.
    hub->playback().playhead = 13;
    hub->redrawCanvasAndTimeline();
    EXPECT_EQ(hub->playback().currentKey, 10);
    EXPECT_TRUE(log.calls.contains(QStringLiteral("strip.scrollTo 1")));

    hub->playback().playhead = 99;
    hub->playback().currentKey = 7;
    hub->redrawCanvasAndTimeline();
    // The playhead decides, not the old current key: from 7 the answer would have been 0.
    EXPECT_EQ(hub->playback().currentKey, 20);

    // There is no layer 5, so the current key falls back to 0.
    hub->currentLayer = 5;
    hub->redrawCanvasAndTimeline();
    EXPECT_EQ(hub->playback().currentKey, 0);
}

TEST_F(RefreshTest, PlayheadMovesClampAndAreIgnoredWhilePlaying) {
    hub->setPlayheadFrame(-5, true, false);
    EXPECT_EQ(hub->playback().playhead, 0);

    hub->playback().playing = true;
    hub->setPlayheadFrame(4, true, false);
    // Playback is switched off again before the check; the move to 4 was dropped, not put off.
    hub->playback().playing = false;
    EXPECT_EQ(hub->playback().playhead, 0);
}

TEST_F(RefreshTest, PlayheadPastTheCurrentLayerClearsTheSelection) {
    setKeys(hub->layers.front(), {0, 9});
    // The second layer makes the scene long enough for frame 15, which lies past the last key of
    // the current layer.
    hub->layers.push_back(Layer());
    setKeys(hub->layers.back(), {0, 19});
    hub->layers.front().frames[9].figures.push_back(makeFigure(4, {{1, -1}}));
    hub->selection().selectedFigureIds = {4};
    hub->selection().selectedSegmentPairs = {{4, 1}};
    hub->selection().selectedFrames = {9};

    QSignalSpy tweenState(hub, &Director::tweenStateUpdated);
    hub->setPlayheadFrame(15, true, false);

    EXPECT_EQ(hub->playback().playhead, 15);
    // The current key stays at the layer's last key although nothing of that layer is selected any
    // more.
    EXPECT_EQ(hub->playback().currentKey, 9);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty());
    EXPECT_TRUE(hub->selection().selectedFrames.empty());
    EXPECT_EQ(hub->playback().displayedFrame, 15);
    EXPECT_EQ(hub->selection().selectionFocus, 1);
    EXPECT_FALSE(tweenState.isEmpty()) << "properties refreshed";
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.renderOnionsNow")));
}

TEST_F(RefreshTest, PlayheadOnAKeyMakesItCurrentAndSelectsIt) {
    setKeys(hub->layers.front(), {0, 6, 12, 20});
    // Frame 8 lies between the keys 6 and 12, so it shows a tween while 6 becomes the current and
    // selected key.
    hub->setPlayheadFrame(8, true, true);
    EXPECT_EQ(hub->playback().currentKey, 6);
    EXPECT_TRUE(hub->playback().onTweenFrame);
    EXPECT_EQ(hub->selection().selectedFrames, std::vector<int>{6});
    EXPECT_EQ(hub->selection().timelineSelection.kind, TimelineRowSelection::KeyFrame);
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.scheduleOnions")));

    // Scrubbing holds the live view and leaves the tween flag off.
    hub->setPlayheadFrame(13, false, false);
    EXPECT_EQ(hub->playback().currentKey, 12);
    EXPECT_FALSE(hub->playback().onTweenFrame);
    EXPECT_TRUE(hub->playback().liveViewHeld);
    // Holding the live view takes one level of the session's pause depth. The session is shared,
    // so a scrub has to give back just what it took.
    EXPECT_EQ(StopMotionSession::instance()->liveViewPauseDepth(), 1);
    // The second argument is true again, which ends the scrub and releases the hold.
    hub->setPlayheadFrame(12, true, false);
    EXPECT_FALSE(hub->playback().liveViewHeld);
    EXPECT_EQ(StopMotionSession::instance()->liveViewPauseDepth(), 0);
}

// A kind of timeline selection, and whether moving the playhead drops it.
struct CellCase {
    int kind;
    bool cleared;
};

class PlayheadTimelineCell : public RefreshTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(PlayheadTimelineCell, ClearsOnlyEffectWindAndSoundCells) {
    // Past the last key, so that no key cell replaces the selection.
    hub->selection().timelineSelection.kind = GetParam().kind;
    // A recognisable clip id shows whether the selection was reset as a whole: a cleared one ends
    // with kind 0 and clip -1, a kept one has both values unchanged.
    hub->selection().timelineSelection.fxClipId = 3;
    hub->setPlayheadFrame(5, true, false);
    EXPECT_EQ(hub->selection().timelineSelection.kind, GetParam().cleared ? 0 : GetParam().kind);
    EXPECT_EQ(hub->selection().timelineSelection.fxClipId, GetParam().cleared ? -1 : 3);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayheadTimelineCell,
                         ::testing::Values(CellCase{2, false}, CellCase{4, false},
                                           CellCase{5, true}, CellCase{6, true},
                                           CellCase{7, true}));

TEST_F(RefreshTest, PrevOnionCountIsClampedStoredAndLinked) {
    MainWindow window;
    // The fake goes in after the window is built, so that the canvas calls checked below reach the
    // log.
    hub->viewer = viewer.get();
    QSignalSpy changed(hub, &Director::onionSkinSettingsChanged);
    // The display settings outlive a test run in the same process.
    hub->display().linkOnionCounts = true;
    hub->display().setPrevOnionCount(9);
    // 9 is clamped to 5 before it is copied to the linked count, and the clamped values are what
    // the settings store.
    EXPECT_EQ(hub->display().prevOnionCount, 5);
    EXPECT_EQ(hub->display().nextOnionCount, 5);
    EXPECT_EQ(window.getSettingInt(QStringLiteral("viewer/prevonions")), 5);
    EXPECT_EQ(window.getSettingInt(QStringLiteral("viewer/nextonions")), 5);
    // One signal covers both counts.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.invalidateOnions")));

    hub->display().linkOnionCounts = false;
    // Without the link, -3 becomes 0 for this count and the other keeps its 5.
    hub->display().setPrevOnionCount(-3);
    EXPECT_EQ(hub->display().prevOnionCount, 0);
    EXPECT_EQ(hub->display().nextOnionCount, 5);
    hub->display().linkOnionCounts = true;
    // With the link on again, this leaves both counts at 1 for later tests.
    hub->display().setPrevOnionCount(1);
}

TEST_F(RefreshTest, PlaybackFrameRepaintsWithoutRefreshingPanels) {
    setKeys(hub->layers.front(), {0, 4, 10});
    QSignalSpy tweenState(hub, &Director::tweenStateUpdated);
    hub->showPlaybackFrame(6);
    EXPECT_EQ(hub->playback().playhead, 6);
    EXPECT_EQ(hub->playback().displayedFrame, 6);
    EXPECT_EQ(hub->playback().currentKey, 4);
    // The full list shows how little a playback frame does: the strip goes to index 1, the key at
    // 4, and the timeline follows. No thumbnail is drawn and no tween state is sent.
    EXPECT_EQ(log.calls, (QStringList{"strip.scrollTo 1", "timeline.follow"}));
    EXPECT_TRUE(tweenState.isEmpty());

    hub->selection().selectedFigureIds = {2};
    // Frame 30 is past the last key. The selection goes, and the current key stays at 4 instead of
    // moving to 10.
    hub->showPlaybackFrame(30);
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->playback().currentKey, 4);
}

using HubRefreshTest = HubTest;

TEST_F(HubRefreshTest, ValidateSelectionNeverCreatesAFrame) {
    setKeys(hub->layers.front(), {0, 10});
    hub->layers.front().frames[0].figures.push_back(makeFigure(1, {{1, -1}, {2, 1}}));
    // The key at 10 is empty, so figure 1 from key 0 cannot stay selected here.
    hub->playback().currentKey = 10;
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    hub->validateSelection();
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->selection().selectedSegment, -1);

    // No key stands at 5. The lookup must not insert one, as indexing a map would.
    hub->playback().currentKey = 5;
    hub->selection().selectedFigureIds = {1};
    hub->validateSelection();
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(hub->layers.front().frames.size(), 2u) << "no key appeared at 5";
}

// A selection and whether it survives the check; a segment of -1 means none is selected.
struct SelectionCase {
    std::vector<int> figures;
    int segment;
    // A picked branch or lasso, by figure and segment id.
    std::vector<std::pair<int, int>> segments;
    bool kept;
};

class ValidateSelection : public HubTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ValidateSelection, KeepsOnlyWhatTheKeyHolds) {
    Frame& frame = hub->layers.front().frames[0];
    // The key holds figure 1 with segments 1 and 2, and figure 2 with segment 7.
    frame.figures = {makeFigure(1, {{1, -1}, {2, 1}}), makeFigure(2, {{7, -1}})};
    hub->selection().selectedFigureIds = GetParam().figures;
    hub->selection().selectedSegment = GetParam().segment;
    hub->selection().selectedSegmentPairs = GetParam().segments;
    hub->validateSelection();
    // The check keeps all or nothing: one bad part clears figures, segment and pairs together.
    if (GetParam().kept) {
        EXPECT_EQ(hub->selection().selectedFigureIds, GetParam().figures);
        EXPECT_EQ(hub->selection().selectedSegment, GetParam().segment);
        EXPECT_EQ(hub->selection().selectedSegmentPairs, GetParam().segments);
    } else {
        EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
        EXPECT_EQ(hub->selection().selectedSegment, -1);
        EXPECT_TRUE(hub->selection().selectedSegmentPairs.empty())
            << "a branch the key no longer holds is what the next segment edit would read";
    }
}

// Segment 7 exists, but in figure 2, so it does not fit a selection of figure 1. In {2, 9} the
// missing figure 9 takes the valid 2 down with it. Among the pairs, {2, 7} is held by the key
// while {2, 9} names a segment that figure 2 lacks. A pair can also fail with no figure selected.
INSTANTIATE_TEST_SUITE_P(Table, ValidateSelection,
                         ::testing::Values(SelectionCase{{1}, 2, {}, true},
                                           SelectionCase{{1, 2}, -1, {}, true},
                                           SelectionCase{{1}, 7, {}, false},
                                           SelectionCase{{2, 9}, -1, {}, false},
                                           SelectionCase{{9}, -1, {}, false},
                                           SelectionCase{{1}, -1, {{1, 2}, {2, 7}}, true},
                                           SelectionCase{{1}, -1, {{1, 2}, {2, 9}}, false},
                                           SelectionCase{{}, -1, {{9, 1}}, false}));

TEST_F(HubRefreshTest, ViewerIsBusyWithoutACanvasOrWhileShowingEffects) {
    // No canvas is set yet, and that counts as busy.
    EXPECT_TRUE(Director::viewerBusy());
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    EXPECT_TRUE(Director::viewerBusy()); // the effects preview is on by default
    viewer.frameView.fxPreviewShown = false;
    EXPECT_FALSE(Director::viewerBusy());
    // Either preview is enough: with the effects off, a shown preview frame makes the viewer busy
    // again.
    viewer.frameView.previewFrameShown = true;
    EXPECT_TRUE(Director::viewerBusy());
    viewer.frameView.previewFrameShown = false;
}

// A scene length given by its last key, a playhead, a frame rate and a selection, with the text
// they should give.
struct FrameTextCase {
    int lastKey;
    int playhead;
    int fps;
    std::vector<int> selected;
    const char* text;
};

class FrameText : public HubTest, public ::testing::WithParamInterface<FrameTextCase> {};

TEST_P(FrameText, ShowsSelectionLayerFrameAndTimeCode) {
    const FrameTextCase c = GetParam();
    // A negative last key stands for a scene without frames.
    if (c.lastKey < 0)
        hub->layers.front().frames.clear();
    else
        setKeys(hub->layers.front(), {0, c.lastKey});
    hub->playback().playhead = c.playhead;
    hub->fps = c.fps;
    hub->selection().selectedFigureIds = c.selected;
    QSignalSpy text(hub, &Director::frameTextUpdated);
    hub->updateFrameText();
    // One call sends the text once, as a single string.
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text.at(0).at(0).toString().toStdString(), c.text);
}

// Frame numbers are shown from 1, and the time code is minutes, seconds and frames of that number.
// At 12 fps, 787 = 65 * 12 + 7, which gives 01:05:07; at 25 fps, 1500 is a full minute. A playhead
// of 50 in a scene of 10 frames shows the last one. With a rate of 0 the count of 3 stays in the
// frames field.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameText,
    ::testing::Values(
        FrameTextCase{99, 0, 12, {}, "Layer:  1  |  Frame: 1 of 100  |  00:00:01"},
        FrameTextCase{999,
                      786,
                      12,
                      {7},
                      "Figure 7 Selected   |  Layer:  1  |  Frame: 787 of 1000  |  01:05:07"},
        FrameTextCase{9,
                      50,
                      24,
                      {1, 2},
                      "Multiple Figures Selected   |  Layer:  1  |  Frame: 10 of 10  |  00:00:10"},
        // A frame rate of 0 from a file must not divide by zero.
        FrameTextCase{4, 2, 0, {}, "Layer:  1  |  Frame: 3 of 5  |  00:00:03"},
        FrameTextCase{1499, 1499, 25, {}, "Layer:  1  |  Frame: 1500 of 1500  |  01:00:00"},
        FrameTextCase{-1, 0, 24, {}, "Layer:  1  |  Frame: 0 of 0  |  00:00:00"}));

namespace {

// Records every optional warning instead of showing a box.
struct WarningRecorder {
    QStringList titles;
    // The answer given to each warning: true stands for a ticked "don't show again".
    bool tick = false;
};

} // namespace

TEST_F(HubRefreshTest, OptionalWarningsRespectDontShowAgain) {
    WarningRecorder recorder;
    // The runner holds a reference to the local recorder, so changing tick later changes the
    // answers.
    hub->setWarningRunner([&recorder](QWidget*, const QString& title, const QString&) {
        recorder.titles.append(title);
        return recorder.tick;
    });
    hub->warnTweenActionBlocked();
    EXPECT_TRUE(recorder.titles.isEmpty()) << "no box without a main window";

    MainWindow window;
    QSignalSpy status(hub, &Director::transientStatusMessage);
    hub->warnTweenActionBlocked();
    // The first box was answered without a tick, so the second call shows it again. That one is
    // ticked, and the third call stays silent: two titles for three calls.
    recorder.tick = true;
    hub->warnTweenActionBlocked();
    hub->warnTweenActionBlocked();
    EXPECT_EQ(recorder.titles,
              (QStringList{"Can't Edit on a Tween Frame", "Can't Edit on a Tween Frame"}));
    EXPECT_TRUE(window.getSettingBool(QStringLiteral("warnings/tweenactionblocked")));

    // Another warning has its own key; the bone tool's status text always shows.
    hub->warnBoneToolSegment();
    hub->warnBoneToolSegment();
    hub->warnMorphTopologyBlocked();
    // Skips the two titles from above. The second bone tool call shows no box because tick is
    // still true, but both calls send their status text.
    EXPECT_EQ(recorder.titles.mid(2),
              (QStringList{"Bone Tool", "Can't Add or Erase Strokes on a Morph"}));
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(0).at(1).toInt(), 4000);

    // The choice is kept for later runs.
    MainWindow later;
    EXPECT_TRUE(later.getSettingBool(QStringLiteral("warnings/bonetoolsegment")));
    // The ticks are stored beyond this test, and a later run would get no boxes unless they are
    // cleared.
    for (const char* key : {"warnings/tweenactionblocked", "warnings/bonetoolsegment",
                            "warnings/morphtopologyblocked"})
        later.updateSettingBool(QString::fromLatin1(key), false);
}

namespace {

// A parent figure with two roots, segments 1 and 3, and segment 2 hanging from segment 1. The
// child figure is attached to segment 2, so the tests can reach the detach, root and position
// cases from one scene.
class TopBarTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // No link from the hub: the bar and the panel follow the notices.
        setProperties(*hub, &panel);
        Frame& frame = hub->layers.front().frames[0];
        Figure parent = makeFigure(1, {{1, -1}, {2, 1}, {3, -1}});
        parent.location = QPointF(40, 25);
        // The offset (0, 10) gives segment 2 an angle of 90 degrees and a length of 10.
        parent.segments[1].dx = 0.0;
        parent.segments[1].dy = 10.0;
        parent.segments[1].length = 10.0;
        Figure child = makeFigure(2, {{1, -1}});
        child.attachedFigure = 1;
        child.attachedSegment = 2;
        frame.figures = {parent, child};
    }

    TopBar bar;
    Properties panel;
};

// Tests the widget's own hidden flag. isVisible would be false for children of a window that was
// not opened, whatever the update decided.
bool shown(const QWidget* widget) {
    return !widget->isHidden();
}

} // namespace

TEST_F(TopBarTest, MoveToolRowsFollowTheSelection) {
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 2;
    hub->tools().attachFigureModeActive = false;
    hub->tools().moveDragMode = {true, true, false};
    hub->updateTopBar();

    // The update opens and closes its batches in pairs, so none may be left open.
    EXPECT_EQ(bar.batchDepth(), 0);
    EXPECT_TRUE(shown(bar.toggle(86)));
    // The flags {true, true, false} stand for the third choice of the toggle.
    EXPECT_EQ(bar.toggle(86)->currentIndex(), 2);
    // Figure 1 is attached to nothing itself; the button offers to detach because the child hangs
    // from it.
    EXPECT_EQ(bar.button(88)->text(), QStringLiteral("Detach Figure"));
    EXPECT_EQ(bar.button(89)->text(), QStringLiteral("Join Figures"));
    EXPECT_TRUE(bar.button(90)->isEnabled());
    EXPECT_EQ(bar.button(92)->text(), QStringLiteral("Set Temp Root"));
    EXPECT_TRUE(bar.button(92)->isEnabled());
    EXPECT_TRUE(bar.button(93)->isEnabled());

    // The button sets the temporary root at the selected segment, then clears it.
    const Figure& figure = hub->layers.front().frames[0].figures[0];
    bar.button(92)->click();
    EXPECT_EQ(figure.tempRootSegmentId, 2);
    EXPECT_EQ(bar.button(92)->text(), QStringLiteral("Clear Temp Root"));
    bar.button(92)->click();
    EXPECT_EQ(figure.tempRootSegmentId, -1);
    EXPECT_EQ(bar.button(92)->text(), QStringLiteral("Set Temp Root"));

    // "Detach Figure" lets the hanging figure go, as one undo step; then the
    // button starts the attach mode, and the join button ends it.
    const Figure& hanging = hub->layers.front().frames[0].figures[1];
    bar.button(88)->click();
    EXPECT_EQ(hanging.attachedFigure, -1);
    EXPECT_EQ(bar.button(88)->text(), QStringLiteral("Attach Figure"));
    EXPECT_FALSE(bar.button(88)->isChecked());
    // With nothing left to detach, the same button now starts the attach mode.
    bar.button(88)->click();
    EXPECT_TRUE(hub->tools().attachFigureModeActive);
    EXPECT_EQ(bar.button(88)->text(), QStringLiteral("Cancel"));
    // The two modes exclude each other: starting to join ends attaching.
    bar.button(89)->click();
    EXPECT_FALSE(hub->tools().attachFigureModeActive);
    EXPECT_TRUE(hub->tools().joinFiguresModeActive);
    bar.button(89)->click();
    EXPECT_FALSE(hub->tools().joinFiguresModeActive);
    // Switching the modes added no undo steps, so one undo goes straight back to the detach.
    undo->undoIt();
    EXPECT_EQ(hanging.attachedFigure, 1);

    EXPECT_TRUE(shown(panel.positionPanel));
    // The angle is measured with y pointing down, so the offset (0, 10) reads 90 and not -90.
    EXPECT_DOUBLE_EQ(panel.angleEdit->value(), 90.0);
    EXPECT_DOUBLE_EQ(panel.lengthEdit->value(), 10.0);
}

TEST_F(TopBarTest, FigureFieldsAndRowsPerTool) {
    hub->selection().selectedFigureIds = {1};
    hub->tools().attachFigureModeActive = true;
    hub->layers.front().frames[0].figures[0].tempRootSegmentId = 3;
    hub->tools().activeTool = ToolId::Edit;
    hub->updateTopBar();

    // The edit tool hides the drag mode and attach rows although the attach mode is on, and keeps
    // the segment row.
    EXPECT_FALSE(shown(bar.toggle(86)));
    EXPECT_FALSE(shown(bar.button(88)));
    EXPECT_TRUE(shown(bar.button(90)));
    EXPECT_FALSE(bar.button(90)->isEnabled()) << "no segment selected";
    EXPECT_EQ(bar.button(92)->text(), QStringLiteral("Clear Temp Root"));
    EXPECT_DOUBLE_EQ(panel.xEdit->value(), 40.0);
    // The field shows y pointing up, so a location of 25 reads -25.
    EXPECT_DOUBLE_EQ(panel.yEdit->value(), -25.0);

    hub->tools().activeTool = ToolId::IK;
    hub->updateTopBar();
    EXPECT_TRUE(shown(bar.button(88)));
    // The attach mode survived the change of tool, so its button comes back as "Cancel".
    EXPECT_EQ(bar.button(88)->text(), QStringLiteral("Cancel"));

    // The rig edits the selected keys; frame 6 is no key.
    hub->layers.front().frames[4] = hub->layers.front().frames[0];
    hub->layers.front().frames[8] = hub->layers.front().frames[0];
    hub->tools().activeTool = ToolId::Bind;
    hub->selection().selectedFrames = {0, 4, 6, 8};
    hub->updateTopBar();
    // Of the selected frames 0, 4, 6 and 8 three are keys, and just those are counted.
    EXPECT_EQ(bar.label(85)->text(), QStringLiteral("Rig: 3 frames"));
    EXPECT_FALSE(shown(bar.button(90)));
}

TEST_F(TopBarTest, MoveBoxShowsTheFirstSelectedFigureInTheKey) {
    // Figure 7 is selected first but lives in another key.
    hub->selection().selectedFigureIds = {7, 2, 1};
    // The order of the selection counts, not that of the key: figure 2 comes before 1 in the
    // selection, so its (-3, 8) is shown, with y turned round.
    hub->layers.front().frames[0].figures[1].location = QPointF(-3, 8);
    hub->updateTopBar();
    ASSERT_TRUE(shown(panel.positionPanel));
    EXPECT_DOUBLE_EQ(panel.xEdit->value(), -3.0);
    EXPECT_DOUBLE_EQ(panel.yEdit->value(), -8.0);

    hub->selection().selectedFigureIds = {7};
    hub->updateTopBar();
    // A selection without a figure in this key leaves nothing to show, so the panel hides.
    EXPECT_FALSE(shown(panel.positionPanel));
}

TEST_F(TopBarTest, RootButtonsRefuseTheOnlyRootAndAttachedFigures) {
    // Segment 1 is a root, but segment 3 is another one: both may become roots.
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 1;
    hub->updateTopBar();
    EXPECT_TRUE(bar.button(93)->isEnabled());

    // The child's single segment is its only root, and the child is attached.
    hub->selection().selectedFigureIds = {2};
    // Segment ids are unique within a figure, not across figures: this is the child's segment 1,
    // not the parent's.
    hub->selection().selectedSegment = 1;
    hub->updateTopBar();
    EXPECT_FALSE(bar.button(92)->isEnabled());
    EXPECT_FALSE(bar.button(93)->isEnabled());
    EXPECT_FALSE(bar.button(90)->isEnabled());
}

TEST_F(TopBarTest, NoKeyOrStopMotionHidesTheRows) {
    hub->selection().selectedFigureIds = {1};
    hub->updateTopBar();
    ASSERT_TRUE(shown(panel.positionPanel));

    StopMotionSession::instance()->setWorkspaceActive(true);
    hub->updateTopBar();
    EXPECT_FALSE(shown(bar.toggle(86)));
    EXPECT_FALSE(shown(bar.button(93)));

    // The session is shared by all tests, so the workspace must be switched off again.
    StopMotionSession::instance()->setWorkspaceActive(false);
    setKeys(hub->layers.front(), {0, 10});
    hub->playback().playhead = 30;
    hub->playback().currentKey = 30;
    // Both keys go, so the layer has no frame at all and the current key 30 points at nothing.
    hub->layers.front().frames.erase(10);
    hub->layers.front().frames.erase(0);
    hub->updateTopBar();
    EXPECT_FALSE(shown(panel.positionPanel));
    // An update that finds no key must close its batch as well.
    EXPECT_EQ(bar.batchDepth(), 0);
}

// What the bar and the panel cannot read themselves the services push through
// the views the widgets register; the hub holds neither widget.
TEST_F(TopBarTest, TheBarAndThePanelTakeOrdersTheHubHasNoLinkFor) {
    // One order: what it is called in a failure, the service call that gives it, and a check
    // whether the widget shows it.
    struct Order {
        const char* name;
        std::function<void(Director&)> give;
        std::function<bool()> shown;
    };
    // An opacity of 0.4 appears as 40 on its slider, and a mesh edge of 30 given without a target
    // appears as 24.
    const std::vector<Order> orders = {
        {"the edit selection mode",
         [](Director& d) { d.canvasInput().topBarEditSelectionModeChanged(2); },
         [this] { return bar.toggle(3)->currentIndex() == 2; }},
        {"add bone mode", [](Director& d) { d.rig().setAddBoneMode(true); },
         [this] { return bar.button(73)->isChecked(); }},
        {"rigidity painting", [](Director& d) { d.rig().setRigidityPaintMode(true); },
         [this] { return bar.button(79)->isChecked(); }},
        {"a mesh edge without a rig target", [](Director& d) { d.rig().setMeshEdge(30.0, false); },
         [this] { return bar.slider(84)->editValue() == 24.0; }},
        {"a picked emitter", [](Director& d) { d.timelineCells().setSelectedEmitter(3); },
         [this] { return panel.currentPage() == Properties::FxPage; }},
        {"a layer's effect opacity dragged",
         [](Director& d) { d.effects().layerFxOpacitySet(0, 0.4, true); },
         [this] { return panel.fxStacks()->layerOpacitySlider()->editValue() == 40.0; }},
    };
    // The slider starts at 30, so that the 24 checked for the mesh edge can be seen to come from
    // the order.
    bar.slider(84)->setValue(30.0);
    for (const Order& order : orders) {
        // If the widget already showed the result, the check after the order would prove nothing.
        EXPECT_FALSE(order.shown()) << order.name << " before the order";
        order.give(*hub);
        EXPECT_TRUE(order.shown()) << order.name;
    }
    // The drag ends; the modes outlive the scene.
    hub->effects().layerFxOpacitySet(0, 0.4, false);
    hub->rig().setAddBoneMode(false);
    hub->rig().setRigidityPaintMode(false);
    hub->canvasInput().topBarEditSelectionModeChanged(0);
    hub->timelineCells().setSelectedEmitter(-1);
}

namespace {

// An edit to run on the hub and the logged calls expected from it.
struct SceneEdit {
    const char* name;
    std::function<void(Director&)> edit;
    QStringList dropped; // the canvas caches the edit throws away
};

// Collects the invalidations and scene image resets in the order they came. canvas.clearPathCache
// is not among them, so an edit that also clears the paths needs no entry for it.
QStringList droppedCaches(const CallLog& log) {
    QStringList dropped;
    for (const QString& call : log.calls) {
        if (call.startsWith(QLatin1String("canvas.invalidate")) ||
            call.startsWith(QLatin1String("canvas.resetSceneImage")))
            dropped << call;
    }
    return dropped;
}

} // namespace

// Services never call the canvas: they say what changed, and the canvas drops
// just those caches (the other figure's ink meshes stay).
TEST_F(RefreshTest, EditsSayWhatTheyChangedAndTheCanvasDropsJustThat) {
    const std::vector<SceneEdit> edits = {
        {"key edit", [](Director& d) { d.refreshAfterEdit(0); }, {"canvas.invalidateOnions"}},
        {"wobble of one of two figures",
         [](Director& d) {
             // Just figure 2 is selected, so the invalidation must carry its id and leave figure 1
             // alone.
             d.selection().selectedFigureIds = {2};
             d.styles().wobbleChanged(true);
         },
         {"canvas.invalidateInkMeshes 2"}},
        {"ink of one figure",
         [](Director&) { tellInkMeshesChanged(7); },
         {"canvas.invalidateInkMeshes 7"}},
        {"a repaint only", [](Director&) { tellPictureChanged(); }, {}},
        {"onions and ink at once",
         [](Director&) {
             // One notice may carry several parts joined as flags; the canvas answers each of
             // them, onions first. The 3 is the figure whose ink is meant.
             tellSceneChange({SceneChange::OnionSkins | SceneChange::InkMeshes, 3});
         },
         {"canvas.invalidateOnions", "canvas.invalidateInkMeshes 3"}},
    };
    for (const SceneEdit& edit : edits) {
        // The edits change the figures, so each turn begins with a new pair.
        hub->layers.front().frames[0].figures = {makeFigure(1), makeFigure(2)};
        hub->selection().selectedFrames = {0};
        // Cleared after the setup, so that the log holds just the edit's own calls.
        log.calls.clear();
        edit.edit(*hub);
        EXPECT_EQ(droppedCaches(log), edit.dropped) << edit.name;
    }
}

// The frame strip and the advanced timeline follow edits from the notices
// alone: the hub holds no link to them.
TEST_F(RefreshTest, TheTimelinesFollowEditsTheHubHasNoLinkTo) {
    // Here the last member lists the strip and timeline calls that must be heard. Keys start at 0
    // and 5: the appended one gets index 2, and moving 5 to 9 leaves it at index 1.
    const std::vector<SceneEdit> edits = {
        {"a key appended",
         [](Director& d) { d.keys().appendFrame(false); },
         {"strip.updateWidth", "strip.scrollTo 2", "timeline.refresh"}},
        {"a key moved",
         [](Director& d) { d.keyDrags().moveSelectedKeys(9); },
         {"strip.updateWidth", "strip.scrollTo 1", "timeline.ensureVisible 9"}},
        {"the first key chosen",
         [](Director& d) { d.playback().setFrame(0, false); },
         {"strip.scrollTo 0"}},
    };
    // Puts the keys, the selection and the playhead back before it runs the edit, so the edits do
    // not build on one another.
    const auto followed = [this](const SceneEdit& edit) {
        setKeys(hub->layers.front(), {0, 5});
        hub->selection().selectedFrames = {5};
        hub->playback().currentKey = 5;
        hub->playback().playhead = 5;
        log.calls.clear();
        edit.edit(*hub);
        QStringList calls;
        for (const QString& call : log.calls) {
            if (call.startsWith(QLatin1String("strip.")) ||
                call.startsWith(QLatin1String("timeline.")))
                calls << call;
        }
        return calls;
    };
    for (const SceneEdit& edit : edits) {
        const QStringList heard = followed(edit);
        // The expected calls must be present, but others may come too, and their order is left
        // open.
        for (const QString& call : edit.dropped)
            EXPECT_TRUE(heard.contains(call))
                << edit.name << ": " << call.toStdString() << " missing from "
                << heard.join(QStringLiteral(", ")).toStdString();
    }
}

// A figure dragged on the canvas: the service says how far it moved, and the
// canvas shifts that figure's cached ink instead of rebuilding it; the other
// figure's ink and a move of a figure the key lacks change nothing.
TEST_F(RefreshTest, AMovedFigureShiftsJustItsCachedInk) {
    hub->layers.front().frames[0].figures = {makeFigure(1), makeFigure(2)};
    hub->playback().currentKey = 0;
    // Both meshes start as baked at (10, 10), so a shift can be read straight from bakedAt.
    for (int id : {1, 2})
        viewer->renderer.inkMeshCache[RenderCacheKey::figure(id)].bakedAt = QPointF(10, 10);
    const auto bakedAt = [this](int id) {
        // at() throws if the entry is missing, so throwing the mesh away instead of shifting it
        // would fail as well.
        return viewer->renderer.inkMeshCache.at(RenderCacheKey::figure(id)).bakedAt;
    };

    Figure* moved = hub->layers.front().frames[0].findFigure(1);
    hub->frames().offsetCachedInkMeshes(1, QPointF(3, -4), moved);
    // (10 + 3, 10 - 4): the movement is added to where the mesh was baked.
    EXPECT_EQ(bakedAt(1), QPointF(13, 6));
    EXPECT_EQ(bakedAt(2), QPointF(10, 10));

    // With a null figure there is nothing to shift, although a mesh for id 2 is cached. The notice
    // for figure 9 finds no mesh.
    hub->frames().offsetCachedInkMeshes(2, QPointF(5, 5), nullptr);
    tellInkMoved(9, QPointF(5, 5));
    EXPECT_EQ(bakedAt(1), QPointF(13, 6));
    EXPECT_EQ(bakedAt(2), QPointF(10, 10));
}

namespace {

// An edit, the keys of layer 0 it starts from, and the onion composites it
// meets: each stands at a frame of layer 0, showing the drawings before and
// after it (or the frames beside it), and stays or goes.
struct OnionEdit {
    const char* name;
    std::vector<int> keys;
    std::function<void(Director&)> edit;
    std::vector<std::pair<int, bool>> composites; // frame, kept
    QStringList otherDrops;                       // the canvas's other caches it throws away
    // When set, the composite shows the frames directly before and after its own instead of the
    // nearest keys.
    bool besideFrames = false;
};

} // namespace

// The onion composite holds the neighbouring drawings of its frame: an edit
// drops it only when it changed one of them or which ones they are.
TEST_F(RefreshTest, OnionSkinsOfFramesAnEditDidNotTouchStay) {
    // The display settings outlive a test run in the same process.
    DisplayService& display = hub->display();
    const auto saved =
        std::tuple(display.onionSourceMode, display.showPrevOnions, display.showNextOnions,
                   display.prevOnionCount, display.nextOnionCount);
    // Mode 0 shows keys, and a count of 1 gives one drawing on each side, which the targets worked
    // out below rely on.
    display.onionSourceMode = 0;
    display.showPrevOnions = display.showNextOnions = true;
    display.prevOnionCount = display.nextOnionCount = 1;
    const std::vector<QPointF> stroke{{-300, 10}, {-250, 40}, {-200, 20}};
    // After a stroke on 10, the composite at 10 stays because it shows 0 and 20, while those at 0
    // and 20 show 10 and go. Moving key 10 to 20 changes which key the composites at 0 and 30 have
    // beside them. For the other layer, the range 1 to 19 drops the composite at 10 but not the
    // one at 20.
    const std::vector<OnionEdit> edits = {
        {"a stroke on frame 10",
         {0, 10, 20, 30, 40},
         [&stroke](Director& d) {
             d.canvasInput().commitPolylineStroke(stroke, {}, {}, -1, -1, false);
         },
         {{10, true}, {30, true}, {40, true}, {0, false}, {20, false}},
         {}},
        {"a key moved from 10 to 20",
         {0, 10, 30, 40},
         [](Director& d) { d.keyDrags().moveSelectedKeys(20); },
         {{40, true}, {0, false}, {30, false}},
         {}},
        {"a colour of one figure on frame 10",
         {0, 10, 20, 30, 40},
         [](Director& d) {
             d.selection().selectedFigureIds = {2};
             d.styles().setColor(Qt::red);
         },
         {{10, true}, {30, true}, {20, false}},
         {}},
        {"an edit of frame 15 on another layer",
         {0, 10, 20, 30, 40},
         [](Director&) { tellFramesChanged(1, 11, 19); },
         {{10, true}, {20, true}, {30, true}},
         {}},
        {"an edit of frames 1 to 19 on another layer",
         {0, 10, 20, 30, 40},
         [](Director&) { tellFramesChanged(1, 1, 19); },
         {{0, true}, {20, true}, {10, false}},
         {}},
        {"a colour of one figure on frame 10, the frames beside shown",
         {0, 10, 20, 30, 40},
         [](Director& d) {
             // Key 10 shapes the tweens up to 20 as well. The composite at 19 shows 18 and 20, so
             // it goes; the one at 30 shows 29 and 31, which depend on the keys 20, 30 and 40, and
             // stays.
             d.selection().selectedFigureIds = {2};
             d.styles().setColor(Qt::red);
         },
         {{30, true}, {10, false}, {19, false}},
         {},
         true},
        {"a limb of one figure on frame 10 turned, the frames beside shown",
         {0, 10, 20, 30, 40},
         [](Director& d) {
             // The composite at 20 shows 19 and 21; 19 is a tween from key 10, so turning the limb
             // there drops it.
             d.selection().selectedFigureIds = {2};
             d.selection().selectedSegment = 1;
             d.figures().snap(0, 10);
         },
         {{30, true}, {20, false}, {10, false}},
         {},
         true},
        {"a layer's opacity",
         {0, 10, 20, 30, 40},
         [](Director& d) { d.effects().layerFxOpacitySet(0, 0.5, false); },
         {{10, false}, {30, false}},
         {}},
        {"a scene resize",
         {0, 10, 20, 30, 40},
         [](Director& d) {
             // The runner stands in for the size dialog and answers with 640 x 360. A new size
             // leaves no composite usable and resets the scene image too.
             d.setSceneSizeRunner([](QWidget*, QSize) { return QSize(640, 360); });
             d.sceneResolution(false);
         },
         {{10, false}, {30, false}},
         {"canvas.resetSceneImage 640x360"}},
    };
    for (const OnionEdit& edit : edits) {
        for (const auto& [frame, kept] : edit.composites) {
            // The edit runs once per composite, and each run needs a new scene because the run
            // before has changed the keys.
            hub->resetScene(1920, 1080);
            hub->layers.push_back(Layer());
            hub->layers.front().frames.clear();
            for (const int key : edit.keys)
                hub->layers.front().frames[key] = Frame();
            for (auto& [key, content] : hub->layers.front().frames)
                content.figures = {makeFigure(1), makeFigure(2, {{1, -1}})};
            setKeys(hub->layers.back(), {0});
            hub->currentLayer = 0;
            hub->playback().playhead = hub->playback().currentKey = 10;
            hub->selection().selectedFrames = {10};
            // The composite shows the keys on both sides of its frame, or
            // the frames beside it.
            display.onionSourceMode = edit.besideFrames ? 1 : 0;
            // The targets are worked out from the keys before the edit, as a composite drawn
            // earlier would have them.
            const auto& keys = hub->layers.front().frames;
            std::vector<int> shown;
            if (edit.besideFrames) {
                // The frame after is left out at the last key, as the layer has nothing behind it.
                shown = {frame - 1};
                if (frame < keys.rbegin()->first)
                    shown.push_back(frame + 1);
            } else {
                // lower_bound finds the first key at or after the frame, so the one before it is
                // strictly earlier; upper_bound is strictly later. A composite standing on a key
                // thus does not show that key: at 10 it shows 0 and 20.
                if (const auto before = keys.lower_bound(frame); before != keys.begin())
                    shown.push_back(std::prev(before)->first);
                if (const auto after = keys.upper_bound(frame); after != keys.end())
                    shown.push_back(after->first);
            }
            viewer->onionCacheFrame = frame;
            viewer->onionCacheLayer = 0;
            viewer->onionCacheTargets = shown;
            log.calls.clear();
            edit.edit(*hub);
            QStringList dropped = droppedCaches(log);
            // removeAll returns how many entries it removed, so 0 means the composite was kept. It
            // also takes them out of the list, which leaves just the other caches for the next
            // check.
            EXPECT_EQ(dropped.removeAll(QStringLiteral("canvas.invalidateOnions")) == 0, kept)
                << edit.name << ", composite at " << frame;
            EXPECT_EQ(dropped, edit.otherDrops) << edit.name;
        }
    }
    std::tie(display.onionSourceMode, display.showPrevOnions, display.showNextOnions,
             display.prevOnionCount, display.nextOnionCount) = saved;
}

// Undoing a long edit again and again asks for the same thumbnails each
// time: they are drawn once, and a new scene drops what is still to draw.
TEST_F(RefreshTest, ThumbnailTurnsAskedAgainDrawEachKeyOnce) {
    // One key on each of the frames 0 to 9, so ten thumbnails can be asked for.
    auto& keys = hub->layers.front().frames;
    for (int frame = 0; frame < 10; ++frame)
        keys[frame].figures.push_back(makeFigure(frame + 1));
    int drawn = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &SceneNotices::instance(), &SceneNotices::changed, [&](const SceneChange& change) {
            // A thumbnail that was drawn is announced as a change of the strip picture, which
            // serves as the count.
            if (change.parts & SceneChange::StripPicture)
                ++drawn;
        });
    // Runs the event loop until no thumbnail is waiting. The limit of 100 turns makes a queue that
    // does not empty fail the test instead of hanging it.
    const auto settle = [&] {
        for (int turn = 0; turn < 100 && hub->thumbnailTurnsPending(); ++turn)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    for (int ask = 0; ask < 20; ++ask)
        hub->updateThumbnailsInTurns(0, 0, 9);
    // Overlaps the waiting keys at 8 and 9, while 10 to 12 are no keys. Together with the 20
    // requests above the total stays at ten drawings.
    hub->updateThumbnailsInTurns(0, 8, 12);
    settle();
    EXPECT_FALSE(hub->thumbnailTurnsPending());
    EXPECT_EQ(drawn, 10);

    hub->updateThumbnailsInTurns(0, 0, 9);
    hub->resetScene(640, 480);
    EXPECT_FALSE(hub->thumbnailTurnsPending());
    // Resetting the scene may itself announce picture changes, so the count starts here.
    drawn = 0;
    settle();
    EXPECT_EQ(drawn, 0);
    // The lambda refers to a local counter and must be cut off before the test returns.
    QObject::disconnect(counting);
}
