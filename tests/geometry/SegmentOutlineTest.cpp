/*
 * Checks the filled outline built around a segment's centre line and the width profile that feeds
 * it. The outline tests build a one-limb figure and probe the resulting path with points just
 * inside and just outside the expected edge. The last test works on a bare sample chain and shows
 * which source decides the widths: the segment's taper or the brush's own profile.
 */
#include "brushes/StrokeBrushSettingsFallbacks.h"
#include "geometry/ChainWidths.h"
#include "geometry/SegmentOutline.h"
#include "model/BrushId.h"
#include "model/StrokeBrushSettings.h"

#include "FigureFixtures.h"

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

TEST(SegmentOutlinePath, ZeroWidthUsesTheFallback) {
    Segment s = limb(1, -1, 100, 0);
    s.thickness = 0;
    const Figure f = figureAt({0, 0}, {s}, 1.0, 10);
    // The last argument is the width used when the segment's own is zero; if that is zero too,
    // there is nothing to outline.
    EXPECT_TRUE(segmentOutlinePath(f, f.segments[0], f.brush, 35, nullptr, 0).isEmpty());
    const QPainterPath hairline = segmentOutlinePath(f, f.segments[0], f.brush, 35, nullptr, 0.5);
    EXPECT_NEAR(hairline.boundingRect().height(), 0.5, 1e-6);
    // The round caps add half the width at each end: 100 + 2 * 0.25 = 100.5.
    EXPECT_NEAR(hairline.boundingRect().width(), 100.5, 1e-6);
    EXPECT_EQ(hairline.fillRule(), Qt::WindingFill);
}

TEST(SegmentOutlinePath, LimbOutlineWithRoundEnds) {
    const Figure f = figureAt({0, 0}, {limb(1, -1, 100, 0)}, 1.0, 10);
    const QPainterPath outline = segmentOutlinePath(f, f.segments[0], f.brush, 35, nullptr, 0);
    EXPECT_TRUE(outline.contains(QPointF(50, 4.9)));
    EXPECT_FALSE(outline.contains(QPointF(50, 5.1)));
    EXPECT_TRUE(outline.contains(QPointF(-4.5, 0)));
    // The corner point is about 5.66 from the limb's start, beyond the cap radius of 5, so a
    // square end would fail here.
    EXPECT_FALSE(outline.contains(QPointF(-4, 4)));
    // Parent 9 does not exist in the figure, which gives an empty outline.
    EXPECT_TRUE(segmentOutlinePath(f, limb(2, 9, 10, 0), f.brush, 35, nullptr, 0).isEmpty());
}

TEST(SegmentOutlinePath, TinyCentrePathIsStrokedWithTheCap) {
    Segment s = limb(1, -1, 0.0005, 0);
    Figure f = figureAt({0, 0}, {s}, 1.0, 10);
    const QPainterPath round = segmentOutlinePath(f, f.segments[0], f.brush, 35, nullptr, 0);
    EXPECT_TRUE(round.contains(QPointF(0, 4.5)));
    // (4.4, 4.4) is about 6.2 from the centre: outside a round dot of radius 5 but inside a square
    // reaching 5 each way, so this point tells the caps apart.
    EXPECT_FALSE(round.contains(QPointF(4.4, 4.4)));
    f.segments[0].capStyle = Segment::SquareCap;
    EXPECT_TRUE(
        segmentOutlinePath(f, f.segments[0], f.brush, 35, nullptr, 0).contains(QPointF(4.4, 4.4)));
}

TEST(SegmentOutlinePath, EllipseIsAClosedRingWithoutAGap) {
    // The limb spans the ellipse from (0, 0) to (100, 0), so both points lie on the ring and (50,
    // 0) is its centre.
    Segment s = limb(1, -1, 100, 0);
    s.type = Segment::Ellipse;
    const Figure f = figureAt({0, 0}, {s}, 1.0, 4);
    const QPainterPath ring = segmentOutlinePath(f, f.segments[0], f.brush, 35, nullptr, 0);
    EXPECT_FALSE(ring.contains(QPointF(50, 0))); // the inside stays open
    // Around where the ellipse path starts and ends.
    for (double y : {-0.3, 0.0, 0.3})
        EXPECT_TRUE(ring.contains(QPointF(100, y))) << y;
    EXPECT_TRUE(ring.contains(QPointF(0, 0)));
}

TEST(SegmentOutlinePath, TaperBrushNarrowsTheEnds) {
    const Figure f = figureAt({0, 0}, {limb(1, -1, 100, 0)}, 1.0, 10);
    const QPainterPath tapered =
        segmentOutlinePath(f, f.segments[0], StrokeBrushSettings(51), 35, nullptr, 0);
    EXPECT_TRUE(tapered.contains(QPointF(50, 4.8)));
    // At the very end the width falls to 0.2 * 10 = 2, a half width of 1, so a point 2 off the
    // axis is outside.
    EXPECT_FALSE(tapered.contains(QPointF(1, 2)));
}

TEST(ApplyBrushWidthProfile, BrushProfileReplacesTheSegmentTaper) {
    Segment tapered;
    tapered.setTaperEnd(0.0);
    SampleChain chain(11, StrokeSample{0, 0, 10});
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i].x = double(i);

    SampleChain plain = chain;
    applyBrushWidthProfile(plain, StrokeBrushSettings(0), tapered, false);
    EXPECT_DOUBLE_EQ(plain.front().width, 10);
    EXPECT_DOUBLE_EQ(plain.back().width, 0);
    SampleChain ring = chain;
    // The final sample of a closed chain still has the way back to the first one ahead of it, so
    // it stays short of the end factor 0.
    applyBrushWidthProfile(ring, StrokeBrushSettings(0), tapered, true);
    EXPECT_GT(ring.back().width, 0); // the last sample is not the end of a closed chain

    SampleChain taper = chain;
    applyBrushWidthProfile(taper, StrokeBrushSettings(51), tapered, false);
    EXPECT_DOUBLE_EQ(taper.back().width, 2); // 0.2 of the width, not the segment's 0

    // The segment's id seeds the jitter: the expected chain below is built with the same 12. The
    // taper to 0 must not show up in it.
    tapered.id = 12;
    SampleChain lively = chain;
    applyBrushWidthProfile(lively, StrokeBrushSettings(BrushId::LivelyInk), tapered, false);
    SampleChain expected = chain;
    const StrokeBrushSettings ink(BrushId::LivelyInk);
    jitterChainWidths(expected, effectiveWidthJitterAmount(ink),
                      std::uint32_t(effectiveWidthJitterSpacing(ink)), 12);
    EXPECT_EQ(lively, expected);
    EXPECT_NE(lively, chain);
}

} // namespace
