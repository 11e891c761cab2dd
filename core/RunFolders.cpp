#include "core/RunFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <memory>

namespace {

QString lockPathOf(const QString& folder) {
    return QDir::cleanPath(folder) + QStringLiteral(".lock");
}

// The locks this run holds, by folder. Never destroyed: a lock still held
// at exit stays behind naming a process that no longer runs, as after a
// crash, so that its folder is found by the next start.
std::map<QString, std::unique_ptr<QLockFile>>& heldLocks() {
    static auto* locks = new std::map<QString, std::unique_ptr<QLockFile>>;
    return *locks;
}

// Only a dead holder makes a lock free: a long-lived run's lock never ages out.
std::unique_ptr<QLockFile> freeLock(const QString& folder) {
    auto lock = std::make_unique<QLockFile>(lockPathOf(folder));
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

QString thisRunName() {
    static const QString name =
        QStringLiteral("%1-%2").arg(QString::number(QCoreApplication::applicationPid()),
                                    QString::number(QDateTime::currentMSecsSinceEpoch(), 36));
    return name;
}

bool claimRunFolder(const QString& folder) {
    const QString key = QDir::cleanPath(folder);
    if (heldLocks().count(key))
        return true;
    QDir().mkpath(QFileInfo(key).absolutePath());
    auto lock = freeLock(key);
    if (!lock->tryLock(0))
        return false;
    heldLocks()[key] = std::move(lock);
    return true;
}

void releaseRunFolder(const QString& folder) {
    const auto held = heldLocks().find(QDir::cleanPath(folder));
    // A lock file gone with the per-user folders (at exit) has nothing left
    // to unlock; it stays held.
    if (held != heldLocks().end() && QFileInfo::exists(held->second->fileName()))
        heldLocks().erase(held);
}

QStringList endedRunFolders(const QString& root) {
    const QFileInfo rootInfo(root);
    if (root.isEmpty() || !rootInfo.isDir() || rootInfo.isSymLink())
        return {};
    // A lock whose folder is gone guards nothing: one no run holds goes
    // (taken and let go, it is removed), one a run holds stays.
    const QFileInfoList locks = QDir(root).entryInfoList(
        {QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& lock : locks) {
        const QString folder = lock.absolutePath() + QLatin1Char('/') + lock.completeBaseName();
        if (!QFileInfo::exists(folder) && !heldLocks().count(QDir::cleanPath(folder)))
            freeLock(folder)->tryLock(0);
    }
    QStringList ended;
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString folder = entry.absoluteFilePath();
        if (entry.isSymLink() || heldLocks().count(QDir::cleanPath(folder)))
            continue;
        auto lock = freeLock(folder);
        if (lock->tryLock(0))
            ended.append(folder);
    }
    return ended;
}

bool removeEndedRunFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isSymLink() || heldLocks().count(QDir::cleanPath(folder)))
        return false;
    // Held while the folder goes, so that no other copy sweeps it at once.
    auto lock = freeLock(folder);
    if (!lock->tryLock(0))
        return false;
    return !info.exists() || QDir(folder).removeRecursively();
}

void removeEndedRunFolders(const QString& root) {
    for (const QString& folder : endedRunFolders(root))
        removeEndedRunFolder(folder);
}

void removeThisRunsFolder(const QString& root) {
    if (root.isEmpty() || QFileInfo(root).isSymLink())
        return;
    const QString own = root + QLatin1Char('/') + thisRunName();
    const QFileInfo info(own);
    if (info.isDir() && !info.isSymLink())
        QDir(own).removeRecursively();
    releaseRunFolder(own);
}
