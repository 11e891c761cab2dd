/*
 * Names, recognises, lists and prunes the timestamped backup copies of projects. The stamp ties
 * the functions together: one builds it, the file name pattern accepts it, and the way back to a
 * project name cuts it off by its fixed length, so a change to its format has to reach all three.
 * Pruning and finding the newest backup share one filtered listing and order it by modification
 * time, not by the stamp in the name.
 */
#include "project/Backups.h"

#include "io/StartFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Two-digit number.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A missing folder or one that is itself a link gives an empty list, so pruning deletes nothing
// through it.
QFileInfoList backupFiles(const QString& folder) {
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return {};
    QFileInfoList backups;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries)
        if (entry.isFile() && !entry.isSymLink() && isBackupFileName(entry.fileName()))
            backups.append(entry);
    return backups;
}

} // namespace

QString projectDialogFolder(const QString& lastSaveFolder) {
    return startFolder(lastSaveFolder, StartFolderUse::Documents);
}

QString backupFolderPath() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Vexlora/Backups");
}

QString backupStamp(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    // Midnight and noon both show as 12: 00:05 becomes "12_05_am", 13:05 becomes "01_05_pm".
    const int hour12 = clock.hour() % 12 == 0 ? 12 : clock.hour() % 12;
    return QLocale(QLocale::English).monthName(date.month(), QLocale::ShortFormat) +
           QLatin1Char('_') + twoDigits(date.day()) + QLatin1Char('_') +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char('_') +
           twoDigits(hour12) + QLatin1Char('_') + twoDigits(clock.minute()) + QLatin1Char('_') +
           (clock.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString backupBaseName(const QString& projectPath) {
    if (projectPath.isEmpty() || projectPath == QLatin1String("Untitled"))
        return QStringLiteral("Untitled");
    const QString name = QFileInfo(projectPath).fileName();
    // Without a "." indexOf gives -1, and left(-1) returns the whole name. "walk.v2.vxproj" is cut
    // to "walk".
    return name.left(name.indexOf(QLatin1Char('.')));
}

QString backupFilePath(const QString& folder, const QString& projectPath, const QDateTime& time) {
    return QDir(folder).absolutePath() + QLatin1Char('/') + backupBaseName(projectPath) +
           QLatin1Char('_') + backupStamp(time) + QStringLiteral(".vxproj");
}

bool isBackupFileName(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^.*_[A-Z][a-z]{2}_\\d{2}_\\d{4}_\\d{2}_\\d{2}_(am|pm)\\.vxproj$"));
    return pattern.match(fileName).hasMatch();
}

bool isInBackupFolder(const QString& path, const QString& folder) {
    // Canonical paths resolve links, so two spellings of one folder match. They are empty for a
    // folder that does not exist, hence the check before comparing.
    const QString parent = QFileInfo(path).absoluteDir().canonicalPath();
    const QString backups = QDir(folder).canonicalPath();
    return !parent.isEmpty() && parent == backups;
}

QString projectPathForBackup(const QString& backupPath, const QString& desktop) {
    const QString fileName = QFileInfo(backupPath).fileName();
    QString base = fileName.left(fileName.indexOf(QLatin1Char('.')));
    // A stamp holds five underscores and one more joins it to the base, so a stamped name has at
    // least six. The 21 characters are that joining "_" and the 20 of the stamp:
    // "walk_Mar_05_2025_02_30_pm" leaves "walk".
    if (base.count(QLatin1Char('_')) > 5)
        base.chop(21);
    if (base.contains(QLatin1String("Untitled")) || base.isEmpty())
        return QStringLiteral("Untitled");
    return QDir(desktop).filePath(base + QStringLiteral(".vxproj"));
}

void pruneBackupFolder(const QString& folder, int keep) {
    QFileInfoList backups = backupFiles(folder);
    std::stable_sort(backups.begin(), backups.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    // Newest first, so everything from index keep on is surplus: with 12 backups and keep 10,
    // entries 10 and 11 go. A negative keep counts as 0 and removes all of them.
    for (qsizetype i = qMax(keep, 0); i < backups.size(); ++i) {
        if (!QFile::remove(backups.at(i).absoluteFilePath()))
            qWarning() << "[Director] could not remove old backup" << backups.at(i).fileName();
    }
}

QString newestBackup(const QString& folder) {
    QString newest;
    qint64 newestTime = 0;
    for (const QFileInfo& backup : backupFiles(folder)) {
        // To the millisecond: an autosave just after a Save As renames the
        // backup, and both may fall in one second.
        const qint64 time = backup.lastModified().toMSecsSinceEpoch();
        // The empty check takes the first backup whatever its time; on equal times the one listed
        // first stays.
        if (newest.isEmpty() || time > newestTime) {
            newest = backup.absoluteFilePath();
            newestTime = time;
        }
    }
    return newest;
}
