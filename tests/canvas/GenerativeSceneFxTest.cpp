/*
 * Tests particle effects in the scene's effect stack: in which drawing call of a paint each one
 * appears, how scene coordinates map into the camera's frame, and which layers end up covered on a
 * painted canvas. A stub evaluator supplies one huge flat-coloured particle per effect, so a
 * result can be read from a return value or a few pixels. The fixture works on the shared Director
 * instance, so its set-up rebuilds the layers and its tear-down removes the evaluator and the
 * effect keys.
 */
#include "CanvasTestSupport.h"

#include "core/DisplayService.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/SceneState.h"
#include "particles/ParticleBatch.h"
#include "render/GenerativeSceneFx.h"

#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace {

// Each effect yields one opaque particle 4,000 units across, centred on the
// scene: magenta for emitter 1, yellow for the others.
void feedParticle(const SceneFx& fx, int, int, std::vector<ParticleBatch>& batches) {
    ParticleInstance particle;
    // Reaching 2000 units each way, the particle covers the three discs, whose outer edges lie at
    // 660, and the background probe too.
    particle.halfLength = particle.halfWidth = 2000;
    const QColor colour = fx.particleEmitterId == 1 ? QColor(255, 0, 255) : QColor(255, 255, 0);
    particle.red = float(colour.redF());
    particle.green = float(colour.greenF());
    particle.blue = float(colour.blueF());
    ParticleBatch batch;
    batch.instances = {particle};
    batches.push_back(batch);
}

// Placement 0 is below the layers, 1 between them and 2 above. The layer index only affects the
// expected call for placement 1.
SceneFx particles(int emitterId, int placement, int layer) {
    SceneFx fx;
    fx.kind = SceneFx::Particles;
    fx.particleEmitterId = emitterId;
    fx.particleRenderPlacement = placement;
    fx.particleRenderLayer = layer;
    return fx;
}

const QColor red(220, 30, 30);
const QColor green(30, 200, 30);
const QColor blue(30, 30, 220);
const QColor magenta(255, 0, 255);

::testing::AssertionResult near(QRgb pixel, const QColor& colour) {
    // The tolerance is inclusive and applies to each channel on its own. It stays well short of
    // confusing a disc with the particle: red (220, 30, 30) and magenta (255, 0, 255) are 225
    // apart in blue.
    if (std::abs(qRed(pixel) - colour.red()) <= 14 &&
        std::abs(qGreen(pixel) - colour.green()) <= 14 &&
        std::abs(qBlue(pixel) - colour.blue()) <= 14)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << qRed(pixel) << ", " << qGreen(pixel) << ", " << qBlue(pixel) << ")";
}

// The same disc is keyed on frames 0 to 9. With radius 160 and centres 500 apart, the discs never
// overlap, so each probe sees one layer.
std::map<int, std::vector<Figure>> heldDisc(int id, QPointF centre, QColor colour) {
    std::map<int, std::vector<Figure>> keys;
    for (int frame = 0; frame < 10; ++frame)
        keys[frame] = {discFigure(id, centre, 160, colour)};
    return keys;
}

class GenerativeSceneFx : public ::testing::Test {
protected:
    void SetUp() override {
        hub = Director::instance();
        setUpLayers(*hub, {heldDisc(1, {-500, 0}, red), heldDisc(2, {0, 0}, green),
                           heldDisc(3, {500, 0}, blue)});
        hub->currentLayer = 1;
        hub->display().showOverlays = false;
        hub->display().showPrevOnions = false;
        hub->display().showNextOnions = false;
        hub->display().showSceneFx = true;
        viewer.frameView.fxPreviewShown = true;
        // The evaluator is a global hook, which is why TearDown sets it back to null.
        sceneFxEvaluator() = feedParticle;
    }
    void TearDown() override {
        sceneFxEvaluator() = nullptr;
        hub->propKeyframes.sceneFxKeys.clear();
    }

    // The calls of one paint in which each effect drew, as "placement:layer".
    std::set<std::string> drawingCalls(const SceneFx& fx, int layerCount) {
        // This resizes the shared Director's own stack, dropping or adding layers; SetUp lays out
        // the three discs again for the next test.
        hub->layers.resize(std::size_t(layerCount));
        ResolvedSceneState state;
        state.fxStack = {fx};
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        std::set<std::string> calls;
        const auto tryCall = [&](int placement, int layer) {
            // Only the return value counts here; the small image is never read.
            if (viewer.frameRenderer.generativeFx.drawGenerativeSceneFx(painter, state, 0,
                                                                        placement, layer))
                calls.insert(std::to_string(placement) + ":" + std::to_string(layer));
        };
        // Same order as the stack, bottom to top. Layer -1 goes with the two calls that belong to
        // no layer.
        tryCall(0, -1);
        std::vector<const SceneFx*> list;
        collectGenerativeSceneFx(state, list);
        // Even with no layers this has to yield index 0, or the last case below would draw
        // nowhere.
        for (const int layer : generativeSceneFxLayers(list, layerCount))
            tryCall(1, layer);
        tryCall(2, -1);
        return calls;
    }

    Director* hub = nullptr;
    Viewer viewer;
};

TEST_F(GenerativeSceneFx, EachEffectDrawsInTheCallOfItsPlacement) {
    struct Case {
        const char* name;
        SceneFx fx;
        int layers;
        std::string call;
    };
    // Identical to the first case apart from the flag, so an empty result can only come from being
    // disabled.
    SceneFx disabled = particles(1, 0, 0);
    disabled.enabled = false;
    const std::vector<Case> cases = {
        {"below", particles(1, 0, 0), 3, "0:-1"},
        {"above", particles(1, 2, 0), 3, "2:-1"},
        {"placement 5 counts as above", particles(1, 5, 0), 3, "2:-1"},
        {"placement -3 counts as below", particles(1, -3, 0), 3, "0:-1"},
        {"layer 9 of 4 goes under the last", particles(1, 1, 9), 4, "1:3"},
        {"a negative layer goes under the first", particles(1, 1, -2), 4, "1:0"},
        {"a scene without layers", particles(1, 1, 2), 0, "1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole sets also catches an effect that draws a second time in another call.
        EXPECT_EQ(drawingCalls(c.fx, c.layers), std::set<std::string>{c.call});
    }
    EXPECT_TRUE(drawingCalls(disabled, 3).empty());
    SceneFx filter;
    filter.kind = SceneFx::Invert;
    EXPECT_TRUE(drawingCalls(filter, 3).empty()) << "filters are not generative";
}

TEST_F(GenerativeSceneFx, CameraSpaceFollowsTheCameraOnlyWhenFramed) {
    EXPECT_FALSE(viewer.frameView.cameraSpace(false).enabled);
    viewer.frameView.cameraOffset = QPointF(100, 50);
    viewer.setCameraScaleValue(200);
    const double zoom = viewer.frameView.cameraZoom;
    // The zoom must really have changed, or the divisions below would pass with an unscaled
    // rectangle.
    ASSERT_GT(zoom, 1.0);
    const CameraSpaceMapping mapping = viewer.frameView.cameraSpace(true);
    EXPECT_TRUE(mapping.enabled);
    EXPECT_DOUBLE_EQ(mapping.cameraRect.width(), 1920 / zoom);
    EXPECT_DOUBLE_EQ(mapping.cameraRect.height(), 1080 / zoom);
    EXPECT_EQ(mapping.cameraRect.center(), QPointF(100, 50));
    // The camera rectangle becomes the unit square the renderer clips to.
    const QPointF centre = mapping.sceneToUnit.map(QPointF(100, 50));
    EXPECT_NEAR(centre.x(), 0.5, 1e-9);
    EXPECT_NEAR(centre.y(), 0.5, 1e-9);
    const QPointF corner = mapping.sceneToUnit.map(mapping.cameraRect.bottomRight());
    EXPECT_NEAR(corner.x(), 1.0, 1e-9);
    EXPECT_NEAR(corner.y(), 1.0, 1e-9);
    viewer.frameView.cameraRotation = 90;
    // The point lies half the camera's height from its centre, 540 / zoom units. Measured against
    // the width of 1920 / zoom, the zoom cancels and the offset is 0.28125; abs accepts either
    // direction of turn.
    const QPointF turned =
        viewer.frameView.cameraSpace(true).sceneToUnit.map(QPointF(100, 50 + 1080 / zoom / 2));
    // A quarter turn lays the height along the camera's width.
    EXPECT_NEAR(std::abs(turned.x() - 0.5), 540.0 / 1920.0, 1e-9);
    EXPECT_NEAR(turned.y(), 0.5, 1e-9);
    viewer.frameView.cameraRotation = 0;
}

TEST_F(GenerativeSceneFx, BetweenLayersEffectsCoverTheLayersBelowOnly) {
    ASSERT_TRUE(showCanvas(viewer, QSize(640, 400)));
    struct Case {
        const char* name;
        int placement;
        int layer;
        QColor left, middle, right, background;
    };
    // Layer 0 is the lowest, so an effect under layer 2 hides red and green but leaves blue. The
    // background is magenta in every row because the particle always lies over the ground.
    const std::vector<Case> cases = {
        {"below all layers", 0, 0, red, green, blue, magenta},
        {"under layer 1", 1, 1, magenta, green, blue, magenta},
        {"under layer 2", 1, 2, magenta, magenta, blue, magenta},
        {"above all layers", 2, 0, magenta, magenta, magenta, magenta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->propKeyframes.sceneFxKeys[0] = {particles(1, c.placement, c.layer)};
        tellSceneFramesChanged();
        viewer.invalidateOnionSkins();
        // The cache may need several paints with event processing in between. The limit of 20
        // keeps a cache that never becomes valid from hanging the test.
        for (int i = 0; i < 20 && !viewer.onionCacheValid; ++i) {
            paintCanvas(viewer);
            QCoreApplication::processEvents();
        }
        // The cache can turn valid during the last event processing, so one more paint puts it on
        // the canvas before reading.
        paintCanvas(viewer);
        const QImage image = readCanvas(viewer);
        const auto at = [&](QPointF scene) {
            const QPointF w = viewer.screenToScenePoint(scene);
            return image.pixel(int(w.x()), int(w.y()));
        };
        EXPECT_TRUE(near(at({-500, 0}), c.left));
        EXPECT_TRUE(near(at({0, 0}), c.middle));
        EXPECT_TRUE(near(at({500, 0}), c.right));
        EXPECT_TRUE(near(at({-250, 300}), c.background));
    }
}

} // namespace
