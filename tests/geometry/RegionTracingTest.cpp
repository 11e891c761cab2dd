/*
 * Runs the mask steps on tiny images: flood the free area around a seed, grow a mask, trace its
 * outline and find the holes inside it. A pixel belongs to a mask when its alpha is not zero. Hole
 * finding takes the results of flooding and tracing, so its test floods first, then traces, then
 * searches. Null images, seeds on a barrier and sizes that differ have fixed answers.
 */
#include "geometry/RegionTracing.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage emptyMask(int w, int h) {
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this the alpha tests would read garbage.
    mask.fill(Qt::transparent);
    return mask;
}

void fill(QImage& mask, QRect rect) {
    QPainter painter(&mask);
    painter.fillRect(rect, Qt::white);
}

int setCount(const QImage& mask) {
    int count = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            count += qAlpha(mask.pixel(x, y)) != 0;
    return count;
}

} // namespace

TEST(RegionTracing, FloodFillsTheFreeAreaAroundTheSeed) {
    // A wall across column 4 splits the image in two.
    QImage barrier = emptyMask(10, 6);
    fill(barrier, QRect(4, 0, 1, 6));
    const QImage left = floodRegion(barrier, QPoint(1, 1));
    ASSERT_FALSE(left.isNull());
    EXPECT_EQ(setCount(left), 4 * 6);
    EXPECT_EQ(qAlpha(left.pixel(5, 1)), 0);
    EXPECT_TRUE(maskTouchesBorder(left));

    EXPECT_TRUE(floodRegion(barrier, QPoint(4, 2)).isNull()) << "on a barrier";
    EXPECT_TRUE(floodRegion(barrier, QPoint(10, 2)).isNull()) << "outside";
    EXPECT_TRUE(floodRegion(QImage(), QPoint(0, 0)).isNull());
}

TEST(RegionTracing, DilationGrowsEachStepByOnePixel) {
    QImage dot = emptyMask(9, 9);
    fill(dot, QRect(4, 4, 1, 1));
    const QImage grown = dilateMask(dot, 2);
    // Two steps turn one pixel into a 5 x 5 square from 2 to 6, corners included, so growth also
    // goes diagonally.
    EXPECT_EQ(setCount(grown), 25);
    EXPECT_NE(qAlpha(grown.pixel(2, 2)), 0);
    EXPECT_NE(qAlpha(grown.pixel(6, 6)), 0);
    EXPECT_EQ(qAlpha(grown.pixel(1, 4)), 0);
    EXPECT_FALSE(maskTouchesBorder(grown));
    EXPECT_EQ(setCount(dilateMask(dot, 0)), 1);
    EXPECT_TRUE(dilateMask(QImage(), 2).isNull());
}

TEST(RegionTracing, ContoursRunClockwiseFromTheTopLeft) {
    QImage square = emptyMask(5, 5);
    fill(square, QRect(1, 1, 3, 3));
    // The ring lists 8 of the 9 pixels: the inner {2, 2} is left out and the start is not repeated
    // at the end.
    const PixelContour expected = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
    EXPECT_EQ(traceRegionContour(square), expected);

    QImage single = emptyMask(4, 4);
    fill(single, QRect(2, 1, 1, 1));
    EXPECT_EQ(traceRegionContour(single), PixelContour{QPoint(2, 1)});

    EXPECT_TRUE(traceRegionContour(emptyMask(4, 4)).empty());
    EXPECT_TRUE(traceRegionContour(QImage()).empty());
}

TEST(RegionTracing, ATraceThatWouldCycleEndsEmpty) {
    // Two pixels side by side never come back to the start in its start state.
    QImage pair = emptyMask(4, 3);
    fill(pair, QRect(1, 1, 2, 1));
    EXPECT_TRUE(traceRegionContour(pair).empty());
}

TEST(RegionTracing, EnclosedPocketsOfThreePixelsBecomeHoles) {
    // A 20 x 12 field with two walled-in pockets: one of 2 free pixels and
    // one of 3.
    QImage barrier = emptyMask(20, 12);
    fill(barrier, QRect(2, 2, 6, 3));  // walls around the 2-pixel pocket
    fill(barrier, QRect(10, 1, 5, 4)); // walls around the 3-pixel pocket
    {
        QPainter painter(&barrier);
        // Painting transparent colour in the default mode would leave the walls as they are; Clear
        // sets the alpha to zero.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(3, 3, 2, 1), Qt::transparent);
        // An L: a pocket one pixel high would trace into a cycle.
        painter.fillRect(QRect(11, 2, 1, 2), Qt::transparent);
        painter.fillRect(QRect(12, 3, 1, 1), Qt::transparent);
    }
    // The seed lies outside both blocks, so the flood goes round them and leaves the pockets
    // unset.
    const QImage region = floodRegion(barrier, QPoint(0, 8));
    ASSERT_FALSE(region.isNull());
    const PixelContour outer = traceRegionContour(region);
    ASSERT_FALSE(outer.empty());
    const std::vector<PixelContour> holes = findHoleContours(region, barrier, outer);
    ASSERT_EQ(holes.size(), 1u) << "the 2-pixel pocket is not a hole";
    EXPECT_EQ(holes.front(), (PixelContour{{11, 2}, {12, 3}, {11, 3}}));

    // Pockets open to the border are never holes.
    QImage open = emptyMask(8, 8);
    fill(open, QRect(0, 0, 8, 8));
    {
        QPainter painter(&open);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Opens columns 0 to 3 of rows 3 and 4, eight pixels that reach the left border. They
        // would be enough for a hole by count, so it is the border that rules them out.
        painter.fillRect(QRect(0, 3, 4, 2), Qt::transparent);
    }
    QImage emptyBarrier = emptyMask(8, 8);
    EXPECT_TRUE(findHoleContours(open, emptyBarrier, traceRegionContour(open)).empty());
    EXPECT_TRUE(findHoleContours(open, emptyMask(7, 8), outer).empty()) << "sizes differ";
    EXPECT_TRUE(maskTouchesBorder(QImage()));
}
