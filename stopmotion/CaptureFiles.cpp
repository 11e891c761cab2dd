/*
 * Finds the files that belong to a capture, and compares, copies and moves files on disk. The
 * functions keep no state between calls and report failure through their return value, or in the
 * case of the move by leaving the source in place.
 */
#include "stopmotion/CaptureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool isRawImageSuffix(const QString& suffix) {
    static const QStringList raw = {"cr2", "cr3", "raw", "raf", "nef", "arw", "dng", "orf", "rw2"};
    return raw.contains(suffix.toLower());
}

// Full-resolution files win over the one in Images, with a JPEG ahead of the raws: for shot.jpg, a
// FullRes folder with shot.CR2 and shot.JPG gives shot.JPG, then shot.CR2. Files without bytes are
// passed over. A webcam shot looks only in Images.
QStringList gatherCaptureSourceFiles(const QString& captureFolder, const QString& fileName,
                                     bool fromWebcam) {
    if (captureFolder.isEmpty() || fileName.isEmpty())
        return {};
    const QDir folder(captureFolder);
    const auto usable = [](const QFileInfo& file) { return file.isFile() && file.size() > 0; };
    const QFileInfo image(folder.filePath(QStringLiteral("Images/") + fileName));
    const QStringList fromImages =
        usable(image) ? QStringList{image.absoluteFilePath()} : QStringList{};
    if (fromWebcam)
        return fromImages;

    const QString base = QFileInfo(fileName).completeBaseName();
    QString jpeg;
    QStringList raws;
    const QFileInfoList entries =
        QDir(folder.filePath(QStringLiteral("FullRes"))).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.completeBaseName() != base || !usable(entry))
            continue;
        const QString suffix = entry.suffix().toLower();
        if (jpeg.isEmpty() && (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")))
            jpeg = entry.absoluteFilePath();
        else if (isRawImageSuffix(suffix))
            raws.append(entry.absoluteFilePath());
    }
    if (!jpeg.isEmpty())
        raws.prepend(jpeg);
    return raws.isEmpty() ? fromImages : raws;
}

bool sameFileContents(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    // Equal sizes let the loop below test the end of the first file alone.
    if (first.size() != second.size())
        return false;
    // In blocks: stills can be large.
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

bool copyVerified(const QString& from, const QString& to) {
    // If both paths lead to one file, removing the target would destroy the source. Two missing
    // files also compare equal here, and the result is then false.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return QFileInfo::exists(from);
    // QFile::copy does not overwrite, so an existing target has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    return sameFileContents(from, to);
}

void moveFileKeepingSource(const QString& from, const QString& to) {
    if (!QFileInfo::exists(from))
        return;
    QFile::remove(to);
    // The source is removed only after a successful copy.
    if (QFile::copy(from, to))
        QFile::remove(from);
}
