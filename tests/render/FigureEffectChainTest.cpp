/*
 * Runs stacks of figure and scene effects on a real GL canvas and judges them by the pixels read
 * back, by the pass counters and by which target holds the result. In the fixtures, a run helper
 * makes the context current, uploads a picture, calls the chain or the scene passes, reads the
 * target back and releases the context. The first and last fixtures also clear the shared counters
 * at the start of a run, so a counter describes the latest run and has to be checked before the
 * next one. The remaining tests check reach, window, visibility and mapping arithmetic as plain
 * functions, without a canvas.
 */
#include "EffectPassFixture.h"

#include "core/frames/SceneState.h"
#include "model/FigureFx.h"
#include "render/EffectTargets.h"
#include "render/EffectWindow.h"
#include "render/FigureEffectBounds.h"
#include "render/RenderTargets.h"
#include "render/SceneFxPass.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLTexture>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The other fields keep their defaults, so a test that sets nothing more depends on the default
// strength, radius and colour of that kind.
FigureFx effectOf(int kind) {
    FigureFx fx;
    fx.kind = kind;
    return fx;
}

// Builds the expected picture for a composite at some opacity. The pixels are premultiplied and
// pixel() returns them as stored, so colour and alpha scale alike: at 0.5 an opaque (40, 150, 90,
// 255) becomes (20, 75, 45, 128), as lround takes 127.5 up.
QImage scaledAlpha(const QImage& picture, double opacity) {
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const auto f = [&](int c) { return int(std::lround(c * opacity)); };
            result.setPixel(x, y, qRgba(f(qRed(p)), f(qGreen(p)), f(qBlue(p)), f(qAlpha(p))));
        }
    return result;
}

// The effect chain of a canvas without a figure-target pad, so that the
// content of the passes is the size of the effect targets (as a padded
// figure picture is on the canvas).
class FigureEffectChain : public ::testing::Test {
protected:
    // The pad is set before the canvas targets are released and asked for again, and the effect
    // framebuffers come after them, because their size is expected to equal that of mainFbo. A
    // failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(canvas.ready());
        Viewer& v = canvas.viewer();
        v.makeCurrent();
        v.renderer.canvasTargets.pad = 0;
        v.releaseCanvasTargets();
        v.renderer.canvasTargets.ensureFigureTargets();
        v.renderer.figureFx.ensureEffectFramebuffers();
        size = v.renderer.canvasTargets.mainFbo->size();
        v.doneCurrent();
        // Checked after doneCurrent, so a failure that returns early does not leave the context
        // current. The pointer is tested before the next assertion calls size() through it.
        ASSERT_TRUE(v.renderer.figureFx.effectTarget(ChainA) &&
                    v.renderer.figureFx.effectTarget(ChainA)->isValid());
        ASSERT_EQ(v.renderer.figureFx.effectTarget(ChainA)->size(), size);
    }

    // A transparent picture of the target size with an opaque square in it.
    QImage squarePicture() const {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // A quarter of the picture stays empty on each side, which gives glows and shadows room to
        // show. Other tests rely on these edges: in a 64 x 48 target the square covers x 16 to 47
        // and y 12 to 35.
        painter.fillRect(
            QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2),
            QColor(40, 150, 90));
        return picture;
    }

    // Composites the stack over a transparent target as large as the content, so nothing is
    // cropped and the target shows the chain's output alone. The image comes back top row first,
    // while box counts from the bottom row.
    QImage run(const std::vector<FigureFx>& stack, const QImage& source, float scale = 1.0f,
               float opacity = 1.0f, const QRect& box = QRect()) {
        Viewer& v = canvas.viewer();
        v.makeCurrent();
        v.renderer.figureFx.fxChainCounters = {};
        QImage result;
        {
            // The target and the texture own GL objects, so this inner scope destroys them while
            // the context is still current, before doneCurrent.
            auto target = makeRenderTarget(size, 0);
            auto texture = uploadPremultiplied(source);
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            // The chain composites onto what the target already holds, so it starts fully
            // transparent. Tests that expect alpha 0 away from the figure depend on this.
            target->bind();
            gl->glClearColor(0, 0, 0, 0);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            v.renderer.figureFx.runFigureFxChain(
                target->handle(), size.width(), size.height(), texture->textureId(), opacity, stack,
                size.width(), size.height(), scale, false, nullptr, nullptr, box);
            result = target->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        v.doneCurrent();
        return result;
    }

    GLCanvas canvas{QSize(64, 48)};
    // Read from mainFbo in SetUp instead of being taken from the canvas size, so the tests derive
    // their positions from the targets really made.
    QSize size;
};

TEST_F(FigureEffectChain, EveryEffectTargetIsMadeOnceForItsSize) {
    Viewer& v = canvas.viewer();
    v.makeCurrent();
    // Non-owning pointers, kept to compare identity after the second ensureEffectFramebuffers
    // call.
    std::vector<const QOpenGLFramebufferObject*> made;
    for (int role = 0; role < EffectTargetCount; ++role) {
        made.push_back(v.renderer.figureFx.effectTarget(role));
        EXPECT_TRUE(made.back() && made.back()->isValid()) << "role " << role;
    }
    // A picture in a target stays there when the set is asked for again.
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    v.renderer.figureFx.effectTarget(Quarter3)->bind();
    // glClear obeys the scissor rectangle, so a scissor left on by earlier drawing could keep the
    // marker colour away from the pixel checked below.
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glClearColor(1, 0, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    v.renderer.figureFx.effectTarget(Quarter3)->release();
    v.renderer.figureFx.ensureEffectFramebuffers();
    for (int role = 0; role < EffectTargetCount; ++role)
        EXPECT_EQ(v.renderer.figureFx.effectTarget(role), made[std::size_t(role)])
            << "role " << role;
    // An equal address alone would not prove that the target survived, since a new object can be
    // given the address of a freed one. The magenta pixel shows that the contents were kept too.
    EXPECT_EQ(v.renderer.figureFx.effectTarget(Quarter3)->toImage().pixel(0, 0),
              qRgba(255, 0, 255, 255));
    v.doneCurrent();
}

// An effect is passed over when either enabled or active is false, so both forms are in the stack.
// The opacity must still be applied although no effect pass runs.
TEST_F(FigureEffectChain, EmptyOrDisabledStacksCompositeWithTheOpacityOnly) {
    const QImage picture = squarePicture();
    EXPECT_LE(maxChannelDifference(run({}, picture), picture), 1);
    FigureFx off = effectOf(FigureFx::Colorize);
    off.enabled = false;
    FigureFx outsideClip = effectOf(FigureFx::Colorize);
    outsideClip.active = false;
    const QImage half = run({off, outsideClip}, picture, 1.0f, 0.5f);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.effectPasses, 0);
    // Two levels are allowed because the expected picture and the drawn one are each rounded to 8
    // bits.
    EXPECT_LE(maxChannelDifference(half, scaledAlpha(picture, 0.5)), 2);
}

// A zero radius does not remove the effect from the chain: it still counts as one effect pass,
// which has to hand the picture on unchanged, while no blur pass runs.
TEST_F(FigureEffectChain, BlurRadiusZeroIsTheIdentity) {
    FigureFx blur = effectOf(FigureFx::Blur);
    blur.blurRadius = 0;
    const QImage picture = squarePicture();
    EXPECT_LE(maxChannelDifference(run({blur}, picture), picture), 1);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.blurPasses, 0);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.effectPasses, 1);
}

// A large radius is blurred on a smaller target with the radius divided by the same factor: 100
// becomes 50 at half size and 200 becomes 50 at a quarter. At 600 the quotient would be 150, and
// the expected 64 shows that the radius is capped there.
TEST_F(FigureEffectChain, BlursPickTheirResolutionByRadius) {
    struct Case {
        double radius;
        QSize output;
        float radiusThere;
    };
    const QSize half(size.width() / 2, size.height() / 2);
    const QSize quarter(size.width() / 4, size.height() / 4);
    for (const Case& c : {Case{40, size, 40.0f}, Case{100, half, 50.0f}, Case{200, quarter, 50.0f},
                          Case{600, quarter, 64.0f}}) {
        FigureFx glow = effectOf(FigureFx::Glow);
        glow.glowBlurRadius = c.radius;
        const QImage result = run({glow}, squarePicture());
        // A reference to the live counters, not a copy. It describes this run only until the next
        // turn of the loop calls run again.
        const FxChainCounters& counters = canvas.viewer().renderer.figureFx.fxChainCounters;
        EXPECT_EQ(counters.lastBlurSize, c.output) << "radius " << c.radius;
        EXPECT_FLOAT_EQ(counters.lastBlurRadius, c.radiusThere) << "radius " << c.radius;
        // The glow adds light around the square, not inside it only.
        EXPECT_GT(qAlpha(result.pixel(size.width() / 4 - 3, size.height() / 2)), 0)
            << "radius " << c.radius;
    }
}

// Limiting the composite to a box must not alter any pixel within it, so the comparison is exact.
// Outside the box the target must keep the transparent clear colour from run.
TEST_F(FigureEffectChain, ACompositeBoxGivesTheSamePixelsInsideItAndLeavesTheRest) {
    FigureFx blur = effectOf(FigureFx::Blur);
    blur.blurRadius = 3;
    FigureFx glow = effectOf(FigureFx::Glow);
    glow.glowBlurRadius = 6;
    FigureFx shadow = effectOf(FigureFx::DropShadow);
    shadow.dropBlurRadius = 2;
    const std::vector<FigureFx> stack = {blur, glow, shadow};
    const QImage whole = run(stack, squarePicture());
    // Bottom-left origin, as the GL scissor has it.
    const QRect box(10, 8, 30, 20);
    const QImage boxed = run(stack, squarePicture(), 1.0f, 1.0f, box);
    int differing = 0;
    int drawnOutside = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Image rows count from the top and the box from the bottom, so the row is mirrored.
            // With 48 rows, box rows 8 to 27 are image rows 39 down to 20.
            const bool inside = box.contains(x, size.height() - 1 - y);
            if (inside && boxed.pixel(x, y) != whole.pixel(x, y))
                ++differing;
            if (!inside && boxed.pixel(x, y) != 0)
                ++drawnOutside;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(drawnOutside, 0);
}

TEST_F(FigureEffectChain, AShadowSpreadsOnlyBeyondHalfAPixel) {
    FigureFx shadow = effectOf(FigureFx::DropShadow);
    shadow.dropSpread = 0.4;
    run({shadow}, squarePicture());
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.spreadPasses, 0);
    shadow.dropSpread = 0.6;
    run({shadow}, squarePicture());
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.spreadPasses, 1);
    // The spread is in effect pixels: at scale 0.5 the same spread is too small.
    run({shadow}, squarePicture(), 0.5f);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.spreadPasses, 0);
}

TEST_F(FigureEffectChain, AShadowLandsAtItsOffsetBelowTheFigure) {
    FigureFx shadow = effectOf(FigureFx::DropShadow);
    shadow.dropXOffset = 6;
    shadow.dropYOffset = 4;
    shadow.dropColor = QColor(0, 0, 0);
    // The gradient is set along with the plain colour, so that the shadow is black whichever of
    // the two the pass reads.
    shadow.dropGradient = GradientData::fromColor(shadow.dropColor);
    const QImage result = run({shadow}, squarePicture());
    const QPoint corner(size.width() * 3 / 4, size.height() * 3 / 4); // just outside the square
    // With a 64 x 48 target the corner is (48, 36) and this pixel is (51, 38). The square moved by
    // (6, 4) covers x 22 to 53 and y 16 to 39, so the shadow lies here and the figure does not.
    const QRgb beyond = result.pixel(corner.x() + 3, corner.y() + 2);
    EXPECT_GT(qAlpha(beyond), 200);
    EXPECT_LT(qGreen(beyond), 30); // black shadow, not the green figure
    // Up and to the left of the square nothing may show, since a positive offset moves the shadow
    // right and down.
    EXPECT_EQ(qAlpha(result.pixel(size.width() / 4 - 2, size.height() / 4 - 2)), 0);
}

TEST_F(FigureEffectChain, TwoEffectsRunTwoPassesAndTheSecondReadsTheFirst) {
    FigureFx colorize = effectOf(FigureFx::Colorize);
    colorize.colorizeStrength = 1.0;
    // Point-wise effects, so that texture filtering plays no part.
    FigureFx redden = effectOf(FigureFx::Colorize);
    redden.colorizeStrength = 0.5;
    redden.colorizeGradient = GradientData::fromColor(QColor(255, 0, 0));
    const QImage picture = squarePicture();
    const QImage both = run({colorize, redden}, picture);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.effectPasses, 2);
    // If the second pass read the source picture instead of the first pass's output, the two
    // results would be alike. A difference above 10 rules that out.
    EXPECT_GT(maxChannelDifference(both, run({redden}, picture)), 10);
    // Feeds the first effect's read-back picture into a separate run of the second. The extra trip
    // through an 8-bit image accounts for the tolerance of 2 in the next check.
    const QImage inTurn = run({redden}, run({colorize}, picture));
    EXPECT_LE(maxChannelDifference(both, inTurn), 2);
}

// Compares the chain's picture bit for bit with a direct call of blurTexture at the same radius.
// This works because run composites at opacity 1 onto a transparent target, which leaves the
// chain's pixels as they are.
TEST_F(FigureEffectChain, AFullSizeBlurEndsInTheChainTargetAsItsOwnPassesLeaveIt) {
    FigureFx blur = effectOf(FigureFx::Blur);
    blur.blurRadius = 5;
    const QImage picture = squarePicture();
    const QImage chained = run({blur}, picture);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.effectPasses, 1);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.blurPasses, 1);
    // The blur's two passes on their own, into another target.
    Viewer& v = canvas.viewer();
    v.makeCurrent();
    QImage own;
    {
        auto texture = uploadPremultiplied(picture);
        // At full size the returned texture has to be that of the output target given here,
        // ChainB. The half and quarter targets are passed as well because the call picks its
        // resolution by radius.
        const GLuint result = v.renderer.figureFx.blurTexture(
            texture->textureId(), 5.0f, v.renderer.figureFx.effectTarget(ChainB),
            v.renderer.figureFx.effectTarget(Half1), v.renderer.figureFx.effectTarget(Quarter1),
            false, false, 0.0f);
        ASSERT_EQ(result, v.renderer.figureFx.effectTarget(ChainB)->texture());
        own = v.renderer.figureFx.effectTarget(ChainB)->toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    }
    v.doneCurrent();
    EXPECT_TRUE(chained == own);
}

TEST_F(FigureEffectChain, AKeptChainWritesItsLastPassIntoTheTargetItIsKeptIn) {
    FigureFx blur = effectOf(FigureFx::Blur);
    blur.blurRadius = 4;
    FigureFx glow = effectOf(FigureFx::Glow);
    glow.glowBlurRadius = 6;
    FigureFx wide = effectOf(FigureFx::Blur);
    wide.blurRadius = 100; // at half size, then brought back by its output pass
    const QImage picture = squarePicture();
    Viewer& v = canvas.viewer();
    // Incremented before use, so the four stacks are kept under the ids 1 to 4 and none can find a
    // result reserved by an earlier one.
    int id = 0;
    for (const std::vector<FigureFx>& stack :
         std::vector<std::vector<FigureFx>>{{blur}, {glow}, {blur, glow}, {wide}}) {
        // Run without a kept target first, as the reference for both the composite and the kept
        // result.
        const QImage alone = run(stack, picture);
        // Set just before the run that is to use it. The chain clears the request when it takes
        // it, so it holds for one chain and has to be set again for the next.
        v.renderer.figureFx.fxChainKept = FigureFxPasses::FxChainKept{0, ++id};
        const QImage keeping = run(stack, picture);
        EXPECT_FALSE(v.renderer.figureFx.fxChainKept) << "the chain took it";
        EXPECT_TRUE(keeping == alone);
        v.makeCurrent();
        // The chain's result is the target reserved for the figure.
        QOpenGLFramebufferObject* reserved =
            v.renderer.figureFx.figureFxResults.reserve(0, id, size);
        EXPECT_EQ(v.renderer.figureFx.fxChainResult, reserved);
        ASSERT_NE(reserved, nullptr);
        const QImage result =
            reserved->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Drops the reserved targets while the context is current. The reserved pointer must not
        // be used after this, which is why the image was read first.
        v.renderer.figureFx.figureFxResults.clear();
        v.doneCurrent();
        EXPECT_TRUE(result == alone) << "at opacity 1 the composite is the result";
    }
}

// The run passes no figure, so Energy itself draws nothing here. Its place at the end of the stack
// is enough to keep the result in ChainA instead of a reserved target, yet the request must still
// be cleared.
TEST_F(FigureEffectChain, AChainEndingInEnergyKeepsItsOwnTarget) {
    FigureFx blur = effectOf(FigureFx::Blur);
    blur.blurRadius = 4;
    Viewer& v = canvas.viewer();
    // Energy draws its particles with a painter on the chain's own target.
    v.renderer.figureFx.fxChainKept = FigureFxPasses::FxChainKept{0, 1};
    run({blur, effectOf(FigureFx::Energy)}, squarePicture());
    EXPECT_FALSE(v.renderer.figureFx.fxChainKept);
    EXPECT_EQ(v.renderer.figureFx.fxChainResult, v.renderer.figureFx.effectTarget(ChainA));
}

// Energy needs a figure, and run passes null for it. The effect is then left out without being
// counted, and the picture is composited as it came.
TEST_F(FigureEffectChain, EnergyIsSkippedWithoutAFigure) {
    const QImage picture = squarePicture();
    const QImage result = run({effectOf(FigureFx::Energy)}, picture);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.effectPasses, 0);
    EXPECT_LE(maxChannelDifference(result, picture), 1);
}

// ---- A padded picture shown at its core size -------------------------------------------

// A canvas whose figure pictures carry a wide pad, as on screen, so that a
// chain composited onto a target of the core size shows only the middle.
class PaddedEffectChain : public ::testing::Test {
protected:
    // Pad in pixels on every side, so a 64 x 48 core gives a content of 384 x 368. It has to
    // exceed the reach of the bounded stacks below, or there would be no part of the pad left to
    // skip.
    static constexpr int padding = 160;

    void SetUp() override {
        ASSERT_TRUE(canvas.ready());
        Viewer& v = canvas.viewer();
        v.makeCurrent();
        v.renderer.canvasTargets.pad = padding;
        v.releaseCanvasTargets();
        v.renderer.canvasTargets.ensureFigureTargets();
        v.renderer.figureFx.ensureEffectFramebuffers();
        // The content size includes the pad on both sides. The tests get the core size back by
        // subtracting twice the padding.
        content = v.renderer.canvasTargets.mainFbo->size();
        v.doneCurrent();
        ASSERT_EQ(v.renderer.figureFx.effectTarget(ChainA)->size(), content);
    }

    // Noise over the whole picture, pad included, so that any pixel read
    // from outside what was computed changes the result.
    QImage noisePicture() const {
        QImage picture(content, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < content.height(); ++y)
            for (int x = 0; x < content.width(); ++x) {
                const std::uint32_t h = std::uint32_t(x * 73856093) ^ std::uint32_t(y * 19349663);
                // Alpha takes one of six values, 0, 1, 127, 128, 254 or 255, so transparent,
                // half-transparent and opaque pixels, and those one level off, lie side by side.
                const int a = int((h >> 3) % 3) * 127 + int(h % 2);
                // Scaling by the alpha and rounding down keeps each colour at or below it, as
                // premultiplied pixels require. A byte of 200 at alpha 128 gives 25600 / 255,
                // stored as 100.
                const auto c = [&](int shift) { return int((h >> shift) & 0xff) * a / 255; };
                picture.setPixel(x, y, qRgba(c(8), c(16), c(24), a));
            }
        return picture;
    }

    // The chain composited onto a target of the size. The first chain
    // target starts in the marker colour, so that what the chain left of it
    // shows what it computed.
    QImage run(const std::vector<FigureFx>& stack, const QImage& source, QSize targetSize) {
        Viewer& v = canvas.viewer();
        v.makeCurrent();
        QImage result;
        {
            QOpenGLFunctions* marking = QOpenGLContext::currentContext()->functions();
            // The marker has to be drawn before the chain runs and over the whole target, hence no
            // scissor. Where it is still found afterwards, the first pass wrote nothing.
            v.renderer.figureFx.effectTarget(ChainA)->bind();
            marking->glViewport(0, 0, content.width(), content.height());
            marking->glDisable(GL_SCISSOR_TEST);
            marking->glClearColor(1, 0, 1, 1);
            marking->glClear(GL_COLOR_BUFFER_BIT);
            v.renderer.figureFx.effectTarget(ChainA)->release();
            auto target = makeRenderTarget(targetSize, 0);
            auto texture = uploadPremultiplied(source);
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            target->bind();
            gl->glClearColor(0, 0, 0, 0);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            // The content size is passed apart from the target size. When the target is the
            // smaller one, the middle of the content is shown and the chain may limit its passes
            // to what that view needs.
            v.renderer.figureFx.runFigureFxChain(
                target->handle(), targetSize.width(), targetSize.height(), texture->textureId(),
                1.0f, stack, content.width(), content.height(), 1.0f, false, nullptr, nullptr);
            result = target->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Read before doneCurrent, since the read-back needs the context. It replaces the
            // image of the previous run, so untouched() speaks of the latest run only.
            firstPass = v.renderer.figureFx.effectTarget(ChainA)->toImage();
        }
        v.doneCurrent();
        return result;
    }

    // The first chain target still holds the marker there.
    bool untouched(QPoint at) const { return firstPass.pixel(at) == qRgba(255, 0, 255, 255); }

    GLCanvas canvas{QSize(64, 48)};
    QSize content;
    QImage firstPass;
};

// Runs each stack twice: onto a target of the full content, where all of it must be computed, and
// onto one of the core size. The middle of the first must equal the second exactly, so a window
// that is too small for what a pass reads shows up as a difference in the noise.
TEST_F(PaddedEffectChain, ComputesOnlyWhatShowsAndWhatItReadsWithTheSamePixels) {
    const auto effect = [](int kind, const std::function<void(FigureFx&)>& set) {
        FigureFx fx = effectOf(kind);
        set(fx);
        return fx;
    };
    struct Case {
        const char* name;
        std::vector<FigureFx> stack;
        // Whether the chain is expected to leave part of the pad uncomputed. It is false for the
        // spin blur, which has to compute the whole picture, corner included.
        bool windowed;
    };
    // The bounded entries need a reach smaller than the pad, because a window that would cover the
    // whole content is not used. The wide blurs therefore stop at 80 and 136, which still take the
    // half and quarter resolutions.
    const std::vector<Case> cases = {
        {"small blur", {effect(FigureFx::Blur, [](FigureFx& f) { f.blurRadius = 5; })}, true},
        {"directional blur",
         {effect(FigureFx::Blur,
                 [](FigureFx& f) {
                     f.blurRadius = 30;
                     f.blurDirectional = true;
                     f.blurAngle = 30;
                 })},
         true},
        {"half-resolution blur",
         {effect(FigureFx::Blur, [](FigureFx& f) { f.blurRadius = 80; })},
         true},
        {"quarter-resolution blur",
         {effect(FigureFx::Blur, [](FigureFx& f) { f.blurRadius = 136; })},
         true},
        {"glow", {effect(FigureFx::Glow, [](FigureFx& f) { f.glowBlurRadius = 20; })}, true},
        {"bloom", {effect(FigureFx::Bloom, [](FigureFx& f) { f.bloomThreshold = 0.2; })}, true},
        {"centred outline",
         {effect(FigureFx::Outline,
                 [](FigureFx& f) {
                     f.outlineWidth = 9;
                     f.outlinePosition = 2;
                 })},
         true},
        {"spread shadow",
         {effect(FigureFx::DropShadow,
                 [](FigureFx& f) {
                     f.dropXOffset = 12;
                     f.dropYOffset = -7;
                     f.dropSpread = 4;
                     f.dropBlurRadius = 6;
                 })},
         true},
        {"inner shadow",
         {effect(FigureFx::DropShadow, [](FigureFx& f) { f.dropInner = true; })},
         true},
        {"motion blur", {effectOf(FigureFx::DirectionalBlur)}, true},
        {"light",
         {effect(FigureFx::LightHighlight, [](FigureFx& f) { f.lightBevelRadius = 8; })},
         true},
        {"turbulence",
         {effect(FigureFx::TurbulentDisplace, [](FigureFx& f) { f.turbAmount = 20; })},
         true},
        {"pixelate", {effect(FigureFx::Pixelate, [](FigureFx& f) { f.pixelateSize = 9; })}, true},
        {"wave", {effect(FigureFx::Wave, [](FigureFx& f) { f.waveHeight = 15; })}, true},
        {"blur then outline",
         {effect(FigureFx::Blur, [](FigureFx& f) { f.blurRadius = 12; }),
          effect(FigureFx::Outline, [](FigureFx& f) { f.outlineWidth = 6; })},
         true},
        {"spin blur", {effect(FigureFx::Blur, [](FigureFx& f) { f.blurSpin = true; })}, false},
    };
    const QImage picture = noisePicture();
    const QSize core = content - QSize(2 * padding, 2 * padding);
    const QRect shown(QPoint(padding, padding), core);
    for (const Case& c : cases) {
        // The corner (0, 0) lies in the pad, 160 pixels from the view both ways. It must be
        // written in this full run, and in the cropped run it tells whether a window was used.
        const QImage whole = run(c.stack, picture, content).copy(shown);
        EXPECT_FALSE(untouched({0, 0})) << c.name;
        const QImage cropped = run(c.stack, picture, core);
        EXPECT_EQ(untouched({0, 0}), c.windowed) << c.name;
        EXPECT_EQ(maxChannelDifference(cropped, whole), 0) << c.name;
    }
}

TEST_F(PaddedEffectChain, ASmallBlurComputesTheViewAndItsReachOnly) {
    FigureFx blur = effectOf(FigureFx::Blur);
    blur.blurRadius = 5;
    const QSize core = content - QSize(2 * padding, 2 * padding);
    run({blur}, noisePicture(), core);
    const int reach = int(std::ceil(*effectStackReach({blur}, 1.0)));
    // Keeps the sample positions below inside the pad: with a reach under 30, 160 - reach - 3
    // stays well above 0.
    EXPECT_LT(reach, 30);
    // Computed: the view and the reach around it; left: the pad beyond, with
    // the box's pixel of filtering.
    const int middle = content.height() / 2;
    // The first and last columns that must be computed. With a reach of 15 and a core 64 wide they
    // are 160 - 15 = 145 and 160 + 64 + 15 - 1 = 238.
    for (const int x : {padding, padding - reach, padding + core.width() + reach - 1})
        EXPECT_FALSE(untouched({x, middle})) << x;
    // One pixel of filtering widens that example to 144 to 239, so 142 and 241 lie just beyond it
    // and must still hold the marker.
    for (const int x : {padding - reach - 3, padding + core.width() + reach + 2, 0})
        EXPECT_TRUE(untouched({x, middle})) << x;
    EXPECT_TRUE(untouched({content.width() / 2, padding - reach - 3}));
}

TEST(EffectChainWindow, APaddedCropGrowsByTheReachAndTheWholeIsNull) {
    const QSize content(384, 368);
    const TextureCrop shown = textureCropFor(160, 64, 48, content.width(), content.height());
    // The window is in fractions of the content, hence the multiplications below. The view starts
    // at 160 and the reach is 20.5, so the left edge is 139.5, the width 64 + 41 = 105 and the
    // height 48 + 41 = 89.
    const QRectF window = effectChainWindow(shown, content, 20.5);
    EXPECT_NEAR(window.left() * content.width(), 139.5, 1e-3);
    EXPECT_NEAR(window.width() * content.width(), 105, 1e-3);
    EXPECT_NEAR(window.top() * content.height(), 139.5, 1e-3);
    EXPECT_NEAR(window.height() * content.height(), 89, 1e-3);
    // The box on a half-size target keeps a pixel of filtering either side.
    EXPECT_EQ(effectWindowBox(window, content / 2), QRect(68, 68, 56, 48));
    // A null window means that the whole content is computed. That is the answer when the reach
    // exceeds the pad of 160, when it is unbounded, and when the crop already shows everything.
    EXPECT_TRUE(effectChainWindow(shown, content, 200.0).isNull());
    EXPECT_TRUE(effectChainWindow(shown, content, std::nullopt).isNull());
    EXPECT_TRUE(effectChainWindow(TextureCrop{}, content, 0.0).isNull());
}

// Having no value differs from zero: the former means the chain must compute everything, the
// latter that nothing is read beyond the view. A NaN radius has to end as no value, because a NaN
// reach would make the window meaningless.
TEST(EffectStackReach, UnboundedOrNotFiniteStacksHaveNone) {
    FigureFx zoom = effectOf(FigureFx::Blur);
    zoom.blurZoom = true;
    FigureFx broken = effectOf(FigureFx::Blur);
    broken.blurRadius = std::numeric_limits<double>::quiet_NaN();
    FigureFx off = zoom;
    off.enabled = false;
    EXPECT_FALSE(effectStackReach({zoom}, 1.0));
    EXPECT_FALSE(effectStackReach({effectOf(FigureFx::Energy)}, 1.0));
    EXPECT_FALSE(effectStackReach({broken}, 1.0));
    // A disabled effect is ignored even though its kind is unbounded, so the stack has a reach and
    // it is 0.
    EXPECT_EQ(effectStackReach({off}, 1.0), 0.0);
    // Two passes read as far as both together.
    FigureFx wave = effectOf(FigureFx::Wave);
    // The second pass reads r beyond the view, and those pixels in turn needed r more from the
    // first, so the reaches add up to 2r.
    EXPECT_DOUBLE_EQ(*effectStackReach({wave, wave}, 2.0), 2 * *effectStackReach({wave}, 2.0));
}

// ---- Scene effects -------------------------------------------------------------------

SceneFx sceneEffect(int kind) {
    SceneFx fx;
    fx.kind = kind;
    return fx;
}

// Small settings count as neutral, such as a hue of 4e-4 or a grain of 0.001. A pixel size of 1
// changes nothing by itself, but hard alpha does, so that pair is visible. Particles and Light are
// expected not to count either.
TEST(SceneFxVisibility, OnlyEffectsThatChangeThePictureCount) {
    SceneFx neutral = sceneEffect(SceneFx::ColorAdjust);
    SceneFx graded = neutral;
    graded.colorContrast = 0.2;
    SceneFx almostNeutral = neutral;
    almostNeutral.colorHue = 4e-4;
    SceneFx pixelOne = sceneEffect(SceneFx::Pixelate);
    pixelOne.pixelSize = 1;
    SceneFx pixelHard = pixelOne;
    pixelHard.pixelateHardAlpha = true;
    SceneFx weakGrain = sceneEffect(SceneFx::Grain);
    weakGrain.grainStrength = 0.001;
    SceneFx disabledInvert = sceneEffect(SceneFx::Invert);
    disabledInvert.enabled = false;
    SceneFx clippedInvert = sceneEffect(SceneFx::Invert);
    clippedInvert.active = false;
    const std::vector<std::pair<SceneFx, bool>> cases = {{sceneEffect(SceneFx::Invert), true},
                                                         {neutral, false},
                                                         {graded, true},
                                                         {almostNeutral, false},
                                                         {pixelOne, false},
                                                         {pixelHard, true},
                                                         {weakGrain, false},
                                                         {sceneEffect(SceneFx::Particles), false},
                                                         {sceneEffect(SceneFx::Light), false},
                                                         {sceneEffect(SceneFx::Vhs), true},
                                                         {disabledInvert, false},
                                                         {clippedInvert, false}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].first.hasVisibleEffect(), cases[i].second) << "case " << i;
        // The same effect alone in a resolved state has to give the same answer, so the test of a
        // whole stack and that of a single effect cannot drift apart.
        ResolvedSceneState state;
        state.fxStack = {cases[i].first};
        EXPECT_EQ(hasVisibleSceneFx(state), cases[i].second) << "case " << i;
    }
}

// Texture v grows upwards and canvas y downwards, so y = 20 of 100 is v = 0.8. The top left corner
// (0.05, 0.8) must map to (0, 0) and the bottom right (0.55, 0.3) to (1, 1).
TEST(SceneFxMapping, TexturePositionsMapOntoTheCameraSquare) {
    // A camera rectangle from (10, 20) to (110, 70) in a 200 x 100 picture.
    const std::vector<QPointF> corners{{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    const QTransform map = sceneFxUvToCanvas(corners, 200, 100);
    const QPointF topLeft = map.map(QPointF(10.0 / 200, 1.0 - 20.0 / 100));
    const QPointF bottomRight = map.map(QPointF(110.0 / 200, 1.0 - 70.0 / 100));
    EXPECT_NEAR(topLeft.x(), 0, 1e-6);
    EXPECT_NEAR(topLeft.y(), 0, 1e-6);
    EXPECT_NEAR(bottomRight.x(), 1, 1e-6);
    EXPECT_NEAR(bottomRight.y(), 1, 1e-6);
    // A picture without width, or fewer than four corners, gives the identity instead of a
    // division by zero or a read past the list.
    EXPECT_TRUE(sceneFxUvToCanvas(corners, 0, 100).isIdentity());
    EXPECT_TRUE(sceneFxUvToCanvas({{0, 0}, {1, 1}}, 200, 100).isIdentity());
    // The matrix maps (u, v, 1) as the transform maps points.
    const QMatrix3x3 m = toMatrix3x3(map);
    const QPointF uv(0.3, 0.6);
    const double x = m(0, 0) * uv.x() + m(0, 1) * uv.y() + m(0, 2);
    const double y = m(1, 0) * uv.x() + m(1, 1) * uv.y() + m(1, 2);
    const double w = m(2, 0) * uv.x() + m(2, 1) * uv.y() + m(2, 2);
    EXPECT_NEAR(x / w, map.map(uv).x(), 1e-5);
    EXPECT_NEAR(y / w, map.map(uv).y(), 1e-5);
}

// Drives the scene passes on targets made to the size of the test picture, so the canvas supplies
// the context and the programs but not the picture size.
class SceneFxPasses : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(canvas.ready()); }

    // Runs the passes over the picture; the result as read back.
    QImage run(const std::vector<SceneFx>& stack, const QImage& picture) {
        Viewer& v = canvas.viewer();
        v.makeCurrent();
        v.renderer.figureFx.fxChainCounters = {};
        QImage result;
        {
            // The passes get two targets of equal size to work with. Both live in this scope, and
            // the result is read back inside it, since the returned pointer may be one of them.
            auto source = makeRenderTarget(picture.size(), 0);
            auto work = makeRenderTarget(picture.size(), 0);
            auto texture = uploadPremultiplied(picture);
            // Copy the picture into the source target.
            source->bind();
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glViewport(0, 0, picture.width(), picture.height());
            // The new target was not cleared, so the picture has to replace its contents, not
            // blend with them.
            gl->glDisable(GL_BLEND);
            gl->glActiveTexture(GL_TEXTURE0);
            texture->bind();
            // Uniform values go to the program in use, so it is bound before they are set and
            // stays bound until the quad is drawn.
            v.renderer.textureCompositeProgram->bind();
            v.renderer.textureCompositeProgram->setUniformValue("uTexture", 0);
            v.renderer.textureCompositeProgram->setUniformValue("uAlpha", 1.0f);
            v.renderer.textureCompositeProgram->setUniformValue("uUseMask", 0);
            // Content and target have the same size here, so the crop takes in the whole picture.
            v.renderer.setTextureCrop(picture.width(), picture.height(), picture.width(),
                                      picture.height());
            v.renderer.drawFullscreenQuad(v.renderer.textureCompositeProgram.get());
            v.renderer.textureCompositeProgram->release();
            ResolvedSceneState state;
            state.fxStack = stack;
            QOpenGLFramebufferObject* out = v.renderer.sceneFx.runSceneFxPasses(
                source.get(), work.get(), source.get(), picture.width(), picture.height(), state, 3,
                1.0, QTransform(), QTransform(), QVector2D());
            result = out->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        v.doneCurrent();
        return result;
    }

    GLCanvas canvas;
    // The parameter of run has the same name and hides this member inside it, so the tests pass
    // the picture explicitly.
    const QImage picture = figurePicture();
};

// With nothing to run, the returned target must still hold the picture. A hard-alpha pixelation at
// size 1 then shows that the count does rise for a visible effect.
TEST_F(SceneFxPasses, NeutralOrGenerativeEffectsRunNoPass) {
    EXPECT_LE(maxChannelDifference(run({sceneEffect(SceneFx::ColorAdjust),
                                        sceneEffect(SceneFx::Particles),
                                        sceneEffect(SceneFx::Light)},
                                       picture),
                                   picture),
              1);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.sceneFxPasses, 0);
    SceneFx pixelHard = sceneEffect(SceneFx::Pixelate);
    pixelHard.pixelSize = 1;
    pixelHard.pixelateHardAlpha = true;
    run({pixelHard}, picture);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.sceneFxPasses, 1);
}

TEST_F(SceneFxPasses, TwoEffectsRunTwoPassesInOrder) {
    // Invert twice gives the picture back: the second pass read the first.
    const QImage twice =
        run({sceneEffect(SceneFx::Invert), sceneEffect(SceneFx::Invert)}, picture);
    EXPECT_EQ(canvas.viewer().renderer.figureFx.fxChainCounters.sceneFxPasses, 2);
    // Had the second pass read the source again, the result would be inverted once, which the
    // check below shows to be more than 100 levels away.
    EXPECT_LE(maxChannelDifference(twice, picture), 2);
    const QImage once = run({sceneEffect(SceneFx::Invert)}, picture);
    EXPECT_GT(maxChannelDifference(once, picture), 100);
    // The half-transparent band makes this telling: taking 255 - c on a premultiplied 64 at alpha
    // 128 would give 191, more than the alpha allows.
    EXPECT_EQ(invalidPremultipliedPixels(once), 0);
}

} // namespace
