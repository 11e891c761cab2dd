/*
 * Reads the source tree at run time, through the path built in as VEXLORA_SOURCE_DIR, so that
 * tests can compare the icon table and the names used in code with the compiled resources. A
 * separate helper averages an image's colour. The functions share no state. Files that cannot be
 * opened are passed over without an error, so a caller has to check that the lists are not empty.
 */
#include "IconResources.h"
#include "TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

QVector<IconEntry> iconTable() {
    QVector<IconEntry> entries;
    QFile file(QStringLiteral(VEXLORA_SOURCE_DIR "/resources/icons.csv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1String("name,")))
            continue;
        // A plain split: no field may hold a comma. A missing column reads as an empty string.
        const QStringList fields = line.split(QLatin1Char(','));
        IconEntry entry{fields.value(0), fields.value(1), {}, fields.value(3)};
        const QStringList size = fields.value(2).split(QLatin1Char('x'));
        // "22x16" gives 22 by 16, "22" gives 22 by 22, and an empty field leaves the size invalid.
        if (!size.first().isEmpty())
            entry.size = QSize(size.first().toInt(), size.value(1, size.first()).toInt());
        entries.append(entry);
    }
    return entries;
}

QStringList resourceNamesInCode() {
    static const QStringList skipped{QStringLiteral(".git"), QStringLiteral("tests")};
    static const QRegularExpression literal(QStringLiteral("\":(/Resources/[^\"]*)\""));
    QSet<QString> names;
    QDirIterator files(QStringLiteral(VEXLORA_SOURCE_DIR),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qss"),
                        QStringLiteral("*.ui")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(QStringLiteral(VEXLORA_SOURCE_DIR)).relativeFilePath(path);
        // For a file directly in the root, top is the file's own name, so the CMakeCache.txt test
        // finds nothing and the file is scanned.
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        // Build folders inside the source tree hold generated copies.
        if (skipped.contains(top) || QFile::exists(QStringLiteral(VEXLORA_SOURCE_DIR "/") + top +
                                                   QStringLiteral("/CMakeCache.txt")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();)
            names.insert(QLatin1Char(':') + match.next().captured(1));
    }
    // The set drops repeats but has no fixed order; sorting keeps failure lists the same between
    // runs.
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

QColor meanOpaqueColour(const QImage& image) {
    // ARGB32 is not premultiplied, so a slightly translucent pixel counts with its full colour
    // instead of a darkened one.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    qint64 count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) < 200)
                continue;
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    if (count == 0)
        return {};
    return QColor(int(red / count), int(green / count), int(blue / count));
}
