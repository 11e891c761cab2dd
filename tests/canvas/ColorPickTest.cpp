// The eyedropper's read of the painted canvas: the pixel under a widget
// point, points beyond the widget held to its edge, nothing without a canvas.
#include "CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ColorPick : public QuietCanvasTest {
protected:
    void SetUp() override { showQuietCanvas(QSize(320, 200)); }
};

TEST_F(ColorPick, ReadsThePaintedPixelUnderThePoint) {
    ASSERT_TRUE(ready);
    setUpLayers(*director, {{{0, {discFigure(1, QPointF(0, 0), 300, QColor(200, 40, 30))}}}});
    const QImage image = paintSettled(viewer);
    const double ratio = viewer.devicePixelRatioF();
    const auto pixel = [&](QPoint widget) {
        return QColor(image.pixel(int(widget.x() * ratio), int(widget.y() * ratio)));
    };
    const QPoint centre = viewer.screenToScenePoint(QPointF(0, 0)).toPoint();
    const QPoint last(viewer.width() - 1, viewer.height() - 1);
    struct Case {
        const char* name;
        QPoint point;
        QColor expected;
    };
    const Case cases[] = {
        {"on the disc", centre, QColor(200, 40, 30)},
        {"on the ground", QPoint(3, 3), pixel(QPoint(3, 3))},
        {"left of and above the widget: its corner", QPoint(-40, -7), pixel(QPoint(0, 0))},
        {"beyond its far corner", QPoint(5000, 900), pixel(last)},
    };
    for (const Case& c : cases) {
        const QColor picked = viewer.pickColorAt(c.point);
        ASSERT_TRUE(picked.isValid()) << c.name;
        EXPECT_TRUE(colourNear(picked.rgb(), c.expected, 3))
            << c.name << ": " << picked.name().toStdString() << " against "
            << c.expected.name().toStdString();
        EXPECT_EQ(picked.alpha(), 255) << c.name;
    }
    // A canvas that was never shown has nothing to read.
    Viewer hidden;
    EXPECT_FALSE(hidden.pickColorAt(QPoint(1, 1)).isValid());
}

} // namespace
