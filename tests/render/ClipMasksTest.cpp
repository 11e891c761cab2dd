// Clip scopes on the GPU: masks from a host's chain, soft isolation, nested
// scopes and the reasons a scope does not open.
#include "GLCanvasFixture.h"

#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "render/CompositeMaskCounts.h"

#include <QOpenGLTexture>

#include <gtest/gtest.h>

namespace {

const QSize canvasSize(160, 120);
const QColor hostBlue(30, 60, 200);
const QColor clippedRed(220, 40, 30);

// An ellipse segment from its start (the parent's end, or the figure's
// location) along (dx, dy): a disc whose diameter is that vector.
Segment disc(int id, int parent, double dx, double dy, QColor fill) {
    Segment segment;
    segment.id = id;
    segment.parent = parent;
    segment.type = Segment::Ellipse;
    segment.dx = dx;
    segment.dy = dy;
    // Runs after dx and dy have their final values, since the angle and length describe that
    // vector.
    segment.updateAngleAndLength();
    segment.filled = true;
    segment.thickness = 0;
    segment.setFillColor(fill);
    return segment;
}

Figure figureOf(std::vector<Segment> segments, QPointF location) {
    Figure figure;
    figure.id = 5;
    figure.location = location;
    figure.setColor(clippedRed);
    figure.segments = std::move(segments);
    // Shapes are built once all segments are in the figure, because segmentPath takes the whole
    // figure and a segment starts where its parent ends. The loop walks figure.segments, as the
    // parameter has been moved from.
    for (Segment& segment : figure.segments)
        segment.shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

// A blue disc of radius 40 around the origin and a red disc clipped to it that
// reaches well beyond its lower right.
Figure hostAndClipped() {
    // The host runs from (0, -40) to (0, 40). This disc starts at that end and runs to (50, -10),
    // so its centre is (25, 15) and its radius about 35. It reaches about 64 from the origin, well
    // past the host's 40.
    Segment clipped = disc(2, 1, 50, -50, clippedRed);
    clipped.clipToParent = true;
    return figureOf({disc(1, -1, 0, 80, hostBlue), clipped}, QPointF(0, -40));
}

// Three overlapping discs A > B > C, each clipping its children, and a large
// red disc D clipped to C: D shows only where all three cover.
Figure threeLinkChain() {
    // With the figure at (0, -40), A has centre (0, 0) and radius 40, B centre (15, 10) and radius
    // about 33.5, C centre (25, 5) and radius about 25.5. D starts at the end of A and has centre
    // (0, -35) and radius 75.
    Segment a = disc(1, -1, 0, 80, hostBlue);
    Segment b = disc(2, 1, 30, -60, hostBlue);
    Segment c = disc(3, 2, -10, 50, hostBlue);
    // The flags are set through pointers to the locals, so this has to happen before the segments
    // are copied into the figure below.
    for (Segment* s : {&a, &b, &c})
        s->clipsChildren = true;
    Segment d = disc(4, 1, 0, -150, clippedRed);
    d.clipToParent = true;
    // D hangs on A for its position but names C as its clip target, so the parent and the clipping
    // segment differ here.
    d.clipTargetId = 3;
    return figureOf({a, b, c, d}, QPointF(0, -40));
}

// Works on its own copy of the figure, so callers can pass constants and temporaries. The
// rendering flag belongs to the viewer, which outlives the call, and is therefore lowered again
// after the draw.
QImage drawOnGpu(GLCanvas& canvas, Figure figure) {
    Viewer& v = canvas.viewer();
    return canvas.render(canvasSize, [&](QPainter& p) {
        v.frameView.figureImageRendering = true;
        v.frameRenderer.figurePass.drawFigure(p, figure, false, false, false, false, -1);
        v.frameView.figureImageRendering = false;
    });
}

// Makes the same drawFigure call as drawOnGpu with the same arguments, so differences between the
// two images come from the paint path and not from the scene.
QImage drawWithPainter(Viewer& v, Figure figure) {
    return renderWithPainter(canvasSize, [&](QPainter& p) {
        v.frameView.figureImageRendering = true;
        v.frameRenderer.figurePass.drawFigure(p, figure, false, false, false, false, -1);
        v.frameView.figureImageRendering = false;
    });
}

// The largest channel difference where the reference is flat in a 5 x 5
// neighbourhood (antialiased outlines differ between the two paths).
int differenceAwayFromOutlines(const QImage& gpu, const QImage& reference) {
    // Stays 0 if the reference has no flat neighbourhood at all, so a small result means little
    // unless the reference is known to show something.
    int worst = 0;
    // The two pixel margin keeps the 5 x 5 window inside the reference. The other image must be at
    // least as large, as it is read at the same coordinates.
    for (int y = 2; y < reference.height() - 2; ++y) {
        for (int x = 2; x < reference.width() - 2; ++x) {
            const QRgb centre = reference.pixel(x, y);
            bool flat = true;
            for (int dy = -2; dy <= 2 && flat; ++dy)
                for (int dx = -2; dx <= 2 && flat; ++dx)
                    flat = reference.pixel(x + dx, y + dy) == centre;
            if (!flat)
                continue;
            const QRgb g = gpu.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(g) - qRed(centre)), std::abs(qGreen(g) - qGreen(centre)),
                 std::abs(qBlue(g) - qBlue(centre)), std::abs(qAlpha(g) - qAlpha(centre))});
        }
    }
    return worst;
}

// Counts exact matches only, so blended pixels along antialiased outlines are left out and the
// count falls a little short of the geometric area.
int countColour(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// The figure's host disc filled red where the canvas centres the scene: what
// a mask of the host lets through.
QImage hostFilledRed(const Figure& figure, QSize size) {
    // Relies on the host being the first segment. Its path is mapped through the placement when
    // the shape asks for that, otherwise it is already in figure coordinates.
    const SegmentShape& shape = figure.segments[0].shape;
    const QPainterPath hostPath =
        shape.needsPlacement() ? shape.placement().map(shape.path) : shape.path;
    return renderWithPainter(size, [&](QPainter& p) {
        // Moves the scene origin to the canvas centre, (80, 60) for the 160 x 120 canvas.
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.fillPath(hostPath, clippedRed);
    });
}

// Shares a canvas and known display settings among the GPU tests. GoogleTest builds a new fixture
// per test, so mask state starts fresh, while the Director settings are shared by the whole
// process and highQuality is switched back on afterwards. Within this namespace the name hides the
// global ClipMasks, which the chain test reaches with a leading "::".
class ClipMasks : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance()->display().highQuality = false;
        Director::instance()->tools().activeTool = ToolId::Move;
    }
    void TearDown() override { Director::instance()->display().highQuality = true; }
    GLCanvas canvas{QSize(160, 120)};
};

// Compares the GPU path with the painter path for a single host and for a three link chain, then
// checks that the reference itself shows real clipping and that no scope is left open.
TEST_F(ClipMasks, GpuClipEqualsPainterClippedToTheHostChain) {
    ASSERT_TRUE(canvas.ready());
    for (const Figure& figure : {hostAndClipped(), threeLinkChain()}) {
        const QImage gpu = drawOnGpu(canvas, figure);
        const QImage reference = drawWithPainter(canvas.viewer(), figure);
        EXPECT_LE(differenceAwayFromOutlines(gpu, reference), 3);
        // The clipped disc shows, but only in part of its area.
        Figure unclipped = figure;
        // In both figures the clipped disc is the last segment, so this frees exactly that one.
        unclipped.segments.back().clipToParent = false;
        const int clippedRedPixels = countColour(reference, clippedRed);
        // The bounds are taken on the painter image: some red must show, but less than three
        // quarters of the unclipped amount. The GPU image is tied to it by the difference check
        // above.
        EXPECT_GT(clippedRedPixels, 50);
        EXPECT_LT(clippedRedPixels,
                  countColour(drawWithPainter(canvas.viewer(), unclipped), clippedRed) * 3 / 4);
        EXPECT_EQ(canvas.viewer().renderer.clipMasks.clipStack.size(), 0u);
        EXPECT_FALSE(canvas.viewer().renderer.clipMasks.maskActive);
    }
    // A pixel inside A and B but outside C stays blue.
    const QImage chain = drawOnGpu(canvas, threeLinkChain());
    const QPointF centre(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    // The offset (-5, 25) is about 25.5 from A's centre and 25 from B's, inside both, but about 36
    // from C's, outside its radius of 25.5. D covers the point too, so only the clip to C keeps it
    // blue. On the canvas this is pixel (75, 85).
    EXPECT_EQ(chain.pixelColor((centre + QPointF(-5, 25)).toPoint()), hostBlue);
}

// Opens one scope inside another and checks that each endClip brings back the mask that was active
// before the matching beginClip.
TEST_F(ClipMasks, NestedScopesRestoreTheMaskState) {
    ASSERT_TRUE(canvas.ready());
    Figure figure = threeLinkChain();
    Segment inner = figure.segments[2]; // C, clipped to B
    // Changes a copy of C, so the C stored in the figure stays unclipped while the outer scope is
    // built.
    inner.clipToParent = true;
    Viewer& v = canvas.viewer();
    canvas.render(canvasSize, [&](QPainter& p) {
        v.frameView.figureImageRendering = true;
        v.renderer.applyViewTransform(p, false);
        // segments[3] is D, so the outer scope masks with the chain that ends at C.
        ASSERT_TRUE(v.renderer.clipMasks.beginClip(p, figure, figure.segments[3], false));
        const ClipMaskState outer{v.renderer.clipMasks.maskActive, v.renderer.clipMasks.maskTexture,
                                  v.renderer.clipMasks.maskSerial};
        EXPECT_TRUE(outer.maskActive);
        EXPECT_NE(outer.maskTexture, 0u);
        ASSERT_TRUE(v.renderer.clipMasks.beginClip(p, figure, inner, false));
        EXPECT_EQ(v.renderer.clipMasks.clipStack.size(), 2u);
        // A new serial for the inner mask lets it be told apart from the outer one even when a
        // texture is reused.
        EXPECT_NE(v.renderer.clipMasks.maskSerial, outer.maskSerial);
        v.renderer.clipMasks.endClip(p);
        EXPECT_EQ(v.renderer.clipMasks.maskActive, outer.maskActive);
        EXPECT_EQ(v.renderer.clipMasks.maskTexture, outer.maskTexture);
        EXPECT_EQ(v.renderer.clipMasks.maskSerial, outer.maskSerial);
        v.renderer.clipMasks.endClip(p);
        // With the outer scope closed the state is back to no mask, which is texture 0 and serial
        // 0.
        EXPECT_FALSE(v.renderer.clipMasks.maskActive);
        EXPECT_EQ(v.renderer.clipMasks.maskTexture, 0u);
        EXPECT_EQ(v.renderer.clipMasks.maskSerial, 0);
        EXPECT_TRUE(v.renderer.clipMasks.clipStack.empty());
        // Closing with an empty stack clears the mask.
        v.renderer.clipMasks.setClipMask(7, false);
        // The endClip below has no beginClip before it, so the test saves the painter state
        // itself.
        p.save();
        v.renderer.clipMasks.endClip(p);
        EXPECT_FALSE(v.renderer.clipMasks.maskActive);
        EXPECT_EQ(v.renderer.clipMasks.maskSerial, 0);
        v.frameView.figureImageRendering = false;
    });
}

// Drives beginClip into each listed refusal and checks the reported reason. A refused scope must
// leave the mask and the stack as they were, since the caller then carries on drawing under the
// outer mask.
TEST_F(ClipMasks, ScopesThatDoNotOpenSayWhyAndKeepTheMask) {
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const Figure base = hostAndClipped();
    // One refusal: prepare brings about the condition just before beginClip, and reason is the
    // exact text expected in lastClipFailure.
    struct Case {
        const char* reason;
        std::function<void(Figure&, Segment&)> prepare;
        bool outerMask = true; // a mask is active before the scope
    };
    const Case cases[] = {
        {"inClipChildContentPass",
         [&](Figure&, Segment&) { v.renderer.clipMasks.inClipChildContentPass = true; }},
        {"buildingNestedCoverageMask",
         [&](Figure&, Segment&) { v.renderer.clipMasks.buildingNestedCoverageMask = true; }},
        {"coveragePass_nestedCuttersOff",
         [&](Figure&, Segment&) { v.renderer.clipMasks.covPass = true; }},
        {"noParentPos",
         [&](Figure&, Segment& s) {
             // Without a parent, and with itself as clip target, the segment has nothing else to
             // be clipped to.
             s.parent = -1;
             s.clipTargetId = s.id;
         }},
        {"parentIsCoverageRegionBeingPainted",
         [&](Figure&, Segment&) {
             // covPass alone would give the previous kind of refusal. allowNested gets past that
             // check, and covRegion then names the host, id 1, which is also the segment's parent.
             v.renderer.clipMasks.covPass = true;
             v.renderer.clipMasks.allowNested = true;
             v.renderer.clipMasks.covRegion = 1;
         }},
        {"softIsolateFailed_notInk", [&](Figure&, Segment&) { v.renderer.exporting = false; },
         false},
    };
    for (const Case& c : cases) {
        canvas.render(canvasSize, [&](QPainter& gpuPainter) {
            // Fresh copies per case keep the changes made by prepare from reaching the next one.
            // The segment is separate from the one in the figure, so edits to it do not alter the
            // figure.
            Figure figure = base;
            Segment segment = figure.segments[1];
            c.prepare(figure, segment);
            // Soft isolation refuses pixmap painters outside exports.
            QPixmap pixmap(canvasSize);
            QPainter pixmapPainter(&pixmap);
            QPainter& p =
                std::string(c.reason) == "softIsolateFailed_notInk" ? pixmapPainter : gpuPainter;
            v.frameView.figureImageRendering = true;
            v.renderer.applyViewTransform(p, false);
            // The outer mask is written straight into the fields with values unlike the cleared
            // state, so a refusal that resets or replaces them would be noticed.
            const ClipMaskState before = c.outerMask ? ClipMaskState{true, 77, 3} : ClipMaskState{};
            v.renderer.clipMasks.maskActive = before.maskActive;
            v.renderer.clipMasks.maskTexture = before.maskTexture;
            v.renderer.clipMasks.maskSerial = before.maskSerial;
            // Cleared so that a reason left by an earlier case cannot satisfy the comparison.
            v.renderer.clipMasks.lastClipFailure = nullptr;
            EXPECT_FALSE(v.renderer.clipMasks.beginClip(p, figure, segment, false)) << c.reason;
            EXPECT_STREQ(v.renderer.clipMasks.lastClipFailure, c.reason);
            EXPECT_EQ(v.renderer.clipMasks.maskActive, before.maskActive) << c.reason;
            EXPECT_EQ(v.renderer.clipMasks.maskTexture, before.maskTexture) << c.reason;
            EXPECT_EQ(v.renderer.clipMasks.maskSerial, before.maskSerial) << c.reason;
            EXPECT_TRUE(v.renderer.clipMasks.clipStack.empty()) << c.reason;
            // All cases share one viewer, so the mask, the pass flags and the region are put back
            // before the next case runs.
            v.renderer.clipMasks.setClipMask(0, false);
            v.renderer.clipMasks.inClipChildContentPass =
                v.renderer.clipMasks.buildingNestedCoverageMask = false;
            v.renderer.clipMasks.covPass = v.renderer.clipMasks.allowNested = false;
            v.renderer.clipMasks.covRegion = -1;
            v.frameView.figureImageRendering = false;
        });
    }
    // A segment that is not clipped returns at once and touches nothing.
    Figure figure = base;
    Segment plain = figure.segments[0];
    // The marker text shows that the early return does not even write a failure reason, so a
    // reason from an earlier call stays readable.
    v.renderer.clipMasks.lastClipFailure = "untouched";
    canvas.render(canvasSize, [&](QPainter& p) {
        EXPECT_FALSE(v.renderer.clipMasks.beginClip(p, figure, plain, false));
    });
    EXPECT_STREQ(v.renderer.clipMasks.lastClipFailure, "untouched");
}

TEST_F(ClipMasks, StencilClipsFollowTheMaskWithAndWithoutSampleCoverage) {
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const Figure figure = hostAndClipped();
    const QImage reference = hostFilledRed(figure, canvasSize);
    // High quality multisamples the mask passes: the stencil then follows the
    // per-sample coverage where the driver offers it, else the threshold.
    for (bool highQuality : {false, true}) {
        Director::instance()->display().highQuality = highQuality;
        Figure drawn = figure;
        const QImage gpu = canvas.render(canvasSize, [&](QPainter& p) {
            QImage solid(4, 4, QImage::Format_RGBA8888);
            solid.fill(clippedRed);
            // The texture is created and destroyed inside the render callback, where the canvas's
            // GL context is at hand.
            QOpenGLTexture red(solid);
            v.frameView.figureImageRendering = true;
            v.renderer.applyViewTransform(p, false);
            // The stencil is derived from the active mask, so the mask is built first. The mask
            // here is the host disc itself, which matches the reference.
            ASSERT_TRUE(
                v.renderer.clipMasks.buildClipMask(p, drawn, drawn.segments[0], false, false));
            ASSERT_TRUE(v.renderer.clipMasks.applyStencilClip(p, QRectF(), false));
            // Drawn without the texture mask: only the stencil clips.
            v.renderer.clipMasks.maskActive = false;
            v.drawTexture(p, red.textureId(), 1.0f);
            // No scope was opened with beginClip, so the stencil flag and the mask are reset by
            // hand.
            v.renderer.clipMasks.stencilClipActive = false;
            v.renderer.clipMasks.setClipMask(0, false);
            v.frameView.figureImageRendering = false;
        });
        EXPECT_LE(differenceAwayFromOutlines(gpu, reference), 3) << highQuality;
        // The host covers about 5026 pixels (pi * 40 * 40). Requiring over 3000 exact matches is
        // stricter on colour than the tolerance of 3 above.
        EXPECT_GT(countColour(gpu, clippedRed), 3000) << highQuality;
    }
}

// Draws a full canvas texture under a mask and optionally a second one after the mask is cleared.
// The counters show which masking path was taken, the pixels show that it clipped correctly.
TEST_F(ClipMasks, MaskedCompositesFollowTheMaskAndLeaveNoStencilBehind) {
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const Figure figure = hostAndClipped();
    const QImage reference = hostFilledRed(figure, canvasSize);
    const auto solid = [](QColor colour) {
        QImage image(4, 4, QImage::Format_RGBA8888);
        image.fill(colour);
        return image;
    };
    // With high quality the mask's own samples decide (the coverage pass's
    // stencil and sample mask), else the mask texture. High quality comes
    // second at the same size: the clip targets must follow the switch.
    for (bool highQuality : {false, true}) {
        SCOPED_TRACE(highQuality ? "sample mask" : "texture mask");
        Director::instance()->display().highQuality = highQuality;
        for (bool drawnAfter : {false, true}) {
            Figure drawn = figure;
            // The counters are shared and add up across draws, so they are zeroed before each
            // render.
            compositeMaskCounts() = {};
            const QImage gpu = canvas.render(canvasSize, [&](QPainter& p) {
                QOpenGLTexture red(solid(clippedRed));
                QOpenGLTexture green(solid(Qt::green));
                v.frameView.figureImageRendering = true;
                v.renderer.applyViewTransform(p, false);
                ASSERT_TRUE(
                    v.renderer.clipMasks.buildClipMask(p, drawn, drawn.segments[0], false, false));
                ASSERT_TRUE(v.renderer.clipMasks.maskActive);
                v.drawTexture(p, red.textureId(), 1.0f);
                // The mask goes before the green texture is drawn, so that draw has to count as
                // unmasked.
                v.renderer.clipMasks.setClipMask(0, false);
                // What follows the masked composite is not clipped by it.
                if (drawnAfter)
                    v.drawTexture(p, green.textureId(), 1.0f);
                v.frameView.figureImageRendering = false;
            });
            // The masked composite took the path asked for, and only it was masked.
            const CompositeMaskCounts& counts = compositeMaskCounts();
            EXPECT_EQ(counts.samples, highQuality ? 1 : 0);
            EXPECT_EQ(counts.texture, highQuality ? 0 : 1);
            EXPECT_EQ(counts.unmasked, drawnAfter ? 1 : 0);
            if (drawnAfter) {
                // Green has to fill the whole canvas, not just the disc or its surroundings. A
                // stencil left over from the red composite would leave pixels of another colour.
                EXPECT_EQ(countColour(gpu, Qt::green), gpu.width() * gpu.height());
            } else {
                EXPECT_LE(differenceAwayFromOutlines(gpu, reference), 3);
                EXPECT_GT(countColour(gpu, clippedRed), 3000);
            }
        }
    }
}

TEST(ClipChain, StopsAtEightIdsAndNeverRepeats) {
    // Twelve segments in a line, all clipping their children.
    Figure line;
    for (int id = 1; id <= 12; ++id) {
        Segment s;
        s.id = id;
        s.parent = id - 1 == 0 ? -1 : id - 1;
        s.clipsChildren = true;
        line.segments.push_back(s);
    }
    // The chain starts with the segment asked for and climbs through its parents. From 12 the
    // eighth id is 5, where the limit ends it, although 5 still has a parent.
    EXPECT_EQ(::ClipMasks::clipChainIds(line, 12), (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5}));
    // A short chain ends at the root, whose parent is -1.
    EXPECT_EQ(::ClipMasks::clipChainIds(line, 2), (std::vector<int>{2, 1}));
    EXPECT_TRUE(::ClipMasks::clipChainIds(line, -1).empty());
    // An id that no segment has still comes back as a chain of one, while a negative id gives an
    // empty chain.
    EXPECT_EQ(::ClipMasks::clipChainIds(line, 40), (std::vector<int>{40}));
    // Ancestors that form a loop end the chain where it would repeat.
    Figure loop;
    for (int id = 1; id <= 3; ++id) {
        Segment s;
        s.id = id;
        // The parents run 1 to 2, 2 to 3 and 3 back to 1.
        s.parent = id == 3 ? 1 : id + 1;
        s.clipsChildren = true;
        loop.segments.push_back(s);
    }
    EXPECT_EQ(::ClipMasks::clipChainIds(loop, 1), (std::vector<int>{1, 2, 3}));
}

// Uses a Viewer without a canvas: the texture numbers are only stored and compared, never drawn.
TEST(ClipMaskSerial, EachMaskGetsANewSerialAndOwnsItsCoverage) {
    Viewer v;
    // The second argument says that the coverage belongs to this mask, so coverageSerial takes the
    // mask's serial. Passing false, as for texture 12, makes the coverage invalid and sets its
    // serial to 0.
    v.renderer.clipMasks.setClipMask(11, true);
    EXPECT_TRUE(v.renderer.clipMasks.maskActive);
    EXPECT_EQ(v.renderer.clipMasks.maskSerial, 1);
    EXPECT_TRUE(v.renderer.coverageValid);
    EXPECT_EQ(v.renderer.coverageSerial, 1);
    v.renderer.clipMasks.setClipMask(12, false);
    EXPECT_EQ(v.renderer.clipMasks.maskSerial, 2);
    EXPECT_FALSE(v.renderer.coverageValid);
    EXPECT_EQ(v.renderer.coverageSerial, 0);
    // Past the largest int the serial starts again at 1. It must skip 0, which stands for no mask.
    v.renderer.clipMasks.maskSerial = std::numeric_limits<int>::max();
    v.renderer.clipMasks.setClipMask(13, false);
    EXPECT_EQ(v.renderer.clipMasks.maskSerial, 1);
    // Texture 0 clears the mask whatever the second argument says, so the coverage becomes invalid
    // despite the true.
    v.renderer.clipMasks.setClipMask(0, true);
    EXPECT_FALSE(v.renderer.clipMasks.maskActive);
    EXPECT_EQ(v.renderer.clipMasks.maskTexture, 0u);
    EXPECT_EQ(v.renderer.clipMasks.maskSerial, 0);
    EXPECT_FALSE(v.renderer.coverageValid);
}

} // namespace
