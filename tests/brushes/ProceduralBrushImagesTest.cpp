/*
 * Guards the generated texture and stamp tip images. Checksums pin their alpha exactly, while the
 * other tests check properties that help to find the cause when a checksum differs: repeatability,
 * white colour, alpha ranges, wrapping and outlines. Textures are indexed by their id, tips by
 * their id minus 100.
 */
#include "BrushTestSupport.h"

#include "brushes/BrushCatalogue.h"
#include "brushes/ProceduralBrushImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Alpha checksums of the generated images. They change only when a generator
// changes, which would change every stored drawing's look.
constexpr std::uint64_t kTextureChecksums[] = {
    0xcbf29ce484222325ull, // 0 none (null image)
    0xff2dbdc850c4bd9full, 0x1c541df54fd1c8f4ull, 0x007c9172f2aeba1cull, 0x5abf0e92dbfd998bull,
    0x6ccc9224419b46deull, 0x7f4e612d91eb0b25ull, 0x319b23b22737d925ull, 0xf602a8b560b97325ull,
};
// Entry i belongs to tip id 100 + i. The value that occurs four times, at 1, 7, 11 and 12, is that
// of a fully transparent tip.
constexpr std::uint64_t kTipChecksums[] = {
    0xcd9a2f9c16732b9cull, 0xb93a0c83ce3b6325ull, 0x30c24a1f4bb19ac0ull, 0xcb49609de2b57e67ull,
    0xcc13e8c6ea7bf352ull, 0xed857ef19e040ad7ull, 0x81afdf5e84b41f3full, 0xb93a0c83ce3b6325ull,
    0x727b2d0cca8cb78cull, 0x0ae174c61599cddcull, 0x842e67b0451565edull, 0xb93a0c83ce3b6325ull,
    0xb93a0c83ce3b6325ull,
};

int alpha(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// Brings the images to one format with straight alpha, so that the pixel tests do not depend on
// the format a generator uses.
QImage asArgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(ProceduralBrushImages, GoldenChecksumsAndSizes) {
    const QList<QImage> textures = generateBuiltinTextureImages();
    // An ASSERT, because the loop below indexes the list and must not run on a shorter one.
    ASSERT_EQ(textures.size(), 9);
    EXPECT_TRUE(textures[0].isNull());
    for (int id = 0; id < 9; ++id) {
        SCOPED_TRACE(id);
        if (id > 0) {
            EXPECT_EQ(textures[id].size(), QSize(128, 128));
        }
        EXPECT_EQ(alphaChecksum(textures[id]), kTextureChecksums[id]);
    }
    const QList<QImage> tips = generateBuiltinStampTipImages();
    ASSERT_EQ(tips.size(), 13);
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(100 + i);
        EXPECT_EQ(tips[i].size(), QSize(64, 64));
        EXPECT_EQ(alphaChecksum(tips[i]), kTipChecksums[i]);
    }
}

TEST(ProceduralBrushImages, GeneratingTwiceGivesTheSamePixels) {
    // Any random numbers in the generators must therefore start from the same state on each call.
    EXPECT_EQ(generateBuiltinTextureImages(), generateBuiltinTextureImages());
    EXPECT_EQ(generateBuiltinStampTipImages(), generateBuiltinStampTipImages());
}

TEST(ProceduralBrushImages, PixelsAreWhiteWithTheMaskInAlpha) {
    const QImage nebula = asArgb(generateBuiltinTextureImages()[3]);
    for (int y = 0; y < 128; y += 7)
        for (int x = 0; x < 128; x += 5)
            if (alpha(nebula, x, y) > 0) {
                // The mask drops the alpha byte and leaves the three colour bytes. Fully
                // transparent pixels are skipped, since their colour is never seen.
                EXPECT_EQ(nebula.pixel(x, y) & 0xFFFFFFu, 0xFFFFFFu);
            }
}

TEST(ProceduralBrushImages, TextureRanges) {
    const QList<QImage> textures = generateBuiltinTextureImages();
    const QImage diagonal = asArgb(textures[2]);
    const QImage stripes = asArgb(textures[5]);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int a = alpha(diagonal, x, y);
            // Every fourth diagonal is faint: (1, 3) lies on one, (1, 2) does not. As 128 is a
            // multiple of 4, the lines meet again at the tile edges.
            if ((x + y) % 4 == 0) {
                EXPECT_GE(a, 30);
                EXPECT_LE(a, 90);
            } else {
                EXPECT_GE(a, 200);
            }
            EXPECT_GE(alpha(stripes, x, y), 140);
        }
    }
    // Speckles darken white by at most 240/255 per spot; a lone spot keeps 15/255.
    const QImage speckles = asArgb(textures[1]);
    int darkest = 255;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            darkest = std::min(darkest, alpha(speckles, x, y));
    EXPECT_LT(darkest, 255);
}

TEST(ProceduralBrushImages, SpeckleSpotsContinueAcrossTheTileEdge) {
    // Some spot must touch both the left and the right column in the same row.
    const QImage speckles = asArgb(generateBuiltinTextureImages()[1]);
    bool wraps = false;
    // An alpha below 255 marks a spot. Spots cut off at one edge would show as a seam once the
    // tile repeats.
    for (int y = 0; y < 128 && !wraps; ++y)
        wraps = alpha(speckles, 0, y) < 255 && alpha(speckles, 127, y) < 255;
    EXPECT_TRUE(wraps);
}

TEST(ProceduralBrushImages, TipShapes) {
    const QList<QImage> tips = generateBuiltinStampTipImages();
    for (int blank : {1, 7, 11, 12}) {
        SCOPED_TRACE(100 + blank);
        const QImage tip = asArgb(tips[blank]);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(alpha(tip, x, y), 0);
        // A tip without any pixels still reports the normal cell size.
        EXPECT_EQ(stampCellSize(100 + blank), 64);
    }
    const QImage foliage = asArgb(tips[0]);
    const QImage spatter = asArgb(tips[4]);
    const QImage blossom = asArgb(tips[10]);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // An upright ellipse around (32, 32) with half axes 28.16 and 14.08. On the middle row
            // x = 46 gives 196 / 198.2464, just inside, and x = 47 gives 225 / 198.2464, outside.
            const double e =
                (y - 32.0) * (y - 32.0) / 792.9856 + (x - 32.0) * (x - 32.0) / 198.2464;
            if (e > 1.0) {
                EXPECT_EQ(alpha(foliage, x, y), 0);
            }
            EXPECT_LE(alpha(blossom, x, y), 240);
            // Dot centres stay within 29.44 of the middle; radii are at most 4.5.
            if (std::hypot(x - 32.0, y - 32.0) > 29.44 + 4.5 + 2.0) {
                // The limit of 35.94 is only passed towards the corners; the middle of an edge is
                // 32 away and is not checked.
                EXPECT_EQ(alpha(spatter, x, y), 0);
            }
        }
    }
    // Without this an empty foliage tip would pass the outline check.
    EXPECT_GT(alpha(foliage, 32, 32), 150);
}
