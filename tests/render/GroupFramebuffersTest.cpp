// Deferred clip content: translucent figures of one clip instance fade as one
// picture through groupFbo; opaque ones are drawn directly.
#include "GLCanvasFixture.h"

#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "render/GroupFboDepthGuard.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

namespace {

const QSize canvasSize(160, 120);
// Opaque, so a translucent result can only come from the opacity given to the group.
const QColor red(220, 30, 30);

// A draw-over disc (so the figure waits for the late pass) around the point.
Figure drawOverDisc(int id, QPointF centre) {
    Segment segment;
    segment.id = 1;
    segment.type = Segment::Ellipse;
    segment.dy = 60;
    segment.updateAngleAndLength();
    segment.filled = true;
    segment.thickness = 0;
    segment.drawOver = true;
    segment.setFillColor(red);
    Figure figure;
    figure.id = id;
    // The segment runs 60 down from the figure's location, so starting 30 above the centre puts
    // its middle there: centre (-15, 0) gives a location of (-15, -30) and an end at (-15, 30).
    figure.location = centre - QPointF(0, 30);
    figure.setColor(red);
    figure.segments = {segment};
    // The segment was copied into the figure above, so the path is set on that copy; it is built
    // last, from the finished figure and segment.
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// Each test gets a canvas of its own. A test queues figures with defer, draws them through the GL
// pass with flush, and compares that with reference, which paints the same figures on plain
// images.
class GroupFramebuffers : public ::testing::Test {
protected:
    void SetUp() override {
        // This setting belongs to the shared Director and outlives the canvas, so TearDown turns
        // it on again for later tests.
        Director::instance()->display().highQuality = false;
        Director::instance()->tools().activeTool = ToolId::Move;
        canvas = std::make_unique<GLCanvas>(canvasSize);
        Viewer& v = canvas->viewer();
        if (canvas->ready()) {
            v.makeCurrent();
            v.renderer.canvasTargets.ensureGroupTargets();
            v.doneCurrent();
        }
        // The group targets count towards readiness too; the tests assert it first, so a canvas
        // without them fails there and not on a null pointer.
        ready = canvas->ready() && v.renderer.canvasTargets.groupFbo &&
                v.renderer.canvasTargets.groupPainter;
        // Scene pixels one to one, the origin in the middle.
        v.frameView.effectiveZoom = 1.0;
        v.frameView.viewRotation = 0.0;
        v.frameView.targetOrigin = QPointF();
        // The scene origin lands on pixel (80, 60), which pixelOf relies on.
        v.frameView.viewCenter = QPointF(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    }
    void TearDown() override { Director::instance()->display().highQuality = true; }

    // The key and opacity reach the deferral through the pass's fields, not as arguments. They go
    // back to -1 and 255 afterwards so that the flush does not run as if still inside the clip.
    // Opacity is on a scale of 0 to 255.
    void defer(const Figure& figure, std::int64_t key, double opacity) {
        Viewer& v = canvas->viewer();
        v.renderer.groupPasses.clipRegionGroupKey = key;
        v.renderer.groupPasses.clipRegionGroupAlpha = opacity;
        v.renderer.groupPasses.deferGroupFigure(figure, false, false);
        v.renderer.groupPasses.clipRegionGroupKey = -1;
        v.renderer.groupPasses.clipRegionGroupAlpha = 255;
    }
    // Draws and removes the entries waiting under the key; -1 takes all that are left. The painter
    // is new on each call, so the view transform has to be applied first.
    QImage flush(std::int64_t key) {
        Viewer& v = canvas->viewer();
        return canvas->render(canvasSize, [&](QPainter& p) {
            v.renderer.applyViewTransform(p, false);
            v.renderer.groupPasses.renderGroupToFbo(p, false, false, key);
        });
    }
    // The figures drawn opaque on one layer, then laid down once at the opacity.
    QImage reference(const std::vector<Figure>& figures, double opacity) {
        Viewer& v = canvas->viewer();
        // Painting opaque on a shared layer keeps overlaps from adding up: two discs laid down
        // separately at 128 would reach an alpha of about 192 where they cross, while the layer
        // gives 128 throughout.
        const QImage layer = renderWithPainter(canvasSize, [&](QPainter& p) {
            for (Figure figure : figures) {
                v.renderer.applyViewTransform(p, false);
                v.frameRenderer.figurePass.drawFigure(p, figure, false, false, false, false, -1);
            }
        });
        return renderWithPainter(canvasSize, [&](QPainter& p) {
            p.setOpacity(opacity / 255.0);
            p.drawImage(0, 0, layer);
        });
    }
    QPoint pixelOf(QPointF scenePoint) {
        return (scenePoint + canvas->viewer().frameView.viewCenter).toPoint();
    }

    std::unique_ptr<GLCanvas> canvas;
    bool ready = false;
};

TEST_F(GroupFramebuffers, TranslucentFiguresOfOneInstanceFadeAsOnePicture) {
    ASSERT_TRUE(ready);
    const Figure left = drawOverDisc(1, QPointF(-15, 0));
    const Figure right = drawOverDisc(2, QPointF(15, 0));
    struct Case {
        double first, second;
    };
    // 100.4 and 99.6 round alike and share a batch drawn at the last opacity.
    for (const Case c : {Case{128, 128}, Case{100.4, 99.6}}) {
        defer(left, 9, c.first);
        defer(right, 9, c.second);
        const QImage gpu = flush(9);
        EXPECT_TRUE(canvas->viewer().renderer.groupPasses.deferredGroupFigures.empty());
        // The second opacity is the one expected, since 100.4 and 99.6 both round to 100 and the
        // batch takes the last.
        const QImage expected = reference({left, right}, c.second);
        // The mask comes from the opaque picture: at opacity 128 the inside of a disc has neither
        // alpha 255 nor 0, so every inner pixel would count as an edge and go unchecked.
        const EdgeMask edges(reference({left, right}, 255));
        EXPECT_LE(maxDifferenceAwayFromEdges(gpu, expected, edges), 3) << c.first;
        // Where the discs overlap the alpha is that of one disc.
        const int overlap = qAlpha(gpu.pixel(pixelOf({0, 0})));
        // Scene x = -35 lies in the left disc alone, which spans -45 to 15, while x = 0 lies in
        // both.
        const int single = qAlpha(gpu.pixel(pixelOf({-35, 0})));
        EXPECT_NEAR(overlap, single, 2) << c.first;
        EXPECT_NEAR(single, c.second, 2) << c.first;
    }
}

TEST_F(GroupFramebuffers, OpaqueEntriesAreDrawnDirectlyWithoutTheGroupTarget) {
    ASSERT_TRUE(ready);
    Viewer& v = canvas->viewer();
    // A marker colour in groupFbo shows whether the flush touched it.
    v.makeCurrent();
    v.renderer.canvasTargets.groupFbo->bind();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glClearColor(0, 1, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    v.renderer.canvasTargets.groupFbo->release();
    v.doneCurrent();

    defer(drawOverDisc(1, QPointF(0, 0)), 4, 255);
    const QImage gpu = flush(4);
    EXPECT_EQ(gpu.pixelColor(pixelOf({0, 0})), red);
    v.makeCurrent();
    const QImage group = v.renderer.canvasTargets.groupFbo->toImage();
    v.doneCurrent();
    // The disc was drawn in the middle of the view, so green left in the middle of the target
    // shows that the flush neither cleared nor painted it.
    EXPECT_EQ(group.pixelColor(group.width() / 2, group.height() / 2), QColor(0, 255, 0));
}

TEST_F(GroupFramebuffers, DeferralKeepsOneEntryPerFigureAndFlushesByKey) {
    ASSERT_TRUE(ready);
    Viewer& v = canvas->viewer();
    const Figure a = drawOverDisc(1, QPointF(-30, 0));
    const Figure b = drawOverDisc(2, QPointF(30, 0));
    // The repeated deferral under key 3 adds nothing, but the same figure under key 5 is an entry
    // of its own; with the second figure that makes three.
    defer(a, 3, 128);
    defer(a, 3, 128);
    defer(a, 5, 128);
    defer(b, 5, 255);
    EXPECT_EQ(v.renderer.groupPasses.deferredGroupFigures.size(), 3u);
    // A figure without late segments is never deferred.
    Figure plain = a;
    plain.id = 7;
    plain.segments.front().drawOver = false;
    // Set by hand, as no clip is being drawn here, so that the missing late segment is what keeps
    // the figure out of the queue.
    v.renderer.groupPasses.clipRegionGroupPass = true;
    canvas->render(canvasSize, [&](QPainter& p) {
        v.renderer.groupPasses.drawGroupChildren(p, plain, false, false, false);
    });
    v.renderer.groupPasses.clipRegionGroupPass = false;
    EXPECT_EQ(v.renderer.groupPasses.deferredGroupFigures.size(), 3u);

    // No entry waits under key 8, so the flush draws nothing and leaves the queue as it was.
    EXPECT_EQ(qAlpha(flush(8).pixel(pixelOf({-30, 0}))), 0);
    EXPECT_EQ(v.renderer.groupPasses.deferredGroupFigures.size(), 3u);
    flush(3);
    ASSERT_EQ(v.renderer.groupPasses.deferredGroupFigures.size(), 2u);
    EXPECT_EQ(v.renderer.groupPasses.deferredGroupFigures.front().key, 5);
    // The two entries left share key 5 but not their opacity, and each must come out at its own:
    // alpha 128 on the left, opaque red on the right.
    const QImage all = flush(-1);
    EXPECT_TRUE(v.renderer.groupPasses.deferredGroupFigures.empty());
    EXPECT_NEAR(qAlpha(all.pixel(pixelOf({-30, 0}))), 128, 2);
    EXPECT_EQ(all.pixelColor(pixelOf({30, 0})), red);
    // Key 3 was drawn by the earlier flush and key 5 stands twice, once for each of its entries;
    // the flush of key 8 left no trace.
    EXPECT_EQ(v.renderer.groupPasses.drawnClipInstances, (std::vector<std::int64_t>{3, 5, 5}));
}

TEST_F(GroupFramebuffers, DeferredContentKeepsItsClipsAndTheCanvasGetsItsOwnBack) {
    ASSERT_TRUE(ready);
    Viewer& v = canvas->viewer();
    v.clipDrawing().nestedClipIds = {6};
    v.clipDrawing().clipFrame = 4;
    defer(drawOverDisc(1, QPointF()), 3, 128);
    // Changed after the deferral, so the checks below tell a stored copy of the clips from a look
    // at the canvas's current ones.
    v.clipDrawing().nestedClipIds = {6, 7};
    v.clipDrawing().clipFrame = 9;
    // This refers into the queue, so it has to be read before the flush removes the entry.
    const ClipDrawContext& kept = v.renderer.groupPasses.deferredGroupFigures.front().context;
    EXPECT_EQ(kept.nestedClipIds, std::vector<int>{6});
    EXPECT_EQ(kept.clipFrame, 4);
    EXPECT_NEAR(qAlpha(flush(3).pixel(pixelOf({0, 0}))), 128, 2);
    EXPECT_EQ(v.clipDrawing().nestedClipIds, (std::vector<int>{6, 7}));
    EXPECT_EQ(v.clipDrawing().clipFrame, 9);
}

TEST(GroupPassKeys, ClipInstancesOfOneContentWaitUnderKeysOfTheirOwn) {
    // Segment ids repeat from figure to figure, and figure ids from clip to
    // clip: an instance is its figure and segment within the clips drawn.
    const std::int64_t top = GroupPasses::clipInstanceKey({}, 1, 1);
    // A key must not be negative, because -1 stands for no group and, in a flush, for all entries.
    EXPECT_GE(top, 0);
    EXPECT_EQ(GroupPasses::clipInstanceKey({}, 1, 1), top);
    EXPECT_NE(GroupPasses::clipInstanceKey({}, 2, 1), top);
    EXPECT_NE(GroupPasses::clipInstanceKey({}, 1, 2), top);
    const std::int64_t inClip = GroupPasses::clipInstanceKey({6}, 1, 1);
    EXPECT_NE(inClip, top);
    EXPECT_NE(GroupPasses::clipInstanceKey({6, 7}, 1, 1), inClip);
}

TEST(GroupFboDepthGuardTest, NestedTargetsUnwindToTheEnclosingDeviceAndNeverBelowZero) {
    QImage outerImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    QImage innerImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    int depth = 0;
    QPaintDevice* device = nullptr;
    {
        GroupFboDepthGuard outer(depth, device, &outerImage, true);
        {
            GroupFboDepthGuard inner(depth, device, &innerImage, true);
            // An inactive guard neither counts nor registers its device: the depth is 2, not 3,
            // and the inner image stays current.
            GroupFboDepthGuard off(depth, device, &outerImage, false);
            EXPECT_EQ(depth, 2);
            EXPECT_EQ(device, &innerImage);
        }
        EXPECT_EQ(depth, 1);
        EXPECT_EQ(device, &outerImage);
        // Someone reset the count meanwhile: the release leaves it at 0.
        depth = 0;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(device, &outerImage) << "a release that finds no depth changes nothing";
    {
        // The device still holds the outer image from the block above, so the null below shows
        // that reaching depth 0 clears it instead of bringing back the earlier one.
        GroupFboDepthGuard only(depth, device, &innerImage, true);
        only.release();
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(device, nullptr) << "back at 0 no device is registered";
    }
    // The guard's destructor has run after the explicit release, and the count was not lowered a
    // second time.
    EXPECT_EQ(depth, 0);
}

} // namespace
