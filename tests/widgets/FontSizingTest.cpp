#include "widgets/FontSizing.h"
#include "widgets/CameraSettingCaption.h"

#include <gtest/gtest.h>

namespace {

QFont pixelFont(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

QFont pointFont(qreal points) {
    QFont font;
    font.setPointSizeF(points);
    return font;
}

// Pixel-sized fonts (the application font) move in whole pixels, point-sized
// ones in points; neither goes below the minimum nor changes its kind of size.
TEST(FontSizing, ResizesWhicheverSizeTheFontCarries) {
    struct Case {
        const char* what;
        QFont font;
        qreal points;
        qreal minimum;
        int pixels;      // expected pixel size, or -1
        qreal pointsOut; // expected point size, or -1
    };
    const Case cases[] = {
        {"pixels grow", pixelFont(12), 1, 6, 13, -1},
        {"pixels shrink", pixelFont(12), -1, 7, 11, -1},
        {"two points are three pixels", pixelFont(12), 2, 6, 15, -1},
        {"pixels stop at 7 pt", pixelFont(9), -1, 7, 9, -1},
        {"pixels stop at the default minimum", pixelFont(12), -10, 6, 8, -1},
        {"small pixels lifted to 10 pt", pixelFont(12), 0, 10, 13, -1},
        {"large pixels kept", pixelFont(14), 0, 9, 14, -1},
        {"points grow", pointFont(10), 1, 6, -1, 11},
        {"fractional points shrink", pointFont(12.5), -1, 6, -1, 11.5},
        {"points stop at the minimum", pointFont(8), -1, 8, -1, 8},
        {"small points lifted", pointFont(5), 0, 9, -1, 9},
        {"a zero minimum still keeps a size", pointFont(2), -5, 0, -1, 1},
    };
    for (const Case& c : cases) {
        QFont font = c.font;
        font.setFamily(QStringLiteral("Sans"));
        font.setItalic(true);
        const QFont resized = resizedFont(font, c.points, c.minimum);
        EXPECT_EQ(resized.pixelSize(), c.pixels) << c.what;
        EXPECT_DOUBLE_EQ(resized.pointSizeF(), c.pointsOut) << c.what;
        EXPECT_EQ(resized.family(), font.family()) << c.what;
        EXPECT_TRUE(resized.italic()) << c.what;
    }
}

// The camera captions' bold font keeps the pixel-sized application font
// in pixels rather than turning it into a point size.
TEST(FontSizing, BoldCaptionFontKeepsPixels) {
    const QFont bold = boldFont(pixelFont(12), 10);
    EXPECT_EQ(bold.pixelSize(), 13);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(boldFont(pixelFont(12), 9).pixelSize(), 12);
    EXPECT_EQ(boldFont(pixelFont(12), 0).pixelSize(), 12);
    EXPECT_DOUBLE_EQ(boldFont(pointFont(8), 9).pointSizeF(), 9);
}

} // namespace
