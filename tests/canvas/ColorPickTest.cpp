// The eyedropper's read of the painted canvas: the colour shown under a
// widget point, opaque; points beyond the widget held to its edge; nothing
// without a canvas.
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ColorPick : public QuietCanvasTest {
protected:
    void SetUp() override { showQuietCanvas(QSize(320, 200)); }
};

TEST_F(ColorPick, ReadsTheShownColourUnderThePoint) {
    ASSERT_TRUE(ready);
    const QColor red(200, 40, 30);
    const QColor translucentBlue(20, 60, 220, 128);
    setUpLayers(*hub, {{{0,
                         {discFigure(1, QPointF(-150, 0), 120, red),
                          discFigure(2, QPointF(150, 0), 120, translucentBlue)}}}});
    const QImage image = paintSettled(viewer);
    const double ratio = viewer.devicePixelRatioF();
    const auto shown = [&](QPoint widget) {
        return QColor(image.pixel(int(widget.x() * ratio), int(widget.y() * ratio)));
    };
    const auto widgetAt = [&](QPointF scene) { return viewer.screenToScenePoint(scene).toPoint(); };
    const QPoint ground(3, 3);
    // The translucent disc shows blended with the page under it.
    const QPoint onBlue = widgetAt(QPointF(150, 0));
    ASSERT_FALSE(colourNear(shown(onBlue).rgb(), translucentBlue, 10));
    const QPoint last(viewer.width() - 1, viewer.height() - 1);
    struct Case {
        const char* name;
        QPoint point;
        QColor expected;
    };
    const Case cases[] = {
        {"on the opaque disc", widgetAt(QPointF(-150, 0)), red},
        {"on the translucent disc", onBlue, shown(onBlue)},
        {"on the empty ground", ground, shown(ground)},
        {"left of and above the widget: its corner", QPoint(-40, -7), shown(QPoint(0, 0))},
        {"beyond its far corner", QPoint(5000, 900), shown(last)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor picked = viewer.renderer.pickColorAt(c.point);
        ASSERT_TRUE(picked.isValid());
        EXPECT_TRUE(colourNear(picked.rgb(), c.expected, 3))
            << picked.name().toStdString() << " against " << c.expected.name().toStdString();
        EXPECT_EQ(picked.alpha(), 255);
    }
    // A canvas that was never shown has nothing to read.
    Viewer hidden;
    EXPECT_FALSE(hidden.renderer.pickColorAt(QPoint(1, 1)).isValid());
}

} // namespace
