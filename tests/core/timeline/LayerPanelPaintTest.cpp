/*
 * Paints the layer panel into an image and probes single pixels and small areas for the chip,
 * opacity, eye and arrow of a layer. Each test changes the hub or the view first and paints
 * afterwards, since an image keeps the state it was painted from. Coordinates assume rows 28 px
 * high and a panel 130 px wide, so a change to the panel's layout has to be followed here.
 */
#include "TimelinePaneSupport.h"

namespace {

// The two colours peak in different channels, so a probe cannot take one layer's chip for the
// other's.
const QColor bottomRed(200, 60, 60);
const QColor topGreen(60, 200, 60);

// Two layers: 0 (current, red) drawn in row 1 below 1 (green) in row 0.
class LayerPanelPaint : public TimelinePaneTest {
protected:
    void SetUp() override {
        TimelinePaneTest::SetUp();
        hub->layers.resize(2);
        hub->layers[0].color = bottomRed;
        hub->layers[1].color = topGreen;
        setKeys(hub->layers[1], {0});
        hub->currentLayer = 0;
    }

    // Pixels brighter than the row backgrounds inside a rect of the panel.
    static int brightPixels(const QImage& image, const QRect& rect) {
        int count = 0;
        // QRect's bottom() and right() are the last pixels inside the rect, so both loops include
        // them.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += qGray(image.pixel(x, y)) > 90 ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST_F(LayerPanelPaint, TheColourChipIsWidestForTheCurrentLayerAndNarrowOnChildRows) {
    view->setLayerExpanded(0, true);
    const QImage image = paintPanel();
    ASSERT_EQ(timelineRowAt(2, view.get()).kind, TimelineRowKind::LayerOpacity);
    // A width is proved by a pair of probes, the last pixel inside and the first outside: x = 4
    // matches and x = 5 does not, so the chip is 5 px wide.
    EXPECT_TRUE(near(image.pixelColor(4, 28 + 14), bottomRed.lighter(130))) << "5 px";
    EXPECT_FALSE(near(image.pixelColor(5, 28 + 14), bottomRed.lighter(130)));
    // A factor below 100 makes lighter() darken, so the chip of a layer that is not current is
    // dimmer than its colour.
    EXPECT_TRUE(near(image.pixelColor(2, 14), topGreen.lighter(80))) << "3 px";
    EXPECT_FALSE(near(image.pixelColor(3, 14), topGreen.lighter(80)));
    EXPECT_TRUE(near(image.pixelColor(1, 2 * 28 + 14), bottomRed.lighter(130))) << "2 px";
    EXPECT_FALSE(near(image.pixelColor(2, 2 * 28 + 14), bottomRed.lighter(130)));
}

TEST_F(LayerPanelPaint, ACollapsedLayerShowsItsOpacityOnlyBelowFullAndItsSliderWhenExpanded) {
    const QRect number(130 - 66, 28 + 7, 20, 14);
    EXPECT_EQ(brightPixels(paintPanel(), number), 0) << "no number at 100 %";
    hub->layers[0].fxKeys[0].stackOpacity = 0.99;
    EXPECT_EQ(ATLayerPanel::layerOpacityPercent(0), 99);
    EXPECT_GT(brightPixels(paintPanel(), number), 0) << "99 is written";

    view->setLayerExpanded(0, true);
    const QImage image = paintPanel();
    EXPECT_EQ(brightPixels(image, number), 0) << "not on the row of an expanded layer";
    const QRect slider(31, 2 * 28 + 12, 130 - 65, 4);
    // At 99 % a point 4 px into the slider is well inside the filled part. Red at alpha 210 over
    // grey 48 gives about (173, 58, 58).
    EXPECT_TRUE(near(image.pixelColor(slider.left() + 4, slider.center().y()),
                     over(bottomRed, 210, QColor(48, 48, 48)), 4))
        << "the filled part of the opacity slider";
    EXPECT_GT(brightPixels(image, QRect(130 - 30, 2 * 28, 22, 28)), 0) << "its value";
}

TEST_F(LayerPanelPaint, EyesAndArrowsShowTheLayersState) {
    const QPoint eyeCentre(130 - 26 + 9, 28 + 7 + 7);
    const QPoint arrowCentre(7 + 5, 28 + 9 + 5);
    QImage image = paintPanel();
    const int visibleEye = qGray(image.pixel(eyeCentre));
    EXPECT_GT(visibleEye, 110) << "a filled pupil";
    EXPECT_EQ(image.pixelColor(arrowCentre.x() - 2, arrowCentre.y()).red(),
              image.pixelColor(arrowCentre.x() - 2, arrowCentre.y()).blue())
        << "a grey arrow without effects";

    hub->layers[0].visible = false;
    // The subscript alone inserts a default effect key at frame 0, which is what turns the arrow
    // yellow.
    hub->layers[0].fxKeys[0];
    image = paintPanel();
    // Compared with the visible eye's own brightness, so the check does not depend on an exact
    // shade.
    EXPECT_LT(qGray(image.pixel(eyeCentre)), visibleEye - 30) << "struck out, darker";
    const QColor arrow = image.pixelColor(arrowCentre.x() - 3, arrowCentre.y());
    EXPECT_GT(arrow.red(), arrow.blue() + 30) << "a yellow arrow with effect keys";
}
