// The ledger a body read keeps of custom brush references, and how the open
// answers it: embedded items land in the catalogue, the rest resolve as usual.
#include "brushes/EmbeddedBrushAssets.h"
#include "brushes/BrushCatalogue.h"
#include "brushes/BrushTextureReference.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QByteArray png(const QColor& colour, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

EmbeddedAsset asset(const QString& id, int index, QByteArray data, int variants = 1) {
    EmbeddedAsset item;
    item.id = id;
    item.name = id;
    item.index = index;
    item.variants = variants;
    item.data = std::move(data);
    return item;
}

} // namespace

TEST(EmbeddedBrushAssets, ReadsRecordCustomReferencesAsPlaceholders) {
    EmbeddedReferences ledger;
    // Outside a read nothing changes.
    EXPECT_EQ(embeddedLoadIndex(300), 300);
    EXPECT_EQ(embeddedLoadPlaceholder(QStringLiteral("user-stamp"), QStringLiteral("a"), 300), -1);
    {
        const ScopedEmbeddedLoad load(ledger);
        const int named = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "a", 300);
        EXPECT_GT(named, 1000000);
        EXPECT_EQ(embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "a", 300), named);
        EXPECT_NE(embeddedLoadPlaceholder(QStringLiteral("project-tile"), "a", 5003), named);
        // Built-in and pack kinds, and numbers of the built-in ranges, stay.
        EXPECT_EQ(embeddedLoadPlaceholder(QStringLiteral("builtin-stamp"), "stamp/grass", 103), -1);
        EXPECT_EQ(embeddedLoadIndex(103), 103);
        EXPECT_EQ(embeddedLoadIndex(4), 4);
        const int bare = embeddedLoadIndex(5007);
        EXPECT_GT(bare, 1000000);
        EXPECT_EQ(embeddedLoadIndex(5007), bare);
        // The reference readers go through the ledger.
        EXPECT_EQ(resolveBrushTextureReference(QStringLiteral("user-stamp"), "a", 300), named);
    }
    EXPECT_EQ(ledger.references.size(), 3u);
    EXPECT_EQ(embeddedLoadIndex(5007), 5007);
}

TEST(EmbeddedBrushAssets, TheOpenRegistersWhatTheBodyCarriesAndRefusesBadBytes) {
    EmbeddedReferences ledger;
    int strip = -1, broken = -1, tile = -1, bareTile = -1, missing = -1, bareOther = -1;
    {
        const ScopedEmbeddedLoad load(ledger);
        strip = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "strip", 900);
        broken = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "broken", 901);
        tile = embeddedLoadPlaceholder(QStringLiteral("user-tile"), "tile", 6000);
        bareTile = embeddedLoadIndex(6000);
        missing = embeddedLoadPlaceholder(QStringLiteral("user-stamp"), "nowhere", 902);
        bareOther = embeddedLoadIndex(7000);
    }
    EmbeddedAssets stamps;
    stamps.assets = {asset("strip", 900, png(Qt::red, 24, 8), 3),
                     asset("broken", 901, QByteArray("not a picture"))};
    EmbeddedAssets textures;
    textures.assets = {asset("tile", 6000, png(Qt::green, 16, 16))};
    const std::map<int, int> remap = resolveEmbeddedReferences(ledger, stamps, textures);

    const int stamp = remap.at(strip);
    EXPECT_TRUE(isProjectStampBrush(stamp));
    EXPECT_EQ(stampVariantCount(stamp), 3);
    EXPECT_EQ(stamps.assets[0].index, stamp);
    // Bytes that are no picture leave the plain ink, and the entry unusable.
    EXPECT_EQ(remap.at(broken), 0);
    EXPECT_EQ(stamps.assets[1].index, -1);
    EXPECT_TRUE(isProjectTexture(remap.at(tile)));
    EXPECT_EQ(remap.at(bareTile), remap.at(tile));
    // What the body does not carry resolves as before: nothing, or the number.
    EXPECT_EQ(remap.at(missing), 0);
    EXPECT_EQ(remap.at(bareOther), 7000);
    clearProjectStamps();
    clearProjectTextures();
}
