// Where the captures of the open project are written, and their moves when
// the project gets a folder of its own.
#include "stopmotion/StopMotionSession.h"

#include "core/Hub.h"
#include "core/RunFolders.h"
#include "model/Image.h"
#include "stopmotion/CaptureFiles.h"
#include "stopmotion/CaptureImageCache.h"
#include "stopmotion/CaptureStore.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionProjectFiles.h"
#include "stopmotion/StopMotionSections.h"
#include "stopmotion/StopMotionService.h"
#include "widgets/ProjectPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace {

const char* const kCaptureKinds[] = {"Images", "LiveView", "Thumbs", "FullRes"};
const char* const kTestFolders[] = {"Tests", "TestsThumbs"};

bool isUnsaved(const QString& path) {
    return path.isEmpty() || path == QLatin1String("Untitled");
}

bool sameFolder(const QString& a, const QString& b) {
    return normalizeFolderPath(a) == normalizeFolderPath(b);
}

// Only the owner may enter the folders of unsaved captures.
void makePrivate(const QString& folder) {
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Bumped when a scene leaves behind a temporary folder that must stay: the
// next scene shoots into a fresh one.
int abandonedTempFolders = 0;

QString projectPath() {
    return Hub::instance()->stopMotion().projectFiles().getProjectPath();
}

} // namespace

QString normalizeFolderPath(const QString& path) {
    if (path.isEmpty())
        return path;
    QString clean = QDir::cleanPath(path);
    while (clean.size() > 1 &&
           (clean.endsWith(QLatin1Char('/')) || clean.endsWith(QLatin1Char('\\'))))
        clean.chop(1);
    return clean;
}

QString tempCaptureRoot() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return QDir::cleanPath(cache + QStringLiteral("/vexlora-stopmotion"));
}

QString tempCaptureFolder() {
    QString run = thisRunName();
    if (abandonedTempFolders > 0)
        run += QLatin1Char('-') + QString::number(abandonedTempFolders);
    return tempCaptureRoot() + QLatin1Char('/') + run;
}

QString StopMotionSession::captureFolderFor(const QString& path) {
    return isUnsaved(path) ? tempCaptureFolder() : stopMotionFolderFor(path);
}

bool StopMotionSession::isTempCaptureFolder(const QString& path) {
    return !path.isEmpty() && sameFolder(path, tempCaptureFolder());
}

QString StopMotionSession::captureFolder() const {
    return normalizeFolderPath(m_store->root());
}

void StopMotionSession::removeTempCaptureFolder() {
    removeFolderOfThisRun(tempCaptureFolder());
}

void StopMotionSession::leaveTempCaptureFolder() {
    if (!m_keepTempCaptures && !m_tempCapturesInBackup) {
        removeTempCaptureFolder();
        return;
    }
    // The kept folder holds captures no project has a copy of: it stays where
    // the warning or the backup said, and later scenes use another.
    ++abandonedTempFolders;
    m_keepTempCaptures = false;
    m_tempCapturesInBackup = false;
}

void StopMotionSession::removeFolderOfThisRun(const QString& folder) {
    // After a copy failed the folder holds the only copies; it stays.
    if (m_keepTempCaptures || folder.isEmpty())
        return;
    stopMotion()->waitForPendingWrites();
    const QFileInfo info(folder);
    if (info.exists() && !info.isSymLink())
        QDir(folder).removeRecursively();
    // Asked again: the info above still holds what it saw before the removal.
    if (!QFileInfo::exists(folder))
        releaseRunFolder(folder);
}

void StopMotionSession::bindFolder(const QString& folder) {
    // Copies still on their way belong to the folder bound until now.
    stopMotion()->waitForPendingWrites();
    if (isTempCaptureFolder(folder)) {
        // Claimed before it exists, so that no other copy takes it for a
        // folder its run left behind.
        claimRunFolder(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        QDir().mkpath(parent);
        makePrivate(parent);
        QDir().mkpath(folder);
        makePrivate(folder);
        m_tempFolderOfThisRun = normalizeFolderPath(folder);
    }
    m_store->setRoot(folder);
    m_store->makeFolders();
    stopMotion()->setCaptureRoot(m_store->root());
    rescanCaptures();
}

void StopMotionSession::setCaptureRootForProject(const QString& path) {
    bindFolder(captureFolderFor(path));
}

bool StopMotionSession::enterWorkspace(QWidget*) {
    StopMotionProjectFiles& files = Hub::instance()->stopMotion().projectFiles();
    if (isUnsaved(files.getProjectPath())) {
        // The reason comes before the save dialog, so that the dialog is no surprise.
        ProjectPrompt prompt;
        prompt.kind = ProjectPrompt::Information;
        prompt.title = tr("Stop Motion Needs a Saved Project");
        prompt.text = tr("Stop Motion stores capture photos next to your project file (in a "
                         "<project>_StopMotion folder).\n\nChoose where to save the project in "
                         "the next dialog. If it is not saved, you will stay in Animation.");
        files.runProjectPrompt(prompt);
        files.saveAs();
    }
    const QString path = files.getProjectPath();
    if (isUnsaved(path))
        return false;
    const QString old = m_store->root();
    if (old.isEmpty() || isTempCaptureFolder(old)) {
        adoptOwnFolder(captureFolderFor(path));
        return true;
    }
    m_store->makeFolders();
    stopMotion()->setCaptureRoot(m_store->root());
    rescanCaptures();
    return true;
}

void StopMotionSession::ensureCaptureFolder() {
    const QString path = projectPath();
    const QString old = m_store->root();
    if (!isUnsaved(path) && (old.isEmpty() || isTempCaptureFolder(old))) {
        adoptOwnFolder(captureFolderFor(path));
    } else if (old.isEmpty()) {
        bindFolder(captureFolderFor(path));
    } else {
        m_store->makeFolders();
        stopMotion()->setCaptureRoot(m_store->root());
    }
}

void StopMotionSession::reloadCaptures() {
    stopMotion()->waitForPendingWrites();
    if (!m_store->root().isEmpty()) {
        m_store->makeFolders();
        stopMotion()->setCaptureRoot(m_store->root());
    }
    rescanCaptures();
    StopMotionHost* host = StopMotionHost::instance();
    host->cameraAtFrame = cameraAt();
    emit cameraAtChanged(cameraAt());
    host->clearTestShot();
    emit host->updateTestShots();
}

bool StopMotionSession::copyCaptures(const QString& fromRoot, const QString& toRoot) const {
    stopMotion()->waitForPendingWrites();
    const QString from = normalizeFolderPath(fromRoot) + QLatin1Char('/');
    const QString to = normalizeFolderPath(toRoot) + QLatin1Char('/');
    bool complete = QDir().mkpath(to);
    const QSet<QString> names = Hub::instance()->stopMotion().heldCaptureFileNames();
    for (const char* kind : kCaptureKinds) {
        if (names.isEmpty())
            break;
        const QString sub = QLatin1String(kind) + QLatin1Char('/');
        complete = QDir().mkpath(to + sub) && complete;
        for (const QString& name : names) {
            if (QFileInfo::exists(from + sub + name))
                complete = copyVerified(from + sub + name, to + sub + name) && complete;
        }
    }
    for (const char* folder : kTestFolders) {
        const QString sub = QLatin1String(folder) + QLatin1Char('/');
        const QDir tests(from + sub);
        if (!tests.exists())
            continue;
        complete = QDir().mkpath(to + sub) && complete;
        for (const QString& name : tests.entryList(QDir::Files | QDir::NoDotAndDotDot))
            complete = copyVerified(from + sub + name, to + sub + name) && complete;
    }
    return complete;
}

bool StopMotionSession::migrateTempCaptures(const QString& newRoot) {
    const QString temp = tempCaptureFolder();
    if (newRoot.isEmpty() || sameFolder(temp, newRoot) || !QFileInfo::exists(temp))
        return true;
    if (!copyCaptures(temp, newRoot)) {
        // Nothing is lost: the unsaved captures stay where they were, for
        // the rest of this run and after it.
        m_keepTempCaptures = true;
        warn(tr("Some captures could not be copied to %1. They are kept in %2.")
                 .arg(QDir::toNativeSeparators(newRoot), QDir::toNativeSeparators(temp)));
        return false;
    }
    // Every capture of the scene is over now, those of a failed try too.
    m_keepTempCaptures = false;
    m_tempCapturesInBackup = false;
    removeTempCaptureFolder();
    return true;
}

void StopMotionSession::recoverCaptures(const QString& backupRoot) {
    bindFolder(tempCaptureFolder());
    // A backup of an unsaved scene of this run names this very folder.
    if (backupRoot.isEmpty() || sameFolder(backupRoot, m_store->root()))
        return;
    if (!copyCaptures(backupRoot, m_store->root()))
        warn(tr("Some captures of the backup could not be copied from %1; they do not show.")
                 .arg(QDir::toNativeSeparators(backupRoot)));
}

void StopMotionSession::adoptOwnFolder(const QString& own) {
    // Until its captures are safely over, the temporary folder stays the
    // root, and the next capture tries again.
    if (isTempCaptureFolder(m_store->root()) && !migrateTempCaptures(own)) {
        m_store->makeFolders();
        stopMotion()->setCaptureRoot(m_store->root());
        return;
    }
    bindFolder(own);
}

void StopMotionSession::followProjectPath(const QString& newProjectPath) {
    const QString old = m_store->root();
    const QString own = captureFolderFor(newProjectPath);
    if (old.isEmpty() || sameFolder(old, own))
        return;
    // A scene without captures, undone ones included, gets its folder when it
    // first shoots; until then it names the new project's, so that neither
    // its file nor its next shot points into the project it was saved from.
    if (Hub::instance()->stopMotion().heldCaptureFileNames().isEmpty()) {
        if (!isTempCaptureFolder(old)) {
            m_store->setRoot(own);
            stopMotion()->setCaptureRoot(m_store->root());
            rescanCaptures();
        }
        return;
    }
    if (isTempCaptureFolder(old)) {
        adoptOwnFolder(own);
        return;
    }
    if (!copyCaptures(old, own)) {
        warn(tr("The captures could not be copied to %1. New captures still go to %2.")
                 .arg(QDir::toNativeSeparators(own), QDir::toNativeSeparators(old)));
        return;
    }
    bindFolder(own);
}

void StopMotionSession::rescanCaptures() {
    StopMotion* engine = stopMotion();
    engine->waitForPendingWrites();
    if (m_store->root().isEmpty()) {
        engine->nextCaptureNumber = 1;
        return;
    }
    const QRegularExpression pattern(QRegularExpression::escape(engine->filePrefix + "_") +
                                         QStringLiteral("(\\d+)\\.(jpg|jpeg|png)$"),
                                     QRegularExpression::CaseInsensitiveOption);
    qint64 highest = 0;
    for (const char* kind : kCaptureKinds) {
        const QDir folder(m_store->root() + QLatin1String(kind));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Unsorted)) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (!match.hasMatch())
                continue;
            bool ok = false;
            const qint64 number = match.captured(1).toLongLong(&ok);
            // A number past int's range would wrap the next name.
            if (ok && number < std::numeric_limits<int>::max())
                highest = std::max(highest, number);
        }
    }
    engine->nextCaptureNumber = int(highest) + 1;
}

QString StopMotionSession::importCapture(const QString& fromRoot, const QString& name) {
    const QString from = normalizeFolderPath(fromRoot) + QLatin1Char('/');
    if (fromRoot.isEmpty() || !Image::isBareFileName(name) || name.isEmpty() ||
        (!QFileInfo::exists(from + QStringLiteral("Images/") + name) &&
         !QFileInfo::exists(from + QStringLiteral("LiveView/") + name)))
        return {};
    ensureCaptureFolder();
    const QString own = captureFolder();
    if (own.isEmpty() || !m_store->makeFolders())
        return {};
    if (sameFolder(from, own))
        return name;
    const QString to = own + QLatin1Char('/');
    const auto onDisk = [&to](const QString& file) {
        return std::any_of(
            std::begin(kCaptureKinds), std::end(kCaptureKinds), [&](const char* kind) {
                return QFileInfo::exists(to + QLatin1String(kind) + QLatin1Char('/') + file);
            });
    };
    StopMotion* engine = stopMotion();
    rescanCaptures();
    const QSet<QString> used = Hub::instance()->stopMotion().captureFileNames();
    const QString suffix = QFileInfo(name).suffix().toLower();
    QString fresh;
    do {
        fresh = QFileInfo(engine->captureFileName(engine->nextCaptureNumber++)).completeBaseName() +
                QLatin1Char('.') + suffix;
    } while (used.contains(fresh) || onDisk(fresh));
    QStringList copied;
    for (const char* kind : kCaptureKinds) {
        const QString sub = QLatin1String(kind) + QLatin1Char('/');
        if (!QFileInfo::exists(from + sub + name))
            continue;
        if (!copyVerified(from + sub + name, to + sub + fresh)) {
            for (const QString& path : copied)
                QFile::remove(path);
            QFile::remove(to + sub + fresh);
            rescanCaptures();
            return {};
        }
        copied.append(to + sub + fresh);
    }
    return fresh;
}

void StopMotionSession::warn(const QString& text) const {
    ProjectPrompt prompt;
    prompt.kind = ProjectPrompt::Warning;
    prompt.title = tr("Stop Motion Captures");
    prompt.text = text;
    Hub::instance()->stopMotion().projectFiles().runProjectPrompt(prompt);
}
