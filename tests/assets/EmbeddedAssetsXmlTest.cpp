// The project body's embedded stamps and textures: bundles with their cell
// size and count, tiles with their size, and the strips earlier builds wrote.
#include "assets/EmbeddedAssetsXml.h"
#include "assets/EmbeddedAssetBundles.h"
#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Encodes a plain white picture in memory as PNG. The bytes hang on the size alone, so two calls
// with the same size yield equal data.
QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using SectionReader = void (*)(EmbeddedAssets&, XmlReader&, const AssetMap&, MissingAssets*);

// The section readers expect a reader that already stands on the section's start element, so that
// step is taken here first. With nullptr for the missing list, a dropped record shows up only by
// its absence from the result.
EmbeddedAssets readSection(const QByteArray& xml, const AssetMap& assets, SectionReader read) {
    EmbeddedAssets list;
    XmlReader reader(xml);
    EXPECT_TRUE(reader.readNextStartElement());
    read(list, reader, assets, nullptr);
    return list;
}

} // namespace

TEST(EmbeddedAssetsXml, BundlesAndTilesWriteTheirSizesAndReadBack) {
    EmbeddedAsset stamp;
    stamp.id = "leaf";
    stamp.name = "Leaf";
    stamp.index = 130;
    stamp.data = packStampVariants(128, {png(128, 128), png(128, 128)});
    EmbeddedAsset unusable = stamp;
    unusable.index = -1;
    EmbeddedAssets stamps;
    stamps.assets = {stamp, unusable};
    EmbeddedAsset tile;
    tile.id = "paper";
    tile.name = "Paper";
    tile.index = 5004;
    tile.data = png(40, 24);
    EmbeddedAssets textures;
    textures.assets = {tile};

    QByteArray xml;
    AssetMap assets;
    {
        XmlWriter writer(&xml);
        writeEmbeddedStampsXml(stamps, writer, assets);
        writeEmbeddedTexturesXml(textures, writer, assets);
    }
    const QString text = QString::fromUtf8(xml);
    // The record sets neither figure, so 128 and 2 have to come out of the packed bytes.
    EXPECT_TRUE(text.contains(R"(<Stamp index="130" id="leaf" name="Leaf" cellSize="128" )"
                              R"(variantCount="2">)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(R"(<Texture index="5004" id="paper" name="Paper" width="40" )"
                              R"(height="24" preserveColor="false">)"))
        << text.toStdString();
    EXPECT_EQ(text.count("<Stamp "), 1) << "a record without an index is not written";
    // One entry is the leaf bundle, stored whole with both its pictures, and the other is the
    // tile.
    EXPECT_EQ(assets.size(), 2u);

    // The two sections were written one after the other without a common root, while readSection
    // enters just the first element it meets. Cutting at the second section's start tag gives each
    // reader a text that begins with its own section.
    const qsizetype split = xml.indexOf("<EmbeddedTextures");
    const EmbeddedAssets stampsBack = readSection(xml.left(split), assets, &readEmbeddedStampsXml);
    ASSERT_EQ(stampsBack.assets.size(), 1);
    EXPECT_EQ(stampsBack.assets[0].data, stamp.data);
    EXPECT_EQ(stampsBack.assets[0].index, 130);
    const EmbeddedAssets texturesBack =
        readSection(xml.mid(split), assets, &readEmbeddedTexturesXml);
    ASSERT_EQ(texturesBack.assets.size(), 1);
    EXPECT_FALSE(texturesBack.assets[0].preserveColor);
}

TEST(EmbeddedAssetsXml, EarlierStripsKeepTheirCountAndColourWordsAreExact) {
    // Three cells of 32 × 32 side by side, which is what variants="3" says below.
    const QByteArray strip = png(96, 32);
    const QString key = assetKeyOf(strip);
    const AssetMap assets{{key, strip}};
    // arg() fills both %1 markers with the same key. The record "bad" therefore points at bytes
    // that do exist, and its index alone can be why it is dropped; "gone" has a good index and a
    // hash the map does not hold.
    const QByteArray xml = QStringLiteral("<EmbeddedStamps>"
                                          "<Stamp id=\"old\" name=\"Old\" index=\"140\" "
                                          "variants=\"3\"><AssetHash>%1</AssetHash></Stamp>"
                                          "<Stamp id=\"gone\" index=\"141\"><AssetHash>"
                                          "0000000000000000000000000000000000000000"
                                          "</AssetHash></Stamp>"
                                          "<Stamp id=\"bad\" index=\"x\"><AssetHash>%1"
                                          "</AssetHash></Stamp></EmbeddedStamps>")
                               .arg(key)
                               .toUtf8();
    const EmbeddedAssets read = readSection(xml, assets, &readEmbeddedStampsXml);
    ASSERT_EQ(read.assets.size(), 1) << "a missing hash or an index that is no number drops";
    EXPECT_EQ(read.assets[0].variants, 3);
    EXPECT_FALSE(isStampBundle(read.assets[0].data));

    // The record has a valid index and a hash that resolves, so the tile itself must survive. Just
    // the flag falls back to false.
    const QByteArray tiles = QStringLiteral("<EmbeddedTextures><Texture id=\"t\" index=\"5001\" "
                                            "preserveColor=\"True\"><AssetHash>%1</AssetHash>"
                                            "</Texture></EmbeddedTextures>")
                                 .arg(key)
                                 .toUtf8();
    const EmbeddedAssets textures = readSection(tiles, assets, &readEmbeddedTexturesXml);
    ASSERT_EQ(textures.assets.size(), 1);
    EXPECT_FALSE(textures.assets[0].preserveColor) << "\"True\" is not the word \"true\"";
}
