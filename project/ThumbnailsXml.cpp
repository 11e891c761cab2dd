/*
 * Stores two frame-keyed lists as XML, pictures and marker colours, and reads them back. An
 * element's name carries its frame as a decimal suffix; both readers turn it into the map key
 * through frameAfterPrefix and parse, but do not store, an element that gives -1. Pictures travel
 * as PNG bytes, inline as Base64 or by key into the asset map, which must therefore be filled
 * before reading. The readers add to the caller's maps without clearing them, and a repeated frame
 * replaces the earlier entry.
 */
#include "project/ThumbnailsXml.h"

#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "project/LayersXml.h"
#include "io/ThumbnailDecoder.h"

#include <QBuffer>
#include "io/XmlReader.h"

namespace {

const QString kThumbPrefix = QStringLiteral("Thumb_");
const QString kMarkerPrefix = QStringLiteral("Marker_");
const QColor kMarkerGreen(0, 255, 0);

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// The frame of a list element; 0 when the name holds no number, -1 (left out)
// beyond the frame range a body may use.
int frameAfterPrefix(const XmlString& name, qsizetype prefixLength) {
    const qint64 frame = XmlValues::numberAfterPrefix(name, prefixLength);
    // The range is tested on the 64-bit value, before narrowing to int: "Thumb_12" gives 12, while
    // "Thumb_-3" and a number too long for qint64 both give -1.
    return frame < 0 || frame > LayerLimits::maxFrameNumber ? -1 : int(frame);
}

} // namespace

void writeThumbnailsXml(XmlWriter& writer, const std::map<int, QImage>& thumbnails,
                        bool preview, AssetMap* assets) {
    if (!preview || thumbnails.empty())
        return;
    writer.writeStartElement(QStringLiteral("Thumbnails"));
    for (const auto& [frame, image] : thumbnails) {
        // A null image has width 0 and gets no element of its own.
        if (image.width() <= 0)
            continue;
        writer.writeStartElement(kThumbPrefix + QString::number(frame));
        const QByteArray png = pngOf(image);
        if (assets)
            writer.writeTextElement(QStringLiteral("ThumbnailHash"), addProjectAsset(*assets, png));
        else
            writer.writeTextElement(QStringLiteral("Thumbnail"), QString::fromLatin1(png.toBase64()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void readThumbnailsXml(XmlReader& reader, const AssetMap& assets,
                       std::map<int, QImage>& thumbnails, ThumbnailDecoder& decoder) {
    while (reader.readNextStartElement()) {
        if (!reader.name().startsWith(kThumbPrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        const int frame = frameAfterPrefix(reader.name(), kThumbPrefix.size());
        QImage picture;
        // Runs to the end of the frame's element even when the frame is -1, so the outer loop goes
        // on at the next sibling. With several picture children the last one counts.
        while (reader.readNextStartElement()) {
            const XmlString name = reader.name();
            if (name == QLatin1String("Thumbnail")) {
                picture =
                    decoder.decode(QByteArray::fromBase64(XmlValues::text(reader).toLatin1()));
            } else if (name == QLatin1String("ThumbnailHash")) {
                const auto found = assets.find(XmlValues::text(reader).trimmed());
                picture = found == assets.end() ? QImage() : decoder.decode(found->second);
            } else {
                reader.skipCurrentElement();
            }
        }
        // An empty picture leaves an entry already in the map as it was.
        if (frame >= 0 && picture.width() > 0)
            thumbnails[frame] = picture;
    }
}

void writeTimelineMarkersXml(XmlWriter& writer, const std::map<int, QColor>& markers) {
    if (markers.empty())
        return;
    writer.writeStartElement(QStringLiteral("TimelineMarkers"));
    for (const auto& [frame, color] : markers) {
        writer.writeStartElement(kMarkerPrefix + QString::number(frame));
        // Alpha is not stored: rgb() ignores it and HexRgb writes red as "#ff0000".
        if (color.rgb() != kMarkerGreen.rgb() || !color.isValid())
            writer.writeTextElement(QStringLiteral("Color"), color.name(QColor::HexRgb));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void readTimelineMarkersXml(XmlReader& reader, std::map<int, QColor>& markers) {
    while (reader.readNextStartElement()) {
        if (!reader.name().startsWith(kMarkerPrefix)) {
            reader.skipCurrentElement();
            continue;
        }
        const int frame = frameAfterPrefix(reader.name(), kMarkerPrefix.size());
        // Stands when there is no "Color" child, matching the writer, which omits it for green.
        QColor color = kMarkerGreen;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Color"))
                color = QColor(XmlValues::text(reader).trimmed());
            else
                reader.skipCurrentElement();
        }
        if (frame >= 0)
            markers[frame] = color;
    }
}
