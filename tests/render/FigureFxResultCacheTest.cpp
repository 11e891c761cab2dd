// The kept figure effect results: what a chain writes straight into its
// reserved target is kept as it is, any other picture is copied in.
#include "GLCanvasFixture.h"

#include "render/FigureFxResultCache.h"
#include "render/RenderTargets.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

namespace {

// Only the content differs between keys made here, so "a" and "b" stand for two states of the same
// figure.
FigureFxResultKey keyOf(const char* content) {
    FigureFxResultKey key;
    key.content = QString::fromLatin1(content);
    return key;
}

class FigureFxResultCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.ready());
        // The context stays current for the whole test, since creating, clearing and reading
        // targets all need it.
        canvas.viewer().makeCurrent();
    }
    void TearDown() override {
        // Framebuffers have to be freed while their context is current. Left to the destructors,
        // they would go only after doneCurrent.
        cache.clear();
        pictures.clear();
        canvas.viewer().doneCurrent();
    }

    // A target of the size filled with the colour.
    QOpenGLFramebufferObject& picture(QColor colour) {
        // The list holds pointers, so references returned earlier stay valid when it grows.
        pictures.push_back(makeRenderTarget(size, 0));
        QOpenGLFramebufferObject& target = *pictures.back();
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        target.bind();
        gl->glViewport(0, 0, size.width(), size.height());
        // glClear obeys the scissor box, and one left on by earlier drawing would fill only part
        // of the target.
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glClearColor(float(colour.redF()), float(colour.greenF()), float(colour.blueF()), 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        target.release();
        return target;
    }
    static QRgb centre(QOpenGLFramebufferObject& target) {
        return target.toImage().pixel(target.width() / 2, target.height() / 2);
    }

    GLCanvas canvas{QSize(32, 24)};
    const QSize size{40, 30};
    FigureFxResultCache cache;
    std::vector<std::unique_ptr<QOpenGLFramebufferObject>> pictures;
};

TEST_F(FigureFxResultCacheTest, AKeptPictureIsACopy) {
    QOpenGLFramebufferObject& red = picture(Qt::red);
    cache.keep(0, 1, keyOf("a"), red);
    QOpenGLFramebufferObject* kept = cache.find(0, 1, keyOf("a"));
    ASSERT_NE(kept, nullptr);
    // A separate target is needed because the caller goes on owning its picture and may draw over
    // it.
    EXPECT_NE(kept, &red);
    EXPECT_EQ(centre(*kept), qRgb(255, 0, 0));
    EXPECT_EQ(cache.find(0, 1, keyOf("b")), nullptr);
}

TEST_F(FigureFxResultCacheTest, AReservedTargetIsTheFiguresOwnPictureAndIsKeptAsWritten) {
    cache.keep(0, 1, keyOf("a"), picture(Qt::red));
    QOpenGLFramebufferObject* own = cache.find(0, 1, keyOf("a"));
    ASSERT_NE(own, nullptr);
    QOpenGLFramebufferObject* reserved = cache.reserve(0, 1, size);
    EXPECT_EQ(reserved, own) << "its older picture is reused";
    // The next chain overwrites these pixels, so the old key must stop matching as soon as the
    // target is handed out.
    EXPECT_EQ(cache.find(0, 1, keyOf("a")), nullptr) << "and its result is gone";
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.reserve(0, 1, size), reserved) << "asked again, the same";

    // What a chain wrote there is kept as it is: no copy.
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // Blue replaces the earlier red, so the colour check below shows that the new content was
    // kept.
    reserved->bind();
    gl->glClearColor(0, 0, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    reserved->release();
    cache.keep(0, 1, keyOf("b"), *reserved);
    EXPECT_EQ(cache.find(0, 1, keyOf("b")), reserved);
    EXPECT_EQ(centre(*reserved), qRgb(0, 0, 255));
    EXPECT_EQ(cache.size(), 1);
}

TEST_F(FigureFxResultCacheTest, AnotherPictureIsCopiedIntoTheReservedTarget) {
    QOpenGLFramebufferObject* reserved = cache.reserve(0, 2, size);
    ASSERT_NE(reserved, nullptr) << "a figure without a result gets a new target";
    QOpenGLFramebufferObject& green = picture(Qt::green);
    cache.keep(0, 2, keyOf("c"), green);
    // The cache has to fill the target it reserved instead of keeping a pointer to the picture
    // passed in.
    EXPECT_EQ(cache.find(0, 2, keyOf("c")), reserved);
    EXPECT_EQ(centre(*reserved), qRgb(0, 255, 0));
    // A picture of another size is copied into a target of its own.
    cache.reserve(0, 3, QSize(8, 8));
    // The reserved target is 8 x 8 and the picture 40 x 30, so the result must take the size of
    // the picture.
    cache.keep(0, 3, keyOf("d"), green);
    QOpenGLFramebufferObject* kept = cache.find(0, 3, keyOf("d"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->size(), size);
    EXPECT_EQ(centre(*kept), qRgb(0, 255, 0));
}

TEST_F(FigureFxResultCacheTest, NoTargetIsReservedPastTheBudgetOrForNothing) {
    EXPECT_EQ(cache.reserve(0, 1, QSize()), nullptr);
    // At 4 bytes a pixel this would take 1.6 billion bytes.
    EXPECT_EQ(cache.reserve(0, 1, QSize(20000, 20000)), nullptr);
    QOpenGLFramebufferObject* reserved = cache.reserve(0, 1, size);
    ASSERT_NE(reserved, nullptr);
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    // Clearing also drops a reservation that was never filled, and the cache stays usable
    // afterwards.
    EXPECT_NE(cache.reserve(0, 1, size), nullptr);
}

} // namespace
