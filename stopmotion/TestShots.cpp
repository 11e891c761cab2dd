/*
 * Numbers, records and lists test shots. appendTestShotEntry reads the whole XML index into a
 * list, adds one entry and writes everything back. listTestShots goes the other way: it starts
 * from the pictures on disk and looks each one up in the index, so a missing or broken index costs
 * the settings text but no shot. Both rely on the same key, "T" plus the picture's base name.
 */
#include "stopmotion/TestShots.h"

#include "io/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

// An index larger than this is not a test shot index.
constexpr qint64 kMaxIndexBytes = 16 * 1024 * 1024;

// One child element of "body". The settings keep the order of the file.
struct IndexEntry {
    QString name;
    TestShotSettings settings;
};

// False when the file is there but cannot be read as an index.
bool readIndex(const QString& path, QList<IndexEntry>& entries) {
    QFile file(path);
    // A missing index counts as an empty one, so the first append can create it.
    if (!file.exists())
        return true;
    if (file.size() > kMaxIndexBytes || !file.open(QIODevice::ReadOnly)) {
        qDebug("Failed to open file");
        return false;
    }
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("body")) {
        qDebug("failed to parse file");
        return false;
    }
    while (reader.readNextStartElement()) {
        IndexEntry entry;
        entry.name = reader.name().toString();
        while (reader.readNextStartElement()) {
            // Copied before the text is read: name() is a view into the reader, which moving on
            // invalidates.
            const QString key = reader.name().toString();
            entry.settings.append({key, reader.readElementText()});
        }
        entries.append(entry);
    }
    // The loops also end on malformed XML, so this check tells a broken index from a finished one.
    // Entries read before the error stay in the list.
    if (reader.hasError()) {
        qDebug("failed to parse file");
        return false;
    }
    return true;
}

// The first match wins; a missing key gives an empty string.
QString value(const TestShotSettings& settings, const char* key) {
    for (const auto& [name, text] : settings)
        if (name == QLatin1String(key))
            return text;
    return {};
}

} // namespace

int nextTestShotNumber(const QString& testsFolder, const QString& prefix) {
    // The prefix is escaped so that a character such as + or ( in it matches itself.
    const QRegularExpression pattern(
        QStringLiteral("^%1_(\\d+)\\.(jpg|jpeg)$").arg(QRegularExpression::escape(prefix)),
        QRegularExpression::CaseInsensitiveOption);
    int next = 0;
    const QStringList names =
        QDir(testsFolder)
            .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        bool ok = false;
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        // With numbers 3 and 7 present the result is 8: gaps are not filled. Too many digits for
        // an int clear ok, and the largest int is passed over because adding one would overflow.
        if (ok && number < std::numeric_limits<int>::max())
            next = std::max(next, number + 1);
    }
    return next;
}

QString testShotBaseName(const QString& prefix, int number) {
    // Four is a minimum width: 7 ends in "_0007", 12345 in "_12345".
    return QStringLiteral("%1_%2").arg(prefix).arg(number, 4, 10, QLatin1Char('0'));
}

bool appendTestShotEntry(const QString& indexPath, const QString& baseName,
                         const TestShotSettings& settings) {
    QList<IndexEntry> entries;
    // Stopping here keeps an index that cannot be parsed from being overwritten.
    if (!readIndex(indexPath, entries))
        return false;
    // An XML element name cannot start with a digit, which a base name may do; the letter in front
    // avoids that.
    entries.append({QStringLiteral("T") + baseName, settings});
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("body"));
    for (const IndexEntry& entry : entries) {
        writer.writeStartElement(entry.name);
        // Each key becomes an element name, so it has to be a valid one, without spaces for
        // instance.
        for (const auto& [key, text] : entry.settings)
            writer.writeTextElement(key, text);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return writeFileAtomically(indexPath, bytes);
}

QString testShotSettingsText(const TestShotSettings& s) {
    if (s.isEmpty())
        return {};
    if (value(s, "Webcam") == QLatin1String("yes"))
        return value(s, "CameraName") + QStringLiteral("\nWidth: ") +
               value(s, "CameraResolutionX") + QStringLiteral("\nHeight: ") +
               value(s, "CameraResolutionY");
    // A key missing from the entry leaves its label with nothing after it.
    QString text = value(s, "CameraName") + QStringLiteral("\nAperture: ") + value(s, "Aperture") +
                   QStringLiteral("\nShutter Speed: ") + value(s, "ShutterSpeed") +
                   QStringLiteral("\nISO: ") + value(s, "ISO") +
                   QStringLiteral("\nPicture Style: ") + value(s, "PictureStyle") +
                   QStringLiteral("\nImage Quality: ") + value(s, "ImageQuality") +
                   QStringLiteral("\nWhite Balance: ") + value(s, "WhiteBalance");
    if (value(s, "WhiteBalance") == QLatin1String("Color Temperature"))
        text += QStringLiteral("\nColor Temperature: ") + value(s, "ColorTemperature");
    return text;
}

QList<TestShot> listTestShots(const QString& captureRoot, const QString& prefix) {
    QList<TestShot> shots;
    if (prefix.isEmpty() || captureRoot.isEmpty())
        return shots;
    // Joined without a separator, so captureRoot has to end in a slash.
    const QString tests = captureRoot + QStringLiteral("Tests/");
    const QString thumbs = captureRoot + QStringLiteral("TestsThumbs/");
    QList<IndexEntry> entries;
    // A failed read may have filled part of the list; clearing it lists the shots without
    // settings.
    if (!readIndex(tests + prefix + QStringLiteral("_tests.xml"), entries))
        entries.clear();
    const QDir folder(tests);
    if (!folder.exists())
        return shots;
    // Sorting by name follows the numbers as long as they have equal width, which the zero padding
    // gives up to 9999.
    QStringList names = folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")},
                                         QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // "A_0003.JPG" gives "A_0003", whose thumbnail is "A_0003.jpg" whatever the case of the
        // picture's suffix.
        const QString base = name.section(QLatin1Char('.'), 0, 0);
        const QString thumbnailPath = thumbs + base + QStringLiteral(".jpg");
        if (!QFileInfo::exists(thumbnailPath))
            continue;
        TestShot shot;
        shot.imagePath = tests + name;
        shot.thumbnail = QPixmap(thumbnailPath);
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const IndexEntry& e) {
            return e.name == QStringLiteral("T") + base;
        });
        if (entry != entries.end())
            shot.settings = testShotSettingsText(entry->settings);
        shots.append(shot);
    }
    return shots;
}
