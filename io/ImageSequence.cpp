/*
 * Recognises numbered image files and puts them in frame order for import. Every ordering decision
 * rests on parseSequenceName, which splits a name into prefix, number, suffix and extension. A
 * selection is first reduced to existing files; a single file then grows into the run around it in
 * its folder, while several are only sorted. The remaining functions read an image's size and
 * propose a folder name for an import, without creating the folder.
 */
#include "io/ImageSequence.h"

#include "model/ImageReading.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

SequenceNameParts parseSequenceName(const QString& fileName) {
    SequenceNameParts parts;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with its only dot in front as in ".png", yields empty parts with no
    // number.
    if (dot <= 0)
        return parts;
    parts.extension = fileName.mid(dot).toLower();
    const QString base = fileName.left(dot);
    // Searching from the end makes the last digit run the frame number: "shot2_cam010_v.PNG" gives
    // prefix "shot2_cam", number 10, suffix "_v" and extension ".png".
    qsizetype end = base.size() - 1;
    while (end >= 0 && !base.at(end).isDigit())
        --end;
    if (end < 0)
        return parts;
    qsizetype start = end;
    while (start > 0 && base.at(start - 1).isDigit())
        --start;
    const QString digits = base.mid(start, end - start + 1);
    bool ok = false;
    // Digits of other scripts do not convert: the name has no number.
    const int number = digits.toInt(&ok, 10);
    // Digit runs above 2147483647, such as long time stamps, fail here too and leave the name
    // unnumbered.
    if (!ok)
        return parts;
    parts.prefix = base.left(start);
    parts.suffix = base.mid(end + 1);
    parts.number = number;
    // "07" has width 2 and "123" width 3, while "12" has 0 because nothing shows that it was
    // padded.
    parts.numberWidth =
        digits.startsWith(QLatin1Char('0')) || digits.size() >= 3 ? int(digits.size()) : 0;
    parts.hasNumber = true;
    return parts;
}

QStringList collectFolderSequence(const QString& path) {
    const QFileInfo picked(path);
    const SequenceNameParts pattern = parseSequenceName(picked.fileName());
    if (!pattern.hasNumber)
        return {path};
    std::vector<std::pair<QString, int>> candidates;
    const QFileInfoList entries =
        QDir(picked.absolutePath()).entryInfoList(QDir::Files | QDir::Readable, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const SequenceNameParts parts = parseSequenceName(entry.fileName());
        if (!parts.hasNumber || parts.prefix != pattern.prefix || parts.suffix != pattern.suffix ||
            parts.extension != pattern.extension)
            continue;
        // The picked file sets the rule. From "f099" the run may go on to "f100" but not to
        // "f1000", whose width is 4; a picked "f7" has width 0 and accepts numbers of any width.
        if (pattern.numberWidth > 0 && parts.numberWidth != pattern.numberWidth)
            continue;
        candidates.emplace_back(entry.absoluteFilePath(), parts.number);
    }
    // The walks below compare neighbours only, so they depend on this order.
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto at = std::find_if(candidates.begin(), candidates.end(),
                                 [&pattern](const auto& c) { return c.second == pattern.number; });
    // The listing holds only what the directory filter lets through, so the picked file may be
    // absent from it; it then stands alone.
    if (at == candidates.end())
        return {path};
    // 64-bit steps: a run reaching the largest number must not overflow.
    auto first = at;
    // The run grows both ways until the numbers stop rising by exactly one: with 1, 2, 3, 5, 6 on
    // disk, picking 2 gives 1 to 3. A number that occurs twice ends it just as a gap does.
    while (first != candidates.begin() &&
           qint64(std::prev(first)->second) + 1 == qint64(first->second))
        --first;
    auto last = at;
    while (std::next(last) != candidates.end() &&
           qint64(last->second) + 1 == qint64(std::next(last)->second))
        ++last;
    QStringList run;
    for (auto it = first; it != std::next(last); ++it)
        run.append(it->first);
    return run;
}

QStringList sortSequenceFiles(const QStringList& paths) {
    std::vector<SequenceFileEntry> entries;
    entries.reserve(std::size_t(paths.size()));
    for (const QString& path : paths) {
        const QString fileName = QFileInfo(path).fileName();
        const SequenceNameParts parts = parseSequenceName(fileName);
        // Filled by position: the values must follow the field order of SequenceFileEntry, and
        // swapping two of the same type would still compile.
        entries.push_back({path, parts.prefix, parts.suffix, parts.extension, parts.number,
                           parts.numberWidth, parts.hasNumber, fileName});
    }
    // Every entry is compared with the first one. Width 0 fits any width, so "f8", "f10" and
    // "f100" sort by number, while "f07" and "f100" (widths 2 and 3) fall back to sorting by name.
    const auto samePattern = [&entries](const SequenceFileEntry& entry) {
        const SequenceFileEntry& first = entries.front();
        return entry.hasNumber && entry.prefix == first.prefix && entry.suffix == first.suffix &&
               entry.extension == first.extension &&
               (entry.numberWidth == 0 || first.numberWidth == 0 ||
                entry.numberWidth == first.numberWidth);
    };
    const bool byNumber =
        !entries.empty() && std::all_of(entries.begin(), entries.end(), samePattern);
    if (byNumber)
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.number < b.number; });
    else
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            // Plain character order, independent of the locale: "a10" comes before "a2", and
            // capitals before small letters.
            return QString::compare(a.fileName, b.fileName, Qt::CaseSensitive) < 0;
        });
    QStringList sorted;
    for (const SequenceFileEntry& entry : entries)
        sorted.append(entry.path);
    return sorted;
}

QStringList orderImageFiles(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists() && info.isFile())
            files.append(info.absoluteFilePath());
    }
    return sortSequenceFiles(files);
}

QStringList expandImageSequenceSelection(const QStringList& pickedPaths) {
    QStringList files;
    for (const QString& path : pickedPaths) {
        const QFileInfo info(path);
        if (info.exists() && info.isFile())
            files.append(info.absoluteFilePath());
    }
    if (files.isEmpty())
        return {};
    // The count is taken after missing files and folders were dropped, so two picks of which one
    // no longer exists still expand to a run.
    if (files.size() == 1)
        return collectFolderSequence(files.front());
    return sortSequenceFiles(files);
}

QSize readImageFileSize(const QString& path) {
    QImageReader reader(path);
    const QSize size = orientedImageSize(reader);
    if (size.isValid())
        return size;
    // Without a size in its header the file is decoded, within the reader's
    // own allocation limit.
    reader.setFileName(path);
    // Applies the orientation stored in the file, so a 4000 × 3000 photo marked as turned by 90°
    // reports 3000 × 4000.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    return image.isNull() ? QSize() : image.size();
}

QString uniqueImportFolderPath(const QString& parent, const QString& name) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.\\-]+"));
    // Each run of other characters becomes one underscore: "My clip (1).mov" gives
    // "My_clip_1_.mov". Slashes are replaced too, which keeps the result a single folder directly
    // under parent.
    QString safe = QString(name).replace(unsafe, QStringLiteral("_"));
    // A name of dots alone would name the parent or its parent.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("video");
    const QString base = parent + QLatin1Char('/') + safe;
    if (!QFileInfo::exists(base))
        return base;
    for (int n = 2; n <= 9999; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    // Reached only when the plain name and the numbers 2 to 9999 are all taken.
    return base + QLatin1Char('_') + QString::number(QDateTime::currentSecsSinceEpoch());
}
