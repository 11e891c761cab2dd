/*
 * Saves embedded stamps and textures as XML sections and reads them back, with the image bytes
 * kept apart in an asset map and joined to their entry by key. One pair of templates handles the
 * attributes, the key and the filtering that both sorts share; the callers pass in the element
 * names and a callback for the attributes that differ. Records read here keep their default
 * unresolved state and the index stored in the file, so matching them to installed assets is left
 * to a later step.
 */
#include "assets/EmbeddedAssetsXml.h"

#include "assets/EmbeddedAssetBundles.h"
#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

// The picture's size from its header; empty when it is no picture.
QSize imageSizeOf(const QByteArray& bytes) {
    // The reader opens the buffer itself, and it must not outlive it.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.size().isValid() ? reader.size() : QSize(0, 0);
}

// The fallback serves both for an absent attribute and for text that is not an integer.
int intAttribute(const XmlAttributes& attributes, const char* name, int fallback) {
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toInt(&ok);
    return ok ? value : fallback;
}

template <typename WriteAttributes>
void writeAssetsXml(const EmbeddedAssets& list, XmlWriter& writer, AssetMap& assets,
                    const QString& sectionName, const QString& itemName,
                    WriteAttributes writeAttributes) {
    // Only an empty list omits the section; a list whose records are all skipped below still
    // writes an empty section element.
    if (list.assets.isEmpty())
        return;
    writer.writeStartElement(sectionName);
    for (const EmbeddedAsset& asset : list.assets) {
        // The same two conditions are applied on reading, so a record without an index or bytes
        // would not survive the round trip anyway.
        if (asset.index < 0 || asset.data.isEmpty())
            continue;
        writer.writeStartElement(itemName);
        writer.writeAttribute(QStringLiteral("index"), XmlNumber(asset.index));
        writer.writeAttribute(QStringLiteral("id"), asset.id);
        writer.writeAttribute(QStringLiteral("name"), asset.name);
        // The callback has to run here, while the item's start tag can still take attributes and
        // before the child element is written.
        writeAttributes(asset);
        writer.writeTextElement(QStringLiteral("AssetHash"), addProjectAsset(assets, asset.data));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

template <typename ReadAttributes>
void readAssetsXml(EmbeddedAssets& list, XmlReader& reader, const AssetMap& assets,
                   const QString& itemName, std::set<QString>* missing,
                   ReadAttributes readAttributes) {
    // What the list held before is dropped even when the section turns out to be empty.
    list.assets.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != itemName) {
            reader.skipCurrentElement();
            continue;
        }
        // Taken before the inner loop, which moves the reader on to the item's children.
        const XmlAttributes attributes = reader.attributes();
        EmbeddedAsset asset;
        asset.id = attributes.value(QLatin1String("id")).toString();
        asset.name = attributes.value(QLatin1String("name")).toString();
        asset.index = intAttribute(attributes, "index", -1);
        readAttributes(attributes, asset);
        QString key;
        // Runs to the item's end tag, so the outer loop resumes at the next sibling. If the key
        // element appears more than once, the last one wins.
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("AssetHash"))
                key = reader.readElementText(XmlReader::SkipChildElements).trimmed();
            else
                reader.skipCurrentElement();
        }
        // A malformed key is treated like one that is not in the map, but only a well-formed key
        // is reported as missing. As the keys go into a set, two items sharing a lost key count
        // once.
        const auto found = isAssetKey(key) ? assets.find(key) : assets.end();
        if (found == assets.end()) {
            if (missing && isAssetKey(key))
                missing->insert(key);
            continue;
        }
        asset.data = found->second;
        if (asset.index >= 0 && !asset.data.isEmpty())
            list.assets.append(asset);
    }
}

} // namespace

void writeEmbeddedStampsXml(const EmbeddedAssets& stamps, XmlWriter& writer, AssetMap& assets) {
    writeAssetsXml(stamps, writer, assets, QStringLiteral("EmbeddedStamps"),
                   QStringLiteral("Stamp"), [&writer](const EmbeddedAsset& asset) {
                       // A bundle says both; a strip of earlier builds is one
                       // picture of square cells as tall as it is.
                       int cellSize = 0;
                       QList<QByteArray> images;
                       const bool bundle = unpackStampVariants(asset.data, cellSize, images);
                       // A 256 × 64 strip with four variants is written with cellSize 64 and
                       // variantCount 4. Bytes that are no picture give a cellSize of 0, and a
                       // stored count below 1 is raised to 1.
                       if (!bundle)
                           cellSize = imageSizeOf(asset.data).height();
                       writer.writeAttribute(QStringLiteral("cellSize"), XmlNumber(cellSize));
                       writer.writeAttribute(
                           QStringLiteral("variantCount"),
                           XmlNumber(bundle ? int(images.size()) : std::max(asset.variants, 1)));
                   });
}

void writeEmbeddedTexturesXml(const EmbeddedAssets& textures, XmlWriter& writer, AssetMap& assets) {
    writeAssetsXml(textures, writer, assets, QStringLiteral("EmbeddedTextures"),
                   QStringLiteral("Texture"), [&writer](const EmbeddedAsset& asset) {
                       // The size is measured from the bytes at each save; unreadable bytes give 0
                       // × 0 and the entry is still written.
                       const QSize size = imageSizeOf(asset.data);
                       writer.writeAttribute(QStringLiteral("width"), XmlNumber(size.width()));
                       writer.writeAttribute(QStringLiteral("height"), XmlNumber(size.height()));
                       writer.writeAttribute(QStringLiteral("preserveColor"),
                                             asset.preserveColor ? QStringLiteral("true")
                                                                 : QStringLiteral("false"));
                   });
}

// The newer attribute wins when it holds a number, then the older one, then 1: with only
// variants="3" present the count is 3.
void readEmbeddedStampsXml(EmbeddedAssets& stamps, XmlReader& reader, const AssetMap& assets,
                           MissingAssets* missing) {
    readAssetsXml(stamps, reader, assets, QStringLiteral("Stamp"),
                  missing ? &missing->stamps : nullptr,
                  [](const XmlAttributes& attributes, EmbeddedAsset& asset) {
                      // Only a strip of earlier builds needs the count, which
                      // those builds named "variants"; a bundle counts itself.
                      asset.variants = intAttribute(attributes, "variantCount",
                                                    intAttribute(attributes, "variants", 1));
                  });
}

// Only the exact text "true" sets the flag, so "1", "True" or an absent attribute all read as
// false. The written width and height are not read back.
void readEmbeddedTexturesXml(EmbeddedAssets& textures, XmlReader& reader, const AssetMap& assets,
                             MissingAssets* missing) {
    readAssetsXml(textures, reader, assets, QStringLiteral("Texture"),
                  missing ? &missing->textures : nullptr,
                  [](const XmlAttributes& attributes, EmbeddedAsset& asset) {
                      // The tile's size is the picture's own.
                      asset.preserveColor =
                          attributes.value(QLatin1String("preserveColor")) == QLatin1String("true");
                  });
}
