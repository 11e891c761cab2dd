/*
 * Remembers project paths in one set for the whole process and, before a save, copies a remembered
 * file to a free name beside it. An entry goes once the copy is made or there is no file to keep,
 * so later saves over that path make no further copy. A failed copy leaves the entry in place for
 * the next attempt.
 */
#include "project/DamagedProjectFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Entries are compared as absolute paths, so a relative and a full spelling of one path meet in
// one entry.
QString key(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

DamagedProjectFiles& DamagedProjectFiles::instance() {
    static DamagedProjectFiles files;
    return files;
}

void DamagedProjectFiles::remember(const QString& path) {
    m_paths.insert(key(path));
}

void DamagedProjectFiles::forget(const QString& path) {
    m_paths.erase(key(path));
}

bool DamagedProjectFiles::contains(const QString& path) const {
    return m_paths.count(key(path)) > 0;
}

QString DamagedProjectFiles::keptCopyPath(const QString& path) {
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate =
        folder.filePath(info.completeBaseName() + QLatin1String(".damaged") + suffix);
    // For film.vxproj the names tried are film.damaged.vxproj, film.damaged-2.vxproj,
    // film.damaged-3.vxproj and so on.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = folder.filePath(info.completeBaseName() + QLatin1String(".damaged-") +
                                    QString::number(n) + suffix);
    return candidate;
}

bool DamagedProjectFiles::keepBeforeSave(const QString& path, QString* keptAs, QString* problem) {
    if (!contains(path) || !QFileInfo(path).isFile()) {
        forget(path);
        return true;
    }
    const QString copy = keptCopyPath(path);
    QFile original(path);
    // QFile::copy refuses an existing target, so an earlier kept copy is not overwritten.
    if (!original.copy(copy)) {
        if (problem)
            *problem = QCoreApplication::translate("Project",
                                                   "The damaged file could not be kept as %1: %2")
                           .arg(copy, original.errorString());
        return false;
    }
    if (keptAs)
        *keptAs = copy;
    forget(path);
    return true;
}
