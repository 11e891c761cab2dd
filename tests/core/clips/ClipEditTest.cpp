/*
 * Takes clip editing and clip creation through whole rounds: begin, change the figures, end, then
 * compare the scene, the groups, the selection and the history. While an edit is open, hub->layers
 * holds the clip's own layers, so the fixture's key() and add() reach into the clip; once the edit
 * ends, the same calls reach the scene again. Nested edits stack up in clipEditStack and unwind
 * one level per endClipEdit, whose argument is true for cancel. Conversion, making unique and
 * splitting work on the scene directly and are checked for undo, refusals and placement.
 */
#include "ClipTestSupport.h"

#include "core/SceneSize.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/ToolId.h"
#include "morphs/MorphService.h"
#include "project/ProjectFileService.h"
#include "project/SaveSnapshot.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

namespace {

// A figure of two segments tracing the rect's top and right edges.
Figure cornerFigure(int id, QRectF rect) {
    Figure figure = makeFigure(id, {{1, -1}, {2, 1}});
    // The first segment runs right from the top left corner, and the second hangs on its end and
    // runs down, so together they span the whole rect.
    figure.location = rect.topLeft();
    figure.segments[0].setVector(QPointF(rect.width(), 0));
    // Changing the vector alone leaves the angle and length to be brought in line, so this follows
    // each setVector call.
    figure.segments[0].updateAngleAndLength();
    figure.segments[1].setVector(QPointF(0, rect.height()));
    figure.segments[1].updateAngleAndLength();
    return figure;
}

// A figure whose segment 1 runs from `from` by `vector` and shows the clip.
Figure hostFigure(int id, int clipId, QPointF from, QPointF vector) {
    // A clip id of -1 gives a plain segment that shows no clip.
    Figure host = makeHost(id, clipId);
    host.location = from;
    host.segments.front().setVector(vector);
    host.segments.front().updateAngleAndLength();
    return host;
}

// Layer 0 with an empty key at 0; refusals are collected, not shown.
class ClipEditTest : public HubTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the lines below already use the hub.
        HubTest::SetUp();
        hub->layers.resize(1);
        setKeys(hub->layers.front(), {0});
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->playback().playhead = 0;
        // The runner stands in for the message box and keeps the text, so a test can compare the
        // refusal word for word or check that there was none.
        hub->clips().setMessageRunner(
            [this](const QString& text, const QString&) { messages << text; });
    }
    void TearDown() override {
        // The runner captures this fixture, so it is taken out before the base class tears the
        // rest down.
        hub->clips().setMessageRunner(nullptr);
        HubTest::TearDown();
    }
    Frame& key(int frame) { return hub->layers.front().frames.at(frame); }
    void add(int frame, Figure figure) {
        key(frame).figures.push_back(std::move(figure));
        // The argument has been moved from, so the id is read from the stored figure.
        hub->buildFigure(key(frame), 0, key(frame).figures.back().id);
    }
    void select(int figureId, int segmentId) {
        hub->selection().selectedFigureIds = {figureId};
        hub->selection().selectedSegment = segmentId;
    }
    QRectF bounds(const Figure& figure) {
        return hub->utilities->figureBoundingRect(figure, false).rectangle;
    }

    QStringList messages;
};

TEST_F(ClipEditTest, NewClipIsPlacedWhereItWasDrawn) {
    hub->clips().createBlankGroup();
    ASSERT_TRUE(hub->clips().clipEditActive);
    ASSERT_EQ(hub->groups.size(), 1u);
    const Figure drawn = cornerFigure(50, QRectF(100, 100, 200, 100));
    // The blank clip is open, so this figure goes into the clip's key 0 and not into the scene.
    add(0, drawn);
    // Measured while the edit is open, because ending it moves the figure to the clip's centre and
    // replaces the layers.
    const QRectF drawnBounds = bounds(key(0).figures.back());
    hub->clips().endClipEdit(false);

    EXPECT_FALSE(hub->clips().clipEditActive);
    const Group& clip = hub->groups.front();
    // The rect runs from (100, 100) to (300, 200), so its centre is (200, 150). That becomes the
    // clip's origin, and the host is placed around the same point.
    EXPECT_NEAR(clip.origin.x(), 200, 1e-9);
    EXPECT_NEAR(clip.origin.y(), 150, 1e-9);
    EXPECT_DOUBLE_EQ(clip.width, drawnBounds.width());
    EXPECT_DOUBLE_EQ(clip.length, drawnBounds.height());
    ASSERT_EQ(key(0).figures.size(), 1u);
    const Figure& host = key(0).figures.front();
    // The host's segment is vertical and as long as the longer side, so it starts half a side
    // above the centre. With a side of exactly 200 it would run from y 50 to 250.
    const double side = std::max(drawnBounds.width(), drawnBounds.height());
    EXPECT_NEAR(host.location.x(), 200, 1e-9);
    EXPECT_NEAR(host.location.y(), 150 - side / 2, 1e-9);
    EXPECT_EQ(host.segments.front().segGroupId, clip.id);
    EXPECT_NEAR(host.segments.front().length, side, 1e-9);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{host.id});
    EXPECT_TRUE(undo->undoEntries().empty()) << "an edit clears the history";
}

TEST_F(ClipEditTest, NewClipsLeftEmptyOrCancelledAreRemoved) {
    hub->clips().createBlankGroup();
    // Done without having drawn anything: the clip is dropped, and no host is placed in the scene.
    hub->clips().endClipEdit(false);
    EXPECT_TRUE(hub->groups.empty());
    EXPECT_TRUE(key(0).figures.empty());

    add(0, makeFigure(1, {{1, -1}}));
    select(1, 1);
    hub->clips().replaceWithClip();
    ASSERT_TRUE(hub->clips().clipEditActive);
    add(0, cornerFigure(2, QRectF(0, 0, 30, 30)));
    // Cancel removes the new clip although it has content, and the segment that was to show it
    // goes back to -1.
    hub->clips().endClipEdit(true);
    EXPECT_TRUE(hub->groups.empty());
    EXPECT_EQ(key(0).figures.front().segments.front().segGroupId, -1);
}

TEST_F(ClipEditTest, ReplaceWithClipSwitchesTheSegment) {
    // A plain segment 80 px long, while the clip drawn for it is about 30 px. The segment has to
    // keep its own length when it switches to the clip.
    Figure figure = hostFigure(1, -1, QPointF(40, 40), QPointF(0, 80));
    add(0, figure);
    select(1, 1);
    hub->clips().replaceWithClip();
    add(0, cornerFigure(2, QRectF(0, 0, 30, 30)));
    hub->clips().endClipEdit(false);
    ASSERT_EQ(hub->groups.size(), 1u);
    const Segment& segment = key(0).figures.front().segments.front();
    EXPECT_EQ(segment.segGroupId, hub->groups.front().id);
    EXPECT_EQ(segment.segGroupFrame, 0);
    EXPECT_NEAR(segment.length, 80, 1e-9);
}

TEST_F(ClipEditTest, NestedEditsUnwindLevelByLevel) {
    Group inner = makeClip(7, 1);
    Group outer = makeClip(6, 2);
    // Builds the chain: host 1 in the scene shows clip 6, whose figure 9 shows clip 7.
    outer.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 7));
    hub->groups = {outer, inner};
    add(0, makeHost(1, 6));
    setKeys(hub->layers.front(), {0, 5});
    add(0, makeHost(1, 6));
    // The edit starts away from frame 0, so that the return of the playhead at the end can be
    // seen.
    hub->playback().playhead = 5;
    hub->playback().currentKey = 5;
    add(5, makeHost(1, 6));
    select(1, 1);
    hub->clips().editGroup();
    ASSERT_EQ(hub->clips().editedClipId, 6);
    // Each clip opens at its own start, whatever frame the scene was at.
    EXPECT_EQ(hub->playback().playhead, 0);
    select(9, 1);
    hub->clips().editGroup();
    ASSERT_EQ(hub->clips().editedClipId, 7);
    EXPECT_EQ(hub->clips().clipEditStack.size(), 2u);

    // Leaves clip 7 alone. The layers are now those of clip 6, told apart from clip 7's by their
    // two keys.
    hub->clips().endClipEdit(false);
    EXPECT_TRUE(hub->clips().clipEditActive);
    EXPECT_EQ(hub->clips().editedClipId, 6);
    EXPECT_EQ(hub->layers.front().frames.size(), 2u) << "clip 6's own keys";
    hub->clips().endClipEdit(false);
    EXPECT_FALSE(hub->clips().clipEditActive);
    EXPECT_TRUE(hub->clips().clipEditStack.empty());
    // The playhead and the selection come back as they were when the outermost edit began.
    EXPECT_EQ(hub->playback().playhead, 5);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
    EXPECT_TRUE(messages.isEmpty());
}

// While a clip is edited the scene takes the clip's canvas size and the canvas
// follows it; a save still keeps the scene's own size, which comes back after.
TEST_F(ClipEditTest, TheSceneSizeIsTheClipsCanvasWhileItIsEdited) {
    CallLog log;
    FakeViewer viewer(log);
    hub->viewer = &viewer;
    // Reads the hub's size and the canvas's size anew on each call, so both can be compared at
    // once before, during and after the edit.
    const auto sizes = [&] {
        return std::pair(QSize(hub->sceneWidth, hub->sceneHeight),
                         QSize(viewer.frameView.sceneWidth, viewer.frameView.sceneHeight));
    };
    setSceneSize(*hub, 640, 360);
    EXPECT_EQ(sizes(), std::pair(QSize(640, 360), QSize(640, 360)));
    hub->groups = {makeClip(6, 1)};
    add(0, makeHost(1, 6));
    select(1, 1);
    hub->clips().editGroup();
    ASSERT_TRUE(hub->clips().clipEditActive);
    // Clip 6 has a canvas of 1920 x 1080, unlike the scene's 640 x 360, so a size that was not
    // switched would show here.
    EXPECT_EQ(sizes(), std::pair(QSize(1920, 1080), QSize(1920, 1080)));
    SaveSnapshot snapshot;
    // The snapshot is taken while the clip is open. If it used the hub's present size, the project
    // would be stored as 1920 x 1080.
    hub->projectFiles().prepareSaveSnapshot(snapshot, hub->layers, false, QString(), true);
    EXPECT_EQ(QSize(snapshot.scene.width, snapshot.scene.height), QSize(640, 360));

    hub->clips().endClipEdit(false);
    EXPECT_EQ(sizes(), std::pair(QSize(640, 360), QSize(640, 360)));
    EXPECT_TRUE(log.calls.contains(QStringLiteral("canvas.resetSceneImage 640x360")));
    EXPECT_TRUE(messages.isEmpty());
}

// Save As during a clip edit names the project from then on: Done and Cancel
// leave it there, so the next Save writes the file the user chose.
TEST_F(ClipEditTest, ASaveAsDuringTheEditOutlastsIt) {
    hub->groups = {makeClip(6, 1)};
    add(0, makeHost(1, 6));
    // Done and Cancel take different ways out of the edit, and a cancel restores earlier state, so
    // both have to keep the new path.
    for (const bool cancel : {false, true}) {
        hub->projectFiles().projectPath = QStringLiteral("/films/first.vxproj");
        select(1, 1);
        hub->clips().editGroup();
        ASSERT_TRUE(hub->clips().clipEditActive);
        hub->projectFiles().projectPath = QStringLiteral("/films/second.vxproj");
        hub->clips().endClipEdit(cancel);
        EXPECT_FALSE(hub->clips().clipEditActive);
        EXPECT_EQ(hub->projectFiles().projectPath, QStringLiteral("/films/second.vxproj"))
            << (cancel ? "cancelled" : "done");
    }
}

TEST_F(ClipEditTest, AClipCannotBeEditedInsideItself) {
    Group outer = makeClip(6, 1);
    // Clip 6 holds a figure that shows clip 6, which is the shortest possible loop.
    outer.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 6));
    hub->groups = {outer};
    add(0, makeHost(1, 6));
    select(1, 1);
    hub->clips().editGroup();
    select(9, 1);
    // Clip 6 is already open, so opening it again is refused with a message and the stack stays at
    // one level.
    hub->clips().editGroup();
    EXPECT_EQ(messages, QStringList{"A clip can't contain itself or one of its ancestors."});
    EXPECT_EQ(hub->clips().clipEditStack.size(), 1u);
    hub->clips().endClipEdit(true);
}

TEST_F(ClipEditTest, RecentringKeepsEveryPlacement) {
    Group clip = makeClip(6, 1);
    clip.clipLayers.front().frames.at(0).figures = {cornerFigure(100, QRectF(-50, -50, 100, 100))};
    hub->buildFigure(clip.clipLayers.front().frames.at(0), 0, 100);
    const QRectF content = bounds(clip.clipLayers.front().frames.at(0).figures.front());
    // The box is set to the exact size of the content, which is centred on the origin, so ending
    // the edit without a change has nothing to re-centre.
    clip.width = content.width();
    clip.length = content.height();
    Group other = makeClip(8, 1);
    other.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 6));
    hub->groups = {clip, other};
    add(0, makeHost(1, 6));
    select(1, 1);
    hub->clips().editGroup();

    // Editing inside the box moves nothing.
    hub->clips().endClipEdit(false);
    EXPECT_EQ(hub->groups.front().origin, QPointF(0, 0));
    select(1, 1);
    hub->clips().editGroup();
    // The content moves 50 px to the right, out of its box. On Done it is put back at the centre,
    // the origin takes up the 50 px, and the segments that show the clip have to make up for the
    // shift.
    key(0).figures.front().setLocation(key(0).figures.front().location + QPointF(50, 0));
    hub->buildFigure(key(0), 0, 100);
    hub->clips().endClipEdit(false);

    const Group& moved = hub->groups.front();
    EXPECT_NEAR(moved.origin.x(), 50, 1e-9);
    EXPECT_NEAR(bounds(moved.clipLayers.front().frames.at(0).figures.front()).center().x(), 0,
                1e-9);
    const double side = std::max(content.width(), content.height());
    // The image start was at x 0.5, which is 0 px from the old centre and -50 px from the new one.
    // Divided by the side and moved by 0.5, a side of exactly 100 would give 0.
    const double expected = (0.0 * side - 50.0) / side + 0.5;
    EXPECT_NEAR(key(0).figures.front().segments.front().imageStart().x(), expected, 1e-9);
    // The clip is also shown inside clip 8, which was not open. Its segment needs the same
    // correction as the one in the scene.
    EXPECT_NEAR(hub->groups[1]
                    .clipLayers.front()
                    .frames.at(0)
                    .figures.back()
                    .segments.front()
                    .imageEnd()
                    .x(),
                expected, 1e-9);
}

// The warning box itself is covered with a main window in HubRefreshTest.
TEST_F(ClipEditTest, StrokeToolsOnAMorphAreGated) {
    // Without an open morph session the eraser may start.
    EXPECT_TRUE(hub->clips().canBeginToolEdit(ToolId::Eraser, false));
    hub->morphs().morphSessionOpen = true;
    struct Case {
        int tool;
        bool flag;
        bool allowed;
    };
    // During a session Draw is refused without the flag and allowed with it. The eraser is refused
    // even with the flag, while Sculpt, Width and Edit pass without it.
    for (const Case& c : {Case{ToolId::Draw, false, false}, Case{ToolId::Draw, true, true},
                          Case{ToolId::Blob, true, true}, Case{ToolId::Eraser, true, false},
                          Case{ToolId::Pencil, false, false}, Case{ToolId::Sculpt, false, true},
                          Case{ToolId::Width, false, true}, Case{ToolId::Edit, false, true}}) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(hub->clips().canBeginToolEdit(c.tool, c.flag), c.allowed);
    }
    hub->morphs().morphSessionOpen = false;
}

// Renames reach the clip's instances and links once, however many backups
// the edit sees, and an undone or cancelled rename leaves them as they were.
TEST_F(ClipEditTest, MorphRenamesReachTheInstancesOnce) {
    const QString smile = QStringLiteral("Smile"), frown = QStringLiteral("Frown"),
                  grin = QStringLiteral("Grin");
    const auto rename = [this](const QString& from, const QString& to) {
        ASSERT_TRUE(hub->morphs().renameMorphChannel(from, to));
    };
    // The edit's own backup at its start may still be finishing.
    const auto settle = [this] {
        // Waits for a running save and then lets the event loop deliver its end, so that the next
        // autosave can really start instead of meeting one still at work.
        hub->projectFiles().finishSaves();
        QCoreApplication::processEvents();
        ASSERT_FALSE(hub->projectFiles().saving);
    };
    const auto backup = [this, &settle] {
        settle();
        hub->projectFiles().autosave();
        // Makes sure that a backup has begun; otherwise the case would pass without having tested
        // one.
        ASSERT_TRUE(hub->projectFiles().saving);
        settle();
    };
    struct Case {
        const char* name;
        std::function<void()> steps;
        bool cancel;
        MorphWeights weights;
        QString parent;
    };
    // In the chain Smile becomes Grin and then Frown becomes Smile, so 0.5 moves to Grin and 0.2
    // to Smile. Applying the renames a second time, say once for the backup and once at the end,
    // would turn that new Smile into Grin as well.
    const std::vector<Case> cases = {
        {"a chain, a backup",
         [&] {
             rename(smile, grin);
             rename(frown, smile);
             backup();
         },
         false,
         {{grin, 0.5}, {smile, 0.2}},
         smile},
        {"a backup inside the chain",
         [&] {
             rename(smile, grin);
             backup();
             rename(frown, smile);
             backup();
         },
         false,
         {{grin, 0.5}, {smile, 0.2}},
         smile},
        {"a rename, a backup, undo",
         [&] {
             rename(frown, grin);
             backup();
             undo->undoIt();
         },
         false,
         {{smile, 0.5}, {frown, 0.2}},
         frown},
        {"a rename, a backup, cancel",
         [&] {
             rename(frown, grin);
             backup();
         },
         true,
         {{smile, 0.5}, {frown, 0.2}},
         frown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Group clip = makeClip(5, 1);
        for (const QString& name : {smile, frown}) {
            MorphChannel channel;
            channel.name = name;
            clip.clipLayers.front().frames.at(0).morphChannels.push_back(channel);
        }
        // The link names Frown as its parent, so it has to follow the renames just as the weights
        // do.
        clip.morphLinks.push_back({frown, 100, 1, QStringLiteral("Inner")});
        hub->groups = {clip};
        // Removes the host of the case before, so each case starts with a single instance of a
        // fresh clip.
        key(0).figures.clear();
        Figure host = makeHost(1, 5);
        host.segments.front().morphWeights = {{smile, 0.5}, {frown, 0.2}};
        add(0, host);
        select(1, 1);
        hub->clips().editGroup();
        ASSERT_TRUE(hub->clips().clipEditActive);

        c.steps();
        // The scene's own layers are back after this, so the weights are read from the host and
        // not from the clip's figures.
        hub->clips().endClipEdit(c.cancel);
        ASSERT_FALSE(hub->clips().clipEditActive);
        EXPECT_EQ(key(0).figures.front().segments.front().morphWeights, c.weights);
        EXPECT_EQ(hub->groups.front().morphLinks.front().parent, c.parent);
    }
}

// Adds nothing to the fixture; it groups the creation tests under a name of their own.
class ClipCreationTest : public ClipEditTest {};

TEST_F(ClipCreationTest, ConvertCentresTheClipWhereItsFiguresWere) {
    add(0, cornerFigure(1, QRectF(400, 250, 200, 100)));
    add(0, cornerFigure(2, QRectF(450, 260, 20, 20)));
    // Stays unselected, so it must remain in the scene beside the new host.
    add(0, makeFigure(3, {{1, -1}}));
    // Measured before the conversion takes the two figures out of the key. The second lies inside
    // the first, so the joint centre is that of the larger rect, (500, 300).
    const QRectF united = bounds(key(0).figures[0]) | bounds(key(0).figures[1]);
    hub->selection().selectedFigureIds = {1, 2};
    hub->selection().selectedFrames = {0};
    hub->clips().createGroup();

    ASSERT_EQ(hub->groups.size(), 1u);
    const Group& clip = hub->groups.front();
    EXPECT_EQ(clip.name, QStringLiteral("Clip %1").arg(clip.id));
    EXPECT_NEAR(clip.origin.x(), 500, 1e-9);
    EXPECT_NEAR(clip.origin.y(), 300, 1e-9);
    // The length is the longer side of the joint bounds, even though they are wider than high,
    // while the width is the true width.
    EXPECT_NEAR(clip.length, std::max(united.width(), united.height()), 1e-9);
    EXPECT_NEAR(clip.width, united.width(), 1e-9);
    ASSERT_EQ(key(0).figures.size(), 2u);
    // The host comes first in the key, ahead of figure 3, and its segment starts half the clip's
    // length above the centre.
    const Figure& host = key(0).figures.front();
    EXPECT_NEAR(host.location.y(), 300 - clip.length / 2, 1e-9);
    EXPECT_EQ(host.segments.front().segGroupId, clip.id);
    EXPECT_EQ(key(0).figures.back().id, 3);
    const Frame& inside = clip.clipLayers.front().frames.at(0);
    EXPECT_NEAR((bounds(inside.figures[0]) | bounds(inside.figures[1])).center().x(), 0, 1e-9);

    // One undo brings back both figures, with their ids and in their old order.
    undo->undoIt();
    EXPECT_EQ(key(0).figureIds(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ClipCreationTest, ConvertingATweenKeepsEveryFrame) {
    setKeys(hub->layers.front(), {0, 10});
    // The figure moves 100 px between keys 0 and 10. The tween cannot stay in the scene once the
    // figure is in a clip, so frames 0 to 10 are stored in the clip, 11 in all.
    key(0).tweenType = Linear;
    add(0, cornerFigure(1, QRectF(0, 0, 20, 20)));
    add(10, cornerFigure(1, QRectF(100, 0, 20, 20)));
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedFrames = {0, 10};
    hub->clips().createGroup();
    ASSERT_EQ(hub->groups.size(), 1u);
    EXPECT_EQ(hub->groups.front().clipLayers.front().frames.size(), 11u);
    const int host = key(0).figures.front().id;
    std::vector<int> shown;
    // Frames 0 to 9 are reached from key 0 with an offset of 0 to 9, and frame 10 is a key of its
    // own with offset 0. Frame n of the scene has to show frame n of the clip, also across the
    // change of key.
    for (int frame = 0; frame <= 10; ++frame)
        shown.push_back(
            getGroupFrameIndex(*hub, frame < 10 ? 0 : 10, frame < 10 ? frame : 0, 0, host, 1));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ClipCreationTest, RefusalsSayWhy) {
    // No figure has id 42, so the selection matches nothing. The conversion must say so and leave
    // no empty clip behind.
    hub->selection().selectedFigureIds = {42};
    hub->selection().selectedFrames = {0};
    hub->clips().createGroup();
    EXPECT_EQ(messages, QStringList{"There are no figures to put in a clip."});
    EXPECT_TRUE(hub->groups.empty());
}

TEST_F(ClipCreationTest, MakeUniqueCopiesASharedClipWithOneUndoStep) {
    Group clip = makeClip(3, 2);
    hub->groups = {clip};
    add(0, makeHost(1, 3));
    add(0, makeHost(2, 3));
    select(1, 1);
    hub->clips().makeUniqueClip();
    ASSERT_EQ(hub->groups.size(), 2u);
    const Group& copy = hub->groups.back();
    EXPECT_NE(copy.id, 3);
    // The figures inside the copy get new ids too, so the copy shares none with clip 3.
    EXPECT_NE(copy.clipLayers.front().frames.at(0).figures.front().id, 100);
    // Only the selected segment changes to the copy; the other host goes on showing clip 3.
    EXPECT_EQ(key(0).figures[0].segments.front().segGroupId, copy.id);
    EXPECT_EQ(key(0).figures[1].segments.front().segGroupId, 3);

    // The new clip and the switched segment belong to one undo step, so neither is left without
    // the other.
    undo->undoIt();
    EXPECT_EQ(hub->groups.size(), 1u);
    EXPECT_EQ(key(0).figures[0].segments.front().segGroupId, 3);

    // Alone and from the library: only the link to the file goes.
    key(0).figures.pop_back();
    hub->groups.front().path = QStringLiteral("/items/walk.vxlib");
    QStringList status;
    const QMetaObject::Connection listening =
        QObject::connect(hub, &Director::transientStatusMessage,
                         [&status](const QString& text, int) { status << text; });
    // With a single user left there is nothing to copy, so the first call clears the path and the
    // group count stays at 1. The second call finds nothing to do and reports that.
    hub->clips().makeUniqueClip();
    hub->clips().makeUniqueClip();
    EXPECT_TRUE(hub->groups.front().path.isEmpty());
    EXPECT_EQ(hub->groups.size(), 1u);
    EXPECT_EQ(status.last(), QStringLiteral("This clip is already unique."));
    // The lambda writes to the local list, so the connection must end before the list goes out of
    // scope.
    QObject::disconnect(listening);
}

TEST_F(ClipCreationTest, SplitPlacesFiguresWhereTheSegmentShowedThem) {
    Group clip = makeClip(3, 1);
    Figure inside = makeFigure(100, {{1, -1}});
    inside.location = QPointF(10, 20);
    clip.clipLayers.front().frames.at(0).figures = {inside};
    clip.width = 100;
    clip.length = 100;
    struct Case {
        bool flipped;
        QPointF location;
    };
    // The 100 px clip is shown at 200 px, a scale of 2, with its centre at the middle of the host,
    // (0, 100). The figure at (10, 20) thus lands at (20, 100 + 40) = (20, 140), or mirrored at
    // (20, 100 - 40) = (20, 60).
    for (const Case& c : {Case{false, QPointF(20, 140)}, Case{true, QPointF(20, 60)}}) {
        SCOPED_TRACE(c.flipped);
        hub->groups = {clip};
        key(0).figures.clear();
        Figure host = hostFigure(1, 3, QPointF(0, 0), QPointF(0, 200));
        host.segments.front().flippedV = c.flipped;
        add(0, host);
        select(1, 1);
        hub->clips().splitClip();
        ASSERT_EQ(key(0).figures.size(), 1u) << "the emptied host goes";
        const Figure& split = key(0).figures.front();
        // The clip stays in the groups with its figure 100, so the one placed in the scene needs
        // an id of its own.
        EXPECT_NE(split.id, 100);
        EXPECT_NEAR(split.location.x(), c.location.x(), 1e-9);
        EXPECT_NEAR(split.location.y(), c.location.y(), 1e-9);
        EXPECT_NEAR(split.scale, 2.0, 1e-9);
        // The enlargement is held in the figure's scale. The thickness and the vector keep their
        // stored values: a dx of 10 times the scale of 2 gives the 20 px seen on the stage.
        EXPECT_NEAR(split.segments.front().thickness, inside.segments.front().thickness, 1e-9);
        EXPECT_NEAR(split.segments.front().dx * split.scale, 20, 1e-9);
    }
    // Multi-frame clips are edited, not split.
    hub->groups = {makeClip(3, 2)};
    key(0).figures.clear();
    add(0, hostFigure(1, 3, QPointF(0, 0), QPointF(0, 200)));
    select(1, 1);
    hub->clips().splitClip();
    // The one message comes from this refusal, so neither of the splits above was refused.
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
