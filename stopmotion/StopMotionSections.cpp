#include "stopmotion/StopMotionSections.h"

#include "io/XmlFragment.h"
#include "io/XmlWriter.h"

#include <QDir>
#include <QFileInfo>
#include "io/XmlReader.h"

QString stopMotionFolderFor(const QString& projectPath) {
    const QFileInfo info(projectPath);
    return QDir::cleanPath(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                           QStringLiteral("_StopMotion"));
}

void writeStopMotionSectionsXml(XmlWriter& writer, const StopMotionSections& sections) {
    if (!sections.captureRoot.isEmpty()) {
        writer.writeStartElement(QStringLiteral("StopMotionCaptures"));
        writer.writeTextElement(QStringLiteral("Root"), sections.captureRoot);
        for (const QByteArray& entry : sections.captureEntries)
            writeXmlFragment(writer, entry);
        writer.writeEndElement();
    }
    writeXmlFragment(writer, sections.cameraInfo);
    writeXmlFragment(writer, sections.options);
    writeXmlFragment(writer, sections.drawings);
}

bool readStopMotionSectionXml(XmlReader& reader, StopMotionSections& sections,
                              const QString& projectPath) {
    const XmlString name = reader.name();
    if (name == QLatin1String("CameraInfo")) {
        sections.cameraInfo = readXmlFragment(reader);
    } else if (name == QLatin1String("StopMotionOptions")) {
        sections.options = readXmlFragment(reader);
    } else if (name == QLatin1String("Drawings")) {
        sections.drawings = readXmlFragment(reader);
    } else if (name == QLatin1String("StopMotionCaptures")) {
        sections.captureEntries.clear();
        sections.captureRoot.clear();
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("Root")) {
                sections.captureEntries.push_back(readXmlFragment(reader));
                continue;
            }
            const QString root = reader.readElementText(XmlReader::SkipChildElements);
            sections.captureRoot =
                root.trimmed().isEmpty() ? QString() : stopMotionFolderFor(projectPath);
        }
    } else {
        return false;
    }
    return true;
}
