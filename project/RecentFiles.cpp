/*
 * Stores the recent-files list as a small XML document and updates it in memory. The functions
 * share no state: the list passes between them by value, and the reader finds entries by the
 * element names the writer gives them.
 */
#include "project/RecentFiles.h"

#include "io/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include "io/XmlReader.h"
#include <QXmlStreamWriter>

QString recentFilesPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recentFiles.xml");
}

QStringList withRecentFile(const QStringList& list, const QString& path) {
    QStringList updated{path};
    for (const QString& entry : list) {
        // The new path already counts: with nine other entries, the first eight stay and the ninth
        // drops out.
        if (updated.size() >= maxRecentFiles)
            break;
        if (entry != path)
            updated.append(entry);
    }
    return updated;
}

QStringList readRecentFiles(const QString& file) {
    QStringList list;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return list;
    XmlReader reader(&input);
    while (!reader.atEnd()) {
        // The root fails this test too, so the loop steps on into its children. The number after
        // the prefix is ignored; document order decides.
        if (reader.readNext() != XmlReader::StartElement ||
            !reader.name().contains(QLatin1String("File_")))
            continue;
        const QString path = reader.readElementText(XmlReader::SkipChildElements);
        if (!path.isEmpty() && QFileInfo::exists(path))
            list.append(path);
    }
    return list;
}

bool writeRecentFiles(const QString& file, const QStringList& list) {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("body"));
    for (qsizetype i = 0; i < list.size(); ++i)
        writer.writeTextElement(QStringLiteral("File_") + QString::number(i), list.at(i));
    writer.writeEndElement();
    writer.writeEndDocument();
    // Creates missing parent folders first, since the data folder may not exist yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    return writeFileAtomically(file, bytes);
}
