/*
 * Exercises small queries of the hub's services: segment and key lookups, the simulation window,
 * onion-skin keys, tool settings, picked colours, brush presets, pixmap sizes and the write-back
 * of an edited clip. The tests write the hub's state directly, then compare a service's answer, an
 * emitted signal, a logged render call or a few pixels with values worked out by hand. A query
 * sees just what was stored before it, so the order of edits and checks within a test matters.
 * Some tests take back a borrowed pointer, a mode or the tool settings at their end, ahead of the
 * fixture's TearDown.
 */
#include "HubTestSupport.h"

#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/SceneKeyService.h"
#include "geometry/Utilities.h"
#include "physics/PhysicsService.h"
#include "project/ProjectFileService.h"
#include "render/StandaloneRender.h"

#include <QImage>
#include <QSignalSpy>

namespace {

// Key 0 holds figure 1 (segments 1 <- 2 <- 3) and key 6 a copy; frames 1-5
// are in-betweens of key 0.
class QueryTest : public HubTest {
protected:
    // The base SetUp has to run first, since the layer edited here belongs to the hub it prepares.
    // The figure is complete before it is stored, so both keys receive the same location;
    // afterwards they are separate elements, and an edit through figureAt(0) leaves key 6 as it
    // was.
    void SetUp() override {
        HubTest::SetUp();
        Layer& layer = hub->layers.front();
        setKeys(layer, {0, 6});
        // Each pair is a segment id and its parent's id, with -1 for a root.
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
        figure.location = QPointF(100, 50);
        layer.frames[0].figures.push_back(figure);
        layer.frames[6].figures.push_back(figure);
    }

    // Returns a reference into the stored frame, so a test can edit the figure in place without
    // storing it again. at() does not insert, so asking for a frame without a key fails instead of
    // quietly turning that frame into a key, as operator[] would. The key must hold at least one
    // figure.
    Figure& figureAt(int key) { return hub->layers.front().frames.at(key).figures.front(); }
};

TEST_F(QueryTest, SegmentLookupsAnswerOnlyOnKeys) {
    // The figure stands at (100, 50) and its chain ends 30 to the right of that, hence (130, 50).
    EXPECT_EQ(hub->frames().getSegmentEndPoint(0, 1, 3), QPointF(130, 50));
    // Frame 3 has no entry of its own, and the lookup does not fall back to key 0, which owns it.
    // The point (-1, -1) stands for no answer, as it also does for the missing figure 2 and the
    // missing segment 9 below.
    EXPECT_EQ(hub->frames().getSegmentEndPoint(3, 1, 3), QPointF(-1, -1)) << "an in-between";
    EXPECT_EQ(hub->frames().getSegmentEndPoint(0, 2, 3), QPointF(-1, -1));
    EXPECT_EQ(hub->frames().getSegmentEndPoint(0, 1, 9), QPointF(-1, -1));
    // The answer is the position in the figure's segment list and not the id: segment 2 is the
    // second entry, so 1.
    EXPECT_EQ(hub->frames().getSegmentIndex(6, 1, 2), 1);
    EXPECT_EQ(hub->frames().getSegmentIndex(5, 1, 2), -1);

    // The lookup takes its layer from currentLayer, so an index past the layer list has to give -1
    // rather than read beyond it. The index is put back before TearDown runs.
    hub->currentLayer = 3;
    EXPECT_EQ(hub->frames().getSegmentIndex(0, 1, 2), -1) << "no such layer";
    hub->currentLayer = 0;
}

// The codes checked here are 0 for a plain segment, 1 for an ellipse, 2 for a bendy one, 3 for one
// with an image group and -1 for no answer. The figure is edited by reference, so each change
// shows in the very next query.
TEST_F(QueryTest, SegmentTypes) {
    Figure& figure = figureAt(0);
    figure.segments[1].bendy = true;
    figure.segments[2].imageGroupId = 4;
    EXPECT_EQ(hub->frames().getSegmentType(0, 1, 1), 0);
    EXPECT_EQ(hub->frames().getSegmentType(0, 1, 2), 2);
    EXPECT_EQ(hub->frames().getSegmentType(0, 1, 3), 3);
    figure.segments[0].type = Segment::Ellipse;
    EXPECT_EQ(hub->frames().getSegmentType(0, 1, 1), 1);
    // A segment id that the figure lacks and an in-between frame both end in -1, the same value
    // that a clip figure gives below.
    EXPECT_EQ(hub->frames().getSegmentType(0, 1, 8), -1);
    EXPECT_EQ(hub->frames().getSegmentType(2, 1, 1), -1);

    // A figure whose root shows a clip is a clip figure throughout.
    figure.segments[0].segGroupId = 5;
    // Segments 2 and 3 still carry the bendy flag and the image group that gave 2 and 3 above, so
    // this shows the root's clip being decided before a segment's own kind.
    for (const int id : {1, 2, 3})
        EXPECT_EQ(hub->frames().getSegmentType(0, 1, id), -1) << id;
}

TEST_F(QueryTest, SceneAndListQueries) {
    // The scene is centred on the origin: half of 1920 to the left and half of 1080 above give the
    // corner (-960, -540).
    EXPECT_EQ(hub->getSceneRect(), QRectF(-960, -540, 1920, 1080));
    EXPECT_EQ(hub->projectFiles().getProjectPath(), QStringLiteral("Untitled"));

    // The second layer has three keys against two in the first. The expected 3 shows that the
    // count is the largest of one layer, not the sum of 5, and that a hidden layer takes part.
    hub->layers.push_back(Layer());
    setKeys(hub->layers.back(), {0, 1, 2});
    hub->layers.back().visible = false;
    EXPECT_EQ(hub->frames().getMaxKeyCount(), 3);
    EXPECT_TRUE(hub->layerCommands().getLayerVisible(0));
    EXPECT_FALSE(hub->layerCommands().getLayerVisible(1));
    // There are two layers, so 2 is the first index past the end. It and -1 read as not visible.
    EXPECT_FALSE(hub->layerCommands().getLayerVisible(2));
    EXPECT_FALSE(hub->layerCommands().getLayerVisible(-1));
    for (Layer& layer : hub->layers)
        layer.frames.clear();
    // With each layer emptied the maximum starts from nothing and has to come out as 0.
    EXPECT_EQ(hub->frames().getMaxKeyCount(), 0);

    // Ids differ from positions on purpose: the group with id 9 is found at index 1, and the
    // unknown id 8 gives -1.
    hub->groups.resize(2);
    hub->groups[0].id = 7;
    hub->groups[1].id = 9;
    EXPECT_EQ(hub->clips().getGroupIndex(9), 1);
    EXPECT_EQ(hub->clips().getGroupIndex(8), -1);

    // Indexing alone creates the entry with default values, which is enough because the query
    // looks at the frame numbers only.
    hub->propKeyframes.windKeys[4];
    hub->propKeyframes.windKeys[10];
    EXPECT_EQ(hub->sceneKeys().nextWindKeyAfter(0), 4);
    // The search is strictly after the given frame: starting on key 4 it moves on to 10, and from
    // the last key there is nothing left, so -1.
    EXPECT_EQ(hub->sceneKeys().nextWindKeyAfter(4), 10);
    EXPECT_EQ(hub->sceneKeys().nextWindKeyAfter(10), -1);

    // hasMarkers is a stored flag beside the marker map. After the map is edited directly,
    // updateHasMarkers has to run before the flag is read, once for the filled map and once for
    // the emptied one.
    hub->markers[3] = Qt::red;
    hub->markerCommands().updateHasMarkers();
    EXPECT_TRUE(hub->hasMarkers);
    hub->markers.clear();
    hub->markerCommands().updateHasMarkers();
    EXPECT_FALSE(hub->hasMarkers);
}

// Asking for one member of a co-move group returns the whole group, the member itself included.
// Passing true as the last argument gives an empty result even for a member, and so do the id -1
// and segment 1, which is in no group.
TEST_F(QueryTest, CoMoveGroupsAndSoleRoots) {
    Figure& figure = figureAt(0);
    figure.setCoMoveGroups({{2, 3}});
    EXPECT_EQ(hub->figures().resolveCoMoveGroup(figure, 3, false), (std::vector<int>{2, 3}));
    EXPECT_TRUE(hub->figures().resolveCoMoveGroup(figure, 3, true).empty());
    EXPECT_TRUE(hub->figures().resolveCoMoveGroup(figure, -1, false).empty());
    EXPECT_TRUE(hub->figures().resolveCoMoveGroup(figure, 1, false).empty());

    // A sole root has no parent and no other root beside it. Segment 1 qualifies until segment 3
    // loses its parent below; segment 2 fails because it hangs on segment 1, and an unknown id
    // fails too.
    EXPECT_TRUE(figure.isSoleRoot(1));
    EXPECT_FALSE(figure.isSoleRoot(2));
    figure.segments[2].parent = -1;
    EXPECT_FALSE(figure.isSoleRoot(1)) << "two roots";
    EXPECT_FALSE(figure.isSoleRoot(9));
}

using ServiceQueryTest = HubTest;

// The seek starts on a key and steps back while that key is a clip-only change that does not
// record the wanted value for the figure and segment. It ends on a clip-only key that does record
// it, or on a full key. The last argument picks the value: false needs groupFrame, true is met by
// imageIndex.
TEST_F(ServiceQueryTest, ClipChangeKeyOfAClipState) {
    Layer& layer = hub->layers.front();
    setKeys(layer, {0, 10, 15, 20});
    // Turns an existing key into a clip-only change with a single entry, for segment 2 of figure
    // 1. Keys 0 and 10 are left alone and so remain full keys, where a seek stops.
    const auto clipOnly = [&layer](int key, int groupFrame, int imageIndex) {
        Frame& frame = layer.frames[key];
        frame.clipOnlyChange = true;
        ClipChange change;
        change.figureId = 1;
        change.segmentId = 2;
        change.groupFrame = groupFrame;
        change.imageIndex = imageIndex;
        frame.clipChanges = {change};
    };
    clipOnly(15, ClipChange::NotRecorded, 4);
    clipOnly(20, ClipChange::NotRecorded, ClipChange::NotRecorded);

    // Key 15 records an image index of 4 but no group frame. With false it is passed over and full
    // key 10 answers; with true key 15 answers for itself.
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(15, 0, 1, 2, false), 10);
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(15, 0, 1, 2, true), 15)
        << "the second value is set";
    // The entry at 20 records neither value, so the seek takes one step back and finds the image
    // index at 15.
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(20, 0, 1, 2, true), 15);
    // A key that changes another segment's clip does not decide this one's.
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(20, 0, 1, 3, false), 10)
        << "no entry for the pair";
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(10, 0, 1, 2, false), 10) << "a full key";
    // Without a key at the frame, or without the layer, the frame asked for comes back unchanged.
    // That differs from the -1 below, which means that the search began but found no deciding key.
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(12, 0, 1, 2, false), 12) << "no key there";
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(15, 4, 1, 2, false), 15) << "no such layer";

    // Only the clip-only keys 15 and 20 remain, and neither records a group frame, so the walk
    // back has no full key to stop on.
    layer.frames.erase(0);
    layer.frames.erase(10);
    EXPECT_EQ(hub->clipChanges().seekClipChangeFrame(20, 0, 1, 2, false), -1) << "ran out of keys";
}

// One row of the table: the scene and the marker settings come first, then the expected window and
// return value.
struct SimWindowCase {
    int lastKey; // -1: no keys
    bool entire;
    // Markers count from 1 while the window counts frames from 0, so marker 3 means frame 2.
    int startMarker;
    int endMarker;
    int start;
    int end;
    bool valid;
};

// Each table row runs as a test of its own with a fresh hub, so markers and keys do not carry over
// from row to row.
class SimWindow : public HubTest, public ::testing::WithParamInterface<SimWindowCase> {};

TEST_P(SimWindow, ResolvesTheMarkedRange) {
    const SimWindowCase c = GetParam();
    if (c.lastKey < 0)
        hub->layers.front().frames.clear();
    else
        setKeys(hub->layers.front(), {0, c.lastKey});
    hub->simulateEntireScene = c.entire;
    hub->physicsRangeStart = c.startMarker;
    hub->physicsRangeEnd = c.endMarker;
    // No row expects -7, so an output that the call leaves unwritten fails the comparison. The
    // outputs are checked for invalid windows too, which means both must be set on each path.
    int start = -7;
    int end = -7;
    EXPECT_EQ(hub->physics().resolveSimWindow(start, end), c.valid);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
}

// Without keys the window is 0 to -1 and invalid. The entire scene ignores the markers and gives 0
// to 9. Markers 3 and 100 become 2 and 99, and the end is cut to the last key, 9. Markers 12 and
// 14 start at 11, past the last key, so the window is invalid and its end equals its start.
// Markers 5 and 2 become 4 and 1, and the end is raised to 4, a valid window of one frame.
INSTANTIATE_TEST_SUITE_P(Table, SimWindow,
                         ::testing::Values(SimWindowCase{-1, true, 1, 1, 0, -1, false},
                                           SimWindowCase{9, true, 3, 4, 0, 9, true},
                                           SimWindowCase{9, false, 3, 100, 2, 9, true},
                                           SimWindowCase{9, false, 12, 14, 11, 11, false},
                                           SimWindowCase{9, false, 5, 2, 4, 4, true}));

TEST(MapOffsetToSegmentFrame, TurnsAndScalesTheOffset) {
    const QPointF a(10, 10);
    // A segment whose two ends coincide has no direction or length to turn and scale by, so the
    // offset is added as it is: (10, 10) plus (1, 2). The next check has a reference of zero
    // length and ends the same way, which avoids a division by zero.
    EXPECT_EQ(FigureEditService::mapOffsetToSegmentFrame(a, a, QPointF(5, 0), QPointF(1, 2)),
              QPointF(11, 12));
    EXPECT_EQ(FigureEditService::mapOffsetToSegmentFrame(a, QPointF(10, 20), QPointF(0, 0),
                                                         QPointF(1, 2)),
              QPointF(11, 12));
    // Segment straight down, twice as long as the reference along x.
    const QPointF along = FigureEditService::mapOffsetToSegmentFrame(a, QPointF(10, 20),
                                                                     QPointF(5, 0), QPointF(1, 0));
    // The segment is 10 long against a reference of 5, so offsets double, and the x axis turns to
    // point down. (1, 0) becomes (0, 2) and lands on (10, 12). (0, 1) becomes (-2, 0) and lands on
    // (8, 10). The tolerance allows for rounding in the turn.
    EXPECT_NEAR(along.x(), 10.0, 1e-12);
    EXPECT_NEAR(along.y(), 12.0, 1e-12);
    const QPointF across = FigureEditService::mapOffsetToSegmentFrame(a, QPointF(10, 20),
                                                                      QPointF(5, 0), QPointF(0, 1));
    EXPECT_NEAR(across.x(), 8.0, 1e-12);
    EXPECT_NEAR(across.y(), 10.0, 1e-12);
}

// A row gives the rectangle and the scale asked for, then the size in device pixels and the device
// pixel ratio expected. A scale of zero or less lets the renderer choose.
struct PixmapCase {
    QRectF rect;
    double scale;
    QSize size;
    double ratio;
};

class FiguresPixmap : public HubTest, public ::testing::WithParamInterface<PixmapCase> {};

TEST_P(FiguresPixmap, SizeFollowsTheScale) {
    const PixmapCase c = GetParam();
    // An empty frame is enough, because size and ratio depend on the rectangle and the scale and
    // not on what is drawn.
    const QPixmap pixmap = hub->exports().renderFiguresToPixmap(Frame(), c.rect, c.scale);
    EXPECT_EQ(pixmap.size(), c.size);
    EXPECT_EQ(pixmap.devicePixelRatio(), c.ratio);
}

// With no scale given, 800 x 600 is doubled, while 1200 x 600 and 800 x 1000 stay at 1, so the
// longer side counts in either direction. At scale 3 the sides 100.5 and 50.2 give 301.5 and
// 150.6, which become 302 and 151 whole pixels. Scale 0.5 halves the size, yet the ratio does not
// drop below 1.
INSTANTIATE_TEST_SUITE_P(
    Table, FiguresPixmap,
    ::testing::Values(PixmapCase{QRectF(0, 0, 800, 600), 0.0, QSize(1600, 1200), 2.0},
                      PixmapCase{QRectF(0, 0, 1200, 600), 0.0, QSize(1200, 600), 1.0},
                      PixmapCase{QRectF(0, 0, 800, 1000), -1.0, QSize(800, 1000), 1.0},
                      PixmapCase{QRectF(5, 5, 100.5, 50.2), 3.0, QSize(302, 151), 3.0},
                      PixmapCase{QRectF(0, 0, 800, 600), 0.5, QSize(400, 300), 1.0}));

TEST_F(QueryTest, FiguresPixmapIsCentredOnTheRectangle) {
    Frame frame;
    Figure figure = makeFigure(1, {{1, -1}});
    // The single limb is set to run 40 units straight down from the figure's location, which is
    // also the centre of the rectangle rendered below.
    figure.segments[0].dx = 0.0;
    figure.segments[0].dy = 40.0;
    figure.location = QPointF(500, 300);
    figure.thickness = 6.0;
    frame.figures.push_back(figure);
    // A renderer without a context draws through its raster path.
    StandaloneRender render(hub);
    // The renderer is a local object handed over by address, so it is uninstalled as soon as the
    // pixmap is made and before it goes out of scope.
    hub->exports().installRender(&render);
    const QPixmap pixmap =
        hub->exports().renderFiguresToPixmap(frame, QRectF(450, 250, 100, 100), 2.0);
    hub->exports().installRender(nullptr);
    const QImage image = pixmap.toImage();
    ASSERT_EQ(image.size(), QSize(200, 200));
    // At scale 2 the centre (500, 300) falls on pixel (100, 100) and the limb reaches down to y
    // 180, so (100, 140) lies halfway along it. Pixel (20, 20) is far from the limb and has to
    // stay transparent.
    EXPECT_GT(qAlpha(image.pixel(100, 140)), 0) << "the limb runs down from the centre";
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0);
    EXPECT_EQ(frame.figures.front().location, QPointF(500, 300)) << "the caller's frame stays";
}

TEST_F(ServiceQueryTest, FrameThumbnailIs72PixelsHighWithoutHighQuality) {
    CallLog log;
    FakeViewer viewer(log);
    // The viewer lives on this test's stack; the pointer is cleared on the last line so that the
    // hub does not keep it after the test.
    hub->viewer = &viewer;
    EXPECT_TRUE(hub->exports().renderFrameThumbnail(0).isNull()) << "no renderer";
    FakeRender render(log);
    hub->exports().installRender(&render);
    render.renderSize = QSize(400, 200);
    const QPixmap thumbnail = hub->exports().renderFrameThumbnail(0);
    // The 400 x 200 render is brought to a height of 72, and the width follows in proportion: 400
    // * 72 / 200 = 144.
    EXPECT_EQ(thumbnail.size(), QSize(144, 72));
    // The single entry shows that the attempt without a renderer drew nothing. High quality is off
    // during the render, and the check below shows it on again afterwards.
    EXPECT_EQ(log.calls, (QStringList{"render.frame 0 absolute=1 hq=0 thumbnail=1"}));
    EXPECT_TRUE(hub->display().highQuality);

    // An empty render size makes the fake deliver no image, and the thumbnail has to come out null
    // instead of being scaled from nothing.
    render.renderSize = QSize();
    EXPECT_TRUE(hub->exports().renderFrameThumbnail(0).isNull()) << "a failed render";
    hub->viewer = nullptr;
}

TEST_F(ServiceQueryTest, ThumbnailRequestsRenderOnceOnTheNextTurn) {
    CallLog log;
    FakeRender render(log);
    hub->exports().installRender(&render);
    setKeys(hub->layers.front(), {0, 4});
    // Requests only note the frame. The second replaces the first, so after the event loop has
    // turned once, frame 4 alone is rendered and stored, and the pending frame returns to -1.
    hub->exports().requestThumbnail(0);
    hub->exports().requestThumbnail(4);
    EXPECT_TRUE(log.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log.calls, (QStringList{"render.frame 4 absolute=1 hq=0 thumbnail=1"}));
    EXPECT_TRUE(hub->thumbnails.contains(4));
    EXPECT_EQ(hub->exports().pendingThumbnailFrame, -1);
}

TEST_F(ServiceQueryTest, InkCaptureLookups) {
    // Asked before anything is captured, the lookup gives null. A found entry comes back as a
    // pointer to the stored value, so the checks below test for null before they read through it.
    EXPECT_EQ(hub->canvasInput().capturedInkSpineAnchor(1, 2), nullptr);
    hub->canvasInput().inkPlacementCapture.spineAnchors[1][2] = QPointF(3, 4);
    hub->canvasInput().inkPlacementCapture.startParameters[1][2] = 0.25;
    hub->canvasInput().inkPlacementCapture.anchors[1][5] = {QPointF(1, 1), QPointF(2, 2)};
    hub->canvasInput().inkPlacementCapture.strokes[1][2].resize(2);
    ASSERT_NE(hub->canvasInput().capturedInkSpineAnchor(1, 2), nullptr);
    EXPECT_EQ(*hub->canvasInput().capturedInkSpineAnchor(1, 2), QPointF(3, 4));
    EXPECT_EQ(*hub->canvasInput().capturedInkStartParameter(1, 2), 0.25);
    EXPECT_EQ(hub->canvasInput().capturedInkStrokes(1, 2)->size(), 2u);
    // Each kind of capture is looked up on its own: (1, 2) has a spine anchor, a start parameter
    // and strokes, but anchors were stored for (1, 5) only.
    EXPECT_EQ(hub->canvasInput().capturedInkAnchors(1, 2), nullptr);
    EXPECT_NE(hub->canvasInput().capturedInkAnchors(1, 5), nullptr);
    EXPECT_EQ(hub->canvasInput().capturedInkSpineAnchor(2, 2), nullptr);
    // Clearing drops the captures, so the start parameter that was found above is gone.
    hub->canvasInput().clearInkPlacementSources();
    EXPECT_EQ(hub->canvasInput().capturedInkStartParameter(1, 2), nullptr);
}

TEST_F(ServiceQueryTest, OnionKeysCountDrawingsFromTheOwningKey) {
    setKeys(hub->layers.front(), {0, 4, 8, 12});
    // Frame 6 lies between keys 4 and 8. Going back, its owning key 4 counts as the first drawing
    // and 0 as the second; standing on key 4 itself, the first one back is already 0.
    EXPECT_EQ(hub->display().getOnionKeyFrame(6, 1, true, 0), 4) << "an in-between's own key";
    EXPECT_EQ(hub->display().getOnionKeyFrame(6, 2, true, 0), 0);
    EXPECT_EQ(hub->display().getOnionKeyFrame(4, 1, true, 0), 0);
    EXPECT_EQ(hub->display().getOnionKeyFrame(6, 1, false, 0), 8);
    // Going forward from 6 there are two drawings, 8 and 12, so a third does not exist and the
    // answer is -1.
    EXPECT_EQ(hub->display().getOnionKeyFrame(6, 3, false, 0), -1);
    // Frame 30 counts as standing on key 12 and not as an in-between of it, so one drawing back is
    // 8 rather than 12.
    EXPECT_EQ(hub->display().getOnionKeyFrame(30, 1, true, 0), 8)
        << "past the end: on the last key";
    EXPECT_EQ(hub->display().getOnionKeyFrame(4, 2, true, 0), -1);
    // A layer index past the list, and below it a layer without any keys, both give -1.
    EXPECT_EQ(hub->display().getOnionKeyFrame(4, 1, true, 3), -1);
    hub->layers.front().frames.clear();
    EXPECT_EQ(hub->display().getOnionKeyFrame(0, 1, false, 0), -1);
}

TEST_F(ServiceQueryTest, ToolQueriesReadTheSlotOfTheTool) {
    // Each slot gets a different value, so a query that reads the wrong tool's slot shows up as a
    // wrong number.
    hub->toolSettings().toolColorSlot(DrawSlot).precision = 30;
    hub->toolSettings().toolColorSlot(DrawSlot).stabilization = 12;
    hub->toolSettings().toolColorSlot(BlobSlot).precision = 70;
    hub->toolSettings().toolColorSlot(BlobSlot).pressure = false;
    hub->toolSettings().toolColorSlot(PencilSlot).precision = 9;
    hub->toolSettings().toolColorSlot(SegmentSlot).thickness = 3;
    hub->toolSettings().eraserPressure = false;
    // Makes a tool active and hands back the hub, so that the switch and the query fit in one
    // expression. The tool stays active until the next call.
    const auto with = [this](int tool) {
        hub->tools().activeTool = tool;
        return hub;
    };
    EXPECT_EQ(with(ToolId::Draw)->toolSettings().getToolPrecision(), 30);
    EXPECT_EQ(with(ToolId::Blob)->toolSettings().getToolPrecision(), 70);
    EXPECT_EQ(with(ToolId::Pencil)->toolSettings().getToolPrecision(), 9);
    // The pencil reports no stabilization, while the IK tool has none of its own and reads the 12
    // of the draw slot.
    EXPECT_EQ(with(ToolId::Pencil)->toolSettings().getToolStabilization(), 0);
    EXPECT_EQ(with(ToolId::IK)->toolSettings().getToolStabilization(), 12);
    // The eraser follows its separate eraserPressure flag, and the blob tool the flag in its slot.
    // The pencil answers false although this test sets no pressure for it.
    EXPECT_FALSE(with(ToolId::Eraser)->toolSettings().getToolPressureEnabled());
    EXPECT_FALSE(with(ToolId::Blob)->toolSettings().getToolPressureEnabled());
    EXPECT_FALSE(with(ToolId::Pencil)->toolSettings().getToolPressureEnabled());
    EXPECT_TRUE(with(ToolId::Pen)->toolSettings().getToolPressureEnabled());
    EXPECT_EQ(with(ToolId::Shape)->toolSettings().getToolThickness(), 3);
    // Comparing addresses proves that an index outside the slots leads to the draw slot itself and
    // not to a copy with equal values.
    EXPECT_EQ(&hub->toolSettings().toolColorSlot(9), &hub->toolSettings().toolColorSlot(DrawSlot));
    EXPECT_EQ(ToolSettingsService::toolColorSlotIndex(ToolId::Circle), SegmentSlot);
    EXPECT_EQ(ToolSettingsService::toolColorSlotIndex(ToolId::Eraser), DrawSlot);
    EXPECT_EQ(toolSettingsPrefix(4), QStringLiteral("tools/polyfill/"));
    EXPECT_EQ(toolSettingsPrefix(7), QStringLiteral("tools/draw/"));
    // Walks the tool ids by number from Move to Bind and expects two runs plus Width to draw. The
    // ranges rest on the order of the ids, so a tool inserted among them needs a look here.
    for (int id = ToolId::Move; id <= ToolId::Bind; ++id)
        EXPECT_EQ(isDrawingToolId(id), (id >= ToolId::Line && id <= ToolId::Text) ||
                                           (id >= ToolId::Bucket && id <= ToolId::Pen) ||
                                           id == ToolId::Width)
            << id;

    // The bucket cannot report an automatic paint mode: Auto is stored in the slot, but the query
    // answers FirstColor.
    hub->toolSettings().toolColorSlot(BucketSlot).fill.paintMode = FillPaintData::Auto;
    EXPECT_EQ(with(ToolId::Bucket)->toolSettings().getToolFillPaint().paintMode,
              FillPaintData::FirstColor);
    hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
}

// A relative outline scales the thickness by the square root of width times height over 100, with
// sides under 1 counted as 1. For 400 x 100 that is 200 / 100, so 6 becomes 12. For 0.25 x 400 it
// is 20 / 100, giving 1.2, and for 0.5 x 0.5 it is 1 / 100, giving 0.06.
TEST_F(ServiceQueryTest, ShapeOutlinesGrowWithTheShapeOnlyWhenAsked) {
    hub->toolSettings().toolColorSlot(SegmentSlot).thickness = 6;
    // rectangle, relative thickness -> outline width
    const struct {
        QRectF rect;
        bool relative;
        double width;
    } cases[] = {
        {{0, 0, 400, 100}, false, 6},   {{0, 0, 100, 100}, true, 6},
        {{0, 0, 400, 100}, true, 12},   {{5, 5, 0.25, 400}, true, 1.2},
        {{0, 0, 0.5, 0.5}, true, 0.06},
    };
    for (const auto& c : cases) {
        // The flag is sent through the top bar's handler for each row, so no row depends on the
        // one before it.
        hub->canvasInput().topBarShapeRelativeThicknessChanged(c.relative);
        EXPECT_NEAR(hub->tools().shapeStrokeThickness(c.rect), c.width, 1e-9)
            << c.rect.width() << " x " << c.rect.height() << " " << c.relative;
    }
    hub->canvasInput().topBarShapeRelativeThicknessChanged(false);
    hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
}

TEST_F(ServiceQueryTest, PickedColoursGoWhereTheToolTakesThem) {
    // The spies count over the whole test, one for each place a picked colour can go, which lets
    // the last check add them up.
    QSignalSpy draw(hub, &Director::drawColorChanged);
    QSignalSpy fill(hub, &Director::drawFillPaintChanged);
    QSignalSpy polyfill(hub, &Director::polyfillGradientChanged);

    hub->tools().activeTool = ToolId::Draw;
    // A picked colour brings its red, green and blue, while the alpha in use stays: opaque red
    // picked over an alpha of 100 is announced as red with alpha 100.
    hub->toolSettings().toolColorSlot(DrawSlot).color = QColor(0, 0, 0, 100);
    hub->toolSettings().applyPickedColor(QColor());
    EXPECT_TRUE(draw.isEmpty()) << "an invalid colour changes nothing";
    hub->toolSettings().applyPickedColor(QColor(255, 0, 0));
    ASSERT_EQ(draw.count(), 1);
    EXPECT_EQ(draw.at(0).at(0).value<QColor>(), QColor(255, 0, 0, 100));

    hub->tools().activeTool = ToolId::Blob;
    hub->toolSettings().toolColorSlot(BlobSlot).fill.paint =
        GradientData::fromColor(QColor(0, 0, 255, 128));
    // The blob tool paints with a fill, so the colour arrives as a fill paint, again with the 128
    // alpha of the paint it replaces.
    hub->toolSettings().applyPickedColor(QColor(255, 0, 0));
    ASSERT_EQ(fill.count(), 1);
    EXPECT_EQ(fill.at(0).at(0).value<FillPaintData>().paint.firstColor(), QColor(255, 0, 0, 128));

    Figure figure = makeFigure(1, {{1, -1}, {2, 1}, {3, 2}});
    Polyfill shape;
    shape.id = 3;
    shape.setGradient(GradientData::fromColor(QColor(0, 200, 0, 60)));
    figure.polyfills.push_back(shape);
    hub->layers.front().frames[0].figures.push_back(figure);
    // The fill tool recolours a polyfill that exists already, so it needs both the figure and the
    // polyfill selected. The gradient announced keeps the shape's alpha of 60.
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedPolyfill = 3;
    hub->tools().activeTool = ToolId::Fill;
    hub->toolSettings().applyPickedColor(QColor(10, 20, 30));
    ASSERT_EQ(polyfill.count(), 1);
    EXPECT_EQ(polyfill.at(0).at(0).value<GradientData>().firstColor(), QColor(10, 20, 30, 60));

    // The edit tool takes no colour. The total stays at the three signals counted so far, one from
    // each of the tools above.
    hub->tools().activeTool = ToolId::Edit;
    hub->toolSettings().applyPickedColor(QColor(10, 20, 30));
    EXPECT_EQ(draw.count() + fill.count() + polyfill.count(), 3);
    hub->toolSettings().toolColorSlots.fill(ToolColorSlot());
}

TEST_F(ServiceQueryTest, ProjectBrushPresetsWinOverTheCatalogue) {
    // A negative id falls back to brush 0, and an id without a preset in the project gets the
    // default settings for that id.
    EXPECT_EQ(hub->toolSettings().strokeBrushForId(-3).brushIndex, 0);
    EXPECT_EQ(hub->toolSettings().strokeBrushForId(77), StrokeBrushSettings(77));

    StrokeBrushSettings custom(51);
    custom.setOverride(BrushSetting::Spacing, 0.7);
    hub->toolSettings().setStrokeBrushPreset(custom);
    EXPECT_TRUE(hub->modified);
    EXPECT_EQ(hub->toolSettings().strokeBrushForId(51), custom);

    hub->modified = false;
    // The flag is cleared by hand before each step, because a set flag would hide whether the step
    // marked the project. Storing equal settings again changes nothing and must not mark it.
    hub->toolSettings().setStrokeBrushPreset(custom);
    EXPECT_FALSE(hub->modified) << "the same preset again";
    // Settings without overrides equal the defaults, so storing them removes the preset, and that
    // counts as a change.
    hub->toolSettings().setStrokeBrushPreset(StrokeBrushSettings(51));
    EXPECT_TRUE(hub->modified) << "back to the defaults removes it";
    EXPECT_TRUE(hub->strokeBrushPresets.isEmpty());

    hub->modified = false;
    // Clearing a preset that is not there leaves the project unmarked; the same call marks it
    // below, once the preset has been stored again.
    hub->toolSettings().clearStrokeBrushPreset(51);
    EXPECT_FALSE(hub->modified);
    hub->toolSettings().setStrokeBrushPreset(custom);
    hub->modified = false;
    hub->toolSettings().clearStrokeBrushPreset(51);
    EXPECT_TRUE(hub->modified);
}

TEST_F(ServiceQueryTest, EditedClipIsWrittenBackAndRecentred) {
    Group clip;
    clip.id = 5;
    clip.width = 10.0;
    clip.length = 10.0;
    // The edited content has a segment 1 but no 99, so the write-back has one target to keep and
    // one to drop.
    clip.lookTargets = {1, 99};
    hub->groups.push_back(clip);
    // The scene shows the clip on segment 1 of figure 8.
    Layer scene;
    Figure host = makeFigure(8, {{1, -1}});
    host.segments[0].segGroupId = 5;
    scene.frames[0].figures.push_back(host);
    // During a clip edit the scene's layers are held here, while hub->layers carries the content
    // of the clip. Both sides are set up by hand in place of opening the clip.
    hub->clips().clipEditSceneLayers = {scene};
    hub->clips().clipEditActive = true;
    hub->clips().editedClipId = 5;
    Figure inside = makeFigure(2, {{1, -1}});
    inside.location = QPointF(40, 0);
    hub->layers.front().frames[0].figures = {inside};
    hub->buildFigure(hub->layers.front().frames[0], 0, 2);

    // With false the layers are copied into the group as they stand; the figure's location is
    // still (40, 0).
    hub->clips().writeBackEditedGroup(false);
    // A reference into the group list, so the checks after the second write-back read the updated
    // group. It holds as long as no group is added or removed.
    const Group& stored = hub->groups.front();
    ASSERT_EQ(stored.clipLayers.size(), 1u);
    EXPECT_EQ(stored.clipLayers.front().frames.at(0).figures.front().location, QPointF(40, 0));
    EXPECT_EQ(stored.lookTargets, std::vector<int>{1}) << "missing segments dropped";

    // Kept as a value, because the next write-back moves the figure that it is measured from.
    const QRectF before =
        Utilities::instance()
            .figureBoundingRect(stored.clipLayers.front().frames.at(0).figures.front(), false)
            .rectangle;
    // The check guards the rest of the test: content that already fitted would not be recentred,
    // and the comparisons below would show nothing.
    ASSERT_GT(before.right(), 6.0) << "the content sticks out of the clip";
    hub->clips().writeBackEditedGroup(true);
    const Figure& moved = stored.clipLayers.front().frames.at(0).figures.front();
    const QRectF after = Utilities::instance().figureBoundingRect(moved, false).rectangle;
    EXPECT_NEAR(after.center().x(), 0.0, 1e-9) << "content centred on the clip origin";
    EXPECT_NEAR(after.center().y(), 0.0, 1e-9);
    EXPECT_EQ(stored.origin, before.center());
    EXPECT_EQ(stored.width, before.width());
    EXPECT_EQ(stored.length, before.height());
    // Where the scene shows the clip follows, so the content stays put.
    const double size = std::max(before.width(), before.height());
    // Read from the held scene layers and not from host, which was copied into them and does not
    // follow.
    const Segment& shown =
        hub->clips().clipEditSceneLayers.front().frames.at(0).figures.front().segments[0];
    // An old position relative to the clip's centre, times the old size of 10, less the shift of
    // the centre, over the new square's side, plus 0.5. With a centre at 40 and a side of 20, for
    // example, the start would be (0 - 40) / 20 + 0.5 = -1.5.
    EXPECT_NEAR(shown.imageStart().x(), (0.0 * 10.0 - before.center().x()) / size + 0.5, 1e-9);
    EXPECT_NEAR(shown.imageEnd().y(), (0.5 * 10.0 - before.center().y()) / size + 0.5, 1e-9);

    // The edit goes on with the moved content; once inside the clip's square
    // it is left where it is.
    EXPECT_EQ(hub->layers.front().frames.at(0).figures.front().location, moved.location);
    // Copies rather than references, so that the two further write-backs have fixed values to be
    // compared with.
    const QPointF origin = stored.origin;
    const QPointF centred = moved.location;
    hub->clips().writeBackEditedGroup(true);
    hub->clips().writeBackEditedGroup(false);
    EXPECT_EQ(hub->groups.front().origin, origin);
    EXPECT_EQ(hub->groups.front().clipLayers.front().frames.at(0).figures.front().location,
              centred);
    // Ends the clip edit by hand, since the test never opened one through the service.
    hub->clips().clipEditActive = false;
    hub->clips().editedClipId = -1;
}

} // namespace

TEST_F(ServiceQueryTest, StrokeLookupEntriesOfOneFigureAreErased) {
    FrameService& frames = hub->frames();
    // The first two fields of a key are the layer and the figure. Two entries share layer 0 and
    // figure 7 and differ further on, one belongs to another figure and one to another layer.
    frames.figureStampMeshIndex[{0, 7, 42u, 0u, 0u}] = {3, -1, 0, 7};
    frames.figureStampMeshIndex[{0, 7, 43u, 0u, 1u}] = {4, -1, 0, 7};
    frames.figureStampMeshIndex[{0, 8, 42u, 0u, 0u}] = {3, -1, 0, 8};
    frames.figureStampMeshIndex[{1, 7, 42u, 0u, 0u}] = {3, -1, 1, 7};
    frames.strokeStampMeshIndex[{0, 7, 1, 0, 42u, 0u, 0u}] = {3, -1, 0, 7, 1, 0};
    frames.strokeStampMeshIndex[{1, 7, 1, 0, 42u, 0u, 0u}] = {3, -1, 1, 7, 1, 0};

    // Erasing goes by layer and figure alone, whatever the remaining fields hold, and covers both
    // maps: two of four figure entries and one of two stroke entries are left.
    frames.eraseStrokeLookupEntries(0, 7);
    EXPECT_EQ(frames.figureStampMeshIndex.size(), 2u);
    EXPECT_TRUE(frames.figureStampMeshIndex.contains({0, 8, 42u, 0u, 0u})) << "another figure";
    EXPECT_TRUE(frames.figureStampMeshIndex.contains({1, 7, 42u, 0u, 0u})) << "another layer";
    EXPECT_EQ(frames.strokeStampMeshIndex.size(), 1u);
    EXPECT_TRUE(frames.strokeStampMeshIndex.contains({1, 7, 1, 0, 42u, 0u, 0u}));
    // The entries were made by hand, so both maps are emptied before the fixture is torn down.
    frames.figureStampMeshIndex.clear();
    frames.strokeStampMeshIndex.clear();
}
