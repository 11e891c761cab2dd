/*
 * Checks the coloured versions of brush textures: tiles tinted through their mask and cached, fill
 * tiles coloured by brightness, and the swatches that show them. Most tests register their own
 * textures and use the ids they get back, because the catalogue is shared and keeps what earlier
 * tests added.
 */
#include "BrushTestSupport.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/BrushTexturePixmaps.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QRgb pixelOf(const QPixmap& pixmap, int x, int y) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The -1 asks for a new id; passing an existing one replaces that texture instead.
int userTexture(const QPixmap& pixmap, bool preserveColor) {
    return registerUserTileTextureBrush(pixmap, -1, "T", pixmap.width(), pixmap.height(),
                                        preserveColor);
}

} // namespace

TEST(BrushTexturePixmaps, TintedTilesAreCachedPerIdAndColour) {
    const QPixmap first = tintedBrushTexture(3, QColor(10, 20, 30, 255));
    const QPixmap again = tintedBrushTexture(3, QColor(10, 20, 30, 255));
    const QPixmap halfAlpha = tintedBrushTexture(3, QColor(10, 20, 30, 128));
    // Equal cache keys mean the very same pixmap data, not just equal pixels, so the second call
    // was answered from the cache. Alpha is part of what the cache looks up.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_NE(first.cacheKey(), halfAlpha.cacheKey());
    EXPECT_EQ(first.size(), QSize(128, 128));
    // Colour where the mask is, with the mask's alpha.
    const QImage mask = brushTexturePixmap(3).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage tinted = first.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 128; x += 9) {
        EXPECT_NEAR(qAlpha(tinted.pixel(x, 40)), qAlpha(mask.pixel(x, 40)), 1);
        // Colour is only checked where the tile is nearly opaque. Premultiplied pixels lose
        // precision at low alpha: red 10 at alpha 20 is stored as 1 and reads back as 13.
        if (qAlpha(tinted.pixel(x, 40)) > 200) {
            EXPECT_NEAR(qRed(tinted.pixel(x, 40)), 10, 1);
        }
    }

    // Stamps, and textures registered for fills only, have no tinted brush tile, which shows as a
    // null pixmap.
    EXPECT_TRUE(tintedBrushTexture(100, Qt::red).isNull());
    const int fill =
        registerBundledFillTexture(solidPixmap(8, 8, Qt::gray), "F", {}, 8, 8, false, {});
    EXPECT_TRUE(tintedBrushTexture(fill, Qt::red).isNull());
}

TEST(BrushTexturePixmaps, ReplacingATextureDropsItsTintedCopies) {
    const int id = userTexture(solidPixmap(8, 8, Qt::white), false);
    // This call has to come before the replacement: it puts the 8 by 8 copy in the cache, which a
    // stale lookup would return below.
    EXPECT_EQ(tintedBrushTexture(id, Qt::red).size(), QSize(8, 8));
    EXPECT_EQ(registerUserTileTextureBrush(solidPixmap(16, 16, Qt::white), id, "T", 16, 16, false),
              id);
    EXPECT_EQ(tintedBrushTexture(id, Qt::red).size(), QSize(16, 16));
}

TEST(BrushTexturePixmaps, ColourModes) {
    const QPixmap tile = solidPixmap(8, 8, Qt::gray);
    const int brush = registerBundledBrushTexture(tile, "B", {}, 8, 8, true, {});
    const int fill = registerBundledFillTexture(tile, "F", {}, 8, 8, false, {});
    const int keeps = userTexture(tile, true);
    const int tints = userTexture(tile, false);
    // The caller chooses a project texture's id, so it takes the next free one.
    const int project = registerProjectTexture(tile, nextTextureId(), "P", 8, 8, false);
    // Brush textures, plain ink and unknown ids give 0, tiles that take the colour give 1, and
    // tiles that keep their own give 2, or 3 when the second argument is true. That argument
    // changes nothing for the others tried with it.
    EXPECT_EQ(fillTextureColorMode(brush, false), 0);
    EXPECT_EQ(fillTextureColorMode(4, false), 0);
    EXPECT_EQ(fillTextureColorMode(4, true), 0);
    EXPECT_EQ(fillTextureColorMode(keeps, false), 2);
    EXPECT_EQ(fillTextureColorMode(keeps, true), 3);
    EXPECT_EQ(fillTextureColorMode(tints, false), 1);
    EXPECT_EQ(fillTextureColorMode(fill, true), 1);
    EXPECT_EQ(fillTextureColorMode(project, false), 1);
    EXPECT_EQ(fillTextureColorMode(0, false), 0);
    EXPECT_EQ(fillTextureColorMode(nextTextureId() + 3, false), 0);
    // Takes the project texture out of the shared catalogue again, so later tests do not meet it.
    unregisterProjectTextures();
}

TEST(BrushTexturePixmaps, FillTilesAreColouredByBrightness) {
    // Each channel is scaled by the tile's brightness: 200 * 128 / 255 is 100 and 100 * 128 / 255
    // is 50.
    const int id = userTexture(solidPixmap(4, 4, QColor(128, 128, 128)), false);
    EXPECT_EQ(pixelOf(tintedFillTexturePixmap(id, QColor(200, 100, 0, 255)), 1, 1),
              qRgba(100, 50, 0, 255));
    // An invalid colour counts as opaque black.
    EXPECT_EQ(pixelOf(tintedFillTexturePixmap(id, QColor()), 1, 1), qRgba(0, 0, 0, 255));

    const int keeps = userTexture(solidPixmap(4, 4, QColor(10, 200, 30)), true);
    EXPECT_EQ(pixelOf(tintedFillTexturePixmap(keeps, Qt::red), 0, 0), qRgb(10, 200, 30));

    EXPECT_TRUE(tintedFillTexturePixmap(0, Qt::red).isNull());
    EXPECT_TRUE(tintedFillTexturePixmap(101, Qt::red).isNull());
    EXPECT_EQ(tintedFillTexturePixmap(2, Qt::red).size(), QSize(128, 128));
}

TEST(BrushTexturePixmaps, SwatchesShowTheMiddleSquareOrARepeatingTile) {
    QPixmap wide(300, 100);
    {
        // The inner scope ends the painter before the pixmap is registered and read.
        QPainter painter(&wide);
        painter.fillRect(0, 0, 100, 100, Qt::red);
        painter.fillRect(100, 0, 100, 100, Qt::green);
        painter.fillRect(200, 0, 100, 100, Qt::blue);
    }
    const int id = userTexture(wide, true);
    // The middle 100 by 100 square of the picture is entirely green. Squeezing the whole width
    // into 40 pixels would show red at x = 1 and blue at x = 38.
    const QPixmap swatch = fillTexturePreviewPixmap(id, 40);
    EXPECT_EQ(swatch.size(), QSize(40, 40));
    for (int x : {1, 20, 38})
        EXPECT_EQ(pixelOf(swatch, x, 20), QColor(Qt::green).rgba()) << x;

    struct Case {
        int size;
        int period;
    };
    // The pattern repeats at a smaller period than the swatch: every 32 pixels at size 64 and
    // every 8 at size 10.
    for (const Case c : {Case{64, 32}, Case{10, 8}}) {
        const QImage tile =
            fillTexturePreviewPixmap(3, c.size).toImage().convertToFormat(QImage::Format_ARGB32);
        // The bounds keep the compared column inside the swatch: at size 64, x goes up to 30 and
        // is compared with column 62.
        for (int y = 0; y + c.period < c.size; y += 3)
            for (int x = 0; x + c.period < c.size; x += 3)
                ASSERT_NEAR(qAlpha(tile.pixel(x, y)), qAlpha(tile.pixel(x + c.period, y)), 2)
                    << c.size << " " << x << "," << y;
    }
    // Unlike the tinted tiles, a swatch for an id without a texture is not null but a transparent
    // square of the size asked for.
    const QPixmap none = fillTexturePreviewPixmap(100, 16);
    EXPECT_EQ(none.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(pixelOf(none, 8, 8)), 0);
}
