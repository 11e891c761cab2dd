#include "core/Director.h"

#include "core/DirectorWindow.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString askProjectPath(QWidget* parent, const QString& folder) {
    QString path = QFileDialog::getSaveFileName(parent, Director::tr("Save Project"), folder,
                                                Director::tr("Vexlora Project (*.vxproj)"));
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".vxproj"), Qt::CaseInsensitive))
        path += QLatin1String(".vxproj");
    return path;
}

} // namespace

bool Director::save() {
    if (playing) {
        pendingSave = true;
        return false;
    }
    if (projectPath == QLatin1String("Untitled")) {
        const QString path = askProjectPath(mainWindow, lastSaveFolder);
        if (path.isEmpty())
            return false;
        projectPath = path;
        updateSaveFolder(QFileInfo(path).absolutePath());
    }
    syncEditedClipToGroup(false);
    if (!m_projectSaveRunner) {
        qWarning() << "[Project] no project writer; nothing was saved to" << projectPath;
        return false;
    }
    if (!m_projectSaveRunner(projectPath))
        return false;
    modified = false;
    emit updateTitle();
    return true;
}

void Director::saveAs() {
    if (playing) {
        pendingSaveAs = true;
        return;
    }
    const QString path = askProjectPath(mainWindow, lastSaveFolder);
    if (path.isEmpty())
        return;
    projectPath = path;
    updateSaveFolder(QFileInfo(path).absolutePath());
    save();
}

void Director::setProjectSaveRunner(ProjectSaveRunner runner) {
    m_projectSaveRunner = std::move(runner);
}
