/*
 * Paints the brush overlay into a transparent image and probes single pixels to see which parts
 * appear. Each test starts from the OverlayState defaults, changes a few fields and passes them
 * through apply to setState; paint then calls paintOverlay directly, so no window has to be shown.
 * A pixel counts as painted at any alpha above zero, which also catches faint fills and soft
 * edges.
 */
#include "brushes/DrawBrushOverlay.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The default points keep the parts apart, so a probe meets only one: circle in the middle, tip to
// the right, sweep start above, snap marker bottom left and close marker bottom right.
struct OverlayState {
    bool visible = true;
    QPointF centre{100, 100};
    double radius = 20;
    bool eraserLook = false;
    QColor colour = Qt::black;
    bool showTipLine = false;
    QPointF tipPoint{160, 100};
    bool showSweep = false;
    QPointF sweepStart{100, 40};
    bool pathMode = false;
    QList<QPointF> path;
    bool showSnapMarker = false;
    QPointF snapPoint{40, 160};
    bool showCloseMarker = false;
    QPointF closePoint{160, 160};
};

void apply(DrawBrushOverlay& overlay, const OverlayState& s) {
    // The arguments go by position, and many neighbours share a type or convert silently, so a
    // swapped pair would still compile.
    overlay.setState(s.visible, s.centre, s.radius, s.eraserLook, s.colour, s.showTipLine,
                     s.tipPoint, s.showSweep, s.sweepStart, s.pathMode, s.path, s.showSnapMarker,
                     s.snapPoint, s.showCloseMarker, s.closePoint);
}

QImage paint(const OverlayState& state) {
    QWidget canvas;
    // The canvas is declared first and so destroyed last; the overlay leaves its parent before the
    // parent could delete it.
    DrawBrushOverlay overlay(&canvas);
    apply(overlay, state);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    overlay.paintOverlay(painter);
    return image;
}

bool painted(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) > 0;
}

bool anythingPainted(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (painted(image, x, y))
                return true;
    return false;
}

// Width of the painted pixels on the row through y.
int paintedWidth(const QImage& image, int y) {
    // Measures from the first to the last painted pixel and counts gaps between them, so a bare
    // ring is as wide as a full disc. An empty row gives 0.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (!painted(image, x, y))
            continue;
        if (first < 0)
            first = x;
        last = x;
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// Each pair is the radius passed in and the radius expected back.
class BrushOverlayRadius : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(BrushOverlayRadius, KeepsAtLeastHalfAPixel) {
    QWidget canvas;
    DrawBrushOverlay overlay(&canvas);
    OverlayState state;
    state.radius = GetParam().first;
    apply(overlay, state);
    EXPECT_DOUBLE_EQ(overlay.radius(), GetParam().second);
}

// Not-a-number needs its own case because comparisons with it are false: std::max(0.5, nan) gives
// 0.5, but std::max(nan, 0.5) gives nan.
INSTANTIATE_TEST_SUITE_P(Radii, BrushOverlayRadius,
                         ::testing::Values(std::pair{0.1, 0.5}, std::pair{0.0, 0.5},
                                           std::pair{-4.0, 0.5},
                                           std::pair{std::numeric_limits<double>::quiet_NaN(), 0.5},
                                           std::pair{0.5, 0.5}, std::pair{12.25, 12.25}));

TEST(DrawBrushOverlay, NeverTakesMouseOrFocusAndStartsHidden) {
    QWidget canvas;
    DrawBrushOverlay overlay(&canvas);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_NoSystemBackground));
    EXPECT_EQ(overlay.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(overlay.autoFillBackground());
    // This is the state before any setState call: hidden, with a radius of 1.
    EXPECT_FALSE(overlay.isOverlayVisible());
    EXPECT_DOUBLE_EQ(overlay.radius(), 1.0);
}

TEST(DrawBrushOverlay, PaintsNothingWhileNotVisible) {
    OverlayState state;
    state.visible = false;
    // All the optional parts are asked for, so an empty picture can only come from the visible
    // flag; path mode is then tried the same way.
    state.showSweep = state.showTipLine = state.showSnapMarker = state.showCloseMarker = true;
    EXPECT_FALSE(anythingPainted(paint(state)));
    state.pathMode = true;
    state.path = {{10, 10}, {190, 190}};
    EXPECT_FALSE(anythingPainted(paint(state)));
}

TEST(DrawBrushOverlay, BrushCircleAndMarkers) {
    OverlayState state;
    state.showSnapMarker = true;
    const QImage image = paint(state);
    // The centre is at x = 100 and the radius is 20, which puts the right edge of the outline at
    // 120.
    EXPECT_TRUE(painted(image, 120, 100));  // the outline at the radius
    EXPECT_TRUE(painted(image, 100, 100));  // the faint fill
    EXPECT_TRUE(painted(image, 45, 160));   // the snap marker
    EXPECT_FALSE(painted(image, 165, 160)); // no close marker
    // Between the circle and the tip point at 160, where a tip line would run if it were on.
    EXPECT_FALSE(painted(image, 150, 100));
}

TEST(DrawBrushOverlay, PathModeShowsOnlyThePathAndASmallCircle) {
    OverlayState state;
    state.pathMode = true;
    state.showSnapMarker = true;
    state.showSweep = true;
    // Even with an empty path the small circle at the centre is drawn, and its width is the
    // reference for the comparison below.
    const QImage empty = paint(state);
    EXPECT_FALSE(painted(empty, 120, 100)) << "the brush radius is ignored";
    EXPECT_FALSE(painted(empty, 45, 160)) << "markers are ignored";
    EXPECT_FALSE(painted(empty, 100, 60)) << "the sweep is ignored";

    state.path = {{30, 30}};
    const QImage onePoint = paint(state);
    EXPECT_FALSE(painted(onePoint, 30, 30)) << "one point draws no polyline";
    // Row 100 runs through the centre, so the painted width there is about the diameter, and one
    // more pixel of radius adds about two.
    EXPECT_GT(paintedWidth(onePoint, 100), paintedWidth(empty, 100))
        << "radius 5 with a path, 4 without";

    state.path = {{30, 30}, {30, 80}};
    // Halfway between the two points, where only the connecting line can have painted.
    EXPECT_TRUE(painted(paint(state), 30, 55));
}

TEST(DrawBrushOverlay, SweepWinsOverTheTipLine) {
    OverlayState state;
    state.showTipLine = true;
    // x = 140 lies between the circle's edge at 120 and the tip at 160, so only the line can reach
    // it.
    EXPECT_TRUE(painted(paint(state), 140, 100)) << "the dashed string alone";
    // The tip line stays switched on; the sweep has to suppress it.
    state.showSweep = true;
    const QImage both = paint(state);
    EXPECT_FALSE(painted(both, 140, 100));
    // Between the sweep start at y = 40 and the top of the circle at y = 80.
    EXPECT_TRUE(painted(both, 100, 60)) << "the sweep band from its start";
}
