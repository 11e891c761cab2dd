// The renderer's figure and layer passes on a painted canvas: translucent
// figures and layers fade as one picture, figure effects show.
#include "CanvasTestSupport.h"

#include "TestEnvironment.h"
#include "core/DisplayService.h"
#include "geometry/Utilities.h"
#include "model/Layer.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

constexpr double radius = 150;

// A disc with a smaller disc inside its lower half (a child segment drawn
// back up from the disc's bottom): the two overlap. The fills are opaque; the
// figure's colour carries the alpha.
Figure overlappingDiscs(int id, QPointF centre, QColor colour) {
    QColor opaque = colour;
    opaque.setAlpha(255);
    Figure figure = discFigure(id, centre, radius, opaque);
    figure.setColor(colour);
    Segment inner = figure.segments.front();
    inner.id = 2;
    inner.parent = 1;
    inner.dx = 0;
    inner.dy = -radius;
    inner.updateAngleAndLength();
    figure.segments.push_back(inner);
    figure.segments.back().shape = Utilities::instance().segmentPath(figure, inner);
    return figure;
}

int channelGap(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

class FigurePasses : public QuietCanvasTest {
protected:
    void SetUp() override {
        showQuietCanvas(QSize(480, 300));
        hub->display().highQuality = true;
        hub->display().showSceneFx = true;
        viewer.frameView.fxPreviewShown = true;
    }
    void TearDown() override { hub->display().highQuality = true; }

    void show(const std::vector<Figure>& figures) {
        std::map<int, std::vector<Figure>> keys;
        keys[0] = figures;
        setUpLayers(*hub, {keys});
    }
    QImage paint() { return paintSettled(viewer, 4); }
};

TEST_F(FigurePasses, ATranslucentFigureFadesAsOnePicture) {
    ASSERT_TRUE(ready);
    const QPointF centre(0, 0);
    show({overlappingDiscs(1, centre, QColor(200, 20, 20, 128))});
    const QImage image = paint();
    const QRgb single = at(image, centre - QPointF(0, radius * 0.5));
    const QRgb overlap = at(image, centre + QPointF(0, radius * 0.5));
    const QRgb outside = at(image, centre + QPointF(radius * 1.6, 0));
    EXPECT_LE(channelGap(single, overlap), 3) << "no darker overlap";
    // Half the figure's colour over the background.
    EXPECT_NEAR(qRed(single), (200 + qRed(outside)) / 2, 6);
    EXPECT_NEAR(qGreen(single), (20 + qGreen(outside)) / 2, 6);
}

TEST_F(FigurePasses, WithHighQualityOffATranslucentFigureIsDrawnDirectly) {
    ASSERT_TRUE(ready);
    hub->display().highQuality = false;
    viewer.rebuildRenderTargets();
    show({overlappingDiscs(1, QPointF(0, 0), QColor(200, 20, 20, 128))});
    const QImage image = paint();
    // No group opacity: each part fades on its own and the overlap shows.
    EXPECT_GT(channelGap(at(image, QPointF(0, -radius * 0.5)), at(image, QPointF(0, radius * 0.5))),
              10);
    hub->display().highQuality = true;
    viewer.rebuildRenderTargets();
}

TEST_F(FigurePasses, ALayerBelowFullOpacityFadesAsOnePicture) {
    ASSERT_TRUE(ready);
    show({discFigure(1, QPointF(-60, 0), radius, QColor(20, 20, 200)),
          discFigure(2, QPointF(60, 0), radius, QColor(20, 20, 200))});
    LayerFxKey key;
    key.stackOpacity = 0.5;
    hub->layers.front().fxKeys[0] = key;
    const QImage image = paint();
    const QRgb both = at(image, QPointF(0, 0));
    const QRgb one = at(image, QPointF(-60 - radius * 0.8, 0));
    const QRgb outside = at(image, QPointF(0, radius * 1.5));
    EXPECT_LE(channelGap(both, one), 3);
    EXPECT_NEAR(qBlue(one), (200 + qBlue(outside)) / 2, 6);
}

TEST_F(FigurePasses, DimFillsShowFigureFillsAtHalfStrength) {
    ASSERT_TRUE(ready);
    // A disc that is the figure's fill: the segment has no fill of its own.
    Figure figure = discFigure(1, QPointF(0, 0), radius, Qt::black);
    figure.segments.front().filled = false;
    figure.setFillColor(QColor(20, 20, 200));
    figure.filled = true;
    // The fill outline as the Director builds it: the segments' union.
    figure.fillUnionPath.addEllipse(QPointF(0, 0), radius, radius);
    figure.fillUnionPathStale = false;
    show({figure});
    for (const bool dim : {false, true}) {
        viewer.frameRenderer.translucentFigures = dim;
        const QImage image = paint();
        const QRgb fill = at(image, QPointF(0, 0));
        const QRgb ground = at(image, QPointF(0, radius * 1.5));
        // Dim: half the fill over the ground.
        EXPECT_NEAR(qRed(fill), dim ? (20 + qRed(ground)) / 2 : 20, 8) << dim;
        EXPECT_NEAR(qBlue(fill), dim ? (200 + qBlue(ground)) / 2 : 200, 8) << dim;
    }
    viewer.frameRenderer.translucentFigures = false;
}

TEST_F(FigurePasses, AFigureEffectShowsOnTheCanvasOnlyWithTheEffectsShown) {
    ASSERT_TRUE(ready);
    Figure figure = discFigure(1, QPointF(0, 0), radius, QColor(30, 160, 60));
    FigureFx shadow;
    shadow.kind = FigureFx::DropShadow;
    shadow.dropXOffset = 60;
    shadow.dropYOffset = 0;
    shadow.dropColor = QColor(0, 0, 0);
    shadow.dropGradient = GradientData::fromColor(shadow.dropColor);
    FigureFx glow;
    glow.kind = FigureFx::Glow;
    glow.glowBlurRadius = 30;
    figure.fxStack = {shadow, glow};
    show({figure});
    const QPointF besideRight(radius + 30, 0);
    const QPointF farLeft(-radius - 100, 0);

    const QImage shown = paint();
    // A picture for a person to look at, next to the test run.
    shown.save(QDir(pictureFolder()).filePath(QStringLiteral("canvas-figure-effects.png")));
    const QRgb background = at(shown, QPointF(0, radius * 2.5));
    EXPECT_GT(channelGap(at(shown, besideRight), background), 60) << "the shadow";
    EXPECT_GT(qRed(at(shown, QPointF(-radius - 8, 0))), qRed(background) - 1) << "the glow";

    hub->display().showSceneFx = false;
    const QImage hidden = paint();
    EXPECT_LE(channelGap(at(hidden, besideRight), at(hidden, farLeft)), 3);
    hub->display().showSceneFx = true;
}

} // namespace
