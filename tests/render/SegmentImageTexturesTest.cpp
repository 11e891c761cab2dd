/*
 * Checks how pictures attached to limb segments are drawn with OpenGL, from the taper profile
 * through the texture cache to whole rendered images. The taper tests call a pure function, and
 * the cache tests work on a live context and read pixels or cache keys back. The segment tests
 * send one figure through the same drawing call twice, once onto the GL canvas and once onto a
 * plain image, and compare the two pictures within tolerances. The bent mesh cache is shared
 * between tests and its build counter is not reset here, so tests note the counter first and
 * compare differences.
 */
#include "GLCanvasFixture.h"

#include "geometry/LimbPath.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "render/SegmentImageMesh.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each call makes a separate pixmap with its own cache key, so two of the same colour still count
// as two entries in the texture cache.
QPixmap colouredPixmap(const QColor& color, QSize size = QSize(4, 4)) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// The profile passes through the three tapers at q 0, 0.5 and 1 and holds the end values outside
// that range. The check close to the ends tells a smooth profile from a straight ramp: a ramp from
// 1 to 2 over half the length would give 1.0002 at q = 0.0001, far outside the 1e-6 allowed.
TEST(SegmentImageTaper, ProfileThroughTheThreeTapers) {
    struct Case {
        double start, middle, end, q, width;
    };
    const Case cases[] = {
        {1, 1, 1, 0.0, 1},     {1, 1, 1, 0.3, 1},   {1, 1, 1, 1.0, 1},   // constant
        {1, 2, 1, 0.0, 1},     {1, 2, 1, 0.5, 2},   {1, 2, 1, 1.0, 1},   // bulging middle
        {0.5, 1, 2, 0.0, 0.5}, {0.5, 1, 2, 0.5, 1}, {0.5, 1, 2, 1.0, 2}, // rising
        {1, 2, 1, -0.5, 1},    {1, 2, 1, 1.5, 1},                        // clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(imageTaperWidth(c.q, c.start, c.middle, c.end), c.width, 1e-12)
            << c.start << " " << c.middle << " " << c.end << " at " << c.q;
    // Flat at both ends, symmetric for equal end tapers.
    for (double q : {1e-4, 1.0 - 1e-4})
        EXPECT_NEAR(imageTaperWidth(q, 1, 2, 1), 1.0, 1e-6);
    EXPECT_NEAR(imageTaperWidth(0.2, 1, 2, 1), imageTaperWidth(0.8, 1, 2, 1), 1e-12);
}

// GoogleTest builds a new fixture, and with it a new canvas, for each test. The exact cache sizes
// expected in these tests depend on that empty start.
class PixmapTextures : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, so no test runs GL calls without a working
        // canvas.
        ASSERT_TRUE(canvas.ready());
        // Uploading and the direct GL calls in the tests need the viewer's context to be current
        // on this thread.
        canvas.viewer().makeCurrent();
    }
    void TearDown() override { canvas.viewer().doneCurrent(); }
    PixmapTextureCache& cache() { return canvas.viewer().renderer.pixmapTextureCache; }

    GLCanvas canvas;
};

TEST_F(PixmapTextures, UploadsPremultipliedPixelsOnce) {
    QPixmap pixmap(3, 2);
    // A new pixmap's content is undefined until it is filled, and the transparent fill is what the
    // untouched pixels are checked against.
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap goes to the cache, so the painting is
        // complete when it is uploaded.
        QPainter painter(&pixmap);
        // The left column is filled over both rows, so the pixel read back first is the painted
        // one whichever way up the texture is stored.
        painter.fillRect(QRect(0, 0, 1, 2), QColor(200, 100, 50, 128));
    }
    const auto texture = cache().texture(pixmap);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    // Asking again for an unchanged pixmap must give the same texture object and leave the cache
    // at one entry.
    EXPECT_EQ(cache().texture(pixmap), texture);
    EXPECT_EQ(cache().size(), 1);

    // Read the texture back through a framebuffer.
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    GLuint framebuffer = 0;
    gl->glGenFramebuffers(1, &framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               texture->textureId(), 0);
    std::vector<unsigned char> pixels(3 * 2 * 4);
    gl->glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The viewer's framebuffer is bound again before the temporary one is deleted. Deleting a
    // bound framebuffer makes GL fall back to framebuffer 0, which need not be the one the viewer
    // draws into.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, canvas.viewer().defaultFramebufferObject());
    gl->glDeleteFramebuffers(1, &framebuffer);
    // Premultiplied means each colour is scaled by alpha 128/255: 200 becomes about 100.4, 100
    // about 50.2 and 50 about 25.1. The tolerance of 1 allows for rounding either way, while alpha
    // itself must be exact.
    EXPECT_NEAR(pixels[0], 100, 1);
    EXPECT_NEAR(pixels[1], 50, 1);
    EXPECT_NEAR(pixels[2], 25, 1);
    EXPECT_EQ(pixels[3], 128);
    EXPECT_EQ(pixels[4 + 3], 0); // transparent stays (0, 0, 0, 0)
    EXPECT_EQ(pixels[4], 0);

    // A null pixmap has nothing to upload and yields no texture.
    EXPECT_EQ(cache().texture(QPixmap()), nullptr);
}

TEST_F(PixmapTextures, TheFortyNinthPixmapEvictsTheLeastRecent) {
    std::vector<QPixmap> pixmaps;
    for (int i = 0; i < 49; ++i)
        pixmaps.push_back(colouredPixmap(QColor(i * 5, 0, 0)));
    for (int i = 0; i < 48; ++i)
        ASSERT_TRUE(cache().texture(pixmaps[i]));
    EXPECT_EQ(cache().size(), 48);
    // Using the oldest makes the second the least recent.
    const auto first = cache().texture(pixmaps[0]);
    ASSERT_TRUE(cache().texture(pixmaps[48]));
    EXPECT_EQ(cache().size(), 48);
    // Entries are looked up by key here because texture() would upload an evicted pixmap again and
    // hide the eviction.
    EXPECT_TRUE(cache().contains(pixmaps[0].cacheKey()));
    EXPECT_FALSE(cache().contains(pixmaps[1].cacheKey()));
    EXPECT_TRUE(cache().contains(pixmaps[48].cacheKey()));
    // The same texture object as before shows that the first pixmap was kept, not dropped and
    // uploaded anew.
    EXPECT_EQ(cache().texture(pixmaps[0]), first);
}

TEST_F(PixmapTextures, ChangedContentGetsANewTextureAndTheOldStaysUntilEvicted) {
    QPixmap pixmap = colouredPixmap(Qt::red);
    // The key has to be noted before the fill, since the pixmap answers with a new one afterwards.
    const qint64 oldKey = pixmap.cacheKey();
    const auto before = cache().texture(pixmap);
    pixmap.fill(Qt::blue); // a new cache key
    ASSERT_NE(pixmap.cacheKey(), oldKey);
    const auto after = cache().texture(pixmap);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_TRUE(cache().contains(oldKey));
    EXPECT_EQ(cache().size(), 2);
    // A texture in use outlives its eviction.
    cache().limit = 1;
    // With the limit at 1, this third upload pushes out both the red and the blue entry, so the
    // size falls from 2 to 1. The blue texture then lives on through the handle held in this test.
    cache().texture(colouredPixmap(Qt::green));
    EXPECT_EQ(cache().size(), 1);
    EXPECT_TRUE(after->isCreated());
}

// Segment images drawn as textured meshes against the same segments drawn
// with QPainter on an image.

// 20 x 40, no hard edges inside: red grows to the right, green downwards,
// so every flip and turn shows.
QPixmap rampPicture() {
    // The ramps stay within a byte: red runs from 40 to 230, green from 30 to 225 and blue from
    // 200 down to 48. The pixels are opaque, so their premultiplied values equal the plain ones.
    QImage image(20, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x * 10, 30 + y * 5, 200 - x * 8));
    return QPixmap::fromImage(image);
}

constexpr QSize imageCanvasSize(128, 128);

// The ids form the chain the renderer follows: the segment names group 7 and index 0, the group's
// first entry is image 3, and that image holds the ramp picture.
class SegmentImagesOnGpu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.ready());
        Image image;
        image.id = 3;
        image.pixmap = rampPicture();
        images = {image};
        ImageGroup group;
        group.groupId = 7;
        group.imageIds = {3};
        groups = {group};
        Viewer& v = canvas.viewer();
        // The renderer only borrows these lists, so they must stay alive and in place until
        // TearDown clears the pointers.
        v.frameRenderer.offscreenImages = &images;
        v.frameRenderer.offscreenImageGroups = &groups;
        // The mesh cache does not belong to the canvas, so a mesh left by an earlier test could
        // otherwise be reused here.
        forgetBentMesh();
    }
    void TearDown() override {
        Viewer& v = canvas.viewer();
        v.frameRenderer.resetGroupWarp();
        v.frameRenderer.offscreenImages = nullptr;
        v.frameRenderer.offscreenImageGroups = nullptr;
    }

    // A limb from (64, 24) by (dx, dy) showing the picture.
    static Figure imageFigure(double dx, double dy, int alpha = 255) {
        Segment segment;
        segment.id = 1;
        segment.dx = dx;
        segment.dy = dy;
        segment.updateAngleAndLength();
        segment.imageGroupId = 7;
        segment.imageIndex = 0;
        Figure figure;
        figure.id = 60;
        figure.location = QPointF(64, 24);
        figure.setColor(QColor(0, 0, 0, alpha));
        figure.segments = {segment};
        // The shape is computed once the location and direction are set, and stored on the
        // figure's own copy of the segment. A test that bends the segment later has to compute it
        // again.
        figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
        return figure;
    }
    // The extra step runs before the drawing, so a view transform it sets on the painter is in
    // force for the segment.
    QImage onGpu(const Figure& figure, const std::function<void(QPainter&)>& extra = {}) {
        return canvas.render(imageCanvasSize, [&](QPainter& p) {
            if (extra)
                extra(p);
            canvas.viewer().frameRenderer.drawImageSegment(p, figure, figure.segments.front(), true,
                                                           false);
        });
    }
    QImage withPainter(const Figure& figure) {
        return renderWithPainter(imageCanvasSize, [&](QPainter& p) {
            canvas.viewer().frameRenderer.drawImageSegment(p, figure, figure.segments.front(), true,
                                                           false);
        });
    }
    // The next bent image is built afresh.
    static void forgetBentMesh() { bentImageMeshCache().vertices.clear(); }
    bool textured() { return canvas.viewer().renderer.pixmapTextureCache.contains(pixmapKey()); }
    qint64 pixmapKey() const { return images.front().pixmap.cacheKey(); }

    // Members are destroyed in reverse order, so the canvas outlives the two lists below. That is
    // why TearDown takes the renderer's pointers to them away first.
    GLCanvas canvas{imageCanvasSize};
    std::vector<Image> images;
    std::vector<ImageGroup> groups;
};

TEST_F(SegmentImagesOnGpu, TheBentMeshEqualsThePainterPictureOnAStraightSegment) {
    struct Case {
        const char* name;
        double dx, dy;
        // Anchors are fractions of the picture's size: from 0.2 to 0.8 covers rows 8 to 32 of 40,
        // so 24 rows are stretched over a limb of length 50.
        QPointF start, end; // anchors
        bool flippedH, flippedV;
        int alpha;
    };
    const Case cases[] = {
        {"plain", 0, 80, {0.5, 0}, {0.5, 1}, false, false, 255},
        {"cropped by anchors inside the picture", 0, 50, {0.5, 0.2}, {0.5, 0.8}, false, false, 255},
        {"flipped across", 0, 80, {0.5, 0}, {0.5, 1}, true, false, 255},
        {"flipped along", 0, 80, {0.5, 0}, {0.5, 1}, false, true, 255},
        {"half transparent", 0, 80, {0.5, 0}, {0.5, 1}, false, false, 128},
        {"turned", 50, 60, {0.5, 0}, {0.5, 1}, false, false, 255},
        {"thick and turned the other way", -60, 40, {0.5, 0}, {0.5, 1}, false, false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Figure figure = imageFigure(c.dx, c.dy, c.alpha);
        Segment& segment = figure.segments.front();
        segment.setImageStart(c.start);
        segment.setImageEnd(c.end);
        segment.flippedH = c.flippedH;
        segment.flippedV = c.flippedV;
        // The case's name switches the thickness on, so renaming that case would silently turn it
        // into a plain turned one.
        if (std::string(c.name).starts_with("thick"))
            segment.thickness = 1.5;
        // Each case starts without a mesh, so the counter must rise by exactly one whatever the
        // case before left behind.
        forgetBentMesh();
        const int builds = bentImageMeshCache().builds;
        const QImage gpu = onGpu(figure);
        EXPECT_EQ(bentImageMeshCache().builds, builds + 1) << "drawn through the bent mesh";
        const QImage cpu = withPainter(figure);
        Figure opaque = figure;
        opaque.setColor(Qt::black);
        // The edges come from the figure in opaque black, so the half transparent case masks a
        // full-strength outline like the others.
        const EdgeMask edges(withPainter(opaque));
        // The strict limit leaves out edge pixels, where the two routes may smooth differently.
        // The mean below takes no mask, so a displaced outline still shows up there.
        EXPECT_LE(maxDifferenceAwayFromEdges(gpu, cpu, edges), 16);
        EXPECT_LT(meanDifference(gpu, cpu), 1.5);
        // Something was drawn: the picture's middle is opaque or half covered.
        const SegmentShape& shape = figure.segments.front().shape;
        // For a limb from (64, 24) by (0, 80) this is the point (64, 64).
        const QPointF middle = shape.start + (shape.end - shape.start) / 2;
        EXPECT_NEAR(qAlpha(gpu.pixel(middle.toPoint())), c.alpha, 2);
    }
}

TEST_F(SegmentImagesOnGpu, AWarpedPictureFollowsTheWarpLikeThePainterPicture) {
    Viewer& v = canvas.viewer();
    Figure figure = imageFigure(0, 60);
    // A warp that only turns and moves its clip.
    v.renderer.groupWarp.active = true;
    v.renderer.groupWarp.transformOnly = true;
    v.renderer.groupWarp.hasPreTransform = true;
    // Qt applies the last call first: the limb's start (64, 24) goes to the origin, is turned
    // there and lands on (70, 10). Its end (64, 84) becomes (0, 60), then (-30, 52), and lands
    // near (40, 62).
    v.renderer.groupWarp.preTransform =
        QTransform().translate(70, 10).rotate(30).translate(-64, -24);
    const int builds = bentImageMeshCache().builds;
    const QImage gpu = onGpu(figure);
    EXPECT_TRUE(textured());
    // SetUp emptied the bent mesh, so drawing through it would have had to raise the counter.
    EXPECT_EQ(bentImageMeshCache().builds, builds) << "the warped grid, not the bent mesh";
    const QImage cpu = withPainter(figure);
    Figure opaque = figure;
    const EdgeMask edges(withPainter(opaque));
    EXPECT_LE(maxDifferenceAwayFromEdges(gpu, cpu, edges), 16);
    EXPECT_LT(meanDifference(gpu, cpu), 1.5);
    // Unwarped, the limb is about 15 pixels wide on each side of x = 64 and reaches down to y =
    // 84, so this point would be covered.
    EXPECT_EQ(qAlpha(gpu.pixel(75, 80)), 0) << "moved away from its unwarped place";

    // Without a warp the warped-grid route draws nothing.
    v.frameRenderer.resetGroupWarp();
    canvas.render(imageCanvasSize, [&](QPainter& p) {
        EXPECT_FALSE(drawCroppedTexture(v.renderer, p, images.front().pixmap, QTransform(),
                                        Qt::black, false));
    });
}

TEST_F(SegmentImagesOnGpu, AMeshAtRestEqualsThePlacedQuad) {
    Viewer& v = canvas.viewer();
    const Figure figure = imageFigure(30, 70);
    const Segment& segment = figure.segments.front();
    const QPixmap& pixmap = images.front().pixmap;
    SegmentImagePlacement placement;
    // The placement is filled in through the last argument and means nothing if the call fails,
    // hence the assertion.
    ASSERT_TRUE(segmentImagePlacement(segment, pixmap.size(), segment.shape->start,
                                      segment.shape->end, placement));
    // A 4 x 4 grid of the picture, laid where the placement puts it.
    SkinnedImageMesh mesh;
    for (int i = 0; i <= 3; ++i) {
        for (int j = 0; j <= 3; ++j) {
            const QPointF uv(j / 3.0, i / 3.0);
            const QPointF picture(uv.x() * pixmap.width(), uv.y() * pixmap.height());
            // The placement's transform expects picture pixels measured from its anchor, so the
            // anchor is subtracted first.
            mesh.positions.push_back(placement.transform.map(picture - placement.anchor));
            mesh.texCoords.push_back(uv);
        }
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        for (std::uint32_t j = 0; j < 3; ++j) {
            // Vertices lie row by row, four to a row, so a + 1 is the right neighbour and a + 4
            // the one below. For i = 1 and j = 2, a is 6 and the cell gives the triangles 6, 7, 11
            // and 6, 11, 10. The last cell starts at 10 and ends at 15, the last of the 16
            // vertices.
            const std::uint32_t a = i * 4 + j;
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
        }
    }
    const QImage gpu = canvas.render(imageCanvasSize, [&](QPainter& p) {
        EXPECT_TRUE(drawSegmentImageGL(v.renderer, p, mesh, pixmap, Qt::black));
    });
    const QImage cpu = withPainter(figure);
    const EdgeMask edges(cpu);
    EXPECT_LE(maxDifferenceAwayFromEdges(gpu, cpu, edges), 16);
    EXPECT_LT(meanDifference(gpu, cpu), 1.5);

    // Meshes that cannot be drawn are refused, indices out of range skipped.
    SkinnedImageMesh unmatched = mesh;
    unmatched.texCoords.pop_back();
    SkinnedImageMesh outOfRange = mesh;
    outOfRange.indices = {0, 1, 99};
    canvas.render(imageCanvasSize, [&](QPainter& p) {
        // The four refusals are 16 positions with 15 texture coordinates, a single triangle whose
        // index 99 is out of range so that nothing is left to draw, a null pixmap and an invalid
        // colour.
        EXPECT_FALSE(drawSegmentImageGL(v.renderer, p, unmatched, pixmap, Qt::black));
        EXPECT_FALSE(drawSegmentImageGL(v.renderer, p, outOfRange, pixmap, Qt::black));
        EXPECT_FALSE(drawSegmentImageGL(v.renderer, p, mesh, QPixmap(), Qt::black));
        EXPECT_FALSE(drawSegmentImageGL(v.renderer, p, mesh, pixmap, QColor()));
    });
}

TEST_F(SegmentImagesOnGpu, TheBentMeshIsReusedUntilTheViewOrTheSegmentChanges) {
    Figure figure = imageFigure(0, 80);
    const int builds = bentImageMeshCache().builds;
    const QImage first = onGpu(figure);
    EXPECT_EQ(onGpu(figure), first);
    EXPECT_EQ(bentImageMeshCache().builds, builds + 1);

    // A moved view builds the mesh again, in the new place.
    const QImage moved = onGpu(figure, [](QPainter& p) { p.translate(10, 0); });
    EXPECT_EQ(bentImageMeshCache().builds, builds + 2);
    // The view moves by whole pixels, so the same spot of the picture can be compared exactly, 10
    // pixels to the right.
    EXPECT_EQ(moved.pixel(74, 60), first.pixel(64, 60));

    // So does a change of the segment.
    figure.segments.front().setTaperMiddle(2.0);
    const QImage bulging = onGpu(figure);
    EXPECT_EQ(bentImageMeshCache().builds, builds + 3);
    // Twice as wide in the middle: 40 pixels out from the spine, not 20.
    EXPECT_EQ(qAlpha(first.pixel(64 + 30, 64)), 0);
    EXPECT_GT(qAlpha(bulging.pixel(64 + 30, 64)), 200);
}

TEST_F(SegmentImagesOnGpu, ACurvedSegmentBendsThePictureAlongItsSpine) {
    Figure figure = imageFigure(0, 80);
    figure.segments.front().curve = 30;
    // The helper computed the shape for a straight limb, so it is computed again now that the
    // curve is set.
    figure.segments.front().shape =
        Utilities::instance().segmentPath(figure, figure.segments.front());
    const QImage gpu = onGpu(figure);
    savePicture(gpu, QStringLiteral("bent-segment-image"));
    // The middle of the picture sits on the spine's middle, off the chord.
    Utilities::instance().clearSpineCache();
    const QPainterPath spine = segmentLimbPath(figure, figure.segments.front());
    const QPointF middle = spine.pointAtPercent(0.5);
    // On a nearly straight spine a rigid picture would pass as well, so the test first makes sure
    // the bend is large enough to tell them apart.
    ASSERT_GT(std::abs(middle.x() - 64), 10.0) << "the spine bows away from the chord";
    // The picture's middle column (red 140 of 40..230) lies on it; a rigid
    // picture would show a column 7 pixels of 20 to the side there.
    const QRgb pixel = gpu.pixel(middle.toPoint());
    EXPECT_GT(qAlpha(pixel), 200);
    EXPECT_NEAR(qRed(pixel), 140, 20);
    // Row 20 of 40 has green 30 + 20 * 5 = 130. The tolerance of 20 equals two columns in red and
    // four rows in green.
    EXPECT_NEAR(qGreen(pixel), 130, 20);
}

} // namespace
