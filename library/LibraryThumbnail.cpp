/*
 * Finds the first usable thumbnail in a project or library file by streaming through its XML body,
 * three levels deep: section, frame entry, picture element. Elements that don't match are skipped
 * whole, and the search stops at the first picture that decodes.
 */
#include "library/LibraryThumbnail.h"

#include "io/XmlReader.h"
#include "io/XmlValues.h"
#include "model/Frame.h"
#include "project/ProjectContainer.h"
#include "project/SceneBodyDevice.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The sections of a body that hold frame thumbnails, and their holders.
bool holdsThumbnails(const XmlString& name) {
    return name == QLatin1String("Frames") || name == QLatin1String("SharedProps") ||
           name == QLatin1String("Thumbnails");
}

// The two tests differ: "Frame_" may stand anywhere in the name, "Thumb_" only at its start.
bool holdsThumbnail(const XmlString& name) {
    return name.contains(QLatin1String("Frame_")) || name.startsWith(QLatin1String("Thumb_"));
}

} // namespace

QPixmap readLibraryItemThumbnail(const QString& path) {
    QFile file(path);
    // isFile also turns away directories.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // Read as it is inflated: the first picture ends the read.
    const std::unique_ptr<SceneBodyDevice> body = openProjectSceneBody(file);
    if (!body)
        return {};
    // Reader, body and file depend on each other in that order; being locals, they are destroyed
    // in reverse order of declaration, so keep the file first.
    XmlReader reader(body.get());
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("body"))
        return {};
    while (reader.readNextStartElement()) {
        if (!holdsThumbnails(reader.name())) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (!holdsThumbnail(reader.name())) {
                reader.skipCurrentElement();
                continue;
            }
            while (reader.readNextStartElement()) {
                QPixmap picture;
                if (reader.name() == QLatin1String("Thumbnail"))
                    picture = pixmapFromBase64(XmlValues::text(reader).toUtf8());
                else if (reader.name() == QLatin1String("ThumbnailHash"))
                    picture = pixmapFromBase64(
                        readProjectAssetBase64(path, XmlValues::text(reader).trimmed()).toLatin1());
                else
                    reader.skipCurrentElement();
                // A picture that fails to decode has width 0, and the search goes on to the next
                // element.
                if (picture.width() > 0)
                    return picture;
            }
        }
    }
    return {};
}
