/*
 * Saves a project's images and image groups as numbered elements and appends them to the caller's
 * lists on reading. Image bytes take one of two routes: with an asset map they go into the map and
 * the XML holds just their key, without one they stand in the XML as base64 text. Reading accepts
 * both forms whatever the writer chose, so the asset map must be filled before the images are
 * read. Keys the map lacks can be collected for the caller.
 */
#include "project/ImagesXml.h"

#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "lipsync/MouthSetupXml.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include "io/XmlReader.h"

namespace {

// The writer appends the list index, giving ImageGroup_0, ImageGroup_1 and so on. The readers
// check the prefix alone, so the order comes from the document and gaps in the numbers do no harm.
const QString kImageGroupPrefix = QStringLiteral("ImageGroup_");
const QString kImagePrefix = QStringLiteral("Image_");

// An image with a capture file name and no encoded data has nothing to embed and is left to its
// name. With neither a name nor data the answer is still true, and an empty value is written.
bool writesBytes(const Image& image) {
    if (image.linkedExternal)
        return false;
    return image.captureFileName.isEmpty() || !image.encodedData.isEmpty();
}

void readImageGroup(XmlReader& reader, ImageGroup& group) {
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("GroupId")) {
            group.groupId = XmlValues::toInt(XmlValues::text(reader));
        } else if (name == QLatin1String("ImageIds")) {
            group.setImageIdsText(XmlValues::text(reader));
        } else if (name == QLatin1String("MouthSetup")) {
            // Read into a fresh setup, so a repeated element replaces the earlier one whole
            // instead of mixing with it.
            MouthSetup setup;
            readMouthSetup(reader, setup);
            group.mouthSetup = setup;
        } else {
            reader.skipCurrentElement();
        }
    }
}

// Fields are set in the order their elements come, and some branches change what earlier ones set.
// XmlValues::text uses up its element, so only the unknown ones are skipped.
void readImage(XmlReader& reader, const AssetMap& assets, Image& image,
               MissingAssets* missing) {
    while (reader.readNextStartElement()) {
        const XmlString name = reader.name();
        if (name == QLatin1String("ImagePath")) {
            image.sourcePath = XmlValues::text(reader);
        } else if (name == QLatin1String("ImageId")) {
            image.id = XmlValues::toInt(XmlValues::text(reader));
        } else if (name == QLatin1String("LinkedExternal")) {
            image.linkedExternal = XmlValues::isTrue(XmlValues::text(reader));
        } else if (name == QLatin1String("ImageHash")) {
            const QString key = XmlValues::text(reader).trimmed();
            const auto found = assets.find(key);
            if (found == assets.end()) {
                // Only text shaped like an asset key is reported as missing; the caller may pass
                // null to go without the report. Either way the image stays in the list, without
                // bytes from this element.
                if (missing && isAssetKey(key))
                    missing->images.insert(key);
                continue;
            }
            // Assets hold raw bytes while an image holds base64, so this undoes the writer's
            // fromBase64: the bytes "Man" become "TWFu". The data must be in place before
            // decodePixmap runs.
            image.encodedData = found->second.toBase64();
            image.hash = key;
            image.decodePixmap();
        } else if (name == QLatin1String("ImageData")) {
            image.setEncodedText(XmlValues::text(reader).trimmed());
            // Inline data drops a capture name read so far. The writer puts "CaptureFileName"
            // after the data, so an image with both gets its name back; the other order would lose
            // it.
            image.captureFileName.clear();
            image.decodePixmap();
        } else if (name == QLatin1String("ClearImage")) {
            image.clearImage = XmlValues::isTrue(XmlValues::text(reader));
        } else if (name == QLatin1String("CaptureFileName")) {
            // Capture paths are built from the name: only a bare file name is taken.
            const QString capture = XmlValues::text(reader);
            if (!image.setCaptureFileName(capture))
                qWarning() << "[Project] capture file name ignored:" << capture;
        } else {
            reader.skipCurrentElement();
        }
    }
}

} // namespace

void writeImageGroupsXml(XmlWriter& writer, const std::vector<ImageGroup>& groups) {
    writer.writeStartElement(QStringLiteral("ImageGroups"));
    for (size_t i = 0; i < groups.size(); ++i) {
        const ImageGroup& group = groups[i];
        writer.writeStartElement(kImageGroupPrefix + QString::number(i));
        writer.writeTextElement(QStringLiteral("GroupId"), XmlNumber(group.groupId));
        writer.writeTextElement(QStringLiteral("ImageIds"), group.imageIdsText());
        writeMouthSetup(writer, group.mouthSetup);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Adds to the groups already in the vector; elements without the prefix are passed over.
void readImageGroupsXml(XmlReader& reader, std::vector<ImageGroup>& groups) {
    while (reader.readNextStartElement()) {
        if (!reader.name().startsWith(kImageGroupPrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        ImageGroup group;
        readImageGroup(reader, group);
        groups.push_back(group);
    }
}

// A given asset map is filled along the way, and it has to be kept with the document, or the
// "ImageHash" values written here find nothing on reading.
void writeImagesXml(XmlWriter& writer, const std::vector<Image>& images,
                    AssetMap* assets) {
    writer.writeStartElement(QStringLiteral("Images"));
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& image = images[i];
        writer.writeStartElement(kImagePrefix + QString::number(i));
        writer.writeTextElement(QStringLiteral("ImagePath"), image.sourcePath);
        writer.writeTextElement(QStringLiteral("ImageId"), XmlNumber(image.id));
        // A linked image is saved by its path and flag, without bytes, even if it holds encoded
        // data.
        if (image.linkedExternal) {
            writer.writeTextElement(QStringLiteral("LinkedExternal"), QStringLiteral("true"));
        } else if (writesBytes(image)) {
            if (assets)
                writer.writeTextElement(
                    QStringLiteral("ImageHash"),
                    addProjectAsset(*assets, QByteArray::fromBase64(image.encodedData)));
            else
                writer.writeTextElement(QStringLiteral("ImageData"),
                                        QString::fromLatin1(image.encodedData));
        }
        writer.writeTextElement(QStringLiteral("ClearImage"), XmlValues::flag(image.clearImage));
        // Must stay after the image data, because reading "ImageData" clears the name.
        if (!image.captureFileName.isEmpty())
            writer.writeTextElement(QStringLiteral("CaptureFileName"), image.captureFileName);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void readImagesXml(XmlReader& reader, const AssetMap& assets, std::vector<Image>& images,
                   MissingAssets* missing) {
    while (reader.readNextStartElement()) {
        if (!reader.name().startsWith(kImagePrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        // A new image for each element, so values an element leaves out keep their defaults and
        // are not carried over from the image before.
        Image image;
        readImage(reader, assets, image, missing);
        images.push_back(image);
    }
}
