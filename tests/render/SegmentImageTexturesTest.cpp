#include "GLCanvasFixture.h"

#include "render/SegmentImageMesh.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

QPixmap colouredPixmap(const QColor& color, QSize size = QSize(4, 4)) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

TEST(SegmentImageTaper, ProfileThroughTheThreeTapers) {
    struct Case {
        double start, middle, end, q, width;
    };
    const Case cases[] = {
        {1, 1, 1, 0.0, 1},   {1, 1, 1, 0.3, 1},    {1, 1, 1, 1.0, 1},   // constant
        {1, 2, 1, 0.0, 1},   {1, 2, 1, 0.5, 2},    {1, 2, 1, 1.0, 1},   // bulging middle
        {0.5, 1, 2, 0.0, 0.5}, {0.5, 1, 2, 0.5, 1}, {0.5, 1, 2, 1.0, 2}, // rising
        {1, 2, 1, -0.5, 1},  {1, 2, 1, 1.5, 1},                          // clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(imageTaperWidth(c.q, c.start, c.middle, c.end), c.width, 1e-12)
            << c.start << " " << c.middle << " " << c.end << " at " << c.q;
    // Flat at both ends, symmetric for equal end tapers.
    for (double q : {1e-4, 1.0 - 1e-4})
        EXPECT_NEAR(imageTaperWidth(q, 1, 2, 1), 1.0, 1e-6);
    EXPECT_NEAR(imageTaperWidth(0.2, 1, 2, 1), imageTaperWidth(0.8, 1, 2, 1), 1e-12);
}

class PixmapTextures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.ready());
        canvas.viewer().makeCurrent();
    }
    void TearDown() override { canvas.viewer().doneCurrent(); }
    PixmapTextureCache& cache() { return canvas.viewer().pixmapTextureCache; }

    GLCanvas canvas;
};

TEST_F(PixmapTextures, UploadsPremultipliedPixelsOnce) {
    QPixmap pixmap(3, 2);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.fillRect(QRect(0, 0, 1, 2), QColor(200, 100, 50, 128));
    }
    const auto texture = cache().texture(pixmap);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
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
    gl->glBindFramebuffer(GL_FRAMEBUFFER, canvas.viewer().defaultFramebufferObject());
    gl->glDeleteFramebuffers(1, &framebuffer);
    EXPECT_NEAR(pixels[0], 100, 1);
    EXPECT_NEAR(pixels[1], 50, 1);
    EXPECT_NEAR(pixels[2], 25, 1);
    EXPECT_EQ(pixels[3], 128);
    EXPECT_EQ(pixels[4 + 3], 0); // transparent stays (0, 0, 0, 0)
    EXPECT_EQ(pixels[4], 0);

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
    EXPECT_TRUE(cache().contains(pixmaps[0].cacheKey()));
    EXPECT_FALSE(cache().contains(pixmaps[1].cacheKey()));
    EXPECT_TRUE(cache().contains(pixmaps[48].cacheKey()));
    EXPECT_EQ(cache().texture(pixmaps[0]), first);
}

TEST_F(PixmapTextures, ChangedContentGetsANewTextureAndTheOldStaysUntilEvicted) {
    QPixmap pixmap = colouredPixmap(Qt::red);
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
    cache().texture(colouredPixmap(Qt::green));
    EXPECT_EQ(cache().size(), 1);
    EXPECT_TRUE(after->isCreated());
}

} // namespace
