#include "FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

// A figure whose one segment, from its origin downwards, shows clip 5.
Figure showingClip(double length) {
    Figure figure = figureAt({0, 0}, {limb(1, -1, 0, length)});
    Segment& segment = figure.segments[0];
    segment.segGroupId = 5;
    segment.updateAngleAndLength();
    segment.shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.left(), expected.left(), 1e-6);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

TEST(ClipBounds, EmptyContentIsTheClipSquareOnItsAnchors) {
    FakeUtilitiesHost host;
    Group clip;
    clip.id = 5;
    clip.length = clip.width = 100;
    host.clips = {clip};
    const Figure figure = showingClip(100);
    // The anchor axis runs down the clip's middle onto the segment.
    expectRect(Utilities::instance().clipSegmentBounds(figure, figure.segments[0]),
               QRectF(-50, 0, 100, 100));
    host.clips.clear();
    EXPECT_TRUE(Utilities::instance().clipSegmentBounds(figure, figure.segments[0]).isNull());
}

TEST(ClipBounds, AClipHoldingItselfMeasuresItsInnerCopyAsNothing) {
    FakeUtilitiesHost host;
    Group clip;
    clip.id = 5;
    clip.length = clip.width = 100;
    Layer layer;
    layer.frames[0].figures = {showingClip(50)};
    clip.clipLayers = {layer};
    host.clips = {clip};
    const Figure figure = showingClip(100);
    Utilities& u = Utilities::instance();
    // The inner copy counts as its limb: (-6, -6, 12, 62) in clip units,
    // laid 50 lower by the anchors.
    const QRectF bounds = u.clipSegmentBounds(figure, figure.segments[0]);
    expectRect(bounds, QRectF(-6, 44, 12, 62));
    // The figure's origin stays inside; content bounds grow by 1.
    expectRect(u.figureBoundingRect(figure, true).rectangle, QRectF(-7, -1, 14, 108));
    expectRect(u.figureBoundingRect(figure, false).rectangle, QRectF(-5, -5, 10, 110));
}

} // namespace
