// Line limbs on the painted canvas: a limb whose shape is its tapered outline
// is filled to that outline, never stroked with the limb's full pen on top.
#include "CanvasTestSupport.h"

#include "geometry/Utilities.h"

#include <gtest/gtest.h>

namespace {

const QColor limbColour(200, 30, 40);
constexpr double limbLength = 400;
constexpr double limbWidth = 40;

// A vertical limb of width 40 from (0, -200) down to (0, 200).
Figure limbFigure(double taperEnd, bool bendy, bool outlined) {
    Segment limb;
    limb.id = 1;
    limb.dy = limbLength;
    limb.updateAngleAndLength();
    limb.setTaperEnd(taperEnd);
    limb.bendy = bendy;
    Figure figure;
    figure.id = 1;
    figure.location = QPointF(0, -limbLength / 2);
    figure.thickness = limbWidth;
    figure.setColor(limbColour);
    if (outlined) {
        figure.setStrokeText(true);
        figure.setTextStrokeWidth(10);
        figure.textStrokePaint = GradientData::fromColor(QColor(20, 160, 40));
    }
    figure.segments = {limb};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, limb);
    return figure;
}

class LimbDrawing : public QuietCanvasTest {
protected:
    void SetUp() override { showQuietCanvas(QSize(960, 540)); }

    // Scene units covered by anything but the background across the limb at
    // the height y.
    double widthAt(const QImage& image, double y) {
        const double ratio = viewer.devicePixelRatioF();
        const QPointF centre = viewer.screenToScenePoint(QPointF(0, y)) * ratio;
        const double perUnit = (viewer.screenToScenePoint(QPointF(100, y)).x() -
                                viewer.screenToScenePoint(QPointF(0, y)).x()) *
                               ratio / 100;
        const QColor ground(image.pixel(int(centre.x() + 150 * perUnit), int(centre.y())));
        int covered = 0;
        for (int x = int(centre.x() - 120 * perUnit); x <= int(centre.x() + 120 * perUnit); ++x)
            covered += !colourNear(image.pixel(x, int(centre.y())), ground, 30);
        return covered / perUnit;
    }
    QImage paint(const Figure& figure) {
        setUpLayers(*hub, {{{0, {figure}}}});
        return paintSettled(viewer);
    }
};

TEST_F(LimbDrawing, TaperedLimbsAreFilledToTheirOutline) {
    ASSERT_TRUE(ready);
    const double plain = widthAt(paint(limbFigure(1.0, false, false)), 0);
    EXPECT_NEAR(plain, limbWidth, 4);
    struct Case {
        const char* name;
        bool bendy;
        bool outlined;
        // The width expected at the middle, and how far it may be off.
        double expected;
        double tolerance;
    };
    // Straight: quadratic edges through the half widths 20, 20 and 4 give 2 x
    // 16 at the middle; the outline pass grows that by the text-stroke width.
    // A bendy limb is outlined along its sampled centre line, full width at
    // its middle.
    const Case cases[] = {
        {"straight", false, false, 32, 5},
        {"bendy", true, false, 40, 5},
        {"outlined", false, true, 32 + 10, 5},
    };
    for (const Case& c : cases) {
        const QImage image = paint(limbFigure(0.2, c.bendy, c.outlined));
        const double middle = widthAt(image, 0);
        EXPECT_NEAR(middle, c.expected, c.tolerance) << c.name;
        // Stroked with the full pen, the limb would be 40 wider.
        EXPECT_LT(middle, plain + (c.outlined ? 12 : 3)) << c.name;
        // Narrower towards the thin end.
        EXPECT_LT(widthAt(image, limbLength * 0.4), middle) << c.name;
        EXPECT_TRUE(colourNear(at(image, QPointF(0, 0)), limbColour)) << c.name;
    }
}

} // namespace
