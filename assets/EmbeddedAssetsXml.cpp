#include "assets/EmbeddedAssetsXml.h"

#include "assets/EmbeddedAssets.h"
#include "io/XmlWriter.h"

#include "io/XmlReader.h"

#include <algorithm>

namespace {

void writeAssetsXml(const EmbeddedAssets& list, XmlWriter& writer, AssetMap& assets,
                    const QString& sectionName, const QString& itemName) {
    if (list.assets.isEmpty())
        return;
    writer.writeStartElement(sectionName);
    for (const EmbeddedAsset& asset : list.assets) {
        writer.writeStartElement(itemName);
        writer.writeAttribute(QStringLiteral("id"), asset.id);
        writer.writeAttribute(QStringLiteral("name"), asset.name);
        writer.writeAttribute(QStringLiteral("index"), XmlNumber(asset.index));
        if (asset.preserveColor)
            writer.writeAttribute(QStringLiteral("preserveColor"), QStringLiteral("true"));
        if (asset.variants > 1)
            writer.writeAttribute(QStringLiteral("variants"), XmlNumber(asset.variants));
        writer.writeTextElement(QStringLiteral("AssetHash"), storeProjectAsset(assets, asset.data));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void readAssetsXml(EmbeddedAssets& list, XmlReader& reader, const AssetMap& assets,
                   const QString& itemName, std::set<QString>* missing) {
    list.assets.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != itemName) {
            reader.skipCurrentElement();
            continue;
        }
        const XmlAttributes attributes = reader.attributes();
        EmbeddedAsset asset;
        asset.id = attributes.value(QLatin1String("id")).toString();
        asset.name = attributes.value(QLatin1String("name")).toString();
        bool ok = false;
        asset.index = attributes.value(QLatin1String("index")).toInt(&ok);
        if (!ok)
            asset.index = -1;
        asset.preserveColor =
            attributes.value(QLatin1String("preserveColor")) == QLatin1String("true");
        asset.variants = std::max(1, attributes.value(QLatin1String("variants")).toInt());
        QString key;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("AssetHash"))
                key = reader.readElementText(XmlReader::SkipChildElements).trimmed();
            else
                reader.skipCurrentElement();
        }
        const auto found = isAssetKey(key) ? assets.find(key) : assets.end();
        if (found == assets.end()) {
            if (missing && isAssetKey(key))
                missing->insert(key);
            continue;
        }
        asset.data = found->second;
        list.assets.append(asset);
    }
}

} // namespace

void writeEmbeddedStampsXml(const EmbeddedAssets& stamps, XmlWriter& writer, AssetMap& assets) {
    writeAssetsXml(stamps, writer, assets, QStringLiteral("EmbeddedStamps"),
                   QStringLiteral("Stamp"));
}

void writeEmbeddedTexturesXml(const EmbeddedAssets& textures, XmlWriter& writer, AssetMap& assets) {
    writeAssetsXml(textures, writer, assets, QStringLiteral("EmbeddedTextures"),
                   QStringLiteral("Texture"));
}

void readEmbeddedStampsXml(EmbeddedAssets& stamps, XmlReader& reader, const AssetMap& assets,
                           MissingAssets* missing) {
    readAssetsXml(stamps, reader, assets, QStringLiteral("Stamp"),
                  missing ? &missing->stamps : nullptr);
}

void readEmbeddedTexturesXml(EmbeddedAssets& textures, XmlReader& reader,
                             const AssetMap& assets, MissingAssets* missing) {
    readAssetsXml(textures, reader, assets, QStringLiteral("Texture"),
                  missing ? &missing->textures : nullptr);
}
