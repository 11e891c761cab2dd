#include "color/SwatchIcon.h"

#include "model/GradientData.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage swatchImage(QSize size, const QColor& colour, bool linked) {
    return makeSwatchIcon(size, GradientData::fromColor(colour), linked)
        .pixmap(size)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Light runs along a row inside the swatch's outline: where the pen of a link
// crosses it.
int lightRuns(const QImage& image, int y) {
    int runs = 0;
    bool inRun = false;
    for (int x = 3; x < image.width() - 3; ++x) {
        const bool light = qGray(image.pixel(x, y)) > 120;
        if (light && !inRun)
            ++runs;
        inRun = light;
    }
    return runs;
}

} // namespace

TEST(SwatchIcon, ALinkedSwatchCarriesTwoChainLinksInItsMiddle) {
    const QSize size(48, 26);
    const QImage plain = swatchImage(size, Qt::black, false);
    const QImage linked = swatchImage(size, Qt::black, true);
    // On a black swatch only the links' light pen shows: each of the two
    // links crosses the middle row twice.
    EXPECT_EQ(lightRuns(linked, size.height() / 2), 4);
    EXPECT_EQ(lightRuns(plain, size.height() / 2), 0);
    // Away from the middle the swatch is the plain one.
    for (const QPoint corner : {QPoint(3, 3), QPoint(44, 3), QPoint(3, 21), QPoint(44, 21)})
        EXPECT_EQ(linked.pixel(corner), plain.pixel(corner)) << corner.x() << "," << corner.y();
    // The plate under the links darkens a light swatch.
    const QImage white = swatchImage(size, Qt::white, true);
    EXPECT_LT(qGray(white.pixel(24, 12)), 200);
    EXPECT_EQ(qGray(swatchImage(size, Qt::white, false).pixel(24, 12)), 255);
}

TEST(SwatchIcon, ABadgeNeedsFourPixelsEitherWay) {
    const struct {
        QRectF rect;
        bool drawn;
    } cases[] = {
        {QRectF(0, 0, 3, 20), false},
        {QRectF(0, 0, 20, 3), false},
        {QRectF(0, 0, 4, 4), true},
    };
    for (const auto& c : cases) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            drawSwatchLinkBadge(painter, c.rect);
        }
        bool touched = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                touched = touched || qAlpha(image.pixel(x, y)) != 0;
        EXPECT_EQ(touched, c.drawn) << c.rect.width() << "x" << c.rect.height();
    }
}
