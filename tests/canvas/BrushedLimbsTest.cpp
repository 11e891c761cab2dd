// Limbs painted with their figure's brush: which brushes paint, the outline
// pass, segment colours, and wobble only in exports and previews.
#include "CanvasTestSupport.h"

#include "core/frames/FrameService.h"
#include "geometry/Utilities.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// One horizontal limb of thickness 12 from (-60, 0) to (60, 0).
Figure brushedFigure(int brush) {
    Segment limb;
    limb.id = 1;
    limb.dx = 120;
    limb.updateAngleAndLength();
    Figure figure;
    figure.id = 8;
    figure.location = QPointF(-60, 0);
    figure.thickness = 12;
    figure.brush = StrokeBrushSettings(brush);
    figure.segments = {limb};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, limb);
    return figure;
}

class BrushedLimbsTest : public QuietCanvasTest {
protected:
    void SetUp() override { showQuietCanvas(QSize(200, 120)); }
    void TearDown() override {
        viewer.frameView.previewFrameShown = false;
        viewer.frameView.fxPreviewShown = true;
    }

    // The limbs alone, on a transparent 200 x 120 picture centred on the origin.
    QImage paint(Figure figure, bool outlinePass = false) {
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(100, 60);
        viewer.frameRenderer.drawBrushedLimbs(painter, figure, Qt::black, outlinePass, -1);
        return image;
    }
    // Pixels more opaque than the threshold.
    static int covered(const QImage& image, int threshold = 128) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > threshold;
        return count;
    }
};

} // namespace

TEST_F(BrushedLimbsTest, brushesOutlinesAndSegmentColours) {
    ASSERT_TRUE(ready);
    viewer.frameView.fxPreviewShown = false;
    // A negative brush fills flat: the whole 120 x 12 limb.
    const int flat = covered(paint(brushedFigure(-1)));
    EXPECT_GT(flat, 120 * 10);
    // No figure brush, no brushed limbs; a texture brush paints its grain.
    EXPECT_EQ(covered(paint(brushedFigure(0)), 0), 0);
    EXPECT_GT(covered(paint(brushedFigure(3)), 0), 120 * 4);
    // The outline pass grows the limb by the text-stroke width.
    Figure outlined = brushedFigure(-1);
    outlined.setTextStrokeWidth(10);
    EXPECT_GT(covered(paint(outlined, true)), flat + 120 * 8);
    // A limb with its own colour paints in it.
    Figure coloured = brushedFigure(-1);
    coloured.segments.front().useSegmentColor = true;
    coloured.segments.front().setColor(QColor(0, 200, 0));
    EXPECT_TRUE(colourNear(paint(coloured).pixel(100, 60), QColor(0, 200, 0)));
}

TEST_F(BrushedLimbsTest, wobbleShowsOnlyInPreviewsAndHoldsAtLeastOneFrame) {
    ASSERT_TRUE(ready);
    Figure figure = brushedFigure(-1);
    figure.wobble = true;
    figure.wobbleAmplitude = 6;
    viewer.frameView.fxPreviewShown = false;
    figure.wobble = false;
    const QImage still = paint(figure);
    figure.wobble = true;
    // While editing the limb keeps its shape.
    EXPECT_EQ(paint(figure), still);
    viewer.frameView.previewFrameShown = true;
    const QImage boiling = paint(figure);
    EXPECT_NE(boiling, still);
    // A hold of 0 frames boils like a hold of 1 instead of dividing by zero.
    viewer.frameView.drawnFrame = 5;
    figure.wobbleBoilHoldFrames = 1;
    const QImage held = paint(figure);
    figure.wobbleBoilHoldFrames = 0;
    EXPECT_EQ(paint(figure), held);
    viewer.frameView.drawnFrame = 0;
}

TEST_F(BrushedLimbsTest, stampBrushesLayDabsAlongTheLimbs) {
    ASSERT_TRUE(ready);
    constexpr int stamp = 100;
    Figure figure = brushedFigure(stamp);
    ASSERT_FALSE(hub->frames().stampLimbsUseSegmentColour(figure));
    // Dabs cover the limb's middle and nothing far off it; the outline pass
    // has nothing to grow.
    const QImage dabs = paint(figure);
    EXPECT_GT(qAlpha(dabs.pixel(100, 60)), 0);
    EXPECT_EQ(qAlpha(dabs.pixel(100, 5)), 0);
    EXPECT_EQ(covered(paint(figure, true), 0), 0);
    // The figure's mesh is kept while the limb stays, and follows it when it moves.
    FrameService& frames = hub->frames();
    const InkStrokeMesh* first = frames.figureStampMesh(0, 0, figure.id, figure, Qt::black);
    ASSERT_TRUE(first && first->hasDabs);
    const std::int64_t serial = first->serial;
    EXPECT_EQ(frames.figureStampMesh(0, 0, figure.id, figure, Qt::black)->serial, serial);
    EXPECT_EQ(frames.figureStampMesh(12, 0, figure.id, figure, Qt::black)->serial, serial)
        << "another frame showing the same figure shares its mesh";
    Figure moved = figure;
    moved.location = QPointF(-60, 20);
    moved.segments.front().shape = Utilities::instance().segmentPath(moved, moved.segments.front());
    const InkStrokeMesh* rebuilt = frames.figureStampMesh(0, 0, moved.id, moved, Qt::black);
    EXPECT_EQ(rebuilt, first) << "built again under the same key";
    EXPECT_NE(rebuilt->serial, serial);
    EXPECT_NEAR(rebuilt->dabs.front().y, 20, 1e-3);

    // A limb with its own colour gets its own dabs in that colour.
    figure.segments.front().useSegmentColor = true;
    figure.segments.front().setColor(QColor(0, 200, 0));
    ASSERT_TRUE(hub->frames().stampLimbsUseSegmentColour(figure));
    const QRgb middle = paint(figure).pixel(100, 60);
    EXPECT_GT(qAlpha(middle), 0);
    EXPECT_GT(qGreen(middle), qRed(middle));
}
