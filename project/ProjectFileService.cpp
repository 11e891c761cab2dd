#include "project/ProjectFileService.h"

#include "core/Hub.h"
#include "project/ProjectSaveThread.h"

ProjectFileService::ProjectFileService(Hub& director)
    : DirectorService(director) {}

ProjectFileService::~ProjectFileService() = default;

void ProjectFileService::forgetProjectPath() {
    projectPath = QStringLiteral("Untitled");
    savePathUnconfirmed = false;
}
